"""What vandrel accepts beyond the core (floats for whole numbers, colour tuples, names and hex
strings) and what it refuses, with errors that name the method, the argument and what it got."""
import os
import subprocess
import sys

import pytest

import _pyselvane as core
import vandrel as vd


@pytest.fixture
def sprite(game):
    return game.create_sprite(4, 4)


# ---- whole numbers -------------------------------------------------------------------------

@pytest.mark.parametrize("given, expected", [
    (7, 7), (2.4, 2), (2.5, 3), (3.5, 4), (-2.5, -3), (-0.4, 0), (0.5, 1), (-2147483648.4, -2147483648),
    (2147483647.0, 2147483647), (True, 1),
])
def test_whole_numbers_round_half_away_from_zero(given, expected):
    # random(n, n) can only answer n itself.
    assert vd.random(given, given) == expected


def test_rounded_floats_reach_the_engine_in_every_position(game):
    game.set_pixel(1.5, 2.4, "red")
    assert game.get_pixel(2, 2) == 0xFFFF0000
    sprite = game.create_sprite(width=2.5, height=0.6)
    assert (game.get_sprite_width(sprite * 1.0), game.get_sprite_height(sprite)) == (3, 1)
    assert game.slider(0.2, 0, 40.7, 5.5, 0, 10.2) == (False, 6)
    assert vd.load_int("/nonexistent/save", "k", default_value=4.5) == 5


def test_numpy_numbers_are_numbers_too():
    numpy = pytest.importorskip("numpy")
    assert vd.random(numpy.int64(3), numpy.float32(3.6)) in (3, 4)
    assert vd.rgb(numpy.uint8(255), 0, numpy.float64(0.2)) == 0xFFFF0000


@pytest.mark.parametrize("given, error, message", [
    (float("nan"), ValueError, "random(): argument 'min_val' must be a finite number, got nan (a float)"),
    (float("inf"), ValueError, "random(): argument 'min_val' must be a finite number, got inf (a float)"),
    (-float("inf"), ValueError, "random(): argument 'min_val' must be a finite number, got -inf (a float)"),
    (2 ** 31, ValueError, "random(): argument 'min_val' must be between -2147483648 and 2147483647, got 2147483648 (an int)"),
    (-3e9, ValueError, "random(): argument 'min_val' must be between -2147483648 and 2147483647 once rounded, got -3000000000.0 (a float)"),
    ("abc", TypeError, "random(): argument 'min_val' must be a number, got 'abc' (a str); usage: random(min_val, max_val)"),
    ("12", TypeError, "random(): argument 'min_val' must be a number, got '12' (a str); int(text) or float(text)"),
    (None, TypeError, "random(): argument 'min_val' must be a number, got None"),
    ([1], TypeError, "random(): argument 'min_val' must be a number, got [1] (a list)"),
    (1 + 2j, TypeError, "random(): argument 'min_val' must be a number, got (1+2j) (a complex)"),
])
def test_refused_numbers_name_the_argument(given, error, message):
    with pytest.raises(error) as caught:
        vd.random(given, 5)
    assert str(caught.value).startswith(message)


def test_the_issue_example_message(game):
    with pytest.raises(TypeError) as caught:
        game.fill_circle("abc", 10, 5, vd.COLOR_RED)
    assert str(caught.value).startswith("fill_circle(): argument 'cx' must be a number, got 'abc' (a str)")


# ---- colours -------------------------------------------------------------------------------

@pytest.mark.parametrize("given, expected", [
    (0xFFFF0000, 0xFFFF0000), (0, 0), (0xFFFFFFFF, 0xFFFFFFFF), ((255, 128, 0), 0xFFFF8000),
    ([255, 128, 0], 0xFFFF8000), ((255, 0, 0, 128), 0x80FF0000), ((254.6, 0.4, 0, 0), 0x00FF0000),
    ("red", 0xFFFF0000), ("RED", 0xFFFF0000), ("sky_blue", 0xFF87CEEB), ("Sky Blue", 0xFF87CEEB),
    ("dark-gray", 0xFF444444), ("transparent", 0), ("#ff8800", 0xFFFF8800), ("#FF880080", 0x80FF8800),
    (vd.rgb(1, 2, 3), 0xFF010203),
])
def test_accepted_colours(game, sprite, given, expected):
    game.set_sprite_color_key(sprite, given)  # stored as given, without blending
    assert game.get_sprite_color_key(sprite) == expected


