"""04 Sprites and tiles: a scrolling tile world with an animated hero, a spinning blended sprite
and a grid overlay.

Every image is made in code: a four-tile tileset (grass, water, stone, flowers), a four-frame hero
sheet with a magenta colour key, and a translucent propeller. The level is generated, written to a
tilemap file and read back before it is drawn.

Arrow keys move the hero, the mouse highlights a grid cell, Escape or closing the window quits.
"""
import math
import os
import tempfile

import vandrel as vd

WIDTH, HEIGHT = 640, 400
TILE = 16
MAP_COLS, MAP_ROWS = 80, 50


def make_tileset(v):
    """Four 16 x 16 tiles side by side: 0 grass, 1 water, 2 stone, 3 flowers on grass."""
    s = v.create_sprite(4 * TILE, TILE)
    for y in range(TILE):
        for x in range(TILE):
            noise = (x * 7 + y * 13) % 5
            v.set_sprite_pixel(s, x, y, vd.COLOR_RGB(40 + noise * 6, 140 + noise * 8, 50))
            wave = 30 if (y + (x // 4)) % 6 == 0 else 0
            v.set_sprite_pixel(s, TILE + x, y, vd.COLOR_RGB(40 + wave, 90 + wave, 200))
            edge = 60 if x in (0, TILE - 1) or y in (0, TILE - 1) else 0
            v.set_sprite_pixel(s, 2 * TILE + x, y, vd.COLOR_RGB(130 - edge, 130 - edge, 140 - edge))
            flower = (x - 8) ** 2 + (y - 8) ** 2 <= 5
            colour = vd.COLOR_RGB(250, 210, 60) if flower else vd.COLOR_RGB(40 + noise * 6, 140 + noise * 8, 50)
            v.set_sprite_pixel(s, 3 * TILE + x, y, colour)
    return s


def make_hero(v):
    """A four-frame walking sheet of 16 x 16 frames on the default colour key (magenta)."""
    s = v.create_sprite(4 * TILE, TILE)
    for frame in range(4):
        step = (0, 1, 0, -1)[frame]
        for y in range(TILE):
            for x in range(TILE):
                colour = vd.COLORKEY_DEFAULT
                if 3 <= y <= 6 and 5 <= x <= 10:
                    colour = vd.COLOR_RGB(250, 200, 160)  # head
                elif 7 <= y <= 11 and 4 <= x <= 11:
                    colour = vd.COLOR_RGB(200, 40, 40)  # body
                elif 12 <= y <= 15 and (x in (5 + step, 6 + step) or x in (9 - step, 10 - step)):
                    colour = vd.COLOR_RGB(40, 40, 90)  # legs
                v.set_sprite_pixel(s, frame * TILE + x, y, colour)
    return s


def make_propeller(v):
    """Three translucent blades around an opaque hub."""
    size = 48
    s = v.create_sprite(size, size)
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy)
            blade = math.cos(3 * math.atan2(dy, dx)) > 0.6 and r < size / 2
            if r < 5:
                v.set_sprite_pixel(s, x, y, vd.COLOR_RGB(240, 240, 240))
            elif blade:
                v.set_sprite_pixel(s, x, y, vd.COLOR_ARGB(int(200 - r * 6), 120, 220, 255))
    return s


def make_level(v, tileset):
    """Generates the world, saves it as a tilemap file and loads it back."""
    m = v.create_tilemap(MAP_COLS, MAP_ROWS, TILE, tileset)
    v.clear_tilemap(m, 0)
    for row in range(MAP_ROWS):
        for col in range(MAP_COLS):
            if math.sin(col * 0.15) + math.cos(row * 0.2) > 1.2:
                v.set_tile(m, col, row, 1)
            elif (col * 31 + row * 17) % 23 == 0:
                v.set_tile(m, col, row, 3)
    v.fill_tile_rect(m, 0, 0, MAP_COLS, 1, 2)
    v.fill_tile_rect(m, 0, MAP_ROWS - 1, MAP_COLS, 1, 2)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "level.vdm")
        v.save_tilemap(path, m)
        loaded = v.load_tilemap(path, tileset)
    v.free_tilemap(m)
    return loaded


def main():
    v = vd.Vandrel()
    v.open(WIDTH, HEIGHT, "Vandrel sprites and tilemaps")
    tileset = make_tileset(v)
    hero = make_hero(v)
    propeller = make_propeller(v)
    level = make_level(v, tileset)

    hero_x, hero_y = MAP_COLS * TILE // 2, MAP_ROWS * TILE // 2
    frame = 0
    while not v.is_closed() and not v.is_key_pressed(vd.KEY_ESCAPE):
        hero_x += 2 * (v.is_key_down(vd.KEY_RIGHT) - v.is_key_down(vd.KEY_LEFT))
        hero_y += 2 * (v.is_key_down(vd.KEY_DOWN) - v.is_key_down(vd.KEY_UP))
        if not any(v.is_key_down(k) for k in (vd.KEY_LEFT, vd.KEY_RIGHT, vd.KEY_UP, vd.KEY_DOWN)):
            hero_x += 1  # wander right when left alone
        hero_x %= MAP_COLS * TILE
        hero_y %= MAP_ROWS * TILE

        # The camera follows the hero; draw_tilemap visits only the cells on screen.
        cam_x, cam_y = hero_x - WIDTH // 2, hero_y - HEIGHT // 2
        v.clear(vd.COLOR_BLACK)
        v.draw_tilemap(level, -cam_x, -cam_y)

        # A grid over the tiles, with the cell under the mouse filled translucently.
        off_x, off_y = -(cam_x % TILE) - TILE, -(cam_y % TILE) - TILE
        v.draw_grid(off_x, off_y, HEIGHT // TILE + 2, WIDTH // TILE + 2, TILE, vd.COLOR_ARGB(40, 0, 0, 0))
        col, row = (v.get_mouse_x() - off_x) // TILE, (v.get_mouse_y() - off_y) // TILE
        v.fill_cell(off_x, off_y, row, col, TILE, vd.COLOR_ARGB(90, 255, 255, 255))

        # The hero: a walking frame, scaled up 3x, colour-keyed.
        v.draw_sprite_frame_scaled(hero, WIDTH // 2 - 24, HEIGHT // 2 - 24, TILE, TILE, (frame // 8) % 4, 48, 48,
                                   vd.SPRITE_COLORKEY)
        # A propeller spinning in the corner, blended by its own alpha, and its mirror image.
        v.draw_sprite_rotated(propeller, 560, 80, frame * 4.0, vd.SPRITE_ALPHA)
        v.draw_sprite_rotated(propeller, 80, 80, -frame * 4.0, vd.SPRITE_ALPHA | vd.SPRITE_FLIP_H)

        tile = v.get_tile_at_pixel(level, hero_x, hero_y)
        v.draw_text(8, HEIGHT - 14, "tile under hero: %d" % tile, vd.COLOR_WHITE)
        v.update()
        v.wait_frame(60)
        frame += 1


if __name__ == "__main__":
    main()
