"""The mistakes beginners make most, each with the message that names its fix: arguments in the
wrong order, text where a number goes, key names, colours in 0-to-1 parts, methods looked up on the
module, loops without update(), sprites drawn without the flag their pixels need, tilemap headers
in the wrong order, no sound device, and measuring bitmap text."""
import inspect
import os
import re
import signal
import struct
import subprocess
import sys
import textwrap
import zlib

import pytest

import vandrel as vd
from vandrel import _vandrel
from vandrel.input_names import BUTTON_CODES, KEY_CODES

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def script_environment(**changes):
    """This interpreter's environment for a game script run from another folder."""
    paths = [os.path.dirname(os.path.dirname(_vandrel.__file__))]
    paths += [os.path.abspath(p) for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]
    environment = {**os.environ, "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy",
                   "PYTHONPATH": os.pathsep.join(paths), **changes}
    environment.pop("VANDREL_MAX_FRAMES", None)
    return environment


def run_script(tmp_path, source, env=None, timeout=30):
    script = tmp_path / "game.py"
    script.write_text(textwrap.dedent(source))
    return subprocess.run([sys.executable, str(script)], capture_output=True, text=True,
                          env=script_environment(**(env or {})), timeout=timeout, cwd=tmp_path)


def hint_lines(stderr):
    return [line for line in stderr.splitlines() if line.startswith("vandrel:")]


# ---- the messages of real mistakes ----------------------------------------------------------------

MISTAKES = [
    # (what the beginner wrote, error, the whole message)
    (lambda g: g.draw_text("Hello", 10, 10, "white"), TypeError,
     "draw_text(): argument 'x' got 'Hello' (a str); the arguments seem to be in the wrong order: "
     "draw_text(x, y, text, color)"),
    (lambda g: g.draw_text(10, "Hello", 10, "white"), TypeError,
     "draw_text(): argument 'y' got 'Hello' (a str); the arguments seem to be in the wrong order: "
     "draw_text(x, y, text, color)"),
    (lambda g: g.fill_circle("red", 10, 10, 5), TypeError,
     "fill_circle(): argument 'cx' got 'red' (a str); the arguments seem to be in the wrong order: "
     "fill_circle(cx, cy, r, color)"),
    (lambda g: g.fill_circle("10", 10, 5, "red"), TypeError,
     "fill_circle(): argument 'cx' must be a number, got '10' (a str); int(text) or float(text) turns text "
     "into a number; usage: fill_circle(cx, cy, r, color)"),
    (lambda g: g.fill_rect(0, 0, " 2.5 ", 4, "red"), TypeError,
     "fill_rect(): argument 'w' must be a number, got ' 2.5 ' (a str); int(text) or float(text) turns text "
     "into a number; usage: fill_rect(x, y, w, h, color)"),
    # No other order fits and the text is no number: neither hint.
    (lambda g: g.fill_circle("abc", 10, 5, "red"), TypeError,
     "fill_circle(): argument 'cx' must be a number, got 'abc' (a str); usage: fill_circle(cx, cy, r, color)"),
    # A number where text goes is most likely meant as text, although a reorder would fit.
    (lambda g: g.draw_text(0, 0, 42, "red"), TypeError,
     "draw_text(): argument 'text' must be text (a str), got 42 (an int); str(...) turns a number into text; "
     "usage: draw_text(x, y, text, color)"),
    # An out-of-range value is no kind mistake: no order hint, although (-1, 10, 20) would fit.
    (lambda g: g.set_pixel(10, 20, -1), ValueError,
     "set_pixel(): argument 'color' must be a colour between 0 and 4294967295 (0xFFFFFFFF), got -1 (an int); "
     "usage: set_pixel(x, y, color)"),
    (lambda g: g.is_key_pressed("spcae"), ValueError,
     "is_key_pressed(): argument 'key' is not a key name, got 'spcae' (a str); did you mean 'space'? Key "
     "names: back, tab, enter, shift, control, escape, space, left, up, right, down, a to z, 0 to 9, "
     "subtract, add, f1 to f12, backspace, return, ctrl; usage: is_key_pressed(key)"),
    (lambda g: g.is_key_down("F13"), ValueError,
     "is_key_down(): argument 'key' is not a key name, got 'F13' (a str); did you mean 'f1'? Key names:"),
    (lambda g: g.is_key_down(None), TypeError,
     "is_key_down(): argument 'key' must be a number, got None; a key is a KEY_* constant or a name such as "
     "'space'; usage: is_key_down(key)"),
    (lambda g: g.is_mouse_pressed("lefft"), ValueError,
     "is_mouse_pressed(): argument 'button' is not a mouse button name, got 'lefft' (a str); did you mean "
     "'left'? Button names: left, right, middle; usage: is_mouse_pressed(button)"),
    (lambda g: g.fill_circle(10, 10, 5, (1.0, 0.5, 0.0)), ValueError,
     "fill_circle(): argument 'color' has parts from 0 to 1, but each part goes from 0 to 255: write "
     "(255, 128, 0) instead; got (1.0, 0.5, 0.0) (a tuple); usage: fill_circle(cx, cy, r, color)"),
    (lambda g: g.clear([0.2, 0.2, 0.2, 1]), ValueError,
     "clear(): argument 'color' has parts from 0 to 1, but each part goes from 0 to 255: write "
     "(51, 51, 51, 255) instead; got [0.2, 0.2, 0.2, 1] (a list); usage: clear(color=0xFF000000)"),
    (lambda g: g.draw_sprite_rotated(0, 0, 0, "ten"), TypeError,
     "draw_sprite_rotated(): argument 'angle_deg' must be a number, got 'ten' (a str); usage: "
     "draw_sprite_rotated(id, cx, cy, angle_deg, flags=0)"),
    (lambda g: g.draw_text_font(0, 0, "hi", "red", "Arial", "big"), TypeError,
     "draw_text_font(): argument 'font_size' must be a number, got 'big' (a str); usage: "
     "draw_text_font(x, y, text, color, font_name, font_size)"),
    (lambda g: g.fill_circle(1, 2, 3), TypeError,
     "fill_circle() is missing argument 'color'; usage: fill_circle(cx, cy, r, color)"),
    (lambda g: g.fill_circle(1, 2, 3, colour="red"), TypeError,
     "fill_circle() has no argument called 'colour' (did you mean 'color'?); usage: fill_circle(cx, cy, r, color)"),
]


