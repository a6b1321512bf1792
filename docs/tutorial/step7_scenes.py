# Step 7: scenes, a title screen, the game and a game-over screen.
import vandrel as vd

W, H = 640, 480
SIZE = 32
TITLE, PLAY, GAME_OVER = 0, 1, 2      # names for the scene numbers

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
    scene = v.get_scene()              # every game starts in scene 0, the title

    # --- what happens, scene by scene ---
    if scene == TITLE:
        if v.is_key_pressed(vd.KEY_ENTER):      # a new game: everything back to the start
            score, lives = 0, 3
            bee_x, bee_y = 300, 400
            wasp_x, wasp_y = 20, 20
            v.set_scene(PLAY)                   # takes effect at the next update()

    elif scene == PLAY:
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
        if vd.rect_overlap(bee_x, bee_y, SIZE, SIZE, wasp_x - 12, wasp_y - 12, 24, 24):
            lives -= 1
            v.play_beep(150, 300)
            wasp_x, wasp_y = 20, 20
            if lives == 0:
                v.set_scene(GAME_OVER)

    elif scene == GAME_OVER:
        if v.is_key_pressed(vd.KEY_ENTER):
            v.set_scene(TITLE)

    # --- the picture, scene by scene ---
    v.clear(vd.COLOR_DARK_GREEN)
    if scene == TITLE:
        v.draw_text_scale(W // 2 - 160, 140, "BEE GARDEN", vd.COLOR_YELLOW, 32, 32)
        v.draw_sprite_scaled(bee, W // 2 - 48, 200, 96, 96, vd.SPRITE_ALPHA)   # the bee, 3 times bigger
        v.draw_text(W // 2 - 80, 330, "Press Enter to play", vd.COLOR_WHITE)
        v.draw_text(W // 2 - 160, 350, "Arrows fly, flowers score, wasps sting", vd.COLOR_LIGHT_GRAY)
    else:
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
        for i in range(lives):
            v.fill_circle(W - 20 - i * 24, 16, 8, vd.COLOR_RED)
    if scene == GAME_OVER:
        v.fill_rect(0, 0, W, H, vd.COLOR_ARGB(150, 0, 0, 0))     # darken the garden
        v.draw_text_scale(W // 2 - 108, H // 2 - 30, "GAME OVER", vd.COLOR_WHITE, 24, 24)
        v.draw_text(W // 2 - 104, H // 2 + 10, "Press Enter for the title", vd.COLOR_LIGHT_GRAY)
    v.wait_frame(60)
