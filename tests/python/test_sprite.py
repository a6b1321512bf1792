"""Sprites from Python: the table, image files, pixel access and drawing read back with get_pixel."""
import math
import struct
import zlib

import pytest

import _pyselvane as vd


def png_bytes(width, height, rows, color_type=6):
    """A PNG of 8-bit RGBA (colour type 6) or RGB (2) rows, each a list of channel tuples."""
    raw = b"".join(b"\x00" + b"".join(bytes(px) for px in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    ihdr = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def bmp24_bytes(width, height, pixel):
    """An uncompressed bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b)."""
    row_size = (width * 3 + 3) // 4 * 4
    data = b""
    for y in reversed(range(height)):
        row = b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(width)))
        data += row + b"\x00" * (row_size - len(row))
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 0, 0, 0, 0)
    return header + info + data


# ---- table and pixel access ------------------------------------------------------------------


def test_ids_reuse_and_size_limits(v):
    assert v.create_sprite(4, 4) == 0
    assert v.create_sprite(width=4, height=4) == 1
    v.free_sprite(0)
    assert v.create_sprite(4, 4) == 0
    for w, h in [(0, 10), (16385, 1), (-1, 5)]:
        assert v.create_sprite(w, h) == -1
    assert v.create_sprite(16384, 1) == 2


def test_pixels_colour_key_and_invalid_ids(v):
    s = v.create_sprite(3, 2)
    assert v.get_sprite_width(s) == 3 and v.get_sprite_height(s) == 2
    assert v.get_sprite_color_key(s) == vd.COLORKEY_DEFAULT == 0xFFFF00FF
    v.set_sprite_pixel(s, 0, 0, 0x80FF0000)
    v.set_sprite_pixel(id=s, x=2, y=1, color=0xFFFFFFFF)
    assert v.get_sprite_pixel(s, 0, 0) == 0x80FF0000
    assert v.get_sprite_pixel(s, 2, 1) == 0xFFFFFFFF  # never negative
    assert v.get_sprite_pixel(s, 3, 0) == 0
    v.set_sprite_color_key(s, 0x01020304)
    assert v.get_sprite_color_key(s) == 0x01020304
    with pytest.raises(TypeError):
        v.set_sprite_pixel(s, 0, 0, -1)
    with pytest.raises(TypeError):
        v.set_sprite_pixel(s, 0, 0, 1.5)
    v.free_sprite(s)
    v.free_sprite(s)
    assert v.get_sprite_width(s) == 0
    assert v.get_sprite_color_key(s) == 0xFFFF00FF
    assert v.get_sprite_color_key(-1) == 0xFFFF00FF
    assert v.get_sprite_width(999) == 0


# ---- image files -----------------------------------------------------------------------------


def test_png_keeps_its_alpha(v, tmp_path):
    rows = [[(255, 0, 0, 255), (0, 255, 0, 0)], [(0, 0, 255, 128), (10, 20, 30, 40)]]
    path = tmp_path / "alpha.png"
    path.write_bytes(png_bytes(2, 2, rows))
    s = v.load_sprite(str(path))
    assert s == 0
    assert (v.get_sprite_width(s), v.get_sprite_height(s)) == (2, 2)
    got = [[v.get_sprite_pixel(s, x, y) for x in range(2)] for y in range(2)]
    want = [[(a << 24) | (r << 16) | (g << 8) | b for r, g, b, a in row] for row in rows]
    assert got == want


def test_rgb_png_is_opaque(v, tmp_path):
    path = tmp_path / "rgb.png"
    path.write_bytes(png_bytes(3, 1, [[(1, 2, 3), (4, 5, 6), (7, 8, 9)]], color_type=2))
    s = v.load_sprite(str(path))
    assert [v.get_sprite_pixel(s, x, 0) for x in range(3)] == [0xFF010203, 0xFF040506, 0xFF070809]


@pytest.mark.parametrize("loader", ["load_sprite", "load_sprite_bmp"])
def test_bmp24_loads_opaque(v, tmp_path, loader):
    path = tmp_path / "pic.bmp"
    path.write_bytes(bmp24_bytes(7, 3, lambda x, y: (x * 30, y * 50, 200)))  # 21-byte rows, padded
    s = getattr(v, loader)(str(path))
    assert s == 0
    for y in range(3):
        for x in range(7):
            assert v.get_sprite_pixel(s, x, y) == 0xFF000000 | (x * 30) << 16 | (y * 50) << 8 | 200


def test_bmp_loader_refuses_other_formats(v, tmp_path):
    path = tmp_path / "pic.png"
    path.write_bytes(png_bytes(1, 1, [[(1, 2, 3, 4)]]))
    assert v.load_sprite_bmp(str(path)) == -1
    assert v.load_sprite(str(path)) == 0


def _truncated_png():
    return png_bytes(16, 16, [[(9, 9, 9, 9)] * 16] * 16)[:60]


