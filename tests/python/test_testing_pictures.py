"""Pictures: the PNG codec against SDL2_image, frame queries, and golden checks with their files."""
import os
import random
import struct
import zlib

import pytest

import vandrel as vd
from vandrel.testing import Frame, GoldenMismatch, check_golden, difference, png
from vandrel.testing.frame import failure_paths


def _frame_of(engine):
    w, h = engine.get_width(), engine.get_height()
    rgb = bytearray()
    for y in range(h):
        for x in range(w):
            c = engine.get_pixel(x, y)
            rgb += bytes(((c >> 16) & 255, (c >> 8) & 255, c & 255))
    return Frame(w, h, rgb)


@pytest.fixture
def painted():
    """A 23 x 11 window with shapes and gradients in it, so that every PNG row filter pays off."""
    v = vd.Vandrel()
    v.open(23, 11, "pictures")
    for x in range(23):
        for y in range(11):
            v.set_pixel(x, y, vd.COLOR_RGB(x * 11, y * 23, (x * y) % 256))
    v.fill_circle(11, 5, 4, "gold")
    v.draw_line(0, 10, 22, 0, "sky_blue")
    yield v
    v.close()


def test_png_from_sdl_image_decodes_to_the_frame(painted, tmp_path):
    # SDL2_image's writer picks its own filters and compression: the decoder must undo them all.
    painted.screenshot(str(tmp_path / "shot.png"))
    width, height, rgb = png.read(tmp_path / "shot.png")
    assert Frame(width, height, rgb) == _frame_of(painted)


def test_png_written_here_loads_in_sdl_image(painted, tmp_path):
    frame = _frame_of(painted)
    frame.save(tmp_path / "mine.png")
    sprite = painted.load_sprite(str(tmp_path / "mine.png"))
    assert (painted.get_sprite_width(sprite), painted.get_sprite_height(sprite)) == (23, 11)
    for x, y in [(0, 0), (22, 10), (11, 5), (3, 7), (20, 2)]:
        assert painted.get_sprite_pixel(sprite, x, y) & 0xFFFFFF == frame.pixel(x, y) & 0xFFFFFF, (x, y)