@pytest.mark.parametrize("call, error, message", MISTAKES)
def test_mistakes_get_the_message_that_fixes_them(game, call, error, message):
    with pytest.raises(error) as caught:
        call(game)
    assert str(caught.value).startswith(message)


def usage_of(name, obj):
    """draw_text(x, y, text, color) from the text signature inspect reads."""
    params = [p for p in inspect.signature(obj).parameters.values() if p.name != "self"]
    shown = [p.name if p.default is inspect.Parameter.empty else f"{p.name}={p.default}" for p in params]
    return f"{name}({', '.join(shown)})"


def methods_with_parameters():
    found = []
    for name in dir(vd.Vandrel):
        obj = getattr(vd.Vandrel, name)
        if name.startswith("_") or not callable(obj):
            continue
        params = [p for p in inspect.signature(obj).parameters.values() if p.name != "self"]
        # Overloads show (self, /, *args, **kwargs); the table above has one of them.
        if params and all(p.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD for p in params):
            found.append(name)
    return found


@pytest.mark.parametrize("name", methods_with_parameters())
def test_every_refusal_ends_with_the_usage(game, name):
    method = getattr(vd.Vandrel, name)
    count = len(inspect.signature(method).parameters) - 1
    with pytest.raises((TypeError, ValueError)) as caught:
        method(game, *[object()] * count)
    usage = usage_of(name, method).replace("=4278190080", "=0xFF000000")
    assert str(caught.value).endswith("; usage: " + usage)


def test_the_module_says_a_method_belongs_to_the_game_object():
    with pytest.raises(AttributeError) as caught:
        vd.update()
    assert str(caught.value) == ("module 'vandrel' has no attribute 'update': update() is a method of the game "
                                 "object; make one with v = vd.Vandrel(), then call v.update(...)")
    with pytest.raises(AttributeError, match=r"^module 'vandrel' has no attribute 'no_such_name'$"):
        vd.no_such_name
    assert not hasattr(vd, "fill_circle") and hasattr(vd, "rgb")