def _forged_bmp():
    data = bytearray(bmp24_bytes(2, 2, lambda x, y: (0, 0, 0)))
    data[18:26] = struct.pack("<ii", 16000, 16000)
    return bytes(data)


@pytest.mark.parametrize(
    "content",
    [b"", b"not an image at all" * 10, _truncated_png(), bmp24_bytes(20, 20, lambda x, y: (1, 2, 3))[:700],
     _forged_bmp(), png_bytes(1, 1, [[(0, 0, 0, 0)]])[:33] + b"\x00" * 10],
    ids=["empty", "garbage", "truncated png", "truncated bmp", "forged bmp size", "png without data"],
)
def test_broken_files_give_minus_one_and_leave_no_sprite(v, tmp_path, content):
    path = tmp_path / "bad.img"
    path.write_bytes(content)
    assert v.load_sprite(str(path)) == -1
    assert v.load_sprite_bmp(str(path)) == -1
    assert v.create_sprite(1, 1) == 0  # nothing was left behind in slot 0


def test_missing_and_none_filenames(v, tmp_path):
    assert v.load_sprite(str(tmp_path / "missing.png")) == -1
    assert v.load_sprite(None) == -1
    assert v.load_sprite_bmp(None) == -1


# ---- drawing -----------------------------------------------------------------------------------


def _sheet(v, w, h):
    s = v.create_sprite(w, h)
    for y in range(h):
        for x in range(w):
            v.set_sprite_pixel(s, x, y, 0xFF000000 | y << 8 | x)
    return s


def test_draw_sprite_and_flags(win):
    s = win.create_sprite(2, 1)
    win.set_sprite_pixel(s, 0, 0, 0xFFFF00FF)  # the default key
    win.set_sprite_pixel(s, 1, 0, 0x80FFFFFF)
    win.clear(0xFF000000)
    win.draw_sprite(s, 5, 5)
    assert (win.get_pixel(5, 5), win.get_pixel(6, 5)) == (0xFFFF00FF, 0x80FFFFFF)
    win.clear(0xFF000000)
    win.draw_sprite_ex(s, 5, 5, vd.SPRITE_COLORKEY | vd.SPRITE_ALPHA)
    assert win.get_pixel(5, 5) == 0xFF000000
    assert win.get_pixel(6, 5) == 0xFF808080  # 255 * 128 / 255 = 128
    win.clear(0xFF000000)
    win.draw_sprite_ex(id=s, x=5, y=5, flags=vd.SPRITE_FLIP_H)
    assert (win.get_pixel(5, 5), win.get_pixel(6, 5)) == (0x80FFFFFF, 0xFFFF00FF)


def test_region_defaults_and_outside_parts(win):
    s = _sheet(win, 8, 2)
    win.draw_sprite_region(s, 10, 10, -2, 0, 4, 1)
    assert [win.get_pixel(x, 10) for x in range(10, 14)] == [0, 0, 0xFF000000, 0xFF000001]
    win.clear(0)
    win.draw_sprite_region_ex(s, 10, 10, -2, 0, 4, 1, vd.SPRITE_FLIP_H)
    assert [win.get_pixel(x, 10) for x in range(10, 14)] == [0xFF000001, 0xFF000000, 0, 0]


def test_scaled_rotated_and_frames(win):
    s = _sheet(win, 3, 3)
    win.draw_sprite_scaled(s, 0, 0, 6, 6)
    assert win.get_pixel(5, 5) == 0xFF000202 and win.get_pixel(1, 1) == 0xFF000000
    win.clear(0)
    win.draw_sprite_rotated(s, 10, 10, 90.0)
    assert [win.get_pixel(11, y) for y in (9, 10, 11)] == [0xFF000000, 0xFF000001, 0xFF000002]
    win.clear(0)
    win.draw_sprite_rotated(s, 10, 10, math.nan)
    win.draw_sprite_rotated(s, 10, 10, math.inf)
    assert all(win.get_pixel(x, y) == 0 for x in range(20) for y in range(20))
    win.draw_sprite_rotated(s, 10, 10, 720)  # an int angle is accepted
    assert win.get_pixel(9, 9) == 0xFF000000
    sheet = _sheet(win, 64, 32)
    win.clear(0)
    win.draw_sprite_frame(sheet, 0, 0, 16, 16, 5)
    assert win.get_pixel(0, 0) == 0xFF001010
    win.clear(0)
    win.draw_sprite_frame_scaled(sheet, 0, 0, 16, 16, 8, 32, 32)
    win.draw_sprite_frame_rotated(sheet, 20, 20, 16, 16, -1, 45.0)
    assert all(win.get_pixel(x, y) == 0 for x in range(40) for y in range(40))


def test_sprites_survive_a_second_open(win):
    s = _sheet(win, 4, 4)
    assert win.open(32, 32, "again") == 0
    assert win.get_sprite_pixel(s, 3, 3) == 0xFF000303
    win.draw_sprite(s, 0, 0)
    assert win.get_pixel(3, 3) == 0xFF000303
