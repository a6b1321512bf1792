"""Drawing from Python: pixels, clip tuples, defaults, conversions, screenshots, shapes and text."""
import os
import struct

import pytest

import _pyselvane as vd
from file_limits import file_size_limit

WHITE = 0xFFFFFFFF


def lit(engine, w=64, h=48):
    """The set of non-zero pixels."""
    return {(x, y) for y in range(h) for x in range(w) if engine.get_pixel(x, y)}


def test_blend_worked_example_and_alpha_rules(win):
    win.clear(0xFF336699)
    win.set_pixel(1, 1, 0x80FF8040)
    assert win.get_pixel(1, 1) == 0xFF99736C
    win.set_pixel(2, 2, 0x00FFFFFF)
    assert win.get_pixel(2, 2) == 0xFF336699
    win.clear(0x00000000)
    win.set_pixel(3, 3, 0xFE102030)
    assert win.get_pixel(3, 3) >> 24 == 0xFF
    win.set_pixel(4, 4, 0x12345678 | 0xFF000000)
    assert win.get_pixel(4, 4) == 0xFF345678


def test_colour_results_are_non_negative(win):
    win.clear(0xFFFFFFFF)
    assert win.get_pixel(0, 0) == 4294967295


def test_clear_default_is_opaque_black(win):
    win.clear()
    assert win.get_pixel(63, 47) == 0xFF000000


@pytest.mark.parametrize(
    "args, want",
    [
        ((-10, -10, 20, 20), (0, 0, 10, 10)),
        ((400, 0, 10, 10), (0, 0, 0, 0)),
        ((0, 0, 0, 50), (0, 0, 0, 0)),
        ((60, 40, 100, 100), (60, 40, 4, 8)),
        ((-5, -5, 2**31 - 1, 2**31 - 1), (0, 0, 64, 48)),
    ],
)
def test_set_clip_table(win, args, want):
    win.set_clip(*args)
    assert win.get_clip() == want
    assert (win.get_clip_x(), win.get_clip_y(), win.get_clip_w(), win.get_clip_h()) == want


def test_empty_clip_disables_drawing_until_clear_clip(win):
    win.set_clip(400, 0, 10, 10)
    win.clear(WHITE)
    win.set_pixel(1, 1, WHITE)
    win.fill_rect(0, 0, 10, 10, WHITE)
    win.fill_circle(20, 20, 5, WHITE)
    win.draw_text(0, 0, "Hi", WHITE)
    assert lit(win) == set()
    win.clear_clip()
    assert win.get_clip() == (0, 0, 64, 48)
    win.set_pixel(1, 1, WHITE)
    assert win.get_pixel(1, 1) == WHITE


def test_clear_inside_clip_only(win):
    win.clear(0xFF112233)
    win.set_clip(10, 10, 5, 5)
    win.clear(0x00000000)
    zero = {(x, y) for y in range(48) for x in range(64) if win.get_pixel(x, y) == 0}
    assert zero == {(x, y) for x in range(10, 15) for y in range(10, 15)}
    # Reading ignores the clip.
    assert win.get_pixel(0, 0) == 0xFF112233


@pytest.mark.parametrize("x, y", [(-1, 0), (64, 0), (0, -1), (0, 48), (-(2**31), 2**31 - 1)])
def test_get_pixel_outside_frame_is_zero(win, x, y):
    win.clear(WHITE)
    assert win.get_pixel(x, y) == 0


def test_before_open_everything_is_a_no_op(v, tmp_path):
    assert v.get_clip() == (0, 0, 0, 0)
    v.set_clip(0, 0, 10, 10)
    assert v.get_clip() == (0, 0, 0, 0)
    v.clear_clip()
    v.clear()
    v.set_pixel(0, 0, WHITE)
    v.draw_line(0, 0, 5, 5, WHITE)
    v.fill_rect(0, 0, 5, 5, WHITE)
    v.draw_text(0, 0, "x", WHITE)
    v.draw_text_scale(0, 0, "x", WHITE, 16, 16)
    assert v.get_pixel(0, 0) == 0
    target = tmp_path / "none.bmp"
    v.screenshot(str(target))
    assert not target.exists()


@pytest.mark.parametrize(
    "call",
    [
        lambda e: e.clear(-1),
        lambda e: e.set_pixel(1.5, 2, WHITE),
        lambda e: e.set_pixel(1, 2, 2**32),
        lambda e: e.draw_text(0, 0, 5, WHITE),
    ],
)
def test_bad_arguments_raise_type_error(win, call):
    with pytest.raises(TypeError):
        call(win)


def test_keyword_names(win):
    win.fill_rect(x=1, y=2, w=3, h=4, color=WHITE)
    win.draw_text_scale(x=10, y=10, text="A", color=WHITE, w=16, h=16)
    win.draw_printf_scale(x=30, y=10, color=WHITE, w=16, h=16, text="A")
    win.draw_printf(x=0, y=30, color=WHITE, text="A")
    win.draw_number(x=20, y=30, number=7, color=WHITE)
    assert win.get_pixel(1, 2) == WHITE


