"""01 Hello window: the smallest Vandrel program, a window with a greeting and a clock.

Every Vandrel program has this shape: open a window, then loop until it is closed. Each time
round the loop, draw the next picture, show it with update() and wait for the next frame.
Close the window (or press Escape) to quit.
"""
import vandrel as vd

v = vd.Vandrel()
v.open(480, 270, "Hello, Vandrel!")

while not v.is_closed():
    v.update()                                   # show the last picture and read the keyboard
    if v.is_key_pressed(vd.KEY_ESCAPE):
        break

    v.clear(vd.COLOR_SKY_BLUE)                   # paint the whole window
    v.fill_circle(400, 60, 30, vd.COLOR_YELLOW)  # a sun: centre x, centre y, radius
    v.fill_rect(0, 220, 480, 50, vd.COLOR_DARK_GREEN)
    v.draw_text_scale(40, 100, "Hello, Vandrel!", vd.COLOR_WHITE, 16, 24)
    seconds = int(v.get_time())                  # seconds since the window opened
    v.draw_text(40, 140, "Seconds since the window opened: %d" % seconds, vd.COLOR_DARK_BLUE)
    v.wait_frame(60)                             # 60 pictures per second
