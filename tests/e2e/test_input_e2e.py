"""Pointer, buttons, wheel and keys in a real window, and the letterboxed pointer mapping."""
import pytest

TITLE = "vandrel-e2e-input"


def started(app, *args):
    a = app("input_app.py", *args)
    a.wait_for(lambda s: s.state.get("ready"), "the window to open")
    wid = a.window_id(TITLE)
    a.xdotool("windowfocus", "--sync", wid)
    return a, wid


def events(a, kind, **fields):
    return [e for e in a.events if e["event"] == kind and all(e.get(k) == v for k, v in fields.items())]


def test_pointer_position_and_buttons(app):
    a, wid = started(app, 320, 240)
    a.xdotool("mousemove", "--window", wid, 100, 50)
    a.wait_for(lambda s: s.state["mouse"] == [100, 50], "pointer at (100, 50)")

    # X buttons 1, 3, 2 are left, right, middle: indexes 0, 1, 2. Each button is held until the
    # script reports it, so that the held state is seen between the two edges.
    for x_button, index in ((1, 0), (3, 1), (2, 2)):
        a.xdotool("mousedown", x_button)
        a.wait_for(lambda s: s.state["down"][index], f"button {index} down")
        a.wait_for(lambda s: events(s, "pressed", button=index), f"button {index} pressed edge")
        a.xdotool("mouseup", x_button)
        a.wait_for(lambda s: not s.state["down"][index], f"button {index} up")
        a.wait_for(lambda s: events(s, "released", button=index), f"button {index} released edge")
        # Each edge is reported for exactly one frame.
        assert len(events(a, "pressed", button=index)) == 1
        assert len(events(a, "released", button=index)) == 1


def test_wheel_notches(app):
    a, wid = started(app, 320, 240)
    a.xdotool("mousemove", "--window", wid, 20, 20)
    a.wait_for(lambda s: s.state["mouse"] == [20, 20], "pointer inside")
    a.xdotool("click", "--repeat", 2, 4)   # button 4: away from the user
    a.wait_for(lambda s: s.state["wheel_total"] == 240, "two notches up")
    assert all(e["delta"] % 120 == 0 and e["delta"] > 0 for e in events(a, "wheel"))
    a.xdotool("click", 5)
    a.wait_for(lambda s: s.state["wheel_total"] == 120, "one notch down")


@pytest.mark.parametrize("key, name", [("a", "KEY_A"), ("Return", "KEY_ENTER"), ("KP_Enter", "KEY_ENTER"),
                                       ("Shift_L", "KEY_SHIFT"), ("F10", "KEY_F10"),
                                       ("KP_Add", "KEY_ADD"), ("Left", "KEY_LEFT")])
def test_keys_down_pressed_and_released(app, key, name):
    a, wid = started(app, 320, 240)
    a.xdotool("keydown", key)
    a.wait_for(lambda s: name in s.state["keys"], f"{name} down")
    a.wait_for(lambda s: events(s, "key_pressed", key=name), f"{name} pressed edge")
    a.xdotool("keyup", key)
    a.wait_for(lambda s: name not in s.state["keys"], f"{name} up")
    a.wait_for(lambda s: events(s, "key_released", key=name), f"{name} released edge")
    assert len(events(a, "key_pressed", key=name)) == 1


TAPS = 5


@pytest.mark.parametrize("kind, tap, pressed, released, fields", [
    ("mouse", ("click", 1), "pressed", "released", {"button": 0}),
    ("mouse", ("click", 3), "pressed", "released", {"button": 1}),
    # xdotool leaves 12 ms between a key's press and release unless told otherwise: more than a
    # frame once the machine is busy, and then the tap is a short hold, released a frame later.
    ("key", ("key", "--delay", 0, "a"), "key_pressed", "key_released", {"key": "KEY_A"}),
    ("key", ("key", "--delay", 0, "Return"), "key_pressed", "key_released", {"key": "KEY_ENTER"}),
])
def test_instant_taps_are_seen(app, kind, tap, pressed, released, fields):
    """xdotool sends press and release back to back, as a touchpad's tap-to-click does: both land
    between two frames. Each tap is down and pressed for one frame and released by the next."""
    a, wid = started(app, 320, 240)
    if kind == "mouse":
        a.xdotool("mousemove", "--window", wid, 50, 50)
        a.wait_for(lambda s: s.state["mouse"] == [50, 50], "pointer inside")
    for n in range(1, TAPS + 1):
        a.xdotool(*tap)
        a.wait_for(lambda s: len(events(s, released, **fields)) == n, f"tap {n} released")
    downs, ups = events(a, pressed, **fields), events(a, released, **fields)
    assert len(downs) == TAPS
    assert all(d["down"] for d in downs)
    assert [u["frame"] for u in ups] == [d["frame"] + 1 for d in downs]


# SDL takes a key let go and pressed again within 2 ms for the keyboard's own repeat, so the key
# cases leave 4 ms between the two; that is still well inside one frame.
QUICK = {"mouse": dict(pressed="pressed", released="released", fields={"button": 0},
                       double=("click", "--repeat", 2, "--delay", 1, 1),
                       hold=("mousedown", 1), let_go=("mouseup", 1)),
         "key": dict(pressed="key_pressed", released="key_released", fields={"key": "KEY_A"},
                     double=("key", "--delay", 2, "--repeat", 2, "--repeat-delay", 4, "a"),
                     hold=("keydown", "a"), let_go=("keyup", "a"))}


@pytest.mark.parametrize("kind", QUICK)
def test_double_taps_and_quick_represses_are_two_presses(app, kind):
    """A double click (or a double tap of a key) sent as fast as xdotool can, and a held button
    let go and pressed again in one xdotool call: both usually land between two frames, and every
    press and release is still seen, each release after its press."""
    q = QUICK[kind]
    a, wid = started(app, 320, 240)
    a.xdotool("mousemove", "--window", wid, 50, 50)
    a.wait_for(lambda s: s.state["mouse"] == [50, 50], "pointer inside")

    def edges(n_pressed, n_released, what):
        a.wait_for(lambda s: len(events(s, q["pressed"], **q["fields"])) == n_pressed and
                   len(events(s, q["released"], **q["fields"])) == n_released, what)

    a.xdotool(*q["double"])
    edges(2, 2, "both presses and both releases of the double tap")
    a.xdotool(*q["hold"])
    edges(3, 2, "the press that is held")
    a.xdotool(*q["let_go"], "sleep", 0.004, *q["hold"])
    edges(4, 3, "the release and the new press")
    a.xdotool(*q["let_go"])
    edges(4, 4, "the last release")
    downs = [e["frame"] for e in events(a, q["pressed"], **q["fields"])]
    ups = [e["frame"] for e in events(a, q["released"], **q["fields"])]
    # Press n is seen no later than release n, and release n no later than press n + 1.
    assert all(d <= u for d, u in zip(downs, ups)) and all(u <= d for u, d in zip(ups, downs[1:]))
    assert all(e["down"] for e in events(a, q["pressed"], **q["fields"]))


@pytest.mark.parametrize("window_xy, expected", [
    ((400, 400), [160, 120]),
    ((10, 50), [4, 0]),      # over the top bar
    ((10, 750), [4, 239]),   # over the bottom bar
])
def test_letterboxed_pointer_after_resize(app, window_xy, expected):
    a, wid = started(app, 320, 240, 1, 800, 800)
    a.xdotool("mousemove", "--window", wid, *window_xy)
    a.wait_for(lambda s: s.state["mouse"] == expected, f"pointer mapped to {expected}")
