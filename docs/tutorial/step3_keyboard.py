# Step 3: the keyboard moves the player.
import vandrel as vd

W, H = 640, 480
SIZE = 32          # the player is a 32 x 32 square for now

v = vd.Vandrel()
v.open(W, H, "Bee Garden")

wasp_x, wasp_y = 100, 100
wasp_dx, wasp_dy = 4, 3
bee_x, bee_y = 300, 400       # the top-left corner of the player

while not v.is_closed():
    v.update()

    # is_key_down is True for as long as the key is held.
    if v.is_key_down(vd.KEY_LEFT):
        bee_x -= 5
    if v.is_key_down(vd.KEY_RIGHT):
        bee_x += 5
    if v.is_key_down(vd.KEY_UP):
        bee_y -= 5
    if v.is_key_down(vd.KEY_DOWN):
        bee_y += 5
    bee_x = max(0, min(W - SIZE, bee_x))      # stay inside the window
    bee_y = max(0, min(H - SIZE, bee_y))

    wasp_x += wasp_dx
    wasp_y += wasp_dy
    if wasp_x < 12 or wasp_x > W - 12:
        wasp_dx = -wasp_dx
    if wasp_y < 12 or wasp_y > H - 12:
        wasp_dy = -wasp_dy

    v.clear(vd.COLOR_DARK_GREEN)
    v.fill_rect(bee_x, bee_y, SIZE, SIZE, vd.COLOR_YELLOW)
    v.fill_circle(wasp_x, wasp_y, 12, vd.COLOR_ORANGE)
    v.draw_circle(wasp_x, wasp_y, 12, vd.COLOR_BLACK)
    v.wait_frame(60)
