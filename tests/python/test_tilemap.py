"""Tilemaps, grids and tilemap files from Python."""
import os
import random
import subprocess
import sys
import time

import pytest

import _pyselvane as vd
from file_limits import file_size_limit


@pytest.fixture
def tileset(win):
    """A 32 x 16 tileset of two 16-pixel tiles: tile 0 is red-ish, tile 1 blue-ish, per pixel distinct."""
    s = win.create_sprite(32, 16)
    for y in range(16):
        for x in range(32):
            win.set_sprite_pixel(s, x, y, 0xFF000000 | (0xFF0000 if x < 16 else 0x0000FF) | y << 8)
    return s


def test_cells_and_queries(win, tileset):
    m = win.create_tilemap(cols=10, rows=10, tile_size=16, tileset_id=tileset)
    assert m == 0
    assert (win.get_tilemap_cols(m), win.get_tilemap_rows(m), win.get_tile_size(m)) == (10, 10, 16)
    assert win.get_tile(m, 0, 0) == -1
    win.fill_tile_rect(m, -2, -2, 4, 4, 1)
    assert [win.get_tile(m, c, 0) for c in range(3)] == [1, 1, -1]
    win.set_tile(m, 5, 5, -2)
    assert win.get_tile(m, 5, 5) == -1
    win.clear_tilemap(m, 0)
    assert win.get_tile(m, 9, 9) == 0
    win.clear_tilemap(m)
    assert win.get_tile(m, 9, 9) == -1
    assert win.world_to_tile_col(m, -1) == -1
    assert win.world_to_tile_row(m, -17) == -2
    assert win.world_to_tile_col(99, 5) == 0
    assert win.get_tile_at_pixel(m, -1, 0) == -1
    assert win.create_tilemap(4097, 1, 16, tileset) == -1
    assert win.create_tilemap(1, 1, 64, tileset) == -1
    win.free_tilemap(m)
    assert win.get_tilemap_cols(m) == 0


def test_draw_tilemap_places_tiles(win, tileset):
    m = win.create_tilemap(3, 2, 16, tileset)
    win.set_tile(m, 0, 0, 0)
    win.set_tile(m, 1, 0, 1)
    win.set_tile(m, 2, 1, 1)
    win.set_tile(m, 1, 1, 7)  # beyond the tileset: never drawn
    win.clear(0xFF111111)
    win.draw_tilemap(m, -4, 2)
    assert win.get_pixel(0, 2) == 0xFFFF0000
    assert win.get_pixel(12, 5) == 0xFF0003FF  # tile 1, row 3
    assert win.get_pixel(20, 20) == 0xFF111111
    assert win.get_pixel(30, 20) == 0xFF0002FF  # tile 1 in map row 1, pixel row 2
    win.clear(0xFF111111)
    win.draw_tilemap(m, -4, 2, flags=vd.SPRITE_FLIP_H)  # flips are ignored
    assert win.get_pixel(0, 2) == 0xFFFF0000


def test_grid_and_cell(win):
    c = 0xFFFFFFFF
    win.draw_grid(0, 0, 2, 3, 10, c)
    lit = {(x, y) for x in range(64) for y in range(48) if win.get_pixel(x, y) == c}
    want = {(x, y) for y in (0, 10, 20) for x in range(31)} | {(x, y) for x in (0, 10, 20, 30) for y in range(21)}
    assert lit == want
    win.clear(0)
    win.fill_cell(0, 0, 1, 2, 10, c)
    lit = {(x, y) for x in range(64) for y in range(48) if win.get_pixel(x, y) == c}
    assert lit == {(x, y) for x in range(21, 30) for y in range(11, 20)}


