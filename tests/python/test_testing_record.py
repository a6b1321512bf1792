"""Recording a session's input to a small text file and replaying it frame for frame."""
import pytest

from testing_games import write_game
from vandrel.testing import Plan, record_game, replay, run_game
from vandrel.testing.record import load_recording, picture_crc


@pytest.fixture
def session(tmp_path):
    """A 60-frame session of the form game: typing, clicking, the pointer and the wheel."""
    game = write_game(tmp_path, "form")
    plan = (Plan().move_mouse(0, 300, 150).click(3, 50, 20).type_text(6, "go").down(12, "SHIFT")
            .drag(14, 10, 60, 90, 60, steps=3).up(20, "SHIFT").wheel(22, 2).click(30, 30, 60))
    path = tmp_path / "session.txt"
    result = record_game(game, path, seed=3, frames=60, plan=plan, realtime=False)
    assert result.ok and result.stdout == "sent GO\n"
    return game, path, result


def test_recording_holds_only_the_changes(session):
    _, path, _ = session
    lines = path.read_text().splitlines()
    assert lines[0] == "# vandrel input recording: frames 60 seed 3"
    assert lines[-1].startswith("# end: frames 60 picture crc32 ")
    body = [line for line in lines if not line.startswith("#")]
    # The pointer as the game saw it (clamped to the 240 x 120 frame); each tap is a down and an up.
    assert body[0] == "0 move 239 119"
    assert "3 move 50 20" in body and "3 mouse_down left" in body and "4 mouse_up left" in body
    assert "6 down G" in body and "7 up G" in body and "8 down O" in body and "9 up O" in body
    assert "12 down SHIFT" in body and "20 up SHIFT" in body and "22 wheel 2" in body
    assert body[body.index("14 mouse_down left") + 1:body.index("18 mouse_up left")] == [
        "15 move 36 60", "16 move 63 60", "17 move 90 60"]
    assert len(body) == 20  # nothing is written for frames where nothing changed


def test_replay_reproduces_the_session_frame_for_frame(session):
    game, path, recorded = session
    result = replay(game, path, screenshots=[5, 40])
    assert result.matches_recording
    assert result.stdout == "sent GO\n" and result.frames == 60
    assert result.last_frame == recorded.last_frame
    again = replay(game, path, screenshots=[5, 40])
    assert again.screenshots == result.screenshots


def test_a_changed_game_no_longer_matches_the_recording(session):
    game, path, _ = session
    game.write_text(game.read_text().replace("vd.COLOR_BLUE", "vd.COLOR_RED"))
    assert not replay(game, path).matches_recording


def test_recording_loads_as_a_plan(session):
    game, path, recorded = session
    plan, frames, seed, crc = load_recording(path)
    assert (frames, seed, crc) == (60, 3, picture_crc(recorded.last_frame))
    assert run_game(game, plan, frames=frames, seed=seed).last_frame == recorded.last_frame


def test_text_without_header_is_refused(tmp_path):
    (tmp_path / "plan.txt").write_text("0 tap A\n")
    with pytest.raises(ValueError, match="not a vandrel input recording"):
        load_recording(tmp_path / "plan.txt")


def test_a_recording_run_as_a_plan_brings_its_seed_and_length(tmp_path):
    game = write_game(tmp_path, "noise")
    path = tmp_path / "noisy.txt"
    recorded = record_game(game, path, seed=1234, frames=30, plan=Plan().down(10, "SPACE").up(12, "SPACE"),
                           realtime=False)
    result = run_game(game, path)                       # neither seed nor frames given
    assert result.frames == 30 and result.last_frame == recorded.last_frame
    assert run_game(game, path, seed=1).last_frame != recorded.last_frame   # a seed given wins
