# Step 6: a score, and lives that the wasp takes away.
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
flower_x, flower_y = 500, 300
score = 0
lives = 3

while not v.is_closed():
    v.update()

    if lives > 0:                  # the bee only moves while the game is on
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

    if vd.rect_overlap(bee_x, bee_y, SIZE, SIZE, flower_x - 10, flower_y - 10, 20, 20):
        v.play_wav("pickup.wav")
        score += 1
        flower_x = vd.random(20, W - 20)
        flower_y = vd.random(20, H - 20)

    # A sting costs a life, and the wasp flies back to its corner.
    if lives > 0 and vd.rect_overlap(bee_x, bee_y, SIZE, SIZE, wasp_x - 12, wasp_y - 12, 24, 24):
        lives -= 1
        v.play_beep(150, 300)
        wasp_x, wasp_y = 20, 20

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

    v.draw_text(10, 10, "Flowers: " + str(score), vd.COLOR_WHITE)
    for i in range(lives):                            # one red heart-dot per life
        v.fill_circle(W - 20 - i * 24, 16, 8, vd.COLOR_RED)
    if lives == 0:
        v.draw_text_scale(W // 2 - 108, H // 2 - 12, "GAME OVER", vd.COLOR_WHITE, 24, 24)
    v.wait_frame(60)