def test_save_text_and_reload(win, tileset, tmp_path):
    m = win.create_tilemap(2, 2, 16, tileset)
    for i, (col, row) in enumerate([(0, 0), (1, 0), (0, 1), (1, 1)]):
        win.set_tile(m, col, row, i)
    path = tmp_path / "level.vdm"
    assert win.save_tilemap(str(path), m) is True
    assert path.read_bytes() == b"VDM1\n16 2 2\n0 1\n2 3\n"
    other = win.create_sprite(64, 64)
    n = win.load_tilemap(filename=str(path), tileset_id=other)
    assert n == 1
    assert [win.get_tile(n, i % 2, i // 2) for i in range(4)] == [0, 1, 2, 3]
    assert win.save_tilemap(None, m) is False
    assert win.save_tilemap(str(path), 42) is False


@pytest.mark.parametrize(
    "content, cells",
    [
        (b"\xef\xbb\xbfVDM1\r\n16 1 3\r\n1\t 0\r\n", [1, 0, -1]),
        (b"VDM1\n16 2 2\n5 5 5", [5, 5, -1, -1]),
        (b"VDM1\n16 1 2\n0 -2\n", None),
        (b"VDM1\n16 1 2\n0,1\n", None),
        (b"VDM1\n16 1 2\n99999999999 1\n", None),
        (b"VDM1 \n16 1 2\n0 1\n", None),
        (b"vdm1\n16 1 2\n0 1\n", None),
        (b"VDM1\n16 1\n0 1\n", None),
        (b"\x00\xff\x10garbage", None),
    ],
    ids=["bom crlf tabs short row", "missing rows, extra numbers", "tile -2", "comma", "beyond 32 bits",
         "magic with space", "lower case magic", "two header numbers", "garbage"],
)
def test_load_tolerances_and_refusals(win, tileset, tmp_path, content, cells):
    path = tmp_path / "map.vdm"
    path.write_bytes(content)
    m = win.load_tilemap(str(path), tileset)
    if cells is None:
        assert m == -1
        assert win.create_tilemap(1, 1, 16, tileset) == 0  # the failed load left no map behind
        return
    assert m == 0
    cols = win.get_tilemap_cols(m)
    assert [win.get_tile(m, i % cols, i // cols) for i in range(len(cells))] == cells


def test_load_failures_without_file(win, tileset, tmp_path):
    assert win.load_tilemap(None, tileset) == -1
    assert win.load_tilemap(str(tmp_path / "none.vdm"), tileset) == -1


def _level_bytes(rows, cols, tile):
    return b"VDM1\n16 %d %d\n" % (rows, cols) + (b" ".join([b"%d" % tile] * cols) + b"\n") * rows


def test_killed_saves_leave_the_old_or_the_new_level(tmp_path):
    """A process killed while saving a 3 MB level leaves the level it replaced or the new one,
    never a torn file; the next save removes what the killed one left."""
    level = str(tmp_path / "level.vdm")
    versions = [_level_bytes(500, 600, 7), _level_bytes(500, 600, 12345)]
    for k, content in enumerate(versions):
        (tmp_path / ("v%d" % k)).write_bytes(content)
    code = ("import _pyselvane as vd, sys\n"
            "e = vd.Vandrel(); t = e.create_sprite(16, 16)\n"
            "maps = [e.load_tilemap(sys.argv[2 + k], t) for k in range(2)]\n"
            "sys.stdout.write('ready\\n'); sys.stdout.flush()\n"
            "for i in range(10 ** 9): e.save_tilemap(sys.argv[1], maps[i % 2])\n")
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(vd.__file__)))
    whole = set(versions)
    rng = random.Random(20)
    for _ in range(8):
        saver = subprocess.Popen([sys.executable, "-c", code, level, str(tmp_path / "v0"), str(tmp_path / "v1")],
                                 env=env, stdout=subprocess.PIPE)
        assert saver.stdout.readline() == b"ready\n"
        time.sleep(rng.uniform(0.05, 0.4))
        saver.kill()
        saver.wait()
        saver.stdout.close()
        if os.path.exists(level):
            with open(level, "rb") as f:
                assert f.read() in whole
    e = vd.Vandrel()
    m = e.create_tilemap(2, 2, 16, e.create_sprite(16, 16))
    assert e.save_tilemap(level, m)
    assert sorted(os.listdir(tmp_path)) == ["level.vdm", "v0", "v1"]


def test_full_disk_keeps_the_old_level(win, tileset, tmp_path):
    level = str(tmp_path / "level.vdm")
    m = win.create_tilemap(200, 100, 16, tileset)
    for row in range(100):
        for col in range(200):
            win.set_tile(m, col, row, 1)
    assert win.save_tilemap(level, m)
    with open(level, "rb") as f:
        before = f.read()
    win.set_tile(m, 0, 0, 0)
    with file_size_limit(8192):
        assert win.save_tilemap(level, m) is False
    with open(level, "rb") as f:
        assert f.read() == before
    assert os.listdir(tmp_path) == ["level.vdm"]
