"""Widgets from Python: argument names, tuple results in index order, conversions, and pixels.

The pointer of the dummy video driver stays at the window's origin with no button down, so the
widgets here are placed away from (0, 0) and see no interaction; the interaction rules themselves
are covered by the C++ unit tests, which set the input snapshot directly.
"""
import pytest

import _pyselvane as vd

THREE = ["Low", "Medium", "High"]

GUI_METHODS = [
    "button", "checkbox", "radio_box", "toggle_button", "slider", "progress_bar", "spinner",
    "separator", "label", "v_separator", "text_input", "dropdown", "tab_bar", "tooltip",
    "image_button", "list_box", "collapsible", "color_picker", "knob", "menu", "tab_panel",
]


def test_widgets_registered_in_index_order():
    names = [n for n in vd.Vandrel.__dict__ if n in GUI_METHODS]
    assert names == GUI_METHODS


@pytest.mark.parametrize("call, expected", [
    (lambda v: v.button(8, 8, 20, 10, "OK", 0xFF3366CC), False),
    (lambda v: v.image_button(8, 8, 20, 10, -1, 0xFF3366CC), False),
    (lambda v: v.checkbox(8, 8, "Sound", True), (False, True)),
    (lambda v: v.radio_box(8, 8, "A", 2, 1), (False, 2)),
    (lambda v: v.toggle_button(8, 8, 20, 10, None, True, 0xFF3366CC), (False, True)),
    (lambda v: v.slider(8, 8, 40, 200, 0, 100), (False, 200)),
    (lambda v: v.knob(8, 8, 20, -7, 10, 0), (False, -7)),
    (lambda v: v.spinner(8, 8, 40, 5, 0, 10, 1), (False, 5)),
    (lambda v: v.color_picker(8, 8, [0xFFFF0000, 0xFF00FF00], 1), (False, 1)),
    (lambda v: v.color_picker(8, 8, [], 4), (False, 4)),
    (lambda v: v.text_input(8, 8, 40, "Hi", False), (False, "Hi", False)),
    (lambda v: v.dropdown(8, 8, 40, THREE, 7, False), (False, 7, False)),
    (lambda v: v.list_box(8, 8, 40, 40, THREE, 1, 9), (False, 1, 1)),
    (lambda v: v.menu(8, 8, THREE, False), (-1, False)),
    (lambda v: v.tab_bar(8, 8, 40, ("A", "B"), 5), (False, 5)),
    (lambda v: v.tab_panel(8, 8, 48, 40, THREE, 9), (2, 12, 38, 40, 6)),
    (lambda v: v.tab_panel(8, 8, 0, 40, THREE, 9), (9, 12, 38, -8, 6)),
    (lambda v: v.collapsible(8, 8, 40, "More", True), (False, True)),
    (lambda v: v.progress_bar(8, 8, 40, 10, 5, 10, 0xFF00FF00), None),
    (lambda v: v.label(8, 8, 40, 10, "L", 0xFF000000, 0xFFFFFFFF), None),
    (lambda v: v.separator(8, 8, 40), None),
    (lambda v: v.v_separator(8, 8, 40), None),
    (lambda v: v.tooltip(8, 8, "Tip"), None),
])
def test_results_and_tuples(win, call, expected):
    assert call(win) == expected


def test_keywords_and_none_text(win):
    assert win.checkbox(x=8, y=8, text=None, checked=False) == (False, False)
    assert win.text_input(x=8, y=20, w=40, buffer=None, focused=True) == (False, "", True)
    assert win.spinner(x=8, y=8, w=40, value=1, min_val=0, max_val=3, step=0) == (False, 1)
    assert win.tab_panel(x=0, y=0, w=10, h=10, tabs=["x"], selected_tab=0) == (0, 4, 30, 2, -24)


@pytest.mark.parametrize("call", [
    lambda v: v.button(8, 8, 20, 10, "OK", -1),
    lambda v: v.button(8, 8, 20, 10, "OK", 1 << 32),
    lambda v: v.slider(8.5, 8, 40, 0, 0, 10),
    lambda v: v.color_picker(8, 8, [-1], 0),
    lambda v: v.dropdown(8, 8, 40, [1, 2], 0, False),
    lambda v: v.knob(8, 8, 20, 1 << 31, 0, 10),
])
def test_unconvertible_arguments_raise_type_error(win, call):
    with pytest.raises(TypeError):
        call(win)


def test_text_input_keeps_whole_utf8_characters(win):
    # 254 ASCII bytes and a two-byte letter: the letter does not fit and goes whole, so the result
    # still decodes.
    changed, text, focused = win.text_input(8, 8, 40, "a" * 254 + "é", False)
    assert (changed, text, focused) == (False, "a" * 254, False)
    _, text, _ = win.text_input(8, 8, 40, "a" * 253 + "éz", False)
    assert text == "a" * 253 + "é"
    _, text, _ = win.text_input(8, 8, 40, "Zoë 😀", False)
    assert text == "Zoë 😀"


def test_widgets_draw_into_the_framebuffer(win):
    win.clear(0xFF000000)
    assert win.button(10, 10, 40, 20, None, 0xFF3366CC) is False
    assert win.get_pixel(30, 20) == 0xFF3366CC
    win.separator(10, 40, 20)
    assert win.get_pixel(15, 40) == 0xFF3C4250
    assert win.get_pixel(15, 41) == 0xFF6E768C
    win.progress_bar(0, 0, 0, 10, 5, 10, 0xFF00FF00)  # zero width: nothing
    assert win.get_pixel(0, 0) == 0xFF000000


def test_widgets_without_a_window_do_nothing_harmful(v):
    assert v.button(8, 8, 20, 10, "OK", 0xFF3366CC) is False
    assert v.text_input(8, 8, 40, "abc", True) == (False, "abc", True)
    v.tooltip(8, 8, "tip")
    assert v.menu(8, 8, THREE, True) == (-1, True)
