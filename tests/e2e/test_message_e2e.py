"""A Yes/No message box answered from the keyboard: Return is Yes, Escape is No."""
import pytest


@pytest.mark.parametrize("key, answer", [("Return", 2), ("Escape", 3)])
def test_yes_no_box_keys(app, key, answer):
    a = app("message_app.py")
    a.wait_for(lambda s: s.state.get("ready"), "the owner window")
    owner = a.window_id("vandrel-e2e-owner")
    # The box carries the window's title because none was given.
    boxes = []

    def box_shown(s):
        boxes[:] = [w for w in s.window_ids("vandrel-e2e-owner") if w != owner]
        return bool(boxes)

    a.wait_for(box_shown, "the message box window")
    box = boxes[0]
    a.xdotool("windowfocus", "--sync", box)
    a.xdotool("key", key)
    a.wait_for(lambda s: "answer" in s.state, "the answer")
    assert a.state["answer"] == answer
