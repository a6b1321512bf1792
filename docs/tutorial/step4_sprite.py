# Step 4: a sprite, a picture of a bee instead of the yellow square.
import vandrel as vd

W, H = 640, 480
SIZE = 32

v = vd.Vandrel()
v.open(W, H, "Bee Garden")
bee = v.load_sprite("bee.png")    # load pictures once, before the loop

wasp_x, wasp_y = 100, 100
wasp_dx, wasp_dy = 4, 3
bee_x, bee_y = 300, 400
facing_left = False

while not v.is_closed():
    v.update()

    if v.is_key_down(vd.KEY_LEFT):
        bee_x -= 5
        facing_left = True
    if v.is_key_down(vd.KEY_RIGHT):
        bee_x += 5
        facing_left = False
    if v.is_key_down(vd.KEY_UP):
        bee_y -= 5
    if v.is_key_down(vd.KEY_DOWN):
        bee_y += 5
    bee_x = max(0, min(W - SIZE, bee_x))
    bee_y = max(0, min(H - SIZE, bee_y))

    wasp_x += wasp_dx
    wasp_y += wasp_dy
    if wasp_x < 12 or wasp_x > W - 12:
        wasp_dx = -wasp_dx
    if wasp_y < 12 or wasp_y > H - 12:
        wasp_dy = -wasp_dy

    v.clear(vd.COLOR_DARK_GREEN)
    # SPRITE_ALPHA lets the garden show through the see-through parts of the picture;
    # SPRITE_FLIP_H mirrors it, so the bee looks the way it flies.
    flags = vd.SPRITE_ALPHA
    if facing_left:
        flags = flags | vd.SPRITE_FLIP_H
    v.draw_sprite_ex(bee, bee_x, bee_y, flags)
    v.fill_circle(wasp_x, wasp_y, 12, vd.COLOR_ORANGE)
    v.draw_circle(wasp_x, wasp_y, 12, vd.COLOR_BLACK)
    v.wait_frame(60)
