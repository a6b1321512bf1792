"""The module surface, argument conversion, open's codes, the window lifecycle, input and scenes."""
import gc

import pytest

import _pyselvane as vd

COLORS = [
    ("COLOR_BLACK", 0xFF000000), ("COLOR_WHITE", 0xFFFFFFFF), ("COLOR_RED", 0xFFFF0000),
    ("COLOR_GREEN", 0xFF00FF00), ("COLOR_BLUE", 0xFF0000FF), ("COLOR_YELLOW", 0xFFFFFF00),
    ("COLOR_CYAN", 0xFF00FFFF), ("COLOR_MAGENTA", 0xFFFF00FF), ("COLOR_ORANGE", 0xFFFF8800),
    ("COLOR_PINK", 0xFFFF88CC), ("COLOR_PURPLE", 0xFF8800FF), ("COLOR_GRAY", 0xFF888888),
    ("COLOR_DARK_GRAY", 0xFF444444), ("COLOR_LIGHT_GRAY", 0xFFCCCCCC),
    ("COLOR_DARK_RED", 0xFF880000), ("COLOR_DARK_GREEN", 0xFF008800),
    ("COLOR_DARK_BLUE", 0xFF000088), ("COLOR_SKY_BLUE", 0xFF87CEEB), ("COLOR_BROWN", 0xFF8B4513),
    ("COLOR_GOLD", 0xFFFFD700), ("COLOR_TRANSPARENT", 0), ("COLORKEY_DEFAULT", 0xFFFF00FF),
]
KEYS = (
    [("KEY_LEFT", 37), ("KEY_RIGHT", 39), ("KEY_UP", 38), ("KEY_DOWN", 40), ("KEY_SPACE", 32),
     ("KEY_ENTER", 13), ("KEY_ESCAPE", 27), ("KEY_TAB", 9), ("KEY_SHIFT", 16),
     ("KEY_CONTROL", 17), ("KEY_BACK", 8)]
    + [(f"KEY_{chr(c)}", c) for c in range(ord("A"), ord("Z") + 1)]
    + [(f"KEY_{d}", 48 + d) for d in range(10)]
    + [(f"KEY_F{n}", 111 + n) for n in range(1, 13)]
    + [("KEY_ADD", 110), ("KEY_SUBTRACT", 109)]
)
OTHERS = [
    ("MOUSE_LEFT", 0), ("MOUSE_RIGHT", 1), ("MOUSE_MIDDLE", 2),
    ("MESSAGEBOX_OK", 0), ("MESSAGEBOX_YESNO", 1), ("MESSAGEBOX_RESULT_OK", 1),
    ("MESSAGEBOX_RESULT_YES", 2), ("MESSAGEBOX_RESULT_NO", 3),
    ("SPRITE_FLIP_H", 1), ("SPRITE_FLIP_V", 2), ("SPRITE_COLORKEY", 4), ("SPRITE_ALPHA", 8),
]
COLOR_FUNCTIONS = ["COLOR_RGB", "COLOR_ARGB", "COLOR_GET_A", "COLOR_GET_R", "COLOR_GET_G", "COLOR_GET_B"]
FREE_FUNCTIONS = ["save_int", "save_float", "save_string", "load_int", "load_float", "load_string",
                  "has_save_key", "delete_save_key", "delete_save", "random", "rect_overlap",
                  "circle_overlap", "point_in_rect", "distance"]


def test_docstring():
    assert vd.__doc__ == "Python bindings for Vandrel - a beginner-friendly game development library"


def test_constants_have_their_values_in_their_order():
    expected = COLORS + KEYS + OTHERS
    assert len(expected) == 95
    for name, value in expected:
        assert type(getattr(vd, name)) is int, name
        assert getattr(vd, name) == value, name
    names = [n for n in vars(vd) if n.isupper() and not n.startswith("COLOR_GET") and n not in ("COLOR_RGB", "COLOR_ARGB")]
    assert names == [n for n, _ in expected]


def test_attribute_order_colours_functions_keys_class_free_functions():
    names = list(vars(vd))
    pos = {n: i for i, n in enumerate(names)}
    assert pos["COLORKEY_DEFAULT"] < pos["COLOR_RGB"] < pos["COLOR_GET_B"] < pos["KEY_LEFT"]
    assert pos["SPRITE_ALPHA"] < pos["Vandrel"]
    present = [n for n in FREE_FUNCTIONS if n in pos]
    assert [pos[n] for n in present] == sorted(pos[n] for n in present)
    assert all(pos[n] > pos["Vandrel"] for n in present)


@pytest.mark.parametrize("call, expected", [
    (lambda: vd.COLOR_RGB(255, 128, 0), 0xFFFF8000),
    (lambda: vd.COLOR_ARGB(255, 255, 128, 0), 0xFFFF8000),
    (lambda: vd.COLOR_RGB(300, -1, 0), 0xFF2CFF00),
    (lambda: vd.COLOR_ARGB(0x1FF, 0, 0, 0x100), 0xFF000000),
    (lambda: vd.COLOR_GET_R(vd.COLOR_ORANGE), 255),
    (lambda: vd.COLOR_GET_G(vd.COLOR_ORANGE), 136),
    (lambda: vd.COLOR_GET_B(vd.COLOR_SKY_BLUE), 0xEB),
    (lambda: vd.COLOR_GET_A(vd.COLOR_TRANSPARENT), 0),
    (lambda: vd.COLOR_GET_A(0xFFFFFFFF), 255),
])
def test_colour_functions(call, expected):
    assert call() == expected


