"""On a real display a vandrel game that raises keeps its window until Escape, then exits with 1."""
import time

TITLE = "vandrel-e2e-crash"


def test_crash_screen_waits_for_escape(app):
    a = app("vandrel_crash_app.py")
    a.wait_for(lambda s: s.state.get("raising"), "the game to raise")
    wid = a.window_id(TITLE)
    # The window outlives the error: the crash screen holds it open.
    time.sleep(1.0)
    assert a.proc.poll() is None
    assert a.window_ids(TITLE) == [wid]
    a.xdotool("windowfocus", "--sync", wid)
    # Held until the game has gone: a tap shorter than a frame could fall between two updates.
    a.xdotool("keydown", "Escape")
    code = a.proc.wait(timeout=15)
    a.xdotool("keyup", "Escape")
    stderr = a.proc.stderr.read()
    assert code == 1
    assert "fill_circle(): argument 'r' must be a number, got 'big' (a str)" in stderr
    assert "after" not in a.state