def test_screenshot_bytes_of_a_3x2_frame(tmp_path):
    engine = vd.Vandrel()
    assert engine.open(3, 2, "shot") == 0
    colours = {(0, 0): 0xFF102030, (1, 0): 0x80405060, (2, 0): 0x00708090,
               (0, 1): 0xFFA0B0C0, (1, 1): 0xFFD0E0F0, (2, 1): 0xFF010203}
    for (x, y), c in colours.items():
        engine.set_clip(x, y, 1, 1)
        engine.clear(c)  # stores the colour as is, alpha included
    engine.clear_clip()
    path = tmp_path / "shot.bmp"
    engine.screenshot(str(path))
    data = path.read_bytes()
    assert len(data) == 78
    header = struct.unpack("<2sIHHIIiiHHIIiiII", data[:54])
    assert header == (b"BM", 78, 0, 0, 54, 40, 3, 2, 1, 24, 0, 24, 0, 0, 0, 0)

    def bgr(c):
        return bytes([c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF])

    bottom = b"".join(bgr(colours[(x, 1)]) for x in range(3)) + b"\0\0\0"
    top = b"".join(bgr(colours[(x, 0)]) for x in range(3)) + b"\0\0\0"
    assert data[54:] == bottom + top


@pytest.mark.parametrize("width, row_bytes", [(1, 4), (2, 8), (4, 12), (5, 16)])
def test_screenshot_row_padding(tmp_path, width, row_bytes):
    engine = vd.Vandrel()
    assert engine.open(width, 3, "shot") == 0
    engine.clear(0xFFFFFFFF)
    path = tmp_path / "pad.bmp"
    engine.screenshot(str(path))
    data = path.read_bytes()
    assert len(data) == 54 + 3 * row_bytes
    for r in range(3):
        row = data[54 + r * row_bytes: 54 + (r + 1) * row_bytes]
        assert row == b"\xff" * (3 * width) + b"\0" * (row_bytes - 3 * width)


def test_screenshot_failures_are_silent(win, tmp_path):
    win.screenshot(None)
    win.screenshot(str(tmp_path / "missing-dir" / "x.bmp"))
    assert not (tmp_path / "missing-dir").exists()


def test_screenshot_is_whole_or_not_at_all(win, tmp_path):
    """A disk that fills up leaves the old screenshot as it was and no temporary file; a new name
    that cannot be written leaves nothing."""
    path = tmp_path / "shot.bmp"
    win.clear(0xFF112233)
    win.screenshot(str(path))
    before = path.read_bytes()
    win.clear(0xFF445566)
    with file_size_limit(4096):
        win.screenshot(str(path))
    assert path.read_bytes() == before
    with file_size_limit(4096):
        win.screenshot(str(tmp_path / "new.bmp"))
    win.screenshot(str(tmp_path / ("x" * 300 + ".bmp")))
    assert os.listdir(tmp_path) == ["shot.bmp"]


def test_screenshot_ignores_clip(win, tmp_path):
    win.clear(0xFF0000FF)
    win.set_clip(0, 0, 1, 1)
    path = tmp_path / "c.bmp"
    win.screenshot(str(path))
    data = path.read_bytes()
    assert len(data) == 54 + 64 * 3 * 48
    assert set(data[54:]) == {0x00, 0xFF}
    assert data[54:57] == b"\xff\x00\x00"


# Pixel sets of the shapes, checked through the Python surface.
def rows(*spans):
    return {(x, y) for y, x0, x1 in spans for x in range(x0, x1 + 1)}


@pytest.mark.parametrize(
    "method, args, want",
    [
        ("draw_circle", (10, 10, 1), {(10, 9), (9, 10), (11, 10), (10, 11)}),
        ("draw_circle", (10, 10, 0), {(10, 10)}),
        ("fill_circle", (10, 10, 2), rows((8, 10, 10), (9, 8, 12), (10, 8, 12), (11, 8, 12), (12, 10, 10))),
        ("draw_ellipse", (10, 10, 3, 1), rows((9, 8, 12), (11, 8, 12)) | {(7, 10), (13, 10)}),
        ("fill_ellipse", (10, 10, 3, 1), rows((9, 10, 10), (10, 7, 13), (11, 10, 10))),
        ("draw_ellipse", (10, 10, 0, 5), {(10, y) for y in range(5, 16)}),
        ("draw_ellipse", (10, 10, -1, 5), set()),
        ("draw_line", (0, 0, 5, 2), {(0, 0), (1, 0), (2, 1), (3, 1), (4, 2), (5, 2)}),
        ("fill_triangle", (2, 5, 9, 5, 5, 5), rows((5, 2, 9))),
        ("fill_triangle", (2, 2, 8, 2, 2, 6), rows((2, 2, 8), (3, 2, 7), (4, 2, 5), (5, 2, 4), (6, 2, 2))),
        ("draw_rect", (3, 4, 3, 2), rows((4, 3, 5), (5, 3, 5))),
        ("fill_rect", (0, 5, 0, 5), set()),
        ("fill_rect", (62, 46, 10, 10), rows((46, 62, 63), (47, 62, 63))),
    ],
)
def test_shape_pixel_sets(win, method, args, want):
    getattr(win, method)(*args, WHITE)
    assert lit(win) == want


