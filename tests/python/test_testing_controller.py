"""The lock-step controller: a game stepped by the test, with input queued frame by frame."""
import pytest

from testing_games import write_game
from vandrel.testing import GameEnded, GameError, GameTimeout, start_game
from vandrel.testing.plugin import vandrel_game, vandrel_seed  # noqa: F401 - fixtures


def test_step_runs_exactly_the_frames_asked_for(tmp_path, vandrel_game):
    game = vandrel_game(write_game(tmp_path, "echo"))
    assert game.frame_number == 0 and not game.ended
    game.press("RIGHT")
    assert game.step(5).number == 5
    assert game.frame().find(0xFFFF0000).x == 15      # moved on frames 0 .. 4
    game.release("RIGHT")
    game.step(3)
    assert game.frame_number == 8 and game.frame().find(0xFFFF0000).x == 15
    game.step(0)
    assert game.frame_number == 8


def test_actions_that_take_frames_follow_each_other(tmp_path, vandrel_game):
    game = vandrel_game(write_game(tmp_path, "echo"))
    game.step(2)
    game.tap("A").tap("A").click(9, 7).tap("SPACE").scroll(3)
    game.step(10)
    lines = game.stdout().splitlines()
    # Tap A on frames 2-3 and 4-5, click on 6-7, Space on 8-9; the wheel at once (frame 2).
    assert [l for l in lines if l.startswith(("update", "click", "wheel"))] == [
        "update 3 pressed A", "wheel 360", "update 5 pressed A", "click 9 7", "update 9 pressed SPACE"]
    assert game.pixel(9, 7) == 0xFFFFFFFF
    assert [(s.frame, s.kind, s.frequency) for s in game.sounds()] == [(9, "beep", 440)]


def test_input_queued_past_a_step_waits_for_the_next_one(tmp_path, vandrel_game):
    game = vandrel_game(write_game(tmp_path, "form"))
    game.click(50, 20).type_text("ok").click(30, 60)
    game.step(3)                 # click, then the O key goes down and up
    assert "sent" not in game.stdout()
    game.step(10)
    assert game.stdout().splitlines() == ["sent OK"]


def test_drag_moves_the_pointer_while_held(tmp_path, vandrel_game):
    game = vandrel_game(write_game(tmp_path, "echo"))
    game.drag(0, 0, 40, 20, steps=4)
    game.step(7)
    assert game.stdout().splitlines()[1:] == ["click 0 0"]
    assert game.frame().pixel(40, 20) == 0xFFFFFFFF


def test_game_that_ends_on_its_own(tmp_path):
    script = tmp_path / "short.py"
    script.write_text("import vandrel as vd\nv = vd.Vandrel()\nv.open(8, 8, 's')\nfor _ in range(3):\n"
                      "    v.update()\nprint('done')\n")
    with start_game(script) as game:
        game.step(10)
        assert game.ended and game.outcome == "finished" and game.frame_number == 3
        assert game.stdout() == "done\n"
        with pytest.raises(RuntimeError, match="has ended"):
            game.step(1)


def test_game_that_raises_fails_the_step_with_its_traceback(tmp_path, vandrel_game):
    game = vandrel_game(write_game(tmp_path, "crash"))
    game.step(2)
    with pytest.raises(GameError, match=r"after 5 updates \(last frame shown: 4\): ZeroDivisionError") as failure:
        game.step(10)
    assert "ZeroDivisionError" in failure.value.traceback and (failure.value.updates, failure.value.frame) == (5, 4)
    assert game.failure is failure.value and game.frame_number == 5
    with pytest.raises(GameError) as again:  # every later step gives the same reason
        game.step(1)
    assert again.value is failure.value


def test_hanging_game_times_out(tmp_path):
    with pytest.raises(GameTimeout, match="without calling update"):
        with start_game(write_game(tmp_path, "hang"), timeout=2) as game:
            game.step(5)


def test_same_seed_same_frames_and_the_fixture_seed_is_per_test(tmp_path, vandrel_game, vandrel_seed):
    noise = write_game(tmp_path, "noise")
    frames = []
    for seed in (None, None, vandrel_seed + 1):
        game = vandrel_game(noise, seed=seed)
        game.press("SPACE")
        game.step(3)
        game.release("SPACE")
        game.step(20)
        frames.append(game.frame())
    assert frames[0] == frames[1] and frames[0] != frames[2]