# ---- key and button names ---------------------------------------------------------------------------

def test_the_game_and_vandrel_testing_share_the_key_names():
    from vandrel.testing import plan

    assert KEY_CODES == plan.KEY_CODES
    assert BUTTON_CODES == {name.upper(): code for name, code in plan.BUTTONS.items()}
    constants = {name[4:]: value for name, value in vars(vd).items() if name.startswith("KEY_")}
    assert set(constants.items()) <= set(KEY_CODES.items())


def spelled(name):
    """The spellings a script may use for one name."""
    return [name, name.lower(), name.capitalize(), f" {name.lower()} "]


@pytest.mark.parametrize("name", sorted(KEY_CODES))
def test_every_key_name_reads_its_key(game, name):
    _vandrel._test_mode(game, True)
    assert _vandrel._script_key(game, KEY_CODES[name], True)
    game.update()
    for form in spelled(name) + ["KEY_" + name, "key_" + name.lower()]:
        assert game.is_key_down(form) and game.is_key_pressed(form) and not game.is_key_released(form), form
    assert not game.is_key_down("escape" if name != "ESCAPE" else "space")
    _vandrel._script_key(game, KEY_CODES[name], False)
    game.update()
    assert game.is_key_released(name.lower()) and not game.is_key_down(name)


@pytest.mark.parametrize("name", sorted(BUTTON_CODES))
def test_every_button_name_reads_its_button(game, name):
    _vandrel._test_mode(game, True)
    _vandrel._script_mouse_button(game, BUTTON_CODES[name], True)
    game.update()
    for form in spelled(name) + ["MOUSE_" + name]:
        assert game.is_mouse_down(form) and game.is_mouse_pressed(form), form
    others = [other for other in BUTTON_CODES if other != name]
    assert not any(game.is_mouse_down(other.lower()) for other in others)


# ---- colours in 0-to-1 parts --------------------------------------------------------------------------

@pytest.mark.parametrize("given, expected", [
    ((1.0, 0.0, 0.0), 0xFF010000),  # all whole: parts 0..255 that happen to be small
    ((1, 1, 1), 0xFF010101),
    ((0.0, 0.0, 0.0, 0.0), 0),
    ((2.5, 0.5, 0), 0xFF030100),   # a part above 1: not fractions
])
def test_small_whole_parts_are_still_parts(game, given, expected):
    sprite = game.create_sprite(1, 1)
    game.set_sprite_color_key(sprite, given)
    assert game.get_sprite_color_key(sprite) == expected


@pytest.mark.parametrize("given, fixed", [
    ((0, 0.5, 1), "(0, 128, 255)"),
    ((0.5, 0.5, 0.5, 1.0), "(128, 128, 128, 255)"),
    ([0.001, 0.999, 1.0], "(0, 255, 255)"),
])
def test_fraction_colours_are_refused_with_the_converted_tuple(game, given, fixed):
    with pytest.raises(ValueError, match=rf"write {re.escape(fixed)} instead"):
        game.fill_rect(0, 0, 4, 4, given)


# ---- measuring bitmap text ---------------------------------------------------------------------------

@pytest.mark.parametrize("text, width, height", [
    ("Hello", 40, 10),
    ("", 0, 10),
    (None, 0, 0),
    ("ab\ncde", 24, 20),
    ("ab\n", 16, 20),               # a trailing line feed starts a line
    ("a\tb\r\n", 16, 20),           # tab and carriage return take no space
    ("caf\u00e9!", 32, 10),         # the two bytes of e-acute are skipped
    ("~ \x7f", 16, 10),
])
def test_bitmap_text_measures(game, text, width, height):
    assert (game.get_text_width(text), game.get_text_height(text)) == (width, height)
    assert (game.get_text_width_scale(text, 8, 8), game.get_text_height_scale(text, 8, 8)) == (width, height)


