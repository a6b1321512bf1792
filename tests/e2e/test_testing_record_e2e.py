"""Recording real input in a real window (Xvfb, xdotool) and replaying it headless, frame for frame."""
import json
import pathlib
import textwrap

from vandrel.testing import replay

REPO = pathlib.Path(__file__).resolve().parents[2]
TITLE = "vandrel-e2e-record"

GAME = f"""
    import json
    import vandrel as vd

    v = vd.Vandrel()
    v.open(200, 150, "{TITLE}")
    print(json.dumps({{"ready": True}}), flush=True)
    dots = []
    while not v.is_closed():
        v.update()
        if v.is_key_pressed(vd.KEY_ESCAPE):
            break
        if v.is_mouse_pressed(vd.MOUSE_LEFT):
            dots.append([v.get_mouse_x(), v.get_mouse_y()])
            print(json.dumps({{"event": "click", "at": dots[-1]}}), flush=True)
        if v.is_key_pressed(vd.KEY_A):
            print(json.dumps({{"event": "key", "time": v.get_time()}}), flush=True)
        v.clear(vd.COLOR_DARK_BLUE)
        for x, y in dots:
            v.fill_circle(x, y, 4 + len(dots), vd.COLOR_GOLD)
        v.draw_text(4, 4, str(vd.random(0, 99)), vd.COLOR_WHITE)
        v.wait_frame(60)
"""

RECORDER = f"""
    import sys
    sys.path.insert(0, {str(REPO)!r})
    from vandrel.testing.__main__ import main
    sys.exit(main(["record"] + sys.argv[1:]))
"""


def test_recorded_session_replays_frame_for_frame(app, tmp_path):
    game, recorder, session = tmp_path / "dots.py", tmp_path / "recorder.py", tmp_path / "session.txt"
    game.write_text(textwrap.dedent(GAME))
    recorder.write_text(textwrap.dedent(RECORDER))
    a = app(str(recorder), game, session)
    a.wait_for(lambda s: s.state.get("ready"), "the window to open")
    wid = a.window_id(TITLE)
    a.xdotool("windowfocus", "--sync", wid)
    clicks = [(50, 40), (150, 100)]
    for n, (x, y) in enumerate(clicks, 1):
        a.xdotool("mousemove", "--window", wid, x, y)
        a.xdotool("mousedown", 1)   # held until seen: a click shorter than a frame is never seen
        a.wait_for(lambda s: len([e for e in s.events if e["event"] == "click"]) == n, f"click {n}")
        a.xdotool("mouseup", 1)
    a.xdotool("keydown", "a")
    a.wait_for(lambda s: any(e["event"] == "key" for e in s.events), "the A key")
    a.xdotool("keyup", "a")
    a.xdotool("keydown", "Escape")
    a.proc.wait(timeout=30)
    assert a.proc.returncode == 0, a.proc.stderr.read()
    assert session.read_text().startswith("# vandrel input recording: frames ")

    seen = list(a.events)
    result = replay(game, session)
    assert result.ok and result.matches_recording
    replayed = [line for line in result.stdout.splitlines() if '"event"' in line]
    assert [json.loads(line) for line in replayed] == seen
    assert [e["at"] for e in seen if e["event"] == "click"] == [list(c) for c in clicks]
