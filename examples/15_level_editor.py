"""15 Level editor: paint a platformer level with the mouse and save it as a tilemap file.

Pick a tile on the right, then paint with the left mouse button and erase with the right one.
Left and Right (or the slider) scroll along the level. "Save" writes my_level.vdm into the folder
you started the editor from; 13_platformer.py started from the same folder plays it.
"Load" reads it back, "New" starts from an empty level. Escape quits.
"""
import os

import vandrel as vd

W, H = 800, 540
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "assets")
TILE = 32
VIEW_COLS, VIEW_ROWS = 20, 15            # the part of the level on screen: 640 x 480 pixels
TILE_NAMES = ["grass", "earth", "brick", "planks", "coin", "spikes", "flag", "bush"]
MY_LEVEL = "my_level.vdm"

v = vd.Vandrel()
v.open(W, H, "Level editor")
tiles = v.load_sprite(os.path.join(ASSETS, "tiles.png"))


def make_icon(tile):
    """A small picture of one tile for its button, on sky blue where the tile is transparent."""
    icon = v.create_sprite(TILE, TILE)
    left, top = (tile % 4) * TILE, (tile // 4) * TILE
    for y in range(TILE):
        for x in range(TILE):
            color = v.get_sprite_pixel(tiles, left + x, top + y)
            if vd.COLOR_GET_A(color) == 0:
                color = vd.COLOR_SKY_BLUE
            v.set_sprite_pixel(icon, x, y, color)
    return icon


def load_level():
    """Your saved level if there is one, otherwise the platformer's own level."""
    path = MY_LEVEL if os.path.exists(MY_LEVEL) else os.path.join(ASSETS, "level1.vdm")
    return v.load_tilemap(path, tiles), "Loaded " + os.path.basename(path)


icons = [make_icon(tile) for tile in range(len(TILE_NAMES))]
level, status = load_level()
chosen = 0          # the tile that the left button paints
scroll = 0          # the first level column on screen

while not v.is_closed():
    v.update()
    if v.is_key_pressed(vd.KEY_ESCAPE):
        break
    cols, rows = v.get_tilemap_cols(level), v.get_tilemap_rows(level)
    last_scroll = max(0, cols - VIEW_COLS)

    # --- painting on the level ---
    if v.is_key_down(vd.KEY_LEFT):
        scroll -= 1
    if v.is_key_down(vd.KEY_RIGHT):
        scroll += 1
    scroll = max(0, min(last_scroll, scroll))
    mouse_x, mouse_y = v.get_mouse_x(), v.get_mouse_y()
    col, row = mouse_x // TILE + scroll, mouse_y // TILE
    on_map = mouse_x < VIEW_COLS * TILE and mouse_y < VIEW_ROWS * TILE
    if on_map and v.is_mouse_down(vd.MOUSE_LEFT):
        v.set_tile(level, col, row, chosen)
    if on_map and v.is_mouse_down(vd.MOUSE_RIGHT):
        v.set_tile(level, col, row, -1)

    # --- the level view ---
    v.clear(vd.COLOR_RGB(40, 44, 60))
    v.set_clip(0, 0, VIEW_COLS * TILE, VIEW_ROWS * TILE)   # keep the level out of the side panel
    v.clear(vd.COLOR_SKY_BLUE)
    v.draw_tilemap(level, -scroll * TILE, 0, vd.SPRITE_ALPHA)
    v.draw_grid(0, 0, VIEW_ROWS, VIEW_COLS, TILE, vd.COLOR_ARGB(50, 0, 0, 0))
    if on_map:
        v.draw_rect((col - scroll) * TILE, row * TILE, TILE, TILE, vd.COLOR_WHITE)
    v.clear_clip()

    # --- the side panel: one button per tile, the chosen one outlined ---
    v.draw_text(660, 10, "Tiles", vd.COLOR_WHITE)
    for tile, icon in enumerate(icons):
        x, y = 660 + (tile % 2) * 64, 30 + (tile // 2) * 56
        if v.image_button(x, y, 56, 44, icon, vd.COLOR_DARK_GRAY):
            chosen = tile
        if tile == chosen:
            v.draw_rect(x - 2, y - 2, 60, 48, vd.COLOR_GOLD)
    v.draw_text(660, 260, "Painting:", vd.COLOR_LIGHT_GRAY)
    v.draw_text(660, 274, TILE_NAMES[chosen], vd.COLOR_GOLD)

    if v.button(660, 310, 120, 28, "Save", vd.COLOR_DARK_GREEN):
        if v.save_tilemap(MY_LEVEL, level):
            status = "Saved " + MY_LEVEL
        else:
            status = "Could not save " + MY_LEVEL
    if v.button(660, 346, 120, 28, "Load", vd.COLOR_DARK_BLUE):
        v.free_tilemap(level)
        level, status = load_level()
    if v.button(660, 382, 120, 28, "New", vd.COLOR_DARK_RED):
        v.clear_tilemap(level)
        v.fill_tile_rect(level, 0, rows - 3, cols, 3, 1)     # keep a floor to stand on
        v.fill_tile_rect(level, 0, rows - 4, cols, 1, 0)
        status = "New level"

    # --- the bottom bar: scrolling and what happened last ---
    v.draw_text(10, 494, "Scroll", vd.COLOR_LIGHT_GRAY)
    changed, scroll = v.slider(70, 490, 400, scroll, 0, last_scroll)
    v.draw_text(10, 520, status, vd.COLOR_WHITE)
    v.draw_text(490, 494, "column %d, row %d" % (col, row), vd.COLOR_LIGHT_GRAY)
    v.wait_frame(60)
