"""How script values become engine arguments and results, one table per conversion rule of the
module surface. Each case goes through a method whose answer shows the converted value, so a
conversion that silently changed a value fails as surely as one that stopped raising."""
import pytest

import _pyselvane as vd


class Index:
    """An integer-like object that is not an int: it only offers __index__."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


# int parameters: ints and other integer-like objects within int32; floats and strings refused.
@pytest.mark.parametrize("value, expected", [
    (7, 7), (True, 1), (Index(-5), -5), (2**31 - 1, 2**31 - 1), (-(2**31), -(2**31)),
])
def test_int_accepts_integer_like_values_in_range(value, expected):
    assert vd.random(value, value) == expected


@pytest.mark.parametrize("value", [1.0, 2**31, -(2**31) - 1, "3", None, Index(2**31)])
def test_int_refuses_floats_text_and_out_of_range_values(value):
    with pytest.raises(TypeError):
        vd.random(value, 0)


# Color parameters: 0 to 0xFFFFFFFF; results come back as the same non-negative ints.
@pytest.mark.parametrize("color", [0, 1, 0x80FF8040, 0xFFFFFFFF, Index(0xFF00FF00)])
def test_color_round_trips_unsigned(win, color):
    win.clear(color)
    assert win.get_pixel(0, 0) == int(color.__index__() if isinstance(color, Index) else color)


@pytest.mark.parametrize("color", [-1, 2**32, 1.0, "0xFFFFFFFF"])
def test_color_refuses_negative_too_large_and_non_integers(win, color):
    with pytest.raises(TypeError):
        win.clear(color)


# float parameters take floats and ints (and integer-like objects); results are floats.
@pytest.mark.parametrize("angle", [90, 90.0, Index(90)])
def test_float_accepts_ints_and_floats(win, angle):
    sprite = win.create_sprite(3, 3)
    win.set_sprite_pixel(sprite, 0, 0, 0xFF112233)
    win.draw_sprite_rotated(sprite, 10, 10, angle)
    assert win.get_pixel(11, 9) == 0xFF112233   # source (0, 0) lands top-right after a quarter turn


def test_float_refuses_text(win):
    with pytest.raises(TypeError):
        win.draw_sprite_rotated(0, 10, 10, "90")


def test_float_results_are_python_floats():
    assert type(vd.distance(0, 0, 3, 4)) is float and vd.distance(0, 0, 3, 4) == 5.0


# bool parameters: True and False, and numbers by their truth value.
@pytest.mark.parametrize("checked, expected", [(True, True), (False, False), (1, True), (0, False), (2.5, True),
                                               (0.0, False)])
def test_bool_takes_numbers_by_truth_value(win, checked, expected):
    assert win.checkbox(4, 4, "x", checked) == (False, expected)


@pytest.mark.parametrize("checked", ["yes", [1], object()])
def test_bool_refuses_non_numbers(win, checked):
    with pytest.raises(TypeError):
        win.checkbox(4, 4, "x", checked)


# str parameters: str, and None as a missing text; results are str.
@pytest.mark.parametrize("text, expected", [("AB", "AB"), ("", ""), (None, "")])
def test_str_accepts_text_and_none(win, text, expected):
    assert win.text_input(4, 4, 80, text, False) == (False, expected, False)


@pytest.mark.parametrize("text", [5, 1.5, ["a"]])
def test_str_refuses_non_text(win, text):
    with pytest.raises(TypeError):
        win.text_input(4, 4, 80, text, False)


# list[str] parameters: any list or tuple of str.
@pytest.mark.parametrize("items", [["a", "b", "c"], ("a", "b", "c")])
def test_list_of_str_accepts_lists_and_tuples(win, items):
    assert win.dropdown(4, 4, 60, items, 2, False) == (False, 2, False)


@pytest.mark.parametrize("items", ["abc", ["a", None], ["a", 1], 3])
def test_list_of_str_refuses_text_and_mixed_items(win, items):
    with pytest.raises(TypeError):
        win.dropdown(4, 4, 60, items, 0, False)


# list[Color] parameters: any sequence of ints in the Color range.
@pytest.mark.parametrize("colors", [[0xFFFFFFFF, 0], (vd.COLOR_RED,), [Index(5)]])
def test_list_of_color_accepts_sequences_of_colours(win, colors):
    assert win.color_picker(4, 4, colors, 0) == (False, 0)


@pytest.mark.parametrize("colors", [[2**32], [1.5], ["red"], 0xFF])
def test_list_of_color_refuses_other_values(win, colors):
    with pytest.raises(TypeError):
        win.color_picker(4, 4, colors, 0)


# Arguments by keyword, defaults for trailing arguments, and the two overloads of the font methods.
@pytest.mark.parametrize("call, expected", [
    (lambda v: v.spinner(x=4, y=4, w=80, value=3, min_val=0, max_val=9, step=1), (False, 3)),
    (lambda v: v.play_beep(440, 0, volume=10), -1),
    (lambda v: v.get_text_width_font(None, 12), 0),
    (lambda v: v.get_text_width_font(None, "sans", 12), 0),
    (lambda v: v.get_text_width_font(text=None, font_size=12), 0),
])
def test_keywords_defaults_and_overloads(win, call, expected):
    assert call(win) == expected


@pytest.mark.parametrize("call", [
    lambda v: v.spinner(4, 4, 80, 3, 0, 9),               # a required argument missing
    lambda v: v.spinner(4, 4, 80, 3, 0, 9, 1, 5),         # one too many
    lambda v: v.spinner(4, 4, 80, 3, 0, 9, stride=1),     # an unknown keyword
    lambda v: v.get_text_width_font("x", "sans", "big"),  # matches neither font overload
])
def test_calls_matching_no_signature_raise_type_error(win, call):
    with pytest.raises(TypeError):
        call(win)
