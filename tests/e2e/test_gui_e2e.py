"""Widgets in a real window: a button click, a slider drag and typing into a text field.

Most presses and releases are held until the script has seen them, so that each step can be
checked; instant taps, whose press and release land between two frames, are tested too.
"""
TITLE = "vandrel-e2e-gui"


def started(app):
    a = app("gui_app.py")
    a.wait_for(lambda s: s.state.get("ready"), "the window to open")
    wid = a.window_id(TITLE)
    a.xdotool("windowfocus", "--sync", wid)
    return a, wid


def move(a, wid, x, y):
    a.xdotool("mousemove", "--window", wid, x, y)
    a.wait_for(lambda s: s.state["mouse"] == [x, y], f"pointer at ({x}, {y})")


def press(a):
    a.xdotool("mousedown", 1)
    a.wait_for(lambda s: s.state["left_down"], "left button down")


def release(a):
    a.xdotool("mouseup", 1)
    a.wait_for(lambda s: not s.state["left_down"], "left button up")


def test_button_clicks_on_release_over_it(app):
    a, wid = started(app)
    move(a, wid, 60, 35)
    press(a)
    assert a.state["clicks"] == 0  # nothing on the press
    release(a)
    a.wait_for(lambda s: s.state["clicks"] == 1, "one click")
    # Pressed on the button, released outside it: no click.
    press(a)
    move(a, wid, 200, 35)
    release(a)
    assert a.state["clicks"] == 1


def test_instant_taps_click_the_button(app):
    a, wid = started(app)
    move(a, wid, 60, 35)
    for n in range(1, 6):
        a.xdotool("click", 1)
        a.wait_for(lambda s: s.state["clicks"] == n, f"click {n} from a tap")
    # A tap outside the button clicks nothing.
    move(a, wid, 200, 35)
    a.xdotool("click", 1)
    move(a, wid, 60, 35)
    assert a.state["clicks"] == 5


def test_slider_follows_a_drag_anywhere(app):
    a, wid = started(app)
    move(a, wid, 28, 78)        # the thumb of value 0
    press(a)
    move(a, wid, 128, 78)       # track starts at x 28 and is 200 long
    a.wait_for(lambda s: s.state["slider"] == 50, "slider at 50")
    move(a, wid, 300, 200)      # far outside, still dragging
    a.wait_for(lambda s: s.state["slider"] == 100, "slider at 100")
    release(a)
    move(a, wid, 28, 200)       # released: moving no longer drags
    assert a.state["slider"] == 100


def type_key(a, key, name, expect_text):
    a.xdotool("keydown", key)
    a.wait_for(lambda s: name in s.state["keys"], f"{name} down")
    a.wait_for(lambda s: s.state["text"] == expect_text, f"text {expect_text!r} after {name}")
    a.xdotool("keyup", key)
    a.wait_for(lambda s: name not in s.state["keys"], f"{name} up")


def test_typing_into_a_text_field(app):
    a, wid = started(app)
    move(a, wid, 60, 120)
    press(a)
    a.wait_for(lambda s: s.state["focused"], "the field focused")
    release(a)
    type_key(a, "a", "KEY_A", "A")
    type_key(a, "2", "KEY_2", "A2")
    type_key(a, "space", "KEY_SPACE", "A2 ")
    type_key(a, "KP_Subtract", "KEY_SUBTRACT", "A2 -")
    # Arrows and function keys are not characters: the text stays as it was.
    type_key(a, "Left", "KEY_LEFT", "A2 -")
    type_key(a, "F5", "KEY_F5", "A2 -")
    type_key(a, "BackSpace", "KEY_BACK", "A2 ")
    # A press outside takes the focus away and typing stops.
    move(a, wid, 300, 220)
    press(a)
    a.wait_for(lambda s: not s.state["focused"], "the field unfocused")
    release(a)
    type_key(a, "b", "KEY_B", "A2 ")


def test_double_click_and_quick_repress_click_twice(app):
    """Both clicks of a double click can land between two frames, and a button let go and pressed
    again at once goes up and down between two frames: each click still counts."""
    a, wid = started(app)
    move(a, wid, 60, 35)
    a.xdotool("click", "--repeat", 2, "--delay", 1, 1)
    a.wait_for(lambda s: s.state["clicks"] == 2, "two clicks from a double click")
    press(a)
    a.xdotool("mouseup", 1, "mousedown", 1)
    a.wait_for(lambda s: s.state["clicks"] == 3, "the click of the first press")
    release(a)
    a.wait_for(lambda s: s.state["clicks"] == 4, "the click of the second press")
