"""Failures that show: open's reasons, calls before open or after close, ids that name nothing,
missing and unreadable files; and the comforts: close(), with, PNG screenshots, the frame limit."""
import errno
import os
import struct

import _pyselvane
import pytest

import vandrel as vd
from file_limits import file_size_limit

RED = 0xFFFF0000


# ---- before open, after close ------------------------------------------------------------------

NEED_WINDOW = {
    "clear": lambda g: g.clear(),
    "set_pixel": lambda g: g.set_pixel(0, 0, RED),
    "get_pixel": lambda g: g.get_pixel(0, 0),
    "set_clip": lambda g: g.set_clip(0, 0, 4, 4),
    "fill_circle": lambda g: g.fill_circle(5, 5, 3, RED),
    "draw_text": lambda g: g.draw_text(0, 0, "hi", RED),
    "draw_text_font": lambda g: g.draw_text_font(0, 0, "hi", RED, 12),
    "screenshot": lambda g: g.screenshot("never.bmp"),
    "draw_grid": lambda g: g.draw_grid(0, 0, 2, 2, 4, RED),
    "update": lambda g: g.update(),
    "wait_frame": lambda g: g.wait_frame(60),
    "is_key_down": lambda g: g.is_key_down(vd.KEY_A),
    "get_mouse_x": lambda g: g.get_mouse_x(),
    "is_mouse_pressed": lambda g: g.is_mouse_pressed(vd.MOUSE_LEFT),
    "button": lambda g: g.button(0, 0, 10, 10, "ok", RED),
    "checkbox": lambda g: g.checkbox(0, 0, "ok", False),
}


@pytest.mark.parametrize("name, call", NEED_WINDOW.items(), ids=NEED_WINDOW.keys())
def test_drawing_input_and_update_before_open_say_to_open(name, call):
    with pytest.raises(RuntimeError) as caught:
        call(vd.Vandrel())
    assert str(caught.value) == f"{name}(): there is no window yet; call open(width, height, title) first"


def test_a_failed_open_leaves_no_window():
    engine = vd.Vandrel()
    with pytest.raises(RuntimeError):
        engine.open(0, 10, "zero")
    with pytest.raises(RuntimeError, match="call open"):
        engine.clear()


def test_what_needs_no_window_works_before_open(tmp_path):
    engine = vd.Vandrel()
    engine.set_title("later")
    assert (engine.get_width(), engine.get_height(), engine.is_closed()) == (0, 0, False)
    sprite = engine.create_sprite(2, 2)
    engine.set_sprite_pixel(sprite, 1, 1, "red")
    assert engine.get_sprite_pixel(sprite, 1, 1) == RED
    assert engine.get_text_width_font("abc", 12) > 0
    engine.set_scene(2)
    assert engine.get_scene() == 0


@pytest.mark.parametrize("size, reason", [
    ((0, 10), "open(): a window of 0 x 10 is not possible; width and height must be between 1 and 16384"),
    ((10, -1), "open(): a window of 10 x -1 is not possible"),
    ((16385, 10), "open(): a window of 16385 x 10 is not possible"),
])
def test_open_raises_with_its_reason(size, reason):
    with pytest.raises(RuntimeError) as caught:
        vd.Vandrel().open(*size, "bad")
    assert str(caught.value).startswith(reason)


def test_close_releases_and_later_calls_say_so(game):
    sprite = game.create_sprite(2, 2)
    game.close()
    assert game.is_closed()
    game.close()  # a second close is harmless
    for call in (lambda: game.clear(), lambda: game.get_width(), lambda: game.draw_sprite(sprite, 0, 0),
                 lambda: game.open(10, 10, "again")):
        with pytest.raises(RuntimeError, match=r"this Vandrel was closed; make a new one with vd.Vandrel\(\)"):
            call()


def test_with_block_closes_the_window():
    with vd.Vandrel() as engine:
        assert engine.open(16, 16, "with") == 0
        assert not engine.is_closed()
    assert engine.is_closed()
    with pytest.raises(RuntimeError, match="closed"):
        engine.update()


def test_with_block_closes_after_an_error_without_crash_screen(monkeypatch):
    monkeypatch.setenv("VANDREL_TESTING", "1")
    with pytest.raises(ZeroDivisionError):
        with vd.Vandrel() as engine:
            engine.open(16, 16, "with")
            1 / 0
    assert engine.is_closed()


# ---- ids -------------------------------------------------------------------------------------

SPRITE_CALLS = {
    "draw_sprite": (lambda g, s: g.draw_sprite(s, 0, 0), "id"),
    "draw_sprite_frame_rotated": (lambda g, s: g.draw_sprite_frame_rotated(s, 0, 0, 2, 2, 0, 45.0), "id"),
    "free_sprite": (lambda g, s: g.free_sprite(s), "id"),
    "get_sprite_width": (lambda g, s: g.get_sprite_width(s), "id"),
    "set_sprite_color_key": (lambda g, s: g.set_sprite_color_key(s, 0), "id"),
    "image_button": (lambda g, s: g.image_button(0, 0, 8, 8, s, RED), "sprite_id"),
    "create_tilemap": (lambda g, s: g.create_tilemap(2, 2, 4, s), "tileset_id"),
}