@pytest.mark.parametrize("text, w, h, width, height", [
    ("Score", 16, 16, 80, 20),
    ("ab\ncd", 16, 16, 32, 40),
    ("ab", 8, 10, 16, 12),       # not 8 x 8: the line advance is h + h // 4
    ("ab", 5, 3, 10, 3),
    ("ab", 0, 8, 0, 0),          # draws nothing
    ("ab", 8, 1025, 0, 0),
])
def test_scaled_text_measures(game, text, w, h, width, height):
    assert (game.get_text_width_scale(text, w, h), game.get_text_height_scale(text, w, h)) == (width, height)


@pytest.mark.parametrize("text, w, h", [("Hi!", 8, 8), ("ab\nc", 16, 16), ("W\n\nxy", 5, 7)])
def test_measures_match_the_drawn_pixels(game, text, w, h):
    game.clear(0)
    game.draw_text_scale(3, 2, text, 0xFFFFFFFF, w, h)
    lit = [(x, y) for y in range(48) for x in range(64) if game.get_pixel(x, y)]
    assert max(x for x, _ in lit) < 3 + game.get_text_width_scale(text, w, h)
    assert max(y for _, y in lit) < 2 + game.get_text_height_scale(text, w, h)
    # The ink reaches into the last cell of the widest line and into the last line.
    advance = 10 if w == h == 8 else h + h // 4
    assert max(x for x, _ in lit) >= 3 + game.get_text_width_scale(text, w, h) - w
    assert max(y for _, y in lit) >= 2 + game.get_text_height_scale(text, w, h) - advance


# ---- sprites drawn without the flag their pixels need -----------------------------------------------

def sprite_with(game, pixels):
    """A sprite of one row holding `pixels`."""
    sprite = game.create_sprite(len(pixels), 1)
    for x, color in enumerate(pixels):
        game.set_sprite_pixel(sprite, x, 0, color)
    return sprite


def hints_of(capfd):
    return hint_lines(capfd.readouterr().err)


def test_a_transparent_sprite_without_sprite_alpha_is_hinted_once(game, capfd):
    ship = sprite_with(game, [0xFFFF0000, 0x00000000])
    game.draw_sprite_ex(ship, 0, 0, vd.SPRITE_ALPHA)
    assert hints_of(capfd) == []
    game.draw_sprite_rotated(ship, 10, 10, 30.0)
    assert hints_of(capfd) == [
        "vandrel: draw_sprite_rotated(): sprite 0 has transparent pixels, which are copied as they are without "
        "SPRITE_ALPHA (a dark box round the picture); to blend them, draw it with "
        "draw_sprite_rotated(..., flags=vd.SPRITE_ALPHA)"]
    for _ in range(3):
        game.draw_sprite_rotated(ship, 10, 10, 30.0)
        game.draw_sprite(ship, 0, 0)
        game.draw_sprite_scaled(ship, 0.5, 0, 8, 8)  # through the converting overload
    assert hints_of(capfd) == []


@pytest.mark.parametrize("draw, method, fix", [
    (lambda g, s: g.draw_sprite(s, 0, 0), "draw_sprite", "draw_sprite_ex(id, x, y, vd.SPRITE_ALPHA)"),
    (lambda g, s: g.draw_sprite(s, 0.4, 0), "draw_sprite", "draw_sprite_ex(id, x, y, vd.SPRITE_ALPHA)"),
    (lambda g, s: g.draw_sprite_region(s, 0, 0, 0, 0, 2, 1), "draw_sprite_region",
     "draw_sprite_region_ex(id, x, y, sx, sy, sw, sh, vd.SPRITE_ALPHA)"),
    (lambda g, s: g.draw_sprite_frame(s, 0, 0, 1, 1, 1), "draw_sprite_frame",
     "draw_sprite_frame(..., flags=vd.SPRITE_ALPHA)"),
    (lambda g, s: g.draw_sprite_frame_scaled(s, 0, 0, 1, 1, 1, 4, 4, vd.SPRITE_COLORKEY), "draw_sprite_frame_scaled",
     "draw_sprite_frame_scaled(..., flags=vd.SPRITE_ALPHA)"),
])
def test_each_drawing_names_its_own_fix(game, capfd, draw, method, fix):
    sprite = sprite_with(game, [0xFFFF0000, 0x80FFFFFF])
    draw(game, sprite)
    (line,) = hints_of(capfd)
    assert line.startswith(f"vandrel: {method}(): sprite {sprite} has transparent pixels")
    assert line.endswith("draw it with " + fix)


