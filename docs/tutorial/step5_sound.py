# Step 5: a sound, when the bee reaches a flower.
import vandrel as vd

W, H = 640, 480
SIZE = 32

v = vd.Vandrel()
v.open(W, H, "Bee Garden")
bee = v.load_sprite("bee.png")

wasp_x, wasp_y = 100, 100
wasp_dx, wasp_dy = 4, 3
bee_x, bee_y = 300, 400
facing_left = False
flower_x, flower_y = 500, 300      # the centre of the flower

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

    # Does the bee's square touch the flower's square? Then: a sound, and a new flower.
    if vd.rect_overlap(bee_x, bee_y, SIZE, SIZE, flower_x - 10, flower_y - 10, 20, 20):
        v.play_wav("pickup.wav")
        flower_x = vd.random(20, W - 20)
        flower_y = vd.random(20, H - 20)

    v.clear(vd.COLOR_DARK_GREEN)
    for petal_x, petal_y in ((-7, 0), (7, 0), (0, -7), (0, 7)):
        v.fill_circle(flower_x + petal_x, flower_y + petal_y, 6, vd.COLOR_PINK)
    v.fill_circle(flower_x, flower_y, 5, vd.COLOR_YELLOW)
    flags = vd.SPRITE_ALPHA
    if facing_left:
        flags = flags | vd.SPRITE_FLIP_H
    v.draw_sprite_ex(bee, bee_x, bee_y, flags)
    v.fill_circle(wasp_x, wasp_y, 12, vd.COLOR_ORANGE)
    v.draw_circle(wasp_x, wasp_y, 12, vd.COLOR_BLACK)
    v.wait_frame(60)
