# Step 9: a garden bigger than the window, with hedges the bee flies around, a camera that follows
# it, wings that beat, and a gamepad if you have one.
import vandrel as vd

W, H = 640, 480
TILE = 32
COLS, ROWS = 40, 30                    # the garden: 40 x 30 tiles, 1280 x 960 pixels
GRASS, HEDGE = 0, 1                    # the tiles in garden.png, left to right
SPEED = 5

v = vd.Vandrel()
v.open(W, H, "Bee Garden")

garden = v.create_tilemap(COLS, ROWS, TILE, v.load_sprite("garden.png"))
v.fill_tile_rect(garden, 0, 0, COLS, ROWS, GRASS)
# Hedges: all around the garden, and a few walls inside it (column, row, columns, rows).
for col, row, cols, rows in [(0, 0, COLS, 1), (0, ROWS - 1, COLS, 1), (0, 0, 1, ROWS), (COLS - 1, 0, 1, ROWS),
                             (8, 1, 1, 12), (8, 18, 12, 1), (20, 6, 1, 13), (28, 12, 11, 1), (30, 20, 1, 9)]:
    v.fill_tile_rect(garden, col, row, cols, rows, HEDGE)

bee = vd.Rect(3 * TILE, 3 * TILE, 26, 22)             # where the bee is, and how big its body is
wings = vd.Animation(v.load_sprite("bee_flying.png"), 32, 32, fps=12, flags=vd.SPRITE_ALPHA)
facing_left = False
flower = vd.Rect(14 * TILE, 8 * TILE, 20, 20)
score = 0

while not v.is_closed():
    v.update()

    # The arrow keys, or a gamepad's d-pad or left stick (a stick reads 0.0 with no pad).
    dx = SPEED * v.get_pad_axis(vd.PAD_LEFT_X)
    dy = SPEED * v.get_pad_axis(vd.PAD_LEFT_Y)
    if v.is_key_down(vd.KEY_LEFT) or v.is_pad_down(vd.PAD_LEFT):
        dx = -SPEED
    if v.is_key_down(vd.KEY_RIGHT) or v.is_pad_down(vd.PAD_RIGHT):
        dx = SPEED
    if v.is_key_down(vd.KEY_UP) or v.is_pad_down(vd.PAD_UP):
        dy = -SPEED
    if v.is_key_down(vd.KEY_DOWN) or v.is_pad_down(vd.PAD_DOWN):
        dy = SPEED
    if dx != 0:
        facing_left = dx < 0

    # Fly, but stop at the hedges: move_rect answers where the bee ends up.
    bee, hits = v.move_rect(garden, bee, dx, dy, HEDGE)

    if bee.overlaps(flower):
        v.play_wav("pickup.wav")
        score += 1
        # The next flower grows on a grass tile somewhere in the garden.
        col, row = vd.random(1, COLS - 2), vd.random(1, ROWS - 2)
        while v.get_tile(garden, col, row) == HEDGE:
            col, row = vd.random(1, COLS - 2), vd.random(1, ROWS - 2)
        flower = vd.Rect(col * TILE + 6, row * TILE + 6, 20, 20)

    # The camera keeps the bee in the middle of the window, but never shows past the garden's edge.
    view = vd.Rect(0, 0, W, H).centered_at(*bee.center).clamp(vd.Rect(0, 0, COLS * TILE, ROWS * TILE))

    v.clear(vd.COLOR_DARK_GREEN)
    v.camera(view.x, view.y)           # from here on, positions are in the garden
    v.draw_tilemap(garden, 0, 0)
    fx, fy = flower.center
    for petal_x, petal_y in ((-7, 0), (7, 0), (0, -7), (0, 7)):
        v.fill_circle(fx + petal_x, fy + petal_y, 6, vd.COLOR_PINK)
    v.fill_circle(fx, fy, 5, vd.COLOR_YELLOW)
    flags = vd.SPRITE_ALPHA
    if facing_left:
        flags = flags | vd.SPRITE_FLIP_H
    wings.draw(v, bee.x - 3, bee.y - 8, flags)      # the picture is a little bigger than the body
    v.camera()                         # and from here on, positions are in the window again
    v.draw_text(10, 10, "Flowers: " + str(score), vd.COLOR_WHITE)
    v.wait_frame(60)