def test_colour_key_pixels_without_sprite_colorkey_are_hinted(game, capfd):
    sprite = sprite_with(game, [0xFFFF00FF, 0xFF00FF00])  # opaque, with the default key's magenta
    game.draw_sprite_ex(sprite, 0, 0, vd.SPRITE_COLORKEY)
    assert hints_of(capfd) == []
    game.draw_sprite(sprite, 0, 0)
    assert hints_of(capfd) == [
        "vandrel: draw_sprite(): sprite 0 holds pixels of its colour key, which are drawn without "
        "SPRITE_COLORKEY; to leave them out, draw it with draw_sprite_ex(id, x, y, vd.SPRITE_COLORKEY)"]


def test_opaque_sprites_and_changed_pixels(game, capfd):
    sprite = sprite_with(game, [0xFF102030, 0xFF405060])
    game.draw_sprite(sprite, 0, 0)
    assert hints_of(capfd) == []
    # The note of what the pixels hold follows set_sprite_pixel and set_sprite_color_key.
    game.set_sprite_color_key(sprite, 0xFF405060)
    game.draw_sprite(sprite, 0, 0)
    assert len(hints_of(capfd)) == 1
    game.set_sprite_pixel(sprite, 0, 0, 0)
    game.draw_sprite(sprite, 0, 0)
    assert "has transparent pixels" in hints_of(capfd)[0]
    # A new sprite in the freed slot starts a new note.
    game.free_sprite(sprite)
    again = sprite_with(game, [0x00000000])
    assert again == sprite
    game.draw_sprite(again, 0, 0)
    assert "has transparent pixels" in hints_of(capfd)[0]


