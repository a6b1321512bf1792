"""13 Platformer: run, jump and collect coins on a level read from a tilemap file.

Left and Right run, Up or Space jumps. Collect the coins, keep away from the spikes and the pits,
and touch the flag at the far end. The camera follows you through a level wider than the window.
Escape quits.

The level is assets/level1.vdm. If you built your own with 15_level_editor.py, its my_level.vdm
(in the folder you start the game from) is played instead.
"""
import os

import vandrel as vd

W, H = 640, 480
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "assets")
TILE = 32
SOLID = (0, 1, 2, 3)          # grass, earth, brick and planks stop you; other tiles do not
COIN, SPIKES, FLAG = 4, 5, 6
HERO_W, HERO_H = 20, 30       # the hero's box, a little narrower than its 32 x 32 picture
START_X, START_Y = 2 * TILE, 8 * TILE
GRAVITY, JUMP_SPEED, RUN_SPEED = 0.6, -11.5, 5

v = vd.Vandrel()
v.open(W, H, "Platformer")
tiles = v.load_sprite(os.path.join(ASSETS, "tiles.png"))
hero = v.load_sprite(os.path.join(ASSETS, "hero.png"))
level_file = "my_level.vdm" if os.path.exists("my_level.vdm") else os.path.join(ASSETS, "level1.vdm")
level = v.load_tilemap(level_file, tiles)
level_w = v.get_tilemap_cols(level) * TILE
level_h = v.get_tilemap_rows(level) * TILE


def tile_at(x, y):
    """The tile under the pixel (x, y) of the level; -1 for empty space or outside the level."""
    return v.get_tile_at_pixel(level, x, y)


def hits_wall(x, y):
    """True when the hero's box with its top-left corner at (x, y) overlaps a solid tile."""
    for px in (x, x + HERO_W - 1):
        for py in (y, y + HERO_H // 2, y + HERO_H - 1):
            if tile_at(px, py) in SOLID:
                return True
    return False


x, y, fall_speed = START_X, START_Y, 0.0
on_ground = False
facing_left = False
coins = 0
won = False
frame = 0

while not v.is_closed():
    v.update()
    if v.is_key_pressed(vd.KEY_ESCAPE):
        break
    frame += 1

    # --- moving: one pixel at a time, stopping at the first pixel that would hit a wall ---
    run = 0
    if not won:
        if v.is_key_down(vd.KEY_LEFT):
            run, facing_left = -RUN_SPEED, True
        if v.is_key_down(vd.KEY_RIGHT):
            run, facing_left = RUN_SPEED, False
        if on_ground and (v.is_key_pressed(vd.KEY_UP) or v.is_key_pressed(vd.KEY_SPACE)):
            fall_speed = JUMP_SPEED
            v.play_wav(os.path.join(ASSETS, "jump.wav"), 1, 500)
    step = 1 if run > 0 else -1
    for _ in range(abs(run)):
        if hits_wall(x + step, y) or not 0 <= x + step <= level_w - HERO_W:   # the level's ends are walls too
            break
        x += step

    fall_speed = min(fall_speed + GRAVITY, 12)
    step = 1 if fall_speed > 0 else -1
    on_ground = False
    for _ in range(abs(round(fall_speed))):
        if hits_wall(x, y + step):
            if step > 0:
                on_ground = True    # landed on something
            fall_speed = 0.0        # landed, or bumped the head
            break
        y += step

    # --- what the hero touches: the tiles at its head, its middle and its feet ---
    for px, py in ((x + HERO_W // 2, y + 4), (x + HERO_W // 2, y + HERO_H // 2), (x + HERO_W // 2, y + HERO_H - 4)):
        touching = tile_at(px, py)
        if touching == COIN:
            v.set_tile(level, px // TILE, py // TILE, -1)    # the coin disappears
            coins += 1
            v.play_wav(os.path.join(ASSETS, "coin.wav"))
        elif touching == FLAG and not won:
            won = True
            v.play_beep(660, 150, 3)
        elif touching == SPIKES:
            y = level_h + 1                                  # as bad as falling off the level
    if y > level_h:
        x, y, fall_speed = START_X, START_Y, 0.0             # back to the start
        v.play_wav(os.path.join(ASSETS, "boom.wav"), 1, 600)

    # --- the camera keeps the hero in the middle, but never shows past the level's ends ---
    camera_x = max(0, min(level_w - W, x - W // 2))

    # --- the picture ---
    v.clear(vd.COLOR_SKY_BLUE)
    for i in range(8):   # distant hills move slower than the level: that looks far away
        hill_x = i * 220 - (camera_x // 4) % 220
        v.fill_circle(hill_x, H - 60, 120, vd.COLOR_RGB(120, 190, 140))
    v.draw_tilemap(level, -camera_x, 0, vd.SPRITE_ALPHA)

    if not on_ground:
        picture = 3                        # the jumping frame
    elif run != 0:
        picture = 1 + (frame // 6) % 2     # two walking frames
    else:
        picture = 0                        # standing
    flags = vd.SPRITE_ALPHA | (vd.SPRITE_FLIP_H if facing_left else 0)
    v.draw_sprite_frame(hero, x - camera_x - 6, y - 2, 32, 32, picture, flags)

    v.fill_rect(0, 0, 150, 26, vd.COLOR_ARGB(140, 0, 0, 0))
    v.draw_text(8, 9, "Coins: %d" % coins, vd.COLOR_GOLD)
    if won:
        v.draw_text_scale(W // 2 - 120, 120, "YOU MADE IT!", vd.COLOR_WHITE, 20, 24)
    v.wait_frame(60)
