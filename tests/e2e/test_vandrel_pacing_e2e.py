"""A headless run with a frame limit in a window someone could watch (the demo under Xvfb) is paced
like any other; only runs without a visible window go as fast as they can."""
import textwrap

GAME = """
    import json
    import vandrel as vd

    v = vd.Vandrel()
    v.open(64, 48, "vandrel-e2e-pacing")
    frames = 0
    while not v.is_closed():
        v.update()
        frames += 1
        v.wait_frame(30)
    print(json.dumps({"frames": frames, "seconds": v.get_time()}), flush=True)
"""


def test_frame_limit_in_a_real_window_keeps_the_pace(app, tmp_path, monkeypatch):
    game = tmp_path / "paced.py"
    game.write_text(textwrap.dedent(GAME))
    monkeypatch.setenv("VANDREL_MAX_FRAMES", "15")
    a = app(str(game))
    a.wait_for(lambda s: "frames" in s.state, "the game to end")
    # 15 frames at 30 per second take half a second; unpaced they take a few milliseconds.
    assert a.state["frames"] == 15 and a.state["seconds"] >= 14 / 30