@pytest.mark.parametrize("name", [n for n in dir(core) if n.startswith("COLOR_") and isinstance(getattr(core, n), int)])
def test_every_color_constant_has_a_name(game, sprite, name):
    game.set_sprite_color_key(sprite, name[len("COLOR_"):].lower())
    assert game.get_sprite_color_key(sprite) == getattr(core, name)


@pytest.mark.parametrize("given, error, message", [
    ((256, 0, 0), ValueError, "has red = 256, but each part must be from 0 to 255; got (256, 0, 0) (a tuple)"),
    ((0, -1, 0), ValueError, "has green = -1, but each part must be from 0 to 255"),
    ((0, 0, 0, 300), ValueError, "has alpha = 300"),
    ((0, float("nan"), 0), ValueError, "has green = nan"),
    ((0, "x", 0), TypeError, "has green = 'x', which is not a number"),
    ((1, 2), ValueError, "must have 3 parts (r, g, b) or 4 parts (r, g, b, a), got (1, 2) (a tuple)"),
    ([1, 2, 3, 4, 5], ValueError, "must have 3 parts"),
    ("redd", ValueError, "is not a colour name, got 'redd' (a str); did you mean 'red'? Known names: black, white, red"),
    ("chartreuse", ValueError, "is not a colour name, got 'chartreuse' (a str) Known names"),
    ("#12345", ValueError, "must be \"#rrggbb\" or \"#rrggbbaa\" with hexadecimal digits, got '#12345'"),
    ("#gg0000", ValueError, "must be \"#rrggbb\""),
    (-1, ValueError, "must be a colour between 0 and 4294967295 (0xFFFFFFFF), got -1 (an int)"),
    (2 ** 32, ValueError, "must be a colour between 0 and 4294967295"),
    (1.5, TypeError, "must be a colour: an int like 0xFFFF0000, (r, g, b) or (r, g, b, a)"),
    (None, TypeError, "must be a colour: "),
])
def test_refused_colours(game, given, error, message):
    with pytest.raises(error) as caught:
        game.clear(given)
    assert str(caught.value).startswith("clear(): argument 'color' " + message)


def test_colour_lists_check_each_item(game):
    assert game.color_picker(0, 0, ["red", (0, 255, 0), 0xFF0000FF], 1) == (False, 1)
    with pytest.raises(ValueError, match=r"^color_picker\(\): argument 'colors' item 1 is not a colour name"):
        game.color_picker(0, 0, ["red", "bleu"], 0)


@pytest.mark.parametrize("call, expected", [
    (lambda: vd.rgb(255, 128, 0), 0xFFFF8000),
    (lambda: vd.rgb(254.5, 0, 0.4), 0xFFFF0000),
    (lambda: vd.rgba(255, 0, 0, 128), 0x80FF0000),
    (lambda: vd.rgba(1, 2, 3), 0xFF010203),
    (lambda: vd.rgba(r=0, g=0, b=0, a=0), 0),
])
def test_rgb_and_rgba(call, expected):
    assert call() == expected


@pytest.mark.parametrize("call, message", [
    (lambda: vd.rgb(300, 0, 0), "rgb(): argument 'r' must be between 0 and 255, got 300 (an int)"),
    (lambda: vd.rgb(0, -1, 0), "rgb(): argument 'g' must be between 0 and 255, got -1 (an int)"),
    (lambda: vd.rgba(0, 0, 0, 255.5), "rgba(): argument 'a' must be between 0 and 255 once rounded, got 255.5"),
    (lambda: vd.rgb(0, 0, float("nan")), "rgb(): argument 'b' must be a finite number, got nan"),
])
def test_rgb_refuses_instead_of_wrapping(call, message):
    with pytest.raises(ValueError) as caught:
        call()
    assert str(caught.value).startswith(message)


