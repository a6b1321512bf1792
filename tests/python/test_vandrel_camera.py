"""The camera and polygons of the vandrel package.

Every drawing call under a camera must give the very frame that the same call gives at shifted
coordinates without one; the polygon pixel rules themselves are checked against a reference in
tests/cpp/polygon_test.cpp, so here it is the Python surface: points, rounding, errors."""
import pytest

import vandrel as vd
from vandrel._vandrel import _frame_bytes, _script_mouse_button, _script_mouse_move

TTF = "DejaVuSans"


def frame(game):
    return _frame_bytes(game)[2]


def sheet(game):
    """A 16 x 8 sprite of two 8 x 8 frames with translucent and keyed pixels."""
    sprite = game.create_sprite(16, 8)
    for y in range(8):
        for x in range(16):
            game.set_sprite_pixel(sprite, x, y, vd.rgba(x * 15, y * 30, 200, 255 if (x + y) % 3 else 128))
    game.set_sprite_pixel(sprite, 3, 3, game.get_sprite_color_key(sprite))
    return sprite


def tilemap(game, sprite):
    level = game.create_tilemap(5, 4, 8, sprite)
    for col in range(5):
        game.set_tile(level, col, col % 4, col % 2)
    return level


# Each call draws with its anchor at (x, y); the rest of its geometry is relative to it.
DRAWINGS = {
    "set_pixel": lambda g, x, y, s, m: g.set_pixel(x + 3, y + 4, "red"),
    "draw_line": lambda g, x, y, s, m: g.draw_line(x - 30, y - 7, x + 41, y + 19, (255, 0, 0, 150)),
    "draw_rect": lambda g, x, y, s, m: g.draw_rect(x - 5, y - 3, 30, 20, "yellow"),
    "fill_rect": lambda g, x, y, s, m: g.fill_rect(x - 5, y - 3, 30, 20, (0, 255, 0, 99)),
    "draw_circle": lambda g, x, y, s, m: g.draw_circle(x + 10, y + 8, 17, "white"),
    "fill_circle": lambda g, x, y, s, m: g.fill_circle(x + 10, y + 8, 17, (0, 0, 255, 120)),
    "draw_ellipse": lambda g, x, y, s, m: g.draw_ellipse(x + 10, y + 8, 25, 9, "white"),
    "fill_ellipse": lambda g, x, y, s, m: g.fill_ellipse(x + 10, y + 8, 25, 9, (9, 200, 9, 77)),
    "draw_triangle": lambda g, x, y, s, m: g.draw_triangle(x, y, x + 40, y + 13, x + 7, y + 30, "cyan"),
    "fill_triangle": lambda g, x, y, s, m: g.fill_triangle(x, y, x + 40, y + 13, x + 7, y + 30, (9, 9, 250, 140)),
    "draw_polygon": lambda g, x, y, s, m: g.draw_polygon([(x, y), (x + 50, y + 5), (x + 9, y + 40)], "white"),
    "fill_polygon": lambda g, x, y, s, m: g.fill_polygon(
        [(x, y), (x + 50, y + 5), (x + 3, y + 30), (x + 30, y - 9)], (250, 60, 9, 130)),
    "draw_text": lambda g, x, y, s, m: g.draw_text(x - 4, y + 2, "Hello, camera", "white"),
    "draw_number": lambda g, x, y, s, m: g.draw_number(x + 1, y + 20, -40213, "orange"),
    "draw_text_scale": lambda g, x, y, s, m: g.draw_text_scale(x - 2, y - 1, "Big", "white", 13, 11),
    "draw_printf": lambda g, x, y, s, m: g.draw_printf(x, y + 9, "pink", "a\nb c"),
    "draw_printf_scale": lambda g, x, y, s, m: g.draw_printf_scale(x, y, "pink", 9, 14, "x\ny"),
    "draw_text_font": lambda g, x, y, s, m: g.draw_text_font(x - 3, y + 5, "Ay!", (255, 255, 255, 180), 19),
    "draw_sprite": lambda g, x, y, s, m: g.draw_sprite(s, x - 3, y + 2),
    "draw_sprite_ex": lambda g, x, y, s, m: g.draw_sprite_ex(s, x + 5, y + 2, vd.SPRITE_FLIP_H | vd.SPRITE_COLORKEY),
    "draw_sprite_region": lambda g, x, y, s, m: g.draw_sprite_region(s, x - 1, y, 2, 1, 11, 6),
    "draw_sprite_scaled": lambda g, x, y, s, m: g.draw_sprite_scaled(s, x - 9, y - 2, 45, 27),
    "draw_sprite_rotated": lambda g, x, y, s, m: g.draw_sprite_rotated(s, x + 12, y + 9, 33.0),
    "draw_sprite_frame": lambda g, x, y, s, m: g.draw_sprite_frame(s, x + 2, y + 2, 8, 8, 1),
    "draw_sprite_frame_scaled": lambda g, x, y, s, m: g.draw_sprite_frame_scaled(s, x, y, 8, 8, 1, 20, 12),
    "draw_sprite_frame_rotated": lambda g, x, y, s, m: g.draw_sprite_frame_rotated(s, x + 9, y + 9, 8, 8, 0, 71.0),
    "draw_tilemap": lambda g, x, y, s, m: g.draw_tilemap(m, x - 6, y - 3),
    "draw_grid": lambda g, x, y, s, m: g.draw_grid(x - 6, y - 3, 5, 7, 9, "gray"),
    "fill_cell": lambda g, x, y, s, m: g.fill_cell(x - 6, y - 3, 2, 3, 9, "gray"),
    "button": lambda g, x, y, s, m: g.button(x - 4, y + 3, 40, 16, "OK", "blue"),
    "slider": lambda g, x, y, s, m: g.slider(x, y + 10, 50, 3, 0, 10),
    "knob": lambda g, x, y, s, m: g.knob(x + 4, y + 4, 24, 30, 0, 100),
}