def test_close_stops_a_running_game(tmp_path):
    game = start_game(write_game(tmp_path, "stubborn"))
    game.step(4)
    game.close()
    assert game.outcome == "stopped" and game._process.proc.returncode == 0


def test_hold_keeps_a_key_down_for_its_frames_and_the_next_action_follows(tmp_path, vandrel_game):
    game = vandrel_game(write_game(tmp_path, "echo"))
    game.hold("RIGHT", 3).tap("A")
    game.step(8)
    assert game.find(0xFFFF0000).x == 13                   # moved on frames 0, 1 and 2
    # RIGHT came up on frame 3; as after a tap, the next action starts on the frame after: 4.
    assert "update 5 pressed A" in game.stdout().splitlines()


def test_step_until_returns_the_picture_where_the_test_first_held(tmp_path, vandrel_game):
    game = vandrel_game(write_game(tmp_path, "echo"))
    game.press("RIGHT")
    seen = []
    picture = game.step_until(lambda frame: seen.append(frame.number) or frame.find(0xFFFF0000).x >= 15, 100)
    assert picture.number == 5 and game.frame_number == 5 and seen == [1, 2, 3, 4, 5]
    assert game.find_all(0xFFFF0000) == [(15, 10, 4, 4)]
    assert game.step_until(lambda frame: False, 7) is None and game.frame_number == 12


def test_step_until_stops_when_the_game_ends(tmp_path):
    script = tmp_path / "short.py"
    script.write_text("import vandrel as vd\nv = vd.Vandrel()\nv.open(8, 8, 's')\nfor _ in range(3):\n    v.update()\n")
    with start_game(script) as game:
        assert game.step_until(lambda frame: False, 50) is None and game.ended and game.frame_number == 3
        with pytest.raises(GameEnded, match=r"has ended \(finished\) after 3 updates \(last frame shown: 2\)"):
            game.step(1)


def test_each_game_starts_from_a_fresh_copy_of_its_folder(tmp_path, vandrel_game):
    script = write_game(tmp_path, "runs")
    first, second = vandrel_game(script), vandrel_game(script)
    for game in (first, second):
        game.step(1)
        assert game.stdout() == "run 1\n"
        assert (game.folder / "runs.txt").read_text() == "1"
    assert first.folder != second.folder and not (tmp_path / "runs.txt").exists()
    # Asked for: the folder of the first run, or the game's own folder.
    again = vandrel_game(script, cwd=first.folder)
    assert again.step(1) is not None and again.stdout() == "run 2\n"
    for expected in ("run 1\n", "run 2\n"):
        in_place = vandrel_game(script, fresh_folder=False)
        in_place.step(1)
        assert in_place.stdout() == expected and in_place.folder == tmp_path


def test_the_fresh_folder_goes_away_when_the_game_is_closed(tmp_path):
    with start_game(write_game(tmp_path, "runs")) as game:
        game.step(1)
        folder = game.folder
        assert (folder / "runs.txt").exists() and folder.parent != tmp_path
    assert not folder.exists()


def test_a_hanging_game_says_where_it_is_stuck(tmp_path, vandrel_game):
    script = write_game(tmp_path, "hang")
    game = vandrel_game(script, timeout=1.5)
    with pytest.raises(GameTimeout) as hung:
        game.step(5)
    failure = hung.value
    assert (failure.updates, failure.frame, failure.file) == (1, 0, str(script))
    assert failure.line in (5, 6)                            # `while True:` or its `pass`
    assert str(failure).startswith(f"{script} hung after 1 update (last frame shown: 0): it ran 1.5 s without "
                                   f"calling update(), stuck at ")
    assert game.outcome == "timeout" and game.failure is failure and game.frame_number == 1


def test_a_game_whose_process_dies_is_reported_as_a_crash(tmp_path, vandrel_game):
    game = vandrel_game(write_game(tmp_path, "dies"))
    with pytest.raises(GameError, match=r"crashed after 2 updates \(last frame shown: 1\): its process died "
                                        r"\(exit code 3\)") as died:
        game.step(10)
    assert died.value.kind is None and game.outcome == "crash"