# ---- other argument kinds and call shapes -----------------------------------------------------

@pytest.mark.parametrize("call, error, message", [
    (lambda g: g.draw_text(0, 0, 42, "red"),
     TypeError, "draw_text(): argument 'text' must be text (a str), got 42 (an int); str(...) turns a number into text"),
    (lambda g: g.draw_text(0, 0, b"hi", "red"), TypeError, "draw_text(): argument 'text' must be text (a str), got b'hi' (a bytes)"),
    (lambda g: g.checkbox(0, 0, "x", "yes"), TypeError, "checkbox(): argument 'checked' must be True or False, got 'yes' (a str)"),
    (lambda g: g.dropdown(0, 0, 40, "abc", 0, False), TypeError, "dropdown(): argument 'items' must be a list of str, got 'abc' (a str)"),
    (lambda g: g.tab_bar(0, 0, 40, ["a", 2], 0), TypeError, "tab_bar(): argument 'tabs' must be a list of str, but item 1 is not text, got 2 (an int)"),
    (lambda g: g.draw_sprite_rotated(0, 0, 0, "ten"), TypeError, "draw_sprite_rotated(): argument 'angle_deg' must be a number, got 'ten' (a str)"),
    (lambda g: g.fill_circle(1, 2, 3), TypeError, "fill_circle() is missing argument 'color'; usage: fill_circle(cx, cy, r, color)"),
    (lambda g: g.fill_circle(1, 2, 3, 4, 5), TypeError, "fill_circle() takes 4 arguments but 5 were given; usage: fill_circle(cx, cy, r, color)"),
    (lambda g: g.get_width(1), TypeError, "get_width() takes 0 arguments but 1 was given; usage: get_width()"),
    (lambda g: g.fill_circle(1, 2, 3, colour="red"),
     TypeError, "fill_circle() has no argument called 'colour' (did you mean 'color'?); usage: fill_circle(cx, cy, r, color)"),
    (lambda g: g.fill_circle(1, 2, 3, "red", cx=4), TypeError, "fill_circle() got argument 'cx' twice, by position and by name"),
    (lambda g: vd.COLOR_GET_R(color=5), TypeError, "COLOR_GET_R() takes 'color' by position only"),
    (lambda g: g.draw_text_font(0, 0, "hi", "red", "Arial", "big"),
     TypeError, "draw_text_font(): argument 'font_size' must be a number, got 'big' (a str)"),
    (lambda g: g.draw_text_font(0, 0, "hi", "red", "big"),
     TypeError, "draw_text_font(): argument 'font_size' must be a number, got 'big' (a str)"),
    (lambda g: g.get_text_width_font("hi", font_name=3, font_size=12),
     TypeError, "get_text_width_font(): argument 'font_name' must be text (a str), got 3 (an int)"),
])
def test_wrong_calls_name_what_to_fix(game, call, error, message):
    with pytest.raises(error) as caught:
        call(game)
    assert str(caught.value).startswith(message)


def test_core_forms_stay_accepted(game):
    # None for text, numbers for booleans, keywords for everything, both font overloads.
    game.draw_text(0, 0, None, 0xFFFFFFFF)
    assert game.checkbox(x=0, y=0, text=None, checked=1) == (False, True)
    assert game.collapsible(0, 0, 50, "t", 0.0) == (False, False)
    assert game.get_text_height_font(None, 12) == game.get_text_height_font(None, "default", 12)
    assert game.show_message is not None and game.aspect_lock(True) is None


def test_a_misspelt_method_still_gets_did_you_mean():
    script = "import vandrel as vd\nv = vd.Vandrel()\nv.fill_circel(1, 2, 3, 'red')\n"
    env = dict(os.environ, VANDREL_TESTING="1")
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, env=env)
    assert result.returncode == 1
    assert "Did you mean: 'fill_circle'?" in result.stderr
