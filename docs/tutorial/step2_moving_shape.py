# Step 2: a moving shape, a wasp that bounces off the edges.
import vandrel as vd

W, H = 640, 480

v = vd.Vandrel()
v.open(W, H, "Bee Garden")

wasp_x, wasp_y = 100, 100     # where the wasp is
wasp_dx, wasp_dy = 4, 3       # how far it moves in each frame

while not v.is_closed():
    v.update()

    # Move the wasp, and turn it round at the edges of the window.
    wasp_x += wasp_dx
    wasp_y += wasp_dy
    if wasp_x < 12 or wasp_x > W - 12:
        wasp_dx = -wasp_dx
    if wasp_y < 12 or wasp_y > H - 12:
        wasp_dy = -wasp_dy

    v.clear(vd.COLOR_DARK_GREEN)
    v.fill_circle(wasp_x, wasp_y, 12, vd.COLOR_ORANGE)     # centre x, centre y, radius
    v.draw_circle(wasp_x, wasp_y, 12, vd.COLOR_BLACK)      # an outline around it
    v.wait_frame(60)
