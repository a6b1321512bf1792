"""17 Tiled level: a cave drawn in the Tiled map editor, with its coins and exit as objects.

Left and Right run, Up or Space jumps. Collect the coins and reach the flag; the spikes send you
back to the start. Escape quits.

The level is assets/cave.tmx, made for Tiled (https://www.mapeditor.org): open it there, paint new
platforms or move the coins, save, and run this again. Its tileset, assets/tiles.tsx, marks which
tiles are solid and which are deadly, so the game needs no list of tile numbers. Start it with
`python -m vandrel run --watch examples/17_tiled_level.py` and the game restarts by itself each
time you save the map.
"""
import os

import vandrel as vd

W, H = 640, 384
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "assets")
HERO_W, HERO_H = 20, 30
GRAVITY, JUMP_SPEED, RUN_SPEED = 0.6, -11.5, 5

v = vd.Vandrel()
v.open(W, H, "Tiled level")
cave = v.load_tiled(os.path.join(ASSETS, "cave.tmx"))
ground = cave.layer("ground")
hero = v.load_sprite(os.path.join(ASSETS, "hero.png"))
coin_picture = v.load_sprite(os.path.join(ASSETS, "tiles.png"))
start = cave.object("start")                       # a point placed in Tiled
exit_box = cave.object("exit").rect                # (x, y, width, height)
coins = [coin.rect for coin in cave.objects(type="coin")]


def tile_is(px, py, what):
    """True when the tile under pixel (px, py) has the property `what` in the tileset (solid, deadly)."""
    col, row = int(px // cave.tile_width), int(py // cave.tile_height)
    return ground.tile_properties(col, row).get(what, False)


def hits_wall(x, y):
    return any(tile_is(px, py, "solid") for px in (x, x + HERO_W - 1) for py in (y, y + HERO_H // 2, y + HERO_H - 1))


x, y, fall_speed = start.x, start.y, 0.0
on_ground, facing_left, score, won, frame = False, False, 0, False, 0

while not v.is_closed():
    v.update()
    if v.is_key_pressed(vd.KEY_ESCAPE):
        break
    frame += 1
    run = 0
    if not won:
        if v.is_key_down(vd.KEY_LEFT):
            run, facing_left = -RUN_SPEED, True
        if v.is_key_down(vd.KEY_RIGHT):
            run, facing_left = RUN_SPEED, False
        if on_ground and (v.is_key_pressed(vd.KEY_UP) or v.is_key_pressed(vd.KEY_SPACE)):
            fall_speed = JUMP_SPEED
    step = 1 if run > 0 else -1
    for _ in range(abs(run)):        # a pixel at a time, stopping at a wall
        if hits_wall(x + step, y):
            break
        x += step
    fall_speed = min(fall_speed + GRAVITY, 12)
    step = 1 if fall_speed > 0 else -1
    on_ground = False
    for _ in range(abs(round(fall_speed))):
        if hits_wall(x, y + step):
            on_ground = step > 0
            fall_speed = 0.0
            break
        y += step

    # Coins and the exit are boxes from the map's object layer.
    for box in coins[:]:
        if vd.rect_overlap(x, y, HERO_W, HERO_H, *box):
            coins.remove(box)
            score += 1
            v.play_wav(os.path.join(ASSETS, "coin.wav"))
    if vd.rect_overlap(x, y, HERO_W, HERO_H, *exit_box) and not won:
        won = True
        v.play_beep(660, 150, 3)
    if tile_is(x + HERO_W // 2, y + HERO_H - 2, "deadly"):
        x, y, fall_speed = start.x, start.y, 0.0

    camera_x = max(0, min(cave.pixel_width - W, x - W // 2))
    v.clear(cave.background_color or vd.COLOR_BLACK)
    ground.draw(-camera_x, 0)                     # the whole tile layer in one call
    for cx, cy, cw, ch in coins:                  # the coins still to collect: tile 4 of the tileset
        v.draw_sprite_frame(coin_picture, cx - camera_x, cy, 32, 32, 4, vd.SPRITE_ALPHA)
    ex, ey, _, _ = exit_box
    v.draw_sprite_frame(coin_picture, ex - camera_x, ey, 32, 32, 6, vd.SPRITE_ALPHA)
    picture = 3 if not on_ground else (1 + (frame // 6) % 2 if run else 0)
    flags = vd.SPRITE_ALPHA | (vd.SPRITE_FLIP_H if facing_left else 0)
    v.draw_sprite_frame(hero, x - camera_x - 6, y - 2, 32, 32, picture, flags)
    v.draw_text(8, 8, "%s   Coins: %d" % (cave.properties["title"], score), vd.COLOR_GOLD)
    if won:
        v.draw_text_scale(W // 2 - 120, 120, "YOU MADE IT!", vd.COLOR_WHITE, 20, 24)
    v.wait_frame(60)
