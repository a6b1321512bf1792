"""run_game: an unmodified game script in its own process, with an input plan, frame by frame."""
import os
import sys

import pytest

from testing_games import write_game
from vandrel.testing import GameError, GameTimeout, Plan, run_game


def test_planned_input_reaches_the_game_on_its_frame(tmp_path):
    plan = Plan().down(0, "RIGHT").up(10, "RIGHT").tap(20, "SPACE").tap(20, "A").click(30, 5, 6).wheel(40, -2)
    result = run_game(write_game(tmp_path, "echo"), plan, frames=50, screenshots=[0, 1, 5, 45])
    assert result.ok and result.outcome == "finished" and result.frames == 50
    lines = result.stdout.splitlines()
    # The input of frame f is seen after update number f + 1.
    assert "update 21 pressed A SPACE" in lines
    assert "click 5 6" in lines and "wheel -240" in lines
    assert lines[-1] == "bye after 50 frames"
    # Picture f is what update f + 1 shows: drawn after the input of frames 0 .. f - 1.
    assert result.screenshots[0].find(0xFFFF0000) is None   # nothing drawn before the first update
    assert result.screenshots[1].find(0xFFFF0000).x == 11
    assert result.screenshots[5].find(0xFFFF0000).x == 15
    assert result.screenshots[45].find(0xFFFF0000).x == 20  # RIGHT held for frames 0 to 9
    assert result.screenshots[45].pixel(5, 6) == 0xFFFFFFFF
    assert result.sounds == [(21, "beep", 440, 50, None)]
    assert sorted(result.screenshots) == [0, 1, 5, 45]


def test_widgets_see_planned_clicks_and_typing(tmp_path):
    plan = Plan().click(0, 50, 20).type_text(2, "hi 42").tap(12, "BACKSPACE").click(14, 30, 60)
    result = run_game(write_game(tmp_path, "form"), plan, frames=20)
    assert result.stdout.splitlines() == ["sent HI 4"]


def test_time_follows_the_frame_count(tmp_path):
    result = run_game(write_game(tmp_path, "clock"), frames=31)
    rows = [line.split() for line in result.stdout.splitlines()]
    assert len(rows) == 31
    # The first update comes before any wait_frame (1/60); after that exactly 1/30 per frame.
    assert [float(r[0]) for r in rows] == [1 / 60] + [1 / 30] * 30
    assert float(rows[-1][1]) == pytest.approx(1 / 60 + 30 / 30, abs=1e-12)
    fps = [float(r[2]) for r in rows]
    assert fps[29] == 0.0 and fps[30] > 0  # a full second of frames closes the first window


@pytest.mark.parametrize("seed", [0, 1, 12345])
def test_same_plan_and_seed_give_identical_frames(tmp_path, seed):
    game = write_game(tmp_path, "noise")
    plan = Plan().down(20, "SPACE").up(22, "SPACE")
    shots = [1, 10, 21, 23, 39]
    first = run_game(game, plan, frames=40, screenshots=shots, seed=seed)
    second = run_game(game, plan, frames=40, screenshots=shots, seed=seed)
    assert first.ok and second.ok
    for frame in shots:
        assert first.screenshots[frame] == second.screenshots[frame], frame
    assert first.last_frame == second.last_frame
    other = run_game(game, plan, frames=40, screenshots=shots, seed=seed + 1)
    assert other.last_frame != first.last_frame


def test_random_is_seeded_before_the_game_starts(tmp_path):
    game = write_game(tmp_path, "echo")
    outputs = {run_game(game, frames=1, seed=seed).stdout.splitlines()[0] for seed in (7, 7, 8)}
    assert len(outputs) == 2


def test_game_ignoring_is_closed_is_stopped_at_its_frame_limit(tmp_path):
    result = run_game(write_game(tmp_path, "stubborn"), frames=25)
    assert result.outcome == "limit" and result.frames == 25 and result.ok


def test_game_that_stops_calling_update_is_killed_after_the_timeout(tmp_path):
    result = run_game(write_game(tmp_path, "hang"), frames=10, timeout=2)
    assert result.outcome == "timeout" and not result.ok
    with pytest.raises(GameTimeout, match="without calling update"):
        result.raise_for_error()


def test_game_that_raises_is_reported_with_traceback_and_frame(tmp_path):
    game = write_game(tmp_path, "crash")
    result = run_game(game, frames=60)
    # It raised after its fifth update, while handling frame 4.
    assert result.outcome == "error" and result.frames == 5 and result.error_frame == 4
    assert "ZeroDivisionError" in result.error
    # The traceback names the student's file, not the fresh copy the game ran from.
    assert f'File "{game}", line 4, in explode' in result.error
    assert "vandrel/testing" not in result.error and "runpy" not in result.error
    failure = result.failure
    assert (failure.kind, failure.message, failure.file, failure.line) == (
        "ZeroDivisionError", "integer division or modulo by zero", str(game), 4)
    with pytest.raises(GameError, match=r"crash.py crashed after 5 updates \(last frame shown: 4\): ZeroDivisionError: "
                                        r"integer division or modulo by zero \(.*crash.py, line 4\)"):
        result.raise_for_error()