CAMERAS = [(7, -5), (-13, 9), (-40, -30), (300, 0), (1 << 30, -(1 << 30))]


@pytest.mark.parametrize("camera", CAMERAS)
@pytest.mark.parametrize("name", sorted(DRAWINGS))
def test_drawing_under_a_camera_equals_drawing_shifted(game, name, camera):
    s, m = sheet(game), None
    m = tilemap(game, s)
    draw = DRAWINGS[name]
    cx, cy = camera
    # The anchor lies near the window under this camera, so every case draws something visible.
    anchor_x, anchor_y = cx + 12, cy + 10
    game.set_clip(2, 3, 55, 40)
    game.clear((10, 20, 30))
    draw(game, anchor_x - cx, anchor_y - cy, s, m)
    shifted = frame(game)
    game.clear((10, 20, 30))
    game.camera(cx, cy)
    draw(game, anchor_x, anchor_y, s, m)
    game.camera()
    assert frame(game) == shifted
    assert shifted != bytes(len(shifted))


def test_reading_and_clipping_ignore_the_camera(game):
    game.clear("black")
    game.camera(100, 50)
    game.set_clip(0, 0, 10, 10)
    assert game.get_clip() == (0, 0, 10, 10)
    game.clear("red")  # fills the clip, wherever the camera looks
    assert game.get_pixel(9, 9) == vd.COLOR_RED and game.get_pixel(10, 10) == vd.COLOR_BLACK
    game.set_pixel(105, 52, "white")
    assert game.get_pixel(5, 2) == vd.COLOR_WHITE
    assert game.get_camera() == (100, 50)
    game.camera()
    assert game.get_camera() == (0, 0)


def test_the_camera_stays_between_frames(game):
    game.camera(-8, 4)
    game.update()
    assert game.get_camera() == (-8, 4)


def test_world_mouse_and_widgets_under_the_camera(game):
    game.camera(200, 100)
    _script_mouse_move(game, 20, 15)
    game.update()
    assert (game.get_mouse_x(), game.get_mouse_y()) == (20, 15)
    assert game.get_world_mouse() == (220, 115)
    # A button drawn at a world position is clicked where it shows on the screen.
    _script_mouse_button(game, 0, True)
    game.update()
    assert not game.button(210, 110, 20, 10, "A", "blue")
    _script_mouse_button(game, 0, False)
    game.update()
    assert game.button(210, 110, 20, 10, "A", "blue")
    assert not game.button(10, 10, 20, 10, "B", "blue")  # its screen position does not count


@pytest.mark.parametrize("given, message", [
    ((1 << 30) + 1, "argument 'x' must be between -1073741824 and 1073741824"),
    ("left", "argument 'x' must be a number"),
])
def test_refused_camera_positions(game, given, message):
    with pytest.raises((ValueError, TypeError), match=message):
        game.camera(given, 0)


# ---- polygons ------------------------------------------------------------------------------

def test_points_are_rounded_like_every_coordinate(game):
    game.clear("black")
    game.fill_polygon([(2.5, 1.4), [30.49, 2], (9.5, -20.5 + 40)], (200, 0, 0, 128))
    rounded = frame(game)
    game.clear("black")
    game.fill_polygon(((3, 1), (30, 2), (10, 20)), (200, 0, 0, 128))
    assert frame(game) == rounded


def test_the_fill_covers_the_outline(game):
    points = [(32, 2), (51, 44), (5, 16), (59, 16), (13, 44)]  # a star in one stroke
    game.clear("black")
    game.draw_polygon(points, "white")
    outline = {(x, y) for y in range(48) for x in range(64) if game.get_pixel(x, y) == vd.COLOR_WHITE}
    game.clear("black")
    game.fill_polygon(points, "white")
    filled = {(x, y) for y in range(48) for x in range(64) if game.get_pixel(x, y) == vd.COLOR_WHITE}
    assert outline < filled
    assert (32, 26) in filled  # its middle is wound round twice: inside by the nonzero rule


def test_an_empty_point_list_draws_nothing(game):
    game.clear("black")
    before = frame(game)
    game.fill_polygon([], "white")
    game.draw_polygon((), "white")
    assert frame(game) == before


@pytest.mark.parametrize("given, error, message", [
    (5, TypeError, "'points' must be a list of \\(x, y\\) points, got 5"),
    ([(1, 2), (3,)], TypeError, "item 1 is not a pair \\(x, y\\)"),
    ([(1, 2), (3, 4, 5)], TypeError, "item 1 is not a pair"),
    ([(1, 2), (float("nan"), 4)], ValueError, "item 1 x"),
    ([(1, 2), (3, 2 ** 40)], ValueError, "item 1 y must be between"),
])
def test_refused_points(game, given, error, message):
    with pytest.raises(error, match=message):
        game.fill_polygon(given, "white")


def test_polygons_need_an_open_window():
    with pytest.raises(RuntimeError, match="open"):
        vd.Vandrel().draw_polygon([(0, 0)], "white")