@pytest.mark.parametrize("bad_id", [-1, 1, 99])
@pytest.mark.parametrize("name", SPRITE_CALLS, ids=SPRITE_CALLS.keys())
def test_sprite_ids_that_name_nothing(game, name, bad_id):
    game.create_sprite(4, 4)  # id 0 is live; 1 is freed below
    game.free_sprite(game.create_sprite(4, 4))
    call, argument = SPRITE_CALLS[name]
    with pytest.raises(ValueError) as caught:
        call(game, bad_id)
    assert str(caught.value) == (f"{name}(): argument '{argument}' is {bad_id}, which names no sprite; "
                                 "sprite ids come from load_sprite() or create_sprite()")


@pytest.mark.parametrize("call", [
    lambda g, m: g.set_tile(m, 0, 0, 1), lambda g, m: g.get_tile(m, 0, 0), lambda g, m: g.draw_tilemap(m, 0, 0),
    lambda g, m: g.clear_tilemap(m), lambda g, m: g.free_tilemap(m), lambda g, m: g.get_tile_at_pixel(m, 1, 1),
])
def test_map_ids_that_name_nothing(game, call):
    tileset = game.create_sprite(8, 8)
    live = game.create_tilemap(2, 2, 4, tileset)
    call(game, live)  # fine while it lives
    with pytest.raises(ValueError, match=r"argument 'map_id' is 5, which names no tilemap"):
        call(game, 5)


def test_what_the_core_ignores_by_design_stays_silent(game):
    game.set_pixel(-5, 99, RED)
    game.fill_circle(2_000_000_000, -2_000_000_000, 2_000_000_000, RED)
    game.set_clip(100, 100, 10, 10)
    assert game.get_clip() == (0, 0, 0, 0)
    game.fill_rect(0, 0, 64, 48, RED)
    game.clear_clip()
    assert game.get_pixel(0, 0) == 0 and game.get_pixel(-1, 0) == 0
    sprite = game.create_sprite(4, 4)
    assert game.get_sprite_pixel(sprite, 9, 9) == 0
    assert game.is_playing(3) == 0


# ---- files -----------------------------------------------------------------------------------

def wav_bytes(samples=64):
    data = bytes(128 for _ in range(samples))
    fmt = struct.pack("<HHIIHH", 1, 1, 8000, 8000, 1, 8)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE" + b"fmt " +
            struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)


LOADERS = {
    "load_sprite": lambda g, f: g.load_sprite(f),
    "load_sprite_bmp": lambda g, f: g.load_sprite_bmp(f),
    "load_tilemap": lambda g, f: g.load_tilemap(f, g.create_sprite(8, 8)),
    "play_wav": lambda g, f: g.play_wav(f),
    "play_music": lambda g, f: g.play_music(f),
    "draw_text_font": lambda g, f: g.draw_text_font(0, 0, "hi", RED, f, 12),
    "get_text_width_font": lambda g, f: g.get_text_width_font("hi", f, 12),
    "get_text_height_font": lambda g, f: g.get_text_height_font("hi", f, 12),
    "draw_printf_font": lambda g, f: g.draw_printf_font(0, 0, RED, f, 12, "hi"),
}


@pytest.mark.parametrize("name", LOADERS, ids=LOADERS.keys())
def test_a_missing_file_names_the_file_and_the_folder(game, tmp_path, monkeypatch, name):
    monkeypatch.chdir(tmp_path)
    missing = "nowhere.ttf" if "font" in name else "nowhere.dat"
    with pytest.raises(FileNotFoundError) as caught:
        LOADERS[name](game, missing)
    assert str(caught.value) == f"{name}(): there is no file '{missing}'; the current folder is '{tmp_path}'"


@pytest.mark.parametrize("name", LOADERS, ids=LOADERS.keys())
def test_a_file_that_cannot_be_read_raises_value_error(game, tmp_path, name):
    junk = tmp_path / ("junk.ttf" if "font" in name else "junk.dat")
    junk.write_bytes(b"this is not what it should be\n" * 4)
    if name == "play_music" and not vd.Vandrel().play_beep(440, 1) > 0:
        pytest.skip("no audio output to try the music on")
    with pytest.raises(ValueError, match=rf"^{name}\(\): the file '{junk}' exists but could not be read"):
        LOADERS[name](game, str(junk))


def test_a_gimp_file_is_refused_with_the_way_out(game, tmp_path):
    # A well-formed 16 x 16 GIMP canvas: the image library could read it, but GIMP files are refused.
    art = tmp_path / "hero.xcf"
    art.write_bytes(b"gimp xcf v011\0" + (16).to_bytes(4, "big") * 2 + bytes(32))
    with pytest.raises(ValueError, match=rf"^load_sprite\(\): the file '{art}' is a GIMP file, .* as a PNG"):
        game.load_sprite(str(art))
    assert _pyselvane.Vandrel().load_sprite(str(art)) == -1  # the core answers -1, as for any bad file