def test_colour_function_docstrings_and_positional_getters():
    docs = {"COLOR_RGB": "Create RGB color", "COLOR_ARGB": "Create ARGB color",
            "COLOR_GET_A": "Get alpha component", "COLOR_GET_R": "Get red component",
            "COLOR_GET_G": "Get green component", "COLOR_GET_B": "Get blue component"}
    for name, doc in docs.items():
        assert doc in getattr(vd, name).__doc__
    assert vd.COLOR_RGB(r=1, g=2, b=3) == 0xFF010203
    with pytest.raises(TypeError):
        vd.COLOR_GET_R(color=0xFF00FF00)


@pytest.mark.parametrize("call", [
    lambda v: vd.COLOR_GET_A(-1),
    lambda v: vd.COLOR_GET_A(1 << 32),
    lambda v: vd.COLOR_RGB(1.0, 2, 3),
    lambda v: v.open(64.0, 48, "x"),
    lambda v: v.open(1 << 31, 48, "x"),
    lambda v: v.open(-(1 << 31) - 1, 48, "x"),
    lambda v: v.open(64, 48, 5),
    lambda v: v.aspect_lock(True, -1),
    lambda v: v.wait_frame("60"),
    lambda v: v.is_key_down(1.5),
])
def test_conversion_refusals_raise_type_error(v, call):
    with pytest.raises(TypeError):
        call(v)


def test_conversions_accepted(v):
    v.aspect_lock(True, 0xFFFFFFFF)
    v.aspect_lock(lock=1)          # numbers are taken by their truth value
    v.show_mouse(0)
    assert v.is_key_down((1 << 31) - 1) is False   # largest int32 is fine
    assert v.is_key_down(-(1 << 31)) is False
    assert v.open(width=8, height=8, title=None) == 0


def test_class_is_not_copyable():
    import copy
    with pytest.raises(Exception):
        copy.copy(vd.Vandrel())


@pytest.mark.parametrize("w, h", [(0, 100), (16385, 10), (10, 0), (-5, 10), (10, 16385)])
def test_open_refuses_bad_sizes(v, w, h):
    assert v.open(w, h, "bad") == -9
    assert v.get_width() == 0 and v.get_height() == 0


def test_state_before_open(v):
    assert v.is_closed() is False
    assert v.is_active() is True
    assert (v.get_width(), v.get_height()) == (0, 0)
    assert (v.get_time(), v.get_fps(), v.get_delta_time()) == (0.0, 0.0, 0.0)
    v.update()
    v.wait_frame(60)
    v.set_title("stored")
    v.show_fps(True)
    v.win_resize(100, 100)
    v.set_maximized(True)
    assert v.is_scene_changed() is True
    assert (v.get_mouse_x(), v.get_mouse_y(), v.get_mouse_wheel_delta()) == (0, 0, 0)
    assert not any(v.is_key_down(k) for k in range(0, 512, 7))


def test_open_twice_replaces_window(v):
    assert v.open(64, 48, "first", center=True, resizable=True) == 0
    assert (v.get_width(), v.get_height()) == (64, 48)
    assert v.open(32, 16, "second") == 0
    assert (v.get_width(), v.get_height()) == (32, 16)
    assert v.is_closed() is False
    v.update()
    assert v.get_delta_time() >= 0.0


def test_update_counts_time(win):
    win.update()
    first = win.get_time()
    win.wait_frame(200)
    win.update()
    assert win.get_time() > first
    assert win.get_delta_time() > 0.0


def test_engines_are_released_when_dropped():
    for _ in range(3):
        e = vd.Vandrel()
        assert e.open(16, 16, "x") == 0
        e.show_mouse(False)
        del e
        gc.collect()
    e = vd.Vandrel()
    assert e.open(16, 16, "y") == 0


def test_scenes(v):
    assert (v.get_scene(), v.is_scene_changed(), v.get_previous_scene()) == (0, True, 0)
    v.set_scene(2)
    v.update()                       # no window: the request waits
    assert v.get_scene() == 0
    assert v.open(16, 16, "s") == 0  # open does not touch scenes
    v.update()
    assert (v.get_scene(), v.get_previous_scene(), v.is_scene_changed()) == (2, 0, True)
    v.update()
    assert (v.get_scene(), v.is_scene_changed()) == (2, False)
    v.set_scene(1)
    v.set_scene(3)
    v.update()
    assert (v.get_scene(), v.get_previous_scene()) == (3, 2)
    v.set_scene(3)
    v.update()
    assert (v.is_scene_changed(), v.get_previous_scene()) == (True, 3)


@pytest.mark.parametrize("args, expected", [
    (("hello",), 1),
    (("hello", None, vd.MESSAGEBOX_YESNO), 3),   # no display: the Yes/No box reports No
    (("hello", "", 7), 1),
    ((None, None, 0), 1),
])
def test_show_message_without_a_display(v, args, expected):
    assert v.show_message(*args) == expected


def test_mouse_queries_reject_buttons_outside_range(win):
    for b in (-1, 3, 1000):
        assert win.is_mouse_down(b) is False
        assert win.is_mouse_pressed(b) is False
        assert win.is_mouse_released(b) is False
