"""Input plans: key names, how actions unfold over frames, refused entries, the text form."""
import pytest

from vandrel.testing import Plan, key_code
from vandrel.testing.plan import expand


@pytest.mark.parametrize("key, code", [
    ("SPACE", 32), ("space", 32), ("KEY_SPACE", 32), ("a", 65), ("Z", 90), ("0", 48), ("9", 57),
    ("ENTER", 13), ("RETURN", 13), ("BACKSPACE", 8), ("F1", 112), ("F12", 123), ("ADD", 110),
    ("SUBTRACT", 109), ("CTRL", 17), (38, 38), (110, 110),
])
def test_key_names_and_codes(key, code):
    assert key_code(key) == code


@pytest.mark.parametrize("key", ["SPCE", "", "KEY_", "F13", "ALT", 107, 0, -1, 97, 512, True, None, 3.0])
def test_unknown_keys_are_refused(key):
    with pytest.raises(ValueError, match="unknown key"):
        key_code(key)


@pytest.mark.parametrize("action, args, start, expected", [
    ("down", ("UP",), 3, [(3, ("key", 38, True))]),
    ("up", ("UP",), 3, [(3, ("key", 38, False))]),
    ("tap", ("SPACE",), 0, [(0, ("key", 32, True)), (1, ("key", 32, False))]),
    ("hold", ("RIGHT", 3), 2, [(2, ("key", 39, True)), (5, ("key", 39, False))]),
    ("hold", ("A", 1), 0, [(0, ("key", 65, True)), (1, ("key", 65, False))]),
    ("type", ("a1 ",), 5, [(5, ("key", 65, True)), (6, ("key", 65, False)), (7, ("key", 49, True)),
                           (8, ("key", 49, False)), (9, ("key", 32, True)), (10, ("key", 32, False))]),
    ("type", ("",), 5, []),
    ("move", (10, 20), 2, [(2, ("move", 10, 20))]),
    ("move", (10.0, -3), 2, [(2, ("move", 10, -3))]),
    ("mouse_down", (), 1, [(1, ("button", 0, True))]),
    ("mouse_up", ("right",), 1, [(1, ("button", 1, False))]),
    ("click", (5, 6), 4, [(4, ("move", 5, 6)), (4, ("button", 0, True)), (5, ("button", 0, False))]),
    ("click", (5, 6, "middle"), 4, [(4, ("move", 5, 6)), (4, ("button", 2, True)), (5, ("button", 2, False))]),
    ("drag", (0, 0, 10, -5, 2), 1, [(1, ("move", 0, 0)), (1, ("button", 0, True)), (2, ("move", 5, -3)),
                                    (3, ("move", 10, -5)), (4, ("button", 0, False))]),
    ("wheel", (-2,), 7, [(7, ("wheel", -2))]),
])
def test_actions_unfold_over_frames(action, args, start, expected):
    assert expand(action, args, start) == expected


def test_drag_ends_on_its_end_point_in_its_number_of_steps():
    events = expand("drag", (3, 100, 97, 7), 0)
    moves = [e for f, e in events if e[0] == "move"]
    assert moves[0] == ("move", 3, 100) and moves[-1] == ("move", 97, 7)
    assert len(moves) == 11  # the start and the default 10 steps
    assert events[-1] == (11, ("button", 0, False))


@pytest.mark.parametrize("entry, message", [
    ((3, "tap", "SPCE"), "unknown key 'SPCE'"),
    ((-1, "tap", "SPACE"), "frame -1 is negative"),
    ((100, "down", "UP"), "frame 100 is past the end"),
    ((99, "tap", "UP"), "frame 100 is past the end"),           # its release would fall after the end
    ((95, "type", "HELLO"), "frame 104 is past the end"),
    ((90, "hold", "UP", 10), "frame 100 is past the end"),
    ((1, "hold", "UP", 0), "held for at least 1 frame"),
    ((1, "hold", "UP"), "'hold' takes 2 arguments, got 1"),
    ((1.5, "tap", "UP"), "the frame must be a whole number"),
    ((1, "jump"), "unknown action 'jump'"),
    ((1, "tap"), "'tap' takes 1 arguments, got 0"),
    ((1, "move", 4), "'move' takes 2 arguments"),
    ((1, "click", 4, 5, "thumb"), "unknown mouse button 'thumb'"),
    ((1, "type", "a+b"), "'\\+' cannot be typed"),
    ((1, "drag", 0, 0, 5, 5, 0), "at least 1 step"),
    ((1, "wheel", "up"), "notches must be a whole number"),
    ((1,), "an entry is"),
])
def test_bad_entries_raise_value_error_naming_the_entry(entry, message):
    plan = Plan([(0, "tap", "A"), entry])
    with pytest.raises(ValueError, match=message) as caught:
        plan.events(frames=100)
    assert f"input plan entry 1 {entry!r}" in str(caught.value)


def test_events_gather_by_frame_in_entry_order():
    plan = Plan().down(2, "UP").tap(2, "A").click(3, 1, 1).up(3, "UP")
    assert plan.events(10) == {
        2: [("key", 38, True), ("key", 65, True)],
        3: [("key", 65, False), ("move", 1, 1), ("button", 0, True), ("key", 38, False)],
        4: [("button", 0, False)],
    }


def test_text_form_round_trips():
    plan = (Plan().tap(0, "SPACE").down(1, 38).up(9, "UP").type_text(3, "HI 5").move_mouse(4, 10, -2)
            .click(5, 7, 8, "right").drag(6, 1, 2, 3, 4, 5).wheel(7, -3).tap(8, "5").add(9, "mouse_down", "left")
            .hold(10, 39, 4).hold(11, "7", 2))
    text = plan.dumps()
    assert "1 down UP" in text and "3 type 'HI 5'" in text and "10 hold RIGHT 4" in text
    again = Plan.loads(text)
    assert again.events(20) == plan.events(20)


def test_text_form_reports_bad_lines(tmp_path):
    path = tmp_path / "plan.txt"
    path.write_text("# comment\n\n4 tap SPACE\nlater tap A\n")
    with pytest.raises(ValueError, match="line 4 'later tap A'"):
        Plan.load(path)


def test_a_recordings_header_gives_the_plan_its_frames_and_seed():
    text = "# vandrel input recording: frames 12 seed 7\n0 tap A\n# end: frames 12 picture crc32 none\n"
    plan = Plan.loads(text)
    assert (plan.frames, plan.seed, plan.entries) == (12, 7, [(0, "tap", "A")])
    assert Plan.loads(plan.dumps()) == plan
    # A plain plan has neither, and its text form says it is a plan.
    plain = Plan.loads("0 tap A\n")
    assert (plain.frames, plain.seed) == (None, None) and plain.dumps().startswith("# vandrel input plan")
