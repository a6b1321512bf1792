"""13 Platformer: run, jump and collect coins on a level read from a tilemap file.

Left and Right run, Up or Space jumps; with a gamepad, the left stick or the d-pad runs and A
jumps. Collect the coins, keep away from the spikes and the pits, and touch the flag at the far
end. The camera follows you through a level wider than the window. Escape quits.

The level is assets/level1.vdm. If you built your own with 15_level_editor.py, its my_level.vdm
(in the folder you start the game from) is played instead.

Three helpers do the hard parts: move_rect moves the hero's box through the level and stops it at
walls, vd.Animation runs the walk cycle, and camera() shifts the level while the score stays put.
"""
import os

import vandrel as vd

W, H = 640, 480
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "assets")
TILE = 32
SOLID = (0, 1, 2, 3)          # grass, earth, brick and planks stop you; other tiles do not
COIN, SPIKES, FLAG = 4, 5, 6
HERO_W, HERO_H = 20, 30       # the hero's box, a little narrower than its 32 x 32 picture
START = vd.Rect(2 * TILE, 8 * TILE, HERO_W, HERO_H)
GRAVITY, JUMP_SPEED, RUN_SPEED = 0.6, -11.5, 5

v = vd.Vandrel()
v.open(W, H, "Platformer")
tiles = v.load_sprite(os.path.join(ASSETS, "tiles.png"))
hero = v.load_sprite(os.path.join(ASSETS, "hero.png"))   # frames: standing, two walking, jumping
level_file = "my_level.vdm" if os.path.exists("my_level.vdm") else os.path.join(ASSETS, "level1.vdm")
level = v.load_tilemap(level_file, tiles)
level_w = v.get_tilemap_cols(level) * TILE
level_h = v.get_tilemap_rows(level) * TILE
walk = vd.Animation(hero, 32, 32, frames=[1, 2], fps=10)
# The level's ends are walls too; above and below, the hero may leave it (and fall off).
level_bounds = vd.Rect(0, -10 * H, level_w, 20 * H)

box = START
fall_speed = 0.0
on_ground = False
facing_left = False
coins = 0
won = False

while not v.is_closed():
    v.update()
    if v.is_key_pressed(vd.KEY_ESCAPE):
        break

    # --- moving: the keys, or the first gamepad ---
    run = 0
    if not won:
        stick = v.get_pad_axis(vd.PAD_LEFT_X)
        if v.is_key_down(vd.KEY_LEFT) or v.is_pad_down(vd.PAD_LEFT) or stick < -0.5:
            run, facing_left = -RUN_SPEED, True
        if v.is_key_down(vd.KEY_RIGHT) or v.is_pad_down(vd.PAD_RIGHT) or stick > 0.5:
            run, facing_left = RUN_SPEED, False
        jump = v.is_key_pressed(vd.KEY_UP) or v.is_key_pressed(vd.KEY_SPACE) or v.is_pad_pressed(vd.PAD_A)
        if on_ground and jump:
            fall_speed = JUMP_SPEED
            v.play_wav(os.path.join(ASSETS, "jump.wav"), 1, 500)
    fall_speed = min(fall_speed + GRAVITY, 12)
    box, hits = v.move_rect(level, box, run, fall_speed, SOLID)
    box = box.clamp(level_bounds)
    on_ground = hits.bottom
    if hits.top or hits.bottom:
        fall_speed = 0.0            # landed, or bumped the head

    # --- what the hero touches ---
    for col, row in v.tiles_touching(level, box):
        touching = v.get_tile(level, col, row)
        if touching == COIN:
            v.set_tile(level, col, row, -1)          # the coin disappears
            coins += 1
            v.play_wav(os.path.join(ASSETS, "coin.wav"))
        elif touching == FLAG and not won:
            won = True
            v.play_beep(660, 150, 3)
        elif touching == SPIKES:
            box = box.moved_to(box.x, level_h + 1)  # as bad as falling off the level
    if box.y > level_h:
        box, fall_speed = START, 0.0                 # back to the start
        v.play_wav(os.path.join(ASSETS, "boom.wav"), 1, 600)

    # --- the picture ---
    # The camera keeps the hero in the middle, but never shows past the level's ends.
    camera_x = max(0, min(level_w - W, round(box.x) - W // 2))
    v.clear(vd.COLOR_SKY_BLUE)
    for i in range(8):   # distant hills move slower than the level: that looks far away
        hill_x = i * 220 - (camera_x // 4) % 220
        v.fill_circle(hill_x, H - 60, 120, vd.COLOR_RGB(120, 190, 140))

    v.camera(camera_x, 0)                            # from here on, draw in the level's pixels
    v.draw_tilemap(level, 0, 0, vd.SPRITE_ALPHA)
    flags = vd.SPRITE_ALPHA | (vd.SPRITE_FLIP_H if facing_left else 0)
    if not on_ground:
        v.draw_sprite_frame(hero, box.x - 6, box.y - 2, 32, 32, 3, flags)   # the jumping frame
    elif run != 0:
        walk.draw(v, box.x - 6, box.y - 2, flags)
    else:
        v.draw_sprite_frame(hero, box.x - 6, box.y - 2, 32, 32, 0, flags)   # standing
    v.camera()                                       # back to the window's pixels for the score

    v.fill_rect(0, 0, 150, 26, vd.COLOR_ARGB(140, 0, 0, 0))
    v.draw_text(8, 9, "Coins: %d" % coins, vd.COLOR_GOLD)
    if won:
        v.draw_text_scale(W // 2 - 120, 120, "YOU MADE IT!", vd.COLOR_WHITE, 20, 24)
    v.wait_frame(60)