def test_a_folder_is_not_a_file(game, tmp_path):
    with pytest.raises(ValueError, match="is a folder, not a file"):
        game.load_sprite(str(tmp_path))


def test_readable_files_still_load(game, tmp_path):
    game.fill_rect(0, 0, 4, 4, RED)
    game.screenshot(str(tmp_path / "shot.bmp"))
    sprite = game.load_sprite(str(tmp_path / "shot.bmp"))
    assert game.get_sprite_pixel(sprite, 1, 1) == RED
    assert game.load_sprite_bmp(str(tmp_path / "shot.bmp")) == sprite + 1
    tilemap = game.create_tilemap(3, 2, 4, sprite)
    game.set_tile(tilemap, 2, 1, 5)
    assert game.save_tilemap(str(tmp_path / "level.txt"), tilemap)
    loaded = game.load_tilemap(str(tmp_path / "level.txt"), sprite)
    assert game.get_tile(loaded, 2, 1) == 5
    (tmp_path / "blip.wav").write_bytes(wav_bytes())
    assert game.play_wav(str(tmp_path / "blip.wav")) != -1
    assert game.get_text_width_font("hi", "Arial", 12) > 0  # aliases stay aliases


# ---- screenshots and the frame limit -------------------------------------------------------------

def read_back(path):
    engine = vd.Vandrel()
    sprite = engine.load_sprite(str(path))
    return [engine.get_sprite_pixel(sprite, x, y) for y in range(engine.get_sprite_height(sprite))
            for x in range(engine.get_sprite_width(sprite))]


@pytest.mark.parametrize("name, magic", [("shot.png", b"\x89PNG\r\n\x1a\n"), ("SHOT.PNG", b"\x89PNG"), ("shot.bmp", b"BM"),
                                         ("shot", b"BM")])
def test_screenshot_format_follows_the_name(game, tmp_path, name, magic):
    game.clear(0x80123456)  # alpha is not kept: both formats are opaque
    game.set_pixel(3, 2, RED)
    game.screenshot(str(tmp_path / name))
    assert (tmp_path / name).read_bytes().startswith(magic)
    if name.lower().endswith(".png") or name.endswith(".bmp"):
        pixels = read_back(tmp_path / name)
        assert len(pixels) == 64 * 48
        assert pixels[2 * 64 + 3] == RED and pixels[0] == 0xFF123456


def test_screenshot_into_a_missing_folder(game, tmp_path):
    with pytest.raises(FileNotFoundError, match="there is no folder"):
        game.screenshot(str(tmp_path / "no" / "shot.png"))


@pytest.mark.parametrize("name", ["shot.png", "shot.bmp"])
def test_screenshot_that_cannot_be_written_raises(game, tmp_path, name):
    """The error names the file and the reason; the old picture stays, whole."""
    path = tmp_path / name
    game.screenshot(str(path))
    before = path.read_bytes()
    game.clear(RED)
    with file_size_limit(100):
        with pytest.raises(OSError) as raised:
            game.screenshot(str(path))
    assert raised.value.errno == errno.EFBIG and raised.value.filename == str(path)
    assert name in str(raised.value) and "too large" in str(raised.value)
    assert path.read_bytes() == before
    long_name = str(tmp_path / ("x" * 300 + name))
    with pytest.raises(OSError) as raised:
        game.screenshot(long_name)
    assert raised.value.errno == errno.ENAMETOOLONG and raised.value.filename == long_name
    assert os.listdir(tmp_path) == [name]


@pytest.mark.parametrize("shot", ["last.png", "last.bmp"])
def test_frame_limit_closes_and_keeps_the_last_frame(monkeypatch, tmp_path, shot):
    monkeypatch.setenv("VANDREL_MAX_FRAMES", "3")
    monkeypatch.setenv("VANDREL_SCREENSHOT", str(tmp_path / shot))
    engine = vd.Vandrel()
    engine.open(16, 8, "limited")
    shown = []
    while not engine.is_closed():
        engine.clear((len(shown) * 40, 0, 0))
        engine.update()
        engine.wait_frame(1)  # would sleep a second per frame without the limit
        shown.append(engine.get_pixel(0, 0))
    assert len(shown) == 3
    assert set(read_back(tmp_path / shot)) == {shown[-1]} == {0xFF500000}


def test_frame_limit_of_zero_is_closed_at_once(monkeypatch):
    monkeypatch.setenv("VANDREL_MAX_FRAMES", "0")
    engine = vd.Vandrel()
    engine.open(8, 8, "none")
    assert engine.is_closed()


def test_without_the_limit_the_window_stays_open(monkeypatch):
    monkeypatch.delenv("VANDREL_MAX_FRAMES", raising=False)
    engine = vd.Vandrel()
    engine.open(8, 8, "free")
    for _ in range(5):
        engine.update()
    assert not engine.is_closed()
