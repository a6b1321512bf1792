# Step 1: a window.
import vandrel as vd

v = vd.Vandrel()                      # the one object that does everything
v.open(640, 480, "Bee Garden")        # width, height and title of the window

while not v.is_closed():              # the game loop: once per frame until the window closes
    v.update()                        # show the last picture, read keyboard and mouse
    v.clear(vd.COLOR_DARK_GREEN)      # paint the whole picture green
    v.draw_text(264, 236, "Bee Garden", vd.COLOR_WHITE)
    v.wait_frame(60)                  # wait, so the loop runs 60 times per second