def rgba_png(width, height, rgba):
    """A PNG with an alpha channel (colour type 6), rows unfiltered."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def test_a_loaded_png_with_transparent_corners(game, capfd, tmp_path):
    clear, white = bytes(4), bytes([255, 255, 255, 255])
    art = tmp_path / "ship.png"
    art.write_bytes(rgba_png(2, 2, clear + white + white + clear))
    ship = game.load_sprite(str(art))
    game.draw_sprite_rotated(ship, 20, 20, 45.0)
    assert hints_of(capfd)[0].startswith(f"vandrel: draw_sprite_rotated(): sprite {ship} has transparent pixels")


# ---- tilemap files whose header disagrees with their rows ---------------------------------------------

def tilemap_file(path, header, rows, tail=""):
    path.write_text("VDM1\n" + header + "\n" + "".join(" ".join(["0"] * cols) + "\n" for cols in rows) + tail)
    return str(path)


@pytest.fixture
def tiles(game):
    return game.create_sprite(32, 16)


@pytest.mark.parametrize("header, rows, message", [
    # columns written before rows, the order of create_tilemap
    ("16 80 21", [80] * 21, "line 3 has 80 tiles, but the header (line 2: \"16 80 21\") says 80 rows and 21 "
                            "columns; the header is: tile size, rows, columns"),
    ("16 3 4", [4, 4, 5], "line 5 has 5 tiles, but the header (line 2: \"16 3 4\") says 3 rows and 4 columns"),
    ("16 3 4", [4, 4], "has 2 rows of tiles (lines 3 to 4), but the header (line 2: \"16 3 4\") says 3 rows"),
    ("16 2 4", [4, 4, 4], "has 3 rows of tiles (lines 3 to 5), but the header (line 2: \"16 2 4\") says 2 rows"),
])
def test_tilemap_rows_that_disagree_with_the_header(game, tiles, tmp_path, header, rows, message):
    level = tilemap_file(tmp_path / "level.txt", header, rows)
    with pytest.raises(ValueError) as caught:
        game.load_tilemap(level, tiles)
    assert str(caught.value) == f"load_tilemap(): {level!r} {message}" or \
        str(caught.value).startswith(f"load_tilemap(): {level!r} {message}")
    assert game.create_tilemap(2, 2, 16, tiles) == 0  # no map was left behind


@pytest.mark.parametrize("text", [
    "VDM1\n16 2 3\n0 1 2\n2 1 0\n",
    "VDM1\r\n16 2 3 trailing words\r\n0 1 2\r\n2\t1  0\r\n\r\n\n",  # CR LF, tabs, blank lines at the end
    "\ufeffVDM1\n16 1 2\n-1 3",                                    # byte-order mark, no last line feed
])
def test_well_formed_tilemaps_still_load(game, tiles, tmp_path, text):
    level = tmp_path / "level.txt"
    level.write_text(text, encoding="utf-8")
    map_id = game.load_tilemap(str(level), tiles)
    assert map_id >= 0 and game.get_tile_size(map_id) == 16


def test_what_the_engine_refuses_keeps_its_message(game, tiles, tmp_path):
    level = tilemap_file(tmp_path / "level.txt", "16 2 2", [2, 2])
    (tmp_path / "level.txt").write_text("VDM1\n16 2 2\n0 x\n0 0\n")
    with pytest.raises(ValueError, match="exists but could not be read as a tilemap"):
        game.load_tilemap(level, tiles)


def test_the_reference_notes_the_orders_where_each_is_documented():
    reference = open(os.path.join(ROOT, "docs", "reference.md"), encoding="utf-8").read()
    vandrel_part = reference[:reference.index("## The core module `_pyselvane`")]
    for name in ["create_tilemap", "load_tilemap", "save_tilemap", "draw_grid", "fill_cell"]:
        entry = vandrel_part[vandrel_part.index(f"### `v.{name}("):]
        entry = entry[:entry.index("\n### ", 1)]
        assert "Note: rows and columns come in different orders." in entry, name
        assert "Note: rows and columns come in different orders." in getattr(vd.Vandrel, name).__doc__


# ---- loops that never show anything -------------------------------------------------------------------

@pytest.mark.parametrize("loop, expected", [
    ("while not v.is_closed:\n    v.clear('black')\n    v.update()\n",
     ["vandrel: game.py line 4 uses is_closed without parentheses: that is the method itself, which counts as "
      "true, so `while not v.is_closed:` never runs; write `while not v.is_closed():`"]),
    ("if v.is_closed: pass\n",
     ["vandrel: game.py line 4 uses is_closed without parentheses: that is the method itself, which counts as "
      "true, so `while not v.is_closed:` never runs; write `while not v.is_closed():`"]),
    ("v.clear('red')  # the loop is still to be written: v.is_closed\n",
     ["vandrel: game.py opened a window and ended without calling update(), so nothing was shown; call "
      "v.update() once in every pass of the game loop"]),
    ("for frame in range(3):\n    v.update()\n", []),
    ("raise SystemExit(0)\n", ["vandrel: game.py opened a window and ended without calling update(), so nothing "
                               "was shown; call v.update() once in every pass of the game loop"]),
])
def test_a_script_that_never_updates_says_why(tmp_path, loop, expected):
    result = run_script(tmp_path, "import vandrel as vd\nv = vd.Vandrel()\nv.open(64, 48, 'game')\n" + loop)
    assert result.returncode == 0, result.stderr
    assert hint_lines(result.stderr) == expected


def test_no_exit_hint_without_a_window_or_after_an_error(tmp_path):
    quiet = run_script(tmp_path, "import vandrel as vd\nv = vd.Vandrel()\n")
    assert quiet.returncode == 0 and hint_lines(quiet.stderr) == []
    failed = run_script(tmp_path, "import vandrel as vd\nv = vd.Vandrel()\nv.open(64, 48, 'g')\nv.close()\n"
                                  "1 / 0\n", env={"VANDREL_TESTING": "1"})
    assert failed.returncode == 1 and "ZeroDivisionError" in failed.stderr
    assert hint_lines(failed.stderr) == []


def test_a_loop_without_update_is_told_once(tmp_path):
    result = run_script(tmp_path, """\
        import time
        import vandrel as vd
        from vandrel import _vandrel
        _vandrel._set_update_patience(0.3)
        v = vd.Vandrel()
        v.open(64, 48, "game")
        v.update()
        end = time.monotonic() + 1.5
        while time.monotonic() < end:
            v.clear("black")
            time.sleep(0.01)
        v.update()
        """)
    assert result.returncode == 0, result.stderr
    assert hint_lines(result.stderr) == [
        "vandrel: the window has shown nothing new for 0.3 seconds: it only shows what update() presents; "
        "call v.update() once in every pass of the game loop"]


def test_a_loop_with_update_is_not_told(tmp_path):
    result = run_script(tmp_path, """\
        import time
        import vandrel as vd
        from vandrel import _vandrel
        _vandrel._set_update_patience(1.0)  # far above a frame's time, even on a loaded machine
        v = vd.Vandrel()
        v.open(64, 48, "game")
        end = time.monotonic() + 1.5
        while time.monotonic() < end:
            v.update()
            time.sleep(0.01)
        v.close()
        time.sleep(1.5)  # a closed window is not waiting for update()
        """)
    assert result.returncode == 0, result.stderr
    assert hint_lines(result.stderr) == []


@pytest.mark.parametrize("loop", ["while True:\n    v.clear('black')\n",
                                  "while not v.is_closed():\n    v.update()\n"])
def test_sigterm_ends_a_game(tmp_path, loop):
    script = tmp_path / "game.py"
    script.write_text("import vandrel as vd\nv = vd.Vandrel()\nv.open(64, 48, 'game')\nprint('open', flush=True)\n"
                      + loop)
    game = subprocess.Popen([sys.executable, str(script)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=script_environment(), text=True)
    try:
        assert game.stdout.readline() == "open\n"
        game.send_signal(signal.SIGTERM)
        assert game.wait(timeout=10) == -signal.SIGTERM
    finally:
        game.kill()
        game.wait()


# ---- no sound device -----------------------------------------------------------------------------------

def test_no_sound_device_is_said_once_and_not_retried_on_every_call(tmp_path):
    result = run_script(tmp_path, """\
        import os
        import vandrel as vd
        from vandrel import _vandrel
        v = vd.Vandrel()
        answers = [v.play_beep(440, 50) for _ in range(5)]
        answers.append(v.play_beep(0, 50))      # a bad tone answers -1 as before
        # A device that turns up is not tried again at once ...
        os.environ["SDL_AUDIODRIVER"] = "dummy"
        answers.append(v.play_beep(440, 50))
        # ... but once the pause is over.
        _vandrel._set_sound_retry(0)
        answers.append(v.play_beep(440, 50))
        print(answers)
        """, env={"SDL_AUDIODRIVER": "no_such_driver"})
    assert result.returncode == 0, result.stderr
    answers = eval(result.stdout)
    assert answers[:7] == [-2, -2, -2, -2, -2, -1, -2] and answers[7] >= 1
    (line,) = hint_lines(result.stderr)
    assert line.startswith("vandrel: no sound device could be opened (")
    assert line.endswith("); sounds will be silent and the game goes on, and vandrel tries again every few seconds")
    assert "no_such_driver" in line or "Audio target" in line or "not available" in line


# ---- the common mistakes page -----------------------------------------------------------------------

def test_the_common_mistakes_page_has_every_message_and_is_linked():
    page = open(os.path.join(ROOT, "docs", "common-mistakes.md"), encoding="utf-8").read()
    readme = open(os.path.join(ROOT, "README.md"), encoding="utf-8").read()
    assert "(docs/common-mistakes.md)" in readme
    phrases = [
        "the arguments seem to be in the wrong order", "int(text) or float(text) turns text into a number",
        "; usage:", "is not a key name", "is not a mouse button name",
        "has parts from 0 to 1, but each part goes from 0 to 255", "is a method of the game object",
        "uses is_closed without parentheses", "opened a window and ended without calling update()",
        "it only shows what update() presents", "has transparent pixels, which are copied as they are",
        "holds pixels of its colour key", "the header is: tile size, rows, columns", "rows of tiles",
        "no sound device could be opened", "get_text_width", "SIGTERM",
    ]
    assert [phrase for phrase in phrases if phrase not in page] == []