def test_sounds_name_the_file_and_the_frame(tmp_path):
    result = run_game(write_game(tmp_path, "sounds"), Plan().tap(3, "ENTER"), frames=8)
    assert result.sounds == [(4, "wav", None, None, "blip.wav"), (4, "beep", 880, 20, None)]


@pytest.mark.parametrize("kwargs, message", [
    (dict(plan=[(3, "tap", "SPCE")]), r"input plan entry 0 \(3, 'tap', 'SPCE'\): unknown key"),
    (dict(plan=[(-2, "down", "UP")]), "entry 0 .* frame -2 is negative"),
    (dict(plan=[(0, "tap", "A"), (10, "down", "UP")]), r"entry 1 \(10, 'down', 'UP'\): frame 10 is past the end"),
    (dict(screenshots=[10]), "screenshot 10: past the end"),
    (dict(screenshots=[-1]), "screenshot -1: frame is negative"),
    (dict(frames=0), "frames must be at least 1"),
])
def test_bad_plans_are_refused_before_the_game_starts(tmp_path, kwargs, message):
    kwargs.setdefault("frames", 10)
    with pytest.raises(ValueError, match=message):
        run_game(write_game(tmp_path, "echo"), **kwargs)


def test_missing_script_names_it(tmp_path):
    with pytest.raises(FileNotFoundError, match="nothing.py not found"):
        run_game(tmp_path / "nothing.py")


def test_plan_file(tmp_path):
    (tmp_path / "plan.txt").write_text("# move right for three frames\n0 down RIGHT\n3 up RIGHT\n")
    result = run_game(write_game(tmp_path, "echo"), tmp_path / "plan.txt", frames=8, screenshots=[7])
    assert result.screenshots[7].find(0xFFFF0000).x == 13


def test_a_slow_game_that_keeps_updating_is_not_a_hang(tmp_path):
    # Each frame takes real time (a heavy game, a busy machine): the time-out counts from the
    # last update, not from the start of the run.
    script = tmp_path / "slow.py"
    script.write_text("import time\nimport vandrel as vd\nv = vd.Vandrel()\nv.open(8, 8, 'slow')\n"
                      "while not v.is_closed():\n    v.update()\n    time.sleep(0.05)\n")
    result = run_game(script, frames=80, timeout=2.5)
    assert result.outcome == "finished" and result.frames == 80


@pytest.mark.parametrize("name, outcome, words", [
    ("crash", "error", "crashed after 5 updates (last frame shown: 4): ZeroDivisionError: integer division or modulo "
                       "by zero (crash.py, line 4)"),
    ("hang", "timeout", "hung after 1 update (last frame shown: 0): it ran 1.5 s without calling update(), stuck at "
                        "hang.py, line "),
    ("dies", "crash", "crashed after 2 updates (last frame shown: 1): its process died (exit code 3)"),
    ("broken", "error", "crashed before its first update (no frame shown yet): SyntaxError: '(' was never closed "
                        "(broken.py, line 3)"),
])
def test_every_report_says_how_far_the_game_got_in_the_same_words(tmp_path, monkeypatch, name, outcome, words):
    monkeypatch.chdir(tmp_path)                  # reports name files relative to the working folder
    result = run_game(write_game(tmp_path, name), frames=20, timeout=1.5)
    assert result.outcome == outcome and not result.ok
    with pytest.raises(AssertionError) as failure:
        result.raise_for_error()
    assert str(failure.value).startswith(f"{tmp_path / name}.py {words}")
    assert str(failure.value) == str(result.failure) and words in repr(result) + str(result.failure)


def test_run_game_starts_from_the_files_handed_in_unless_asked_otherwise(tmp_path):
    script = write_game(tmp_path, "runs")
    assert [run_game(script, frames=2).stdout for _ in range(2)] == ["run 1\n", "run 1\n"]
    assert sorted(p.name for p in tmp_path.iterdir()) == ["runs.py"]
    assert [run_game(script, frames=2, fresh_folder=False).stdout for _ in range(2)] == ["run 1\n", "run 2\n"]


def test_a_folder_too_big_to_copy_is_refused_with_what_to_do(tmp_path, monkeypatch):
    from vandrel.testing import runner
    script = write_game(tmp_path, "runs")
    (tmp_path / "big.bin").write_bytes(bytes(3000))
    monkeypatch.setattr(runner, "COPY_LIMIT_BYTES", 2000)
    with pytest.raises(ValueError, match="too much to copy for each run.*fresh_folder=False.*--in-place"):
        run_game(script, frames=2)
    assert run_game(script, frames=2, fresh_folder=False).ok


def test_a_slow_start_of_the_games_process_is_not_a_hang(tmp_path):
    # A busy machine can take seconds to start Python and load the engine: the game's time-out
    # counts from when the engine is loaded.
    slow = tmp_path / "slow_start"
    slow.mkdir()
    (slow / "sitecustomize.py").write_text("import time\ntime.sleep(2)\n")
    env = {"PYTHONPATH": os.pathsep.join([str(slow)] + [p for p in sys.path if p])}
    result = run_game(write_game(tmp_path, "echo"), frames=5, timeout=1, env=env)
    assert result.outcome == "finished" and result.frames == 5
