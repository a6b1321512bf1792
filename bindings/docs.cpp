// Every docstring of the module, keyed by Python name, in the order of the reference (one section
// per subsystem). An entry whose name starts with "# " opens a section: its text is the section's
// introduction in docs/reference.md and is never a docstring. scripts/gen_docs.py reads this file,
// so each entry keeps the shape {"name", R"doc(text)doc"}.
//
// Sections: module and colours; the engine object; window; frame loop; scenes and message boxes;
// pixels and clipping; shapes; bitmap text; TrueType text; sprites; tilemaps and grid; keyboard and
// mouse; sound and music; widgets; save files; helpers.
#include "docs.h"

#include <cstring>

namespace {

// Holds the texts that Python's help() shows and hands them out by name. doc() walks kDocs from
// the front, passes over the section introductions, and returns the text of the first entry whose
// name matches exactly, or null. The registering code calls it once per function or method with
// the Python name, so the name is the only link between a binding and its text. The table is
// constant data made of string literals, so it is ready before any code runs and the returned
// pointers stay valid for the life of the program.
struct DocEntry {
    // Must not be null, as doc() reads its first character without a check. It is either a Python
    // name, matched with regard to upper and lower case, or a section title that starts with '#'.
    // Module functions, methods, the class and the module itself share this one set of names, so a
    // function and a method of the same name would get the same text.
    const char* name;
    // Points to a string literal, so nobody owns or frees it. In a section entry it is the
    // introduction, which doc() never returns.
    const char* text;
};

// The texts are raw literals: line breaks and leading spaces reach the docstring as typed, which
// is why continued lines start at the left edge and only the file samples and lists are indented.
// A \n inside a text stays a backslash and an n, as the reader should see it. A text ends at the
// first closing parenthesis followed by doc and a quote, so it cannot contain that sequence. No
// count is kept beside the table, so a new entry needs no other edit in this file; one whose name
// is already present would never be found, because the first match wins.
const DocEntry kDocs[] = {
    {"# Module and colours",
     R"doc(Import the module as `import _pyselvane as vd`. Colours are whole numbers written 0xAARRGGBB:
alpha (opacity, 255 = opaque, 0 = invisible), red, green and blue, each 0 to 255. Drawing with an
alpha between 1 and 254 blends the colour with what is already there. `COLOR_RGB(r, g, b)` makes an
opaque colour, `COLOR_ARGB(a, r, g, b)` one with its own alpha, and `COLOR_GET_A` to `COLOR_GET_B`
take a colour apart; parts outside 0 to 255 are cut to their lowest 8 bits (256 becomes 0).)doc"},
    {"_pyselvane", R"doc(Python bindings for Vandrel - a beginner-friendly game development library)doc"},
    {"COLOR_RGB", R"doc(Create RGB color)doc"},
    {"COLOR_ARGB", R"doc(Create ARGB color)doc"},
    {"COLOR_GET_A", R"doc(Get alpha component)doc"},
    {"COLOR_GET_R", R"doc(Get red component)doc"},
    {"COLOR_GET_G", R"doc(Get green component)doc"},
    {"COLOR_GET_B", R"doc(Get blue component)doc"},

    {"# The engine object",
     R"doc(Create one `Vandrel` object per game and call everything else on it. It owns the window,
the picture, sprites, tilemaps, fonts and sounds, and releases them all when it is dropped.)doc"},
    {"Vandrel", R"doc(The game engine: one window, its picture, input, sprites, tilemaps, sound and widgets.

Create one, open a window, then loop: draw, update(), wait_frame(60).

Example: v = vd.Vandrel(); v.open(320, 240, "My game"))doc"},

    {"# Window",
     R"doc(The picture has the size given to `open`; when the window is resized or maximised the picture
is stretched to fit, or letterboxed with `aspect_lock`.)doc"},
    {"open", R"doc(Open the game window with a picture of width x height pixels (each 1 to 16384).

title is the window title (None gives an empty one). center=True centres the window on the
screen; resizable=True lets the player resize it. Returns 0 on success, or a negative code:
-1 the video system did not start, -2 no window, -3 no renderer, -4 no texture, -5 not enough
memory for the picture, -9 a size outside 1 to 16384. Calling open again replaces the window and
keeps sprites, tilemaps, fonts and sounds.

Example: v.open(640, 480, "Star Catcher", center=True))doc"},
    {"is_closed", R"doc(Return True once the player has asked to close the window (close button or quit).

The window stays until your loop ends; check this in the loop condition.

Example: while not v.is_closed(): ...)doc"},
    {"get_width", R"doc(Return the picture's width in pixels, as given to open (0 before open).)doc"},
    {"get_height", R"doc(Return the picture's height in pixels, as given to open (0 before open).)doc"},
    {"win_resize", R"doc(Resize the window to width x height pixels; the picture keeps its size and is scaled.

Does nothing before open or when a size is 0 or negative.)doc"},
    {"set_maximized", R"doc(Maximise the window (True) or restore its size (False).

Only works for a window opened with resizable=True.)doc"},
    {"set_title", R"doc(Change the window title (None gives an empty title).

With show_fps(True) the frame rate is shown after it.)doc"},
    {"show_fps", R"doc(Show the measured frames per second in the window title (True) or not (False).

The title then reads like "My game (FPS: 60.0)", refreshed once a second.)doc"},
    {"show_mouse", R"doc(Show (True) or hide (False) the mouse pointer over the window.

Called before open, it takes effect when the window opens.)doc"},
    {"aspect_lock",
     R"doc(Keep the picture's proportions when the window has another shape (True) or stretch it (False).

With the lock on, bars of the given colour fill the rest of the window; the colour's alpha is
ignored. The default colour is black, 0xFF000000. The mouse position is still reported in picture
pixels.

Example: v.aspect_lock(True, vd.COLOR_DARK_GRAY))doc"},
    {"is_active", R"doc(Return True while the window has the keyboard focus and is not minimised.

Updated by update(); handy for pausing the game when the player switches away.)doc"},

    {"# Frame loop", R"doc(Your loop draws a frame, calls `update()` to show it and read input, and calls
`wait_frame(fps)` to keep a steady speed. Times are in seconds.)doc"},
    {"update", R"doc(Show the picture drawn so far and read the keyboard, mouse and window events.

Call once per frame, after drawing. The picture is not cleared; call clear() at the start of the
next frame. Does nothing before open.)doc"},
    {"wait_frame", R"doc(Wait until it is time for the next frame, so the game runs at fps frames per second.

An fps of 0 or less means 60. A frame that took too long is not made up: the next one is timed
from now.

Example: v.wait_frame(60))doc"},
    {"get_delta_time",
     R"doc(Return the time in seconds between the last two update() calls (0.0 before the first).

Multiply speeds by it to move at the same pace whatever the frame rate.

Example: x += 100 * v.get_delta_time()  # 100 pixels per second)doc"},
    {"get_fps",
     R"doc(Return the frames per second measured over the last full second (0.0 during the first second).)doc"},
    {"get_time", R"doc(Return the seconds passed since open (0.0 before open).)doc"},

    {"# Scenes and message boxes",
     R"doc(Scenes are plain numbers you choose (0 title screen, 1 level, ...). A change requested with
`set_scene` takes effect at the next `update()`. Message boxes stop the game until the player
answers.)doc"},
    {"show_message",
     R"doc(Show a message box and wait until the player closes it; return which button was chosen.

title None or empty uses the window title, or "Vandrel" without one. buttons is MESSAGEBOX_OK (0,
one OK button, the default) or MESSAGEBOX_YESNO (1). The result is MESSAGEBOX_RESULT_OK (1),
MESSAGEBOX_RESULT_YES (2) or MESSAGEBOX_RESULT_NO (3); a Yes/No box that is closed or cannot be
shown answers 3.

Example: if v.show_message("Quit?", None, vd.MESSAGEBOX_YESNO) == vd.MESSAGEBOX_RESULT_YES: ...)doc"},
    {"set_scene", R"doc(Ask to switch to scene number scene (any int) at the next update().

Several calls before one update() count as one change to the last number.)doc"},
    {"get_scene", R"doc(Return the current scene number (0 at the start).)doc"},
    {"is_scene_changed", R"doc(Return True during the frame after a scene change took effect, otherwise False.

It is also True before the first update(), so scene 0 counts as just entered. Use it to set a
scene up once.)doc"},
    {"get_previous_scene",
     R"doc(Return the scene number that was current before the last change (0 at the start).)doc"},

    {"# Pixels and clipping",
     R"doc(Drawing writes into the picture of `open`, whose pixel (0, 0) is the top-left corner. Every
drawing call stays inside the clip rectangle, which is the whole picture until `set_clip` changes
it. Before `open` drawing does nothing.)doc"},
    {"clear", R"doc(Fill the clip rectangle (normally the whole picture) with color, without blending.

The default colour is black, 0xFF000000. Call it at the start of each frame.

Example: v.clear(vd.COLOR_SKY_BLUE))doc"},
    {"set_pixel", R"doc(Draw one pixel at (x, y) in color, blended by its alpha.

Pixels outside the picture or the clip rectangle are ignored.)doc"},
    {"get_pixel", R"doc(Return the colour stored at pixel (x, y) as 0xAARRGGBB, or 0 outside the picture.

The clip rectangle does not limit reading.)doc"},
    {"set_clip", R"doc(Limit all drawing to the rectangle of w x h pixels whose top-left corner is (x, y).

The rectangle is cut to the picture. A width or height of 0 or less, or a rectangle wholly
outside the picture, stops all drawing until clear_clip() or another set_clip().)doc"},
    {"clear_clip", R"doc(Let drawing reach the whole picture again.)doc"},
    {"get_clip",
     R"doc(Return the clip rectangle as a tuple (x, y, w, h) in pixels; (0, 0, 0, 0) when drawing is off.)doc"},
    {"get_clip_x", R"doc(Return the left edge x of the clip rectangle in pixels.)doc"},
    {"get_clip_y", R"doc(Return the top edge y of the clip rectangle in pixels.)doc"},
    {"get_clip_w", R"doc(Return the width of the clip rectangle in pixels (0 when drawing is off).)doc"},
    {"get_clip_h", R"doc(Return the height of the clip rectangle in pixels (0 when drawing is off).)doc"},
    {"screenshot", R"doc(Save the whole picture as a 24-bit BMP file named filename (alpha is dropped).

Nothing is written before open; a file that cannot be written is skipped silently. The file is
replaced whole: a full disk or a crash while saving leaves the old picture as it was. In a browser
the page also offers the file as a download.

Example: v.screenshot("shot.bmp"))doc"},

    {"# Shapes",
     R"doc(Shapes are one pixel wide, include both end points, stay inside the clip rectangle and blend
colours whose alpha is below 255. Sizes and radii are in pixels.)doc"},
    {"draw_line",
     R"doc(Draw a straight line from (x1, y1) to (x2, y2) in color, both end points included.)doc"},
    {"draw_rect", R"doc(Draw the outline of a w x h rectangle whose top-left corner is (x, y).

A width or height of 0 or less draws nothing.)doc"},
    {"fill_rect", R"doc(Fill a w x h rectangle whose top-left corner is (x, y) with color.

A width or height of 0 or less draws nothing.

Example: v.fill_rect(10, 10, 100, 20, vd.COLOR_GREEN))doc"},
    {"draw_circle", R"doc(Draw the outline of a circle of radius r pixels around (cx, cy).

A radius of 0 draws the centre pixel; a negative radius draws nothing.)doc"},
    {"fill_circle", R"doc(Fill a circle of radius r pixels around (cx, cy) with color.

A radius of 0 fills the centre pixel; a negative radius draws nothing.

Example: v.fill_circle(160, 120, 10, vd.COLOR_RED))doc"},
    {"draw_ellipse", R"doc(Draw the outline of an ellipse around (cx, cy) with radius rx across and ry down.

A radius of 0 gives a straight line; a negative radius draws nothing.)doc"},
    {"fill_ellipse", R"doc(Fill an ellipse around (cx, cy) with radius rx across and ry down.

A radius of 0 gives a straight line; a negative radius draws nothing.)doc"},
    {"draw_triangle",
     R"doc(Draw the outline of the triangle with corners (x1, y1), (x2, y2) and (x3, y3).)doc"},
    {"fill_triangle", R"doc(Fill the triangle with corners (x1, y1), (x2, y2) and (x3, y3) with color.)doc"},

    {"# Bitmap text",
     R"doc(The built-in font needs no file: each character is 8 x 8 pixels, drawn 8 pixels apart, and a
line feed ("\n") starts a new line 10 pixels lower. Only the printable ASCII characters (space to
~) are drawn; other characters are skipped and take no space. (x, y) is the top-left corner of
the first character.)doc"},
    {"draw_text", R"doc(Draw text in the built-in 8 x 8 font with its top-left corner at (x, y).

Each character takes 8 pixels; "\n" starts a new line 10 pixels lower. None draws nothing.

Example: v.draw_text(8, 8, "Score: 10", vd.COLOR_WHITE))doc"},
    {"draw_number", R"doc(Draw a whole number in the built-in font with its top-left corner at (x, y).

Example: v.draw_number(8, 20, score, vd.COLOR_YELLOW))doc"},
    {"draw_text_scale",
     R"doc(Draw text in the built-in font with each character stretched to w x h pixels (1 to 1024).

Lines are h + h/4 pixels apart; w = h = 8 draws exactly like draw_text. Sizes outside 1 to 1024
draw nothing.

Example: v.draw_text_scale(40, 40, "GAME OVER", vd.COLOR_RED, 16, 16))doc"},
    {"draw_printf", R"doc(Draw already formatted text like draw_text, with the colour before the text.

Example: v.draw_printf(8, 8, vd.COLOR_WHITE, f"Lives: {lives}"))doc"},
    {"draw_printf_scale",
     R"doc(Draw already formatted text like draw_text_scale: characters of w x h pixels, colour first.)doc"},

    {"# TrueType text",
     R"doc(Text in the system's TrueType fonts, smooth and at any size. `font_name` is a loose name
("Arial", "sans", "serif", "monospace", "Times New Roman", "Courier New", "Microsoft YaHei") or a
path to a .ttf, .ttc, .otf or .otc file; leave it out for the default sans-serif font. An unknown
name falls back to an installed font. `font_size` is the point size (1 or more). Each method has a
form with `font_name` and one without.)doc"},
    {"draw_text_font",
     R"doc(Draw text in a TrueType font with the top-left corner of its first line at (x, y).

font_name picks the font (leave it out for the default); font_size is the point size, 1 or more.
"\n" starts a new line. Nothing is drawn when no font can be found.

Example: v.draw_text_font(20, 20, "Hello", vd.COLOR_WHITE, "serif", 24))doc"},
    {"get_text_width_font", R"doc(Return the width in pixels of the widest line of text in a TrueType font.

Returns 0 when the text is None, font_size is below 1 or no font can be found.)doc"},
    {"get_text_height_font",
     R"doc(Return the height in pixels of text in a TrueType font: its number of lines times the line height.

Returns 0 when the text is None, font_size is below 1 or no font can be found.)doc"},
    {"draw_printf_font",
     R"doc(Draw already formatted text like draw_text_font, with the colour and font before the text.)doc"},

    {"# Sprites",
     R"doc(A sprite is a picture kept in memory and named by a number, its id (0, 1, 2, ...). Creators and
loaders return -1 when they fail; calls with an unknown id do nothing. Sprite drawing takes
`flags`, added together (or combined with |):

- `SPRITE_FLIP_H` mirrors left to right, `SPRITE_FLIP_V` top to bottom;
- `SPRITE_COLORKEY` skips pixels equal to the sprite's colour key (magenta 0xFFFF00FF unless set);
- `SPRITE_ALPHA` blends pixels by their alpha.

Without `SPRITE_ALPHA` or `SPRITE_COLORKEY` pixels are copied as they are, transparent ones
included.)doc"},
    {"create_sprite",
     R"doc(Create a blank sprite of width x height pixels (each 1 to 16384) and return its id, or -1.

Every pixel starts as 0x00000000 (fully transparent black). A freed id is reused first.)doc"},
    {"load_sprite",
     R"doc(Load an image file (PNG, JPG, BMP, GIF, ...) as a new sprite and return its id, or -1.

Transparent pixels keep their alpha; draw with SPRITE_ALPHA to let them show through.
GIMP's own .xcf files and XPM icons are refused: save the picture as PNG and load that.

Example: hero = v.load_sprite("hero.png"))doc"},
    {"load_sprite_bmp", R"doc(Load a BMP file as a new sprite and return its id, or -1.)doc"},
    {"free_sprite",
     R"doc(Release the sprite with this id; the id may then be given to the next new sprite.)doc"},
    {"draw_sprite", R"doc(Copy the whole sprite with its top-left corner at (x, y).

Pixels are copied unchanged, transparent ones included; use draw_sprite_ex for flips, colour key
and blending.)doc"},
    {"draw_sprite_ex", R"doc(Draw the whole sprite with its top-left corner at (x, y) using flags.

flags: SPRITE_FLIP_H, SPRITE_FLIP_V, SPRITE_COLORKEY, SPRITE_ALPHA, combined with |; 0 copies
pixels unchanged.

Example: v.draw_sprite_ex(hero, x, y, vd.SPRITE_ALPHA | vd.SPRITE_FLIP_H))doc"},
    {"draw_sprite_region",
     R"doc(Copy the part of the sprite at (sx, sy) of sw x sh pixels to (x, y), pixels unchanged.)doc"},
    {"draw_sprite_region_ex",
     R"doc(Draw the part of the sprite at (sx, sy) of sw x sh pixels to (x, y) using flags (default 0).)doc"},
    {"draw_sprite_scaled",
     R"doc(Draw the whole sprite stretched to w x h pixels with its top-left corner at (x, y).

Pixels are repeated or skipped (no smoothing); flags as in draw_sprite_ex, default 0.)doc"},
    {"draw_sprite_rotated",
     R"doc(Draw the whole sprite turned by angle_deg degrees around its centre, placed with the centre at (cx, cy).

A positive angle turns clockwise on screen. flags as in draw_sprite_ex, default 0.

Example: v.draw_sprite_rotated(ship, 160, 120, 45.0, vd.SPRITE_ALPHA))doc"},
    {"draw_sprite_frame", R"doc(Draw one frame of a sprite sheet with its top-left corner at (x, y).

The sheet is cut into frames of frame_w x frame_h pixels, numbered from 0 row by row from the
top-left; a frame_index outside the sheet draws nothing. flags as in draw_sprite_ex, default 0.

Example: v.draw_sprite_frame(sheet, x, y, 16, 16, step % 4))doc"},
    {"draw_sprite_frame_scaled",
     R"doc(Draw one frame of a sprite sheet stretched to w x h pixels with its top-left corner at (x, y).

Frames are numbered as in draw_sprite_frame; flags default 0.)doc"},
    {"draw_sprite_frame_rotated",
     R"doc(Draw one frame of a sprite sheet turned by angle_deg degrees, with its centre at (cx, cy).

Frames are numbered as in draw_sprite_frame; a positive angle turns clockwise; flags default 0.)doc"},
    {"set_sprite_pixel", R"doc(Store color at pixel (x, y) of the sprite exactly as given (no blending).

Positions outside the sprite are ignored.)doc"},
    {"get_sprite_pixel",
     R"doc(Return the colour at pixel (x, y) of the sprite, or 0 outside it or for an unknown id.)doc"},
    {"get_sprite_width", R"doc(Return the sprite's width in pixels, or 0 for an unknown id.)doc"},
    {"get_sprite_height", R"doc(Return the sprite's height in pixels, or 0 for an unknown id.)doc"},
    {"set_sprite_color_key", R"doc(Set the colour that SPRITE_COLORKEY leaves out when this sprite is drawn.

All 32 bits are compared, alpha included. New sprites start with COLORKEY_DEFAULT, magenta
0xFFFF00FF.)doc"},
    {"get_sprite_color_key",
     R"doc(Return the sprite's colour key (0xFFFF00FF for a new sprite or an unknown id).)doc"},

    {"# Tilemaps and grid",
     R"doc(A tilemap is a grid of `cols` x `rows` cells, each holding a tile number. Tile -1 is an empty
cell; tile 0, 1, 2, ... is a square of `tile_size` pixels cut from the tileset sprite, numbered row
by row from its top-left corner (a 96 x 64 tileset of 32-pixel tiles holds tiles 0 to 5). Creators
return a map id, or -1; calls with an unknown map id do nothing.

Tilemap files (`save_tilemap`, `load_tilemap`) are plain text you can edit by hand:

    VDM1
    32 2 3
    0 1 -1
    2 2 5

The first line is VDM1. The second holds the tile size, the number of rows and the number of
columns, in that order. Then comes one line per row, top row first, with the tile numbers of its
cells from left to right, separated by spaces. Missing rows or numbers at the end of a row stay
empty; extra numbers are ignored. A file with a tile number below -1, a word where a number should
be, or sizes outside the limits does not load. The file does not name the tileset: you give it to
`load_tilemap`.)doc"},
    {"create_tilemap", R"doc(Create a tilemap of cols x rows cells (each 1 to 4096) and return its id, or -1.

tile_size is the size of a square tile in pixels; tileset_id is the sprite the tiles are cut from
and must hold at least one whole tile. Every cell starts empty (-1).

Example: level = v.create_tilemap(20, 15, 16, tiles))doc"},
    {"save_tilemap", R"doc(Write the tilemap to the text file filename; return True on success.

The file is replaced whole: a full disk or a crash while saving leaves the old level as it was.)doc"},
    {"load_tilemap",
     R"doc(Read a tilemap file into a new tilemap drawn from tileset_id; return its id, or -1.)doc"},
    {"free_tilemap",
     R"doc(Release the tilemap with this id; the id may then be given to the next new tilemap.)doc"},
    {"set_tile", R"doc(Put tile number tile_id in the cell at column col, row row (-1 empties it).

Cells outside the map and numbers below -1 are ignored.)doc"},
    {"get_tile",
     R"doc(Return the tile number in the cell at column col, row row; -1 for an empty cell, a cell outside the map or an unknown id.)doc"},
    {"get_tilemap_cols", R"doc(Return the number of columns of the tilemap, or 0 for an unknown id.)doc"},
    {"get_tilemap_rows", R"doc(Return the number of rows of the tilemap, or 0 for an unknown id.)doc"},
    {"get_tile_size", R"doc(Return the tile size of the tilemap in pixels, or 0 for an unknown id.)doc"},
    {"world_to_tile_col", R"doc(Return the column that map pixel x falls in, rounding down (x = -1 gives -1).

There is no range check; an unknown map id gives 0.)doc"},
    {"world_to_tile_row", R"doc(Return the row that map pixel y falls in, rounding down (y = -1 gives -1).

There is no range check; an unknown map id gives 0.)doc"},
    {"get_tile_at_pixel",
     R"doc(Return the tile number under map pixel (x, y), or -1 outside the map or for an unknown id.

Example: if v.get_tile_at_pixel(level, px, py + 16) == WALL: ...)doc"},
    {"fill_tile_rect",
     R"doc(Put tile_id in every cell of the block of cols x rows cells whose top-left cell is (col, row).

The block is cut to the map; tile_id -1 empties the cells.)doc"},
    {"clear_tilemap", R"doc(Put tile_id in every cell of the tilemap; the default -1 empties it.)doc"},
    {"draw_tilemap", R"doc(Draw the tilemap with the top-left corner of its cell (0, 0) at (x, y).

Empty cells are not drawn. With flags 0 (the default) tiles are copied unchanged; SPRITE_COLORKEY
and SPRITE_ALPHA work as for sprites; the flip flags are ignored.

Example: v.draw_tilemap(level, -camera_x, 0))doc"},
    {"draw_grid", R"doc(Draw the lines of a grid of rows x cols square cells of cell_size pixels from (x, y).

Note the order: rows before cols.)doc"},
    {"fill_cell", R"doc(Fill the inside of one cell of a grid drawn by draw_grid from (grid_x, grid_y).

Note the order: row before col. The grid lines around the cell are left alone.)doc"},

    {"# Keyboard and mouse",
     R"doc(Input is read by `update()`. "Down" means held now; "pressed" and "released" are True for the
one frame in which the key or button changed. Keys are the `KEY_*` constants (letters and digits
equal their upper-case character codes, `KEY_A` is 65); mouse buttons are `MOUSE_LEFT` (0),
`MOUSE_RIGHT` (1) and `MOUSE_MIDDLE` (2). The mouse position is in picture pixels, also when the
window is stretched.

No press is lost, however quick. A key pressed and let go between two frames is down and pressed
for one frame and released on the next. A key let go and pressed again between two frames (a fast
double click, a quick second tap of fire) is released and pressed in the same frame, the release
first, and stays down. Two whole presses between two frames show on two frames, one after the other.)doc"},
    {"is_key_down", R"doc(Return True while the key is held down.

Example: if v.is_key_down(vd.KEY_LEFT): x -= 2)doc"},
    {"is_key_pressed", R"doc(Return True only in the frame in which the key went down.

Example: if v.is_key_pressed(vd.KEY_SPACE): jump())doc"},
    {"is_key_released", R"doc(Return True only in the frame in which the key went up.)doc"},
    {"get_mouse_x", R"doc(Return the mouse pointer's x position in picture pixels.)doc"},
    {"get_mouse_y", R"doc(Return the mouse pointer's y position in picture pixels.)doc"},
    {"is_mouse_down",
     R"doc(Return True while the mouse button is held: MOUSE_LEFT (0), MOUSE_RIGHT (1) or MOUSE_MIDDLE (2).

Any other number gives False.)doc"},
    {"is_mouse_pressed", R"doc(Return True only in the frame in which the mouse button went down.)doc"},
    {"is_mouse_released", R"doc(Return True only in the frame in which the mouse button went up.)doc"},
    {"get_mouse_wheel_delta",
     R"doc(Return how far the mouse wheel turned during the last frame: 120 per notch, positive away from you.

0 when it did not turn.)doc"},

    {"# Sound and music",
     R"doc(Beeps and WAV sounds play on numbered channels, up to 32 at once. `play_beep` and `play_wav`
return the channel number (1 or more), or -1 for bad arguments or an unreadable sound, -2 when no
sound device can be opened, -4 when 32 channels are busy. Volumes run from 0 (silent) to 1000
(full); `repeat` is how many times the sound plays, 0 or less meaning until it is stopped. Music
plays one file at a time beside the channels and is not affected by the master volume.)doc"},
    {"play_beep",
     R"doc(Play a tone of frequency Hz for duration milliseconds and return its channel (see above).

repeat is how often it plays (default 1; 0 or less: until stopped); volume is 0 to 1000
(default 1000).

Example: v.play_beep(660, 100)  # a short high beep)doc"},
    {"play_wav", R"doc(Play a WAV file (8- or 16-bit PCM, mono or stereo) and return its channel (see above).

The file is read once and kept, so playing it again is quick. repeat defaults to 1 (0 or less:
until stopped); volume is 0 to 1000 (default 1000).

Example: v.play_wav("coin.wav", volume=500))doc"},
    {"stop_wav",
     R"doc(Stop the sound on this channel (a WAV or a beep); return 1 if it was playing, else 0.)doc"},
    {"is_playing", R"doc(Return 1 while this channel is playing, else 0.)doc"},
    {"set_volume",
     R"doc(Set the volume of one channel to 0..1000 (values outside are clamped); return it, or -1 if the channel is not playing.)doc"},
    {"stop_all", R"doc(Stop every beep and WAV sound (music keeps playing).)doc"},
    {"set_master_volume", R"doc(Set the volume of all beeps and WAV sounds to 0..1000 (clamped) and return it.

1000 (the start value) is full volume; music is not affected.)doc"},
    {"get_master_volume", R"doc(Return the master volume of beeps and WAV sounds, 0 to 1000.)doc"},
    {"play_music",
     R"doc(Play a music file (OGG, MP3, FLAC, MIDI, WAV, ...) in place of the current music; return True on success.

loop=True (the default) repeats it forever; False plays it once.

Example: v.play_music("theme.ogg"))doc"},
    {"stop_music", R"doc(Stop the music.)doc"},
    {"is_music_playing", R"doc(Return True while music is playing.)doc"},

    {"# Widgets",
     R"doc(Widgets are drawn by calling them every frame; they keep nothing themselves. You pass the
current value (tick, choice, text, open flag) and get the new one back, usually in a tuple whose
first element says whether the player changed it this frame:

    changed, sound_on = v.checkbox(20, 40, "Sound", sound_on)

A click counts when the left button is released over the widget it was pressed on. Positions and
sizes are in pixels, (x, y) being the top-left corner; texts use the built-in font and may be
None. `color` arguments are face colours; the text colour is picked to stand out from them.)doc"},
    {"button", R"doc(Draw a push button and return True in the frame it is clicked.

color is the face colour; the text is centred.

Example: if v.button(10, 10, 80, 24, "Start", vd.COLOR_BLUE): start())doc"},
    {"checkbox", R"doc(Draw a 16 x 16 check box with text to its right; return (changed, checked).

changed is True in the frame of a click; checked is the new state to pass in next frame. The box
and the text are both clickable.

Example: changed, sound_on = v.checkbox(20, 40, "Sound", sound_on))doc"},
    {"radio_box", R"doc(Draw one round option of a group; return (changed, value).

The options of a group share one value; each has its own index. A click sets value to index and
makes changed True (clicking the chosen option changes nothing).

Example: _, level = v.radio_box(20, 60, "Hard", level, 2))doc"},
    {"toggle_button", R"doc(Draw a button that stays pressed in while on; return (changed, toggled).

changed is True in the frame of a click; toggled is the new state. color is the face colour.)doc"},
    {"slider",
     R"doc(Draw a horizontal slider, 16 pixels high and w wide, that the mouse drags; return (changed, value).

value runs from min_val to max_val (either order); changed is True in every frame the drag moves
it.

Example: _, volume = v.slider(20, 80, 200, volume, 0, 1000))doc"},
    {"progress_bar", R"doc(Draw a bar filled to value out of max_val, with the percentage written on it.

max_val of 0 or less counts as 1; value is kept between 0 and max_val. color fills the bar.)doc"},
    {"spinner", R"doc(Draw a number between a minus and a plus button; return (changed, value).

Each click adds or takes away step (0 or less counts as 1) within min_val..max_val (either order).
The spinner is 24 pixels high and at least 64 wide.)doc"},
    {"separator", R"doc(Draw a horizontal dividing line, 2 pixels thick and w pixels long.)doc"},
    {"label", R"doc(Draw a box filled with bg_color and text centred in it in text_color.)doc"},
    {"v_separator", R"doc(Draw a vertical dividing line, 2 pixels thick and h pixels long.)doc"},
    {"text_input", R"doc(Draw a one-line text field, 24 pixels high; return (changed, text, focused).

Clicking the field gives it the keyboard (focused True); clicking elsewhere takes it away. While
focused it takes one key per frame: capital letters, digits and space, and Backspace deletes.
changed is True when a character was added or deleted; text is the new text (at most 255 bytes).

Example: _, name, name_focus = v.text_input(20, 100, 160, name, name_focus))doc"},
    {"dropdown",
     R"doc(Draw a 24-pixel box showing the chosen item, with a list that opens below it; return (changed, selected_index, open).

Clicking the box opens or closes the list; choosing an item closes it and makes changed True.
selected_index is the chosen item (0 is the first); open is the new open state.

Example: changed, size, size_open = v.dropdown(20, 20, 120, ["Small", "Large"], size, size_open))doc"},
    {"tab_bar", R"doc(Draw a row of tabs, 26 pixels high and w wide; return (changed, selected_tab).

Clicking another tab makes changed True; selected_tab is the chosen tab (0 is the first).)doc"},
    {"tooltip", R"doc(Draw a small yellow box with text near (x, y), kept inside the picture.

Draw it last so that it covers the rest.)doc"},
    {"image_button",
     R"doc(Draw a push button showing the sprite sprite_id centred on it; return True in the frame it is clicked.

color is the face colour; an unknown sprite id gives a plain button.)doc"},
    {"list_box",
     R"doc(Draw a scrolling list with rows of 20 pixels; return (changed, selected_index, scroll_offset).

Pressing a row chooses it (changed True); the mouse wheel scrolls 3 rows per notch.
selected_index is the chosen row (0 is the first, -1 for none); scroll_offset is the number of the
top row shown.)doc"},
    {"collapsible", R"doc(Draw a 22-pixel section header with an arrow; return (changed, open).

A click opens or closes it. Draw the section's contents below it yourself while open is True.)doc"},
    {"color_picker", R"doc(Draw a grid of colour swatches, 8 per row; return (changed, selected_index).

Pressing a swatch chooses it (changed True); the chosen one has a white ring. The grid is 162
pixels wide and 20 pixels high per row.

Example: _, pick = v.color_picker(20, 20, [vd.COLOR_RED, vd.COLOR_BLUE], pick))doc"},
    {"knob",
     R"doc(Draw a round knob of size x size pixels that is turned by dragging up and down; return (changed, value).

value runs from min_val to max_val (either order); changed is True in every frame the drag moves
it.)doc"},
    {"menu", R"doc(Draw a pop-up list of items while open is True; return (clicked, open).

clicked is the number of the item pressed this frame (0 is the first) or -1 for none. Choosing an
item or pressing outside the menu closes it (open False). It opens upward or leftward when it
would leave the picture.)doc"},
    {"tab_panel",
     R"doc(Draw tabs on top of a panel of w x h pixels; return (selected_tab, content_x, content_y, content_w, content_h).

selected_tab is the chosen tab (0 is the first, always a valid tab); the other four give the
rectangle inside the panel where you draw the page.

Example: tab, cx, cy, cw, ch = v.tab_panel(10, 10, 300, 200, ["Video", "Sound"], tab))doc"},

    {"# Save files",
     R"doc(Save files keep numbers and texts between runs under names ("keys") you choose. The functions
belong to the module, so no `Vandrel` object is needed. Every call reads the whole file and every
change rewrites it. Keys are 1 to 63 characters without "=" or line breaks; a bad key, or None,
makes a call fail (False, or the default value). A file holds at most 256 keys.

The file is text, one key per line after a first line that reads VANDREL_SAVE:

    VANDREL_SAVE
    score=1200
    volume=0.75
    name=Ada

Numbers are written in decimal (floats with 6 significant digits); in texts a backslash is written
as two backslashes and a line feed as a backslash and n. Values hold at most 1023 characters. A
file whose first line is not VANDREL_SAVE reads as empty and is replaced by the next save; lines
no save writes (over 1199 characters, or a value over 1023) are skipped whole.

A change replaces the file whole, so a crash or a full disk leaves the old file, and it holds a
lock on the file from reading to rewriting, so programs saving to one file at once (a game and
its level editor) all keep their keys. File names, keys and values may not hold a NUL character.)doc"},
    {"save_int",
     R"doc(Store the whole number value under key in the save file filename; return True on success.

Example: vd.save_int("game.sav", "highscore", score))doc"},
    {"save_float",
     R"doc(Store the number value under key, with 6 significant digits; return True on success.)doc"},
    {"save_string",
     R"doc(Store the text value (up to 1023 bytes) under key; return True on success (False for None).

A backslash or line feed takes two of the 1023 bytes. A longer text is refused (False), never
stored cut.)doc"},
    {"load_int",
     R"doc(Return the whole number stored under key, or default_value (default 0) when the key is missing.

A stored text that is not a number reads as 0.

Example: best = vd.load_int("game.sav", "highscore", 0))doc"},
    {"load_float",
     R"doc(Return the number stored under key, or default_value (default 0.0) when the key is missing.)doc"},
    {"load_string",
     R"doc(Return the text stored under key, or default_value (default "") when the key is missing.

Raises UnicodeDecodeError when the stored bytes are not UTF-8 text.)doc"},
    {"has_save_key", R"doc(Return True when the save file has an entry for key.)doc"},
    {"delete_save_key", R"doc(Remove the entry for key from the save file; return True if it was there.)doc"},
    {"delete_save", R"doc(Delete the save file; return True if it was deleted.)doc"},

    {"# Helpers",
     R"doc(Random numbers and simple geometry for collisions, as module functions. Rectangles are given by
their top-left corner and size in pixels; circles by centre and radius.)doc"},
    {"random", R"doc(Return a random whole number from min_val to max_val, both included (either order).

Example: x = vd.random(0, 319))doc"},
    {"rect_overlap",
     R"doc(Return True when the two rectangles share at least one pixel (touching edges do not count).

Example: if vd.rect_overlap(px, py, 16, 16, ex, ey, 16, 16): hit())doc"},
    {"circle_overlap", R"doc(Return True when the two circles overlap or touch.)doc"},
    {"point_in_rect",
     R"doc(Return True when point (px, py) lies in the rectangle (its left and top edges inside, right and bottom edges outside).)doc"},
    {"distance",
     R"doc(Return the straight-line distance between (x1, y1) and (x2, y2) in pixels, as a float.)doc"},
};

}  // namespace

// Takes a NUL-terminated name that must not be null, since strcmp reads it. For doc("COLOR_RGB")
// the loop skips "# Module and colours", finds that "_pyselvane" differs, and returns "Create RGB
// color" from the third entry. An empty name matches nothing and gives null, and so does a section
// title such as "# Window", although the table holds it. The caller gets a pointer into the
// table's own literals and must neither change nor free it.
const char* doc(const char* name) {
    // A plain search from the front, with a cost that grows with the length of the table. The
    // bindings look a text up while they register a method, not when the method is called, so this
    // adds to the import and not to the game loop. Nothing writes to the table, so the search
    // keeps no state between calls.
    for (const DocEntry& entry : kDocs) {
        // The '#' test comes first and, through &&, spares section entries the comparison. It
        // hides no real entry, because a Python name cannot begin with '#'. strcmp compares
        // characters, not addresses: the caller's literal comes from another source file and need
        // not share storage with the one here. It also compares whole names, so "draw_text" does
        // not match "draw_text_scale", and "get_clip" does not match "get_clip_x".
        if (entry.name[0] != '#' && std::strcmp(entry.name, name) == 0) return entry.text;
    }
    // Reached when no entry has the name, for example after a method was renamed in its binding
    // but not here, or when the two spellings differ in case. Nothing is thrown or reported, so a
    // misspelt key shows only as a missing description in help(). Code that wants to read the
    // result as a string has to test for null first.
    return nullptr;
}