def _png(width, height, colour, samples, rows, palette=b""):
    """A PNG with the given colour type and raw (already filtered) rows."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    body = chunk(b"IHDR", header) + (chunk(b"PLTE", palette) if palette else b"")
    return b"\x89PNG\r\n\x1a\n" + body + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")


@pytest.mark.parametrize("colour, samples, rows, palette, expected", [
    (0, 1, [b"\x00\x10\x20"], b"", b"\x10\x10\x10\x20\x20\x20"),                        # grey
    (4, 2, [b"\x00\x10\xff\x20\x00"], b"", b"\x10\x10\x10\x20\x20\x20"),                # grey + alpha
    (3, 1, [b"\x00\x01\x00"], b"\x01\x02\x03\x04\x05\x06", b"\x04\x05\x06\x01\x02\x03"),  # palette
    (6, 4, [b"\x00\x01\x02\x03\xff\x04\x05\x06\x00"], b"", b"\x01\x02\x03\x04\x05\x06"),  # RGBA
    (2, 3, [b"\x01\x01\x02\x03\x01\x01\x01"], b"", b"\x01\x02\x03\x02\x03\x04"),          # filter "sub"
])
def test_png_colour_types(colour, samples, rows, palette, expected):
    assert png.decode(_png(2, 1, colour, samples, rows, palette)) == (2, 1, expected)


@pytest.mark.parametrize("data, message", [
    (b"GIF89a", "not a PNG"),
    (_png(2, 1, 2, 3, [b"\x07" + bytes(6)]), "row filter 7"),
    (_png(2, 2, 2, 3, [b"\x00" + bytes(6)]), "ends early"),
])
def test_png_refuses_what_it_cannot_read(data, message):
    with pytest.raises(ValueError, match=message):
        png.decode(data)


def test_frame_queries():
    frame = Frame(4, 3, b"".join(bytes(c) for c in [
        (0, 0, 0), (255, 0, 0), (255, 0, 0), (0, 0, 0),
        (0, 0, 0), (0, 0, 0), (255, 0, 0), (0, 255, 0),
        (0, 0, 255), (0, 0, 0), (0, 0, 0), (0, 0, 0)]), number=7)
    assert frame.pixel(1, 0) == 0xFFFF0000 and frame.pixel(3, 1) == 0xFF00FF00
    assert frame.count(0xFFFF0000) == 3 and frame.count((255, 0, 0)) == 3 and frame.count(0x00FF0000) == 3
    assert frame.find(0xFFFF0000) == (1, 0, 2, 2)
    assert frame.find(0xFF0000FF) == (0, 2, 1, 1)
    assert frame.find(0xFF123456) is None and frame.count(0xFF123456) == 0
    # A pattern that straddles two pixels is not a pixel of that colour.
    assert frame.count((0, 255, 0)) == 1 and frame.count((0, 0, 255)) == 1
    assert frame.crop(1, 0, 2, 2).count(0xFFFF0000) == 3
    assert frame.crop(3, 2, 5, 5).width == 1 and frame.crop(9, 9, 2, 2).width == 0
    with pytest.raises(IndexError, match=r"\(4, 0\) is outside the 4 x 3 frame"):
        frame.pixel(4, 0)


def _solid(w, h, rgb):
    return Frame(w, h, bytes(rgb) * (w * h))


@pytest.mark.parametrize("change, tolerance, max_pixels, passes", [
    (None, 0, 0, True),                 # identical
    ((2, 2, 9), 0, 0, False),           # one channel off by 9
    ((2, 2, 9), 9, 0, True),            # within the tolerance
    ((2, 2, 9), 8, 0, False),
    ((2, 2, 9), 0, 1, True),            # one differing pixel allowed
    ((2, 2, 200), 100, 0, False),
])
def test_golden_tolerance_and_pixel_count(tmp_path, change, tolerance, max_pixels, passes):
    golden = tmp_path / "g.png"
    _solid(5, 4, (50, 50, 50)).save(golden)
    actual = bytearray(_solid(5, 4, (50, 50, 50)).rgb)
    if change:
        x, y, delta = change
        actual[(y * 5 + x) * 3 + 1] += delta
    frame = Frame(5, 4, actual, number=3)
    if passes:
        check_golden(frame, golden, tolerance, max_pixels)
        assert not (tmp_path / "g.actual.png").exists()
    else:
        with pytest.raises(GoldenMismatch) as failure:
            check_golden(frame, golden, tolerance, max_pixels)
        message = str(failure.value)
        assert "frame 3 differs" in message and "in 1 pixels" in message and "x 2..2, y 2..2" in message
        assert str(tmp_path / "g.actual.png") in message and str(tmp_path / "g.diff.png") in message
        assert Frame.load(tmp_path / "g.actual.png") == frame
        diff = Frame.load(tmp_path / "g.diff.png")
        assert diff.pixel(2, 2) == 0xFFFF00FF and diff.count(0xFFFF00FF) == 1


def test_missing_golden_writes_the_actual_frame_and_says_where(tmp_path):
    frame = _solid(3, 3, (1, 2, 3))
    with pytest.raises(GoldenMismatch, match="missing") as failure:
        check_golden(frame, tmp_path / "sub" / "title.png")
    written = tmp_path / "sub" / "title.actual.png"
    assert str(written) in str(failure.value)
    assert Frame.load(written) == frame


def test_size_mismatch_is_reported(tmp_path):
    _solid(3, 3, (0, 0, 0)).save(tmp_path / "g.png")
    with pytest.raises(GoldenMismatch, match="is 4 x 3 but .* is 3 x 3"):
        check_golden(_solid(4, 3, (0, 0, 0)), tmp_path / "g.png")


@pytest.mark.parametrize("how", ["argument", "environment"])
def test_accepting_new_goldens(tmp_path, monkeypatch, how):
    golden = tmp_path / "g.png"
    _solid(2, 2, (9, 9, 9)).save(golden)
    (tmp_path / "g.actual.png").write_bytes(b"stale")
    new = _solid(2, 2, (50, 60, 70))
    if how == "argument":
        check_golden(new, golden, update=True)
    else:
        monkeypatch.setenv("VANDREL_UPDATE_GOLDENS", "1")
        check_golden(new, golden)
    assert Frame.load(golden) == new
    assert not (tmp_path / "g.actual.png").exists()
    monkeypatch.delenv("VANDREL_UPDATE_GOLDENS", raising=False)
    check_golden(new, golden)


def test_difference_box_spans_every_differing_pixel():
    a = _solid(6, 5, (0, 0, 0))
    b = bytearray(a.rgb)
    for x, y in [(1, 3), (4, 1)]:
        b[(y * 6 + x) * 3] = 255
    count, box, diff = difference(Frame(6, 5, b), a)
    assert (count, box) == (2, (1, 1, 4, 3))
    assert difference(a, a) == (0, None, None)


def _paeth(a, b, c):
    p = a + b - c
    return min((abs(p - a), 0, a), (abs(p - b), 1, b), (abs(p - c), 2, c))[2]


@pytest.mark.parametrize("kind", [0, 1, 2, 3, 4])
def test_png_row_filters(kind):
    # Filter every row of a 3 x 3 RGB picture by one rule, as an encoder would, and decode it.
    width, bpp = 3, 3
    rows = [bytes((17 * i + 40 * r) % 256 for i in range(width * bpp)) for r in range(3)]
    filtered, previous = [], bytes(width * bpp)
    for row in rows:
        out = bytearray([kind])
        for i, value in enumerate(row):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            upleft = previous[i - bpp] if i >= bpp else 0
            predictor = [0, left, up, (left + up) // 2, _paeth(left, up, upleft)][kind]
            out.append((value - predictor) % 256)
        filtered.append(bytes(out))
        previous = row
    assert png.decode(_png(3, 3, 2, 3, filtered)) == (3, 3, b"".join(rows))


def _drawn(rows):
    """A frame from rows of text: "#" is red, anything else black."""
    rgb = b"".join(b"\xff\x00\x00" if c == "#" else b"\x00\x00\x00" for row in rows for c in row)
    return Frame(len(rows[0]), len(rows), rgb)


@pytest.mark.parametrize("rows, boxes", [
    (["....", "...."], []),
    (["#..#", "#..#"], [(0, 0, 1, 2), (3, 0, 1, 2)]),                       # two bars, left one first
    (["#...", ".#..", "..#."], [(0, 0, 3, 3)]),                             # touching at the corners
    (["#.#", "#.#", "###"], [(0, 0, 3, 3)]),                                # a U: joined only at the bottom
    (["##..", "....", "..##"], [(0, 0, 2, 1), (2, 2, 2, 1)]),               # a gap of one row apart
    (["..#", "..#", "#.."], [(0, 2, 1, 1), (2, 0, 1, 2)]),                  # sorted by x, not by y
    (["#.#.#", "#####"], [(0, 0, 5, 2)]),                                   # a comb: three runs on one
    (["####", "#..#", "####"], [(0, 0, 4, 3)]),                             # a ring
])
def test_find_all_boxes_each_connected_patch(rows, boxes):
    frame = _drawn(rows)
    assert frame.find_all(0xFFFF0000) == boxes
    assert frame.find(0xFFFF0000) == (None if not boxes else (
        min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[0] + b[2] for b in boxes) - min(b[0] for b in boxes),
        max(b[1] + b[3] for b in boxes) - min(b[1] for b in boxes)))


def _flood_boxes(frame, color):
    """The patches found one pixel at a time, to hold find_all against."""
    seen, boxes = set(), []
    wanted = 0xFF000000 | color
    for y in range(frame.height):
        for x in range(frame.width):
            if (x, y) in seen or frame.pixel(x, y) != wanted:
                continue
            todo, xs, ys = [(x, y)], [], []
            seen.add((x, y))
            while todo:
                px, py = todo.pop()
                xs.append(px)
                ys.append(py)
                for nx in (px - 1, px, px + 1):
                    for ny in (py - 1, py, py + 1):
                        if (0 <= nx < frame.width and 0 <= ny < frame.height and (nx, ny) not in seen
                                and frame.pixel(nx, ny) == wanted):
                            seen.add((nx, ny))
                            todo.append((nx, ny))
            boxes.append((min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1))
    return sorted(boxes)


@pytest.mark.parametrize("seed", range(6))
def test_find_all_agrees_with_a_flood_fill_on_noise(seed):
    rng = random.Random(seed)
    colours = [(255, 0, 0), (0, 255, 0), (0, 0, 0)]
    width, height = 31, 17
    frame = Frame(width, height, b"".join(bytes(rng.choice(colours)) for _ in range(width * height)))
    for colour in (0xFF0000, 0x00FF00):
        assert frame.find_all(colour) == _flood_boxes(frame, colour)
        assert frame.count(colour) == sum(frame.pixel(x, y) & 0xFFFFFF == colour
                                          for x in range(width) for y in range(height))


def test_failure_pictures_of_a_game_are_its_own(tmp_path):
    golden = tmp_path / "title.png"
    _solid(2, 2, (0, 0, 0)).save(golden)
    wrong = _solid(2, 2, (200, 0, 0))
    for game in ("ana", "ben"):
        with pytest.raises(GoldenMismatch, match=f"title.{game}.diff.png"):
            check_golden(wrong, golden, game=game)
    assert failure_paths(golden, "ben") == (str(tmp_path / "title.ben.actual.png"),
                                            str(tmp_path / "title.ben.diff.png"))
    assert failure_paths(golden, "my game") == (str(tmp_path / "title.my_game.actual.png"),
                                                str(tmp_path / "title.my_game.diff.png"))
    # ana now passes: her pictures, written during this run, stay until a later run passes.
    check_golden(_solid(2, 2, (0, 0, 0)), golden, game="ana")
    assert (tmp_path / "title.ana.actual.png").exists() and (tmp_path / "title.ben.actual.png").exists()


@pytest.mark.parametrize("age, removed", [(-3600, True), (+3600, False)])
def test_a_passing_check_removes_only_pictures_from_an_earlier_run(tmp_path, monkeypatch, age, removed):
    golden = tmp_path / "title.png"
    _solid(2, 2, (0, 0, 0)).save(golden)
    actual, diff = failure_paths(golden, "ana")
    for path in (actual, diff):
        open(path, "wb").close()
    started = os.path.getmtime(actual) - age           # the run started before or after they were written
    monkeypatch.setenv("VANDREL_SESSION_START", repr(started))
    check_golden(_solid(2, 2, (0, 0, 0)), golden, game="ana")
    assert os.path.exists(actual) is not removed and os.path.exists(diff) is not removed