def test_clipped_line_differs_from_unclipped(win):
    win.set_clip(5, 5, 10, 10)
    win.draw_line(0, 3, 19, 9, WHITE)
    assert lit(win) == {(6, 5), (7, 5), (8, 5), (9, 6), (10, 6), (11, 6), (12, 6), (13, 7), (14, 7)}
    win.clear_clip()
    win.clear(0)
    win.draw_line(0, 3, 19, 9, WHITE)
    assert win.get_pixel(5, 5) == WHITE


def test_translucent_rect_of_height_one_blends_twice(win):
    win.clear(0xFF000000)
    win.draw_rect(2, 2, 3, 1, 0x80FFFFFF)
    once = 0xFF808080
    twice = 0xFFBFBFBF  # (255 * 128 + 128 * 127) / 255 = 191
    assert [win.get_pixel(x, 2) for x in range(2, 5)] == [twice] * 3
    win.fill_rect(10, 10, 2, 2, 0x80FFFFFF)
    assert win.get_pixel(10, 10) == once


# Bitmap text.
def test_glyph_a(win):
    win.draw_text(0, 0, "A", WHITE)
    want = rows((0, 2, 4), (4, 0, 6)) | {(1, 1), (2, 1), (4, 1), (5, 1)}
    want |= {(x, y) for y in (2, 3, 5, 6) for x in (0, 1, 5, 6)}
    assert lit(win) == want


def glyph_at(engine, ch, x, y):
    """The pixels of one character drawn alone at (x, y), then cleared again."""
    engine.clear(0)
    engine.draw_text(x, y, ch, WHITE)
    got = lit(engine)
    engine.clear(0)
    return got


@pytest.mark.parametrize(
    "text, placed",
    [
        ("ab\ncd", [("a", 10, 20), ("b", 18, 20), ("c", 10, 30), ("d", 18, 30)]),
        ("a\tb", [("a", 10, 20), ("b", 18, 20)]),
        ("a\r\nb", [("a", 10, 20), ("b", 10, 30)]),
        ("xéy", [("x", 10, 20), ("y", 18, 20)]),
        ("€!", [("!", 10, 20)]),
    ],
)
def test_text_layout(win, text, placed):
    want = set()
    for ch, x, y in placed:
        want |= glyph_at(win, ch, x, y)
    win.draw_text(10, 20, text, WHITE)
    assert lit(win) == want


def test_draw_number_and_printf_match_draw_text(win):
    win.draw_number(0, 0, -42, WHITE)
    number = lit(win)
    win.clear(0)
    win.draw_text(0, 0, "-42", WHITE)
    assert lit(win) == number
    assert max(x for x, _ in number) < 24
    win.clear(0)
    win.draw_printf(5, 5, WHITE, "ok")
    printed = lit(win)
    win.clear(0)
    win.draw_text(5, 5, "ok", WHITE)
    assert lit(win) == printed


def test_none_text_draws_nothing(win):
    win.draw_text(0, 0, None, WHITE)
    win.draw_text_scale(0, 0, None, WHITE, 16, 16)
    win.draw_printf(0, 0, WHITE, None)
    win.draw_printf_scale(0, 0, WHITE, 16, 16, None)
    assert lit(win) == set()


def test_scaled_text_doubles_pixels_and_lines(win):
    small = glyph_at(win, "A", 0, 0)
    win.draw_text_scale(0, 0, "A\nA", WHITE, 16, 16)
    big = lit(win)
    blocks = {(2 * x + dx, 2 * y + dy) for x, y in small for dx in (0, 1) for dy in (0, 1)}
    assert big == blocks | {(x, y + 20) for x, y in blocks if y + 20 < 48}


@pytest.mark.parametrize("w, h", [(0, 8), (8, 1025), (1025, 8), (8, -3)])
def test_scaled_text_out_of_range_sizes_draw_nothing(win, w, h):
    win.draw_text_scale(0, 0, "A", WHITE, w, h)
    assert lit(win) == set()


def test_scaled_8x8_is_draw_text(win):
    win.draw_text_scale(1, 1, "Hi\nyo", WHITE, 8, 8)
    scaled = lit(win)
    win.clear(0)
    win.draw_text(1, 1, "Hi\nyo", WHITE)
    assert lit(win) == scaled
