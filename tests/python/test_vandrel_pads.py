"""Gamepads in the vandrel package, played by virtual pads: the methods, their errors, and the
pad steps of vandrel.testing's plans and controller (a game in its own process)."""
import pathlib
import textwrap

import pytest

import vandrel as vd
from vandrel import _vandrel as native
from vandrel.testing import Plan, record_game, replay, run_game, start_game
from vandrel.testing.pads import pad_button_code
from vandrel.testing.plan import expand


@pytest.fixture
def game():
    engine = vd.Vandrel()
    assert engine.open(32, 24, "pads") == 0
    native._test_mode(engine, True)
    yield engine
    engine.close()


def test_no_pad_reads_as_nothing(game):
    game.update()
    assert game.get_pad_count() == 0
    assert not game.is_pad_connected() and game.get_pad_name(3) == ""
    assert not game.is_pad_down(vd.PAD_A) and game.get_pad_axis(vd.PAD_LEFT_X, 7) == 0.0


def test_a_scripted_pad_plays_like_a_real_one(game):
    native._script_pad_button(game, 1, vd.PAD_START, True)
    native._script_pad_axis(game, 1, vd.PAD_RIGHT_TRIGGER, 1.0)
    native._script_pad_axis(game, 1, vd.PAD_LEFT_Y, -0.1)  # inside the dead zone
    game.update()
    assert game.get_pad_count() == 2 and game.is_pad_connected(1)
    assert game.is_pad_pressed(vd.PAD_START, 1) and not game.is_pad_down(vd.PAD_START)
    assert game.get_pad_axis(vd.PAD_RIGHT_TRIGGER, pad=1) == 1.0
    assert game.get_pad_axis(vd.PAD_LEFT_Y, 1) == 0.0
    game.set_pad_dead_zone(0.05)
    assert game.get_pad_dead_zone() == 0.05
    assert game.get_pad_axis(vd.PAD_LEFT_Y, 1) == pytest.approx(-(0.1 - 0.05) / 0.95, abs=1e-4)
    game.update()
    assert game.is_pad_down(vd.PAD_START, 1) and not game.is_pad_pressed(vd.PAD_START, 1)
    native._script_pad_button(game, 1, vd.PAD_START, False)
    game.update()
    assert game.is_pad_released(vd.PAD_START, 1)


def test_the_constants_follow_the_controller_layout():
    buttons = ["PAD_A", "PAD_B", "PAD_X", "PAD_Y", "PAD_BACK", "PAD_GUIDE", "PAD_START", "PAD_LEFT_STICK",
               "PAD_RIGHT_STICK", "PAD_LEFT_SHOULDER", "PAD_RIGHT_SHOULDER", "PAD_UP", "PAD_DOWN", "PAD_LEFT",
               "PAD_RIGHT"]
    axes = ["PAD_LEFT_X", "PAD_LEFT_Y", "PAD_RIGHT_X", "PAD_RIGHT_Y", "PAD_LEFT_TRIGGER", "PAD_RIGHT_TRIGGER"]
    assert [getattr(vd, name) for name in buttons] == list(range(15))
    assert [getattr(vd, name) for name in axes] == list(range(6))
    assert [pad_button_code(name[4:].lower()) for name in buttons] == list(range(15))


@pytest.mark.parametrize("call, message", [
    (lambda g: g.is_pad_down(15), "'button' must be one of the constants vd.PAD_A .. vd.PAD_RIGHT"),
    (lambda g: g.is_pad_pressed(-1), "'button' must be one of the constants"),
    (lambda g: g.get_pad_axis(6), "'axis' must be one of the constants vd.PAD_LEFT_X .. vd.PAD_RIGHT_TRIGGER"),
    (lambda g: g.is_pad_released(vd.PAD_A, 8), "'pad' must be between 0 and 7"),
    (lambda g: g.is_pad_connected(-1), "'pad' must be between 0 and 7"),
    (lambda g: g.set_pad_dead_zone(1.0), "'zone' must be at least 0 and below 1, got 1.0"),
    (lambda g: g.set_pad_dead_zone(-0.1), "'zone' must be at least 0"),
])
def test_refused_pad_arguments(game, call, message):
    with pytest.raises(ValueError, match=message):
        call(game)


def test_pads_need_an_open_window():
    with pytest.raises(RuntimeError, match="open"):
        vd.Vandrel().get_pad_count()


# ---- vandrel.testing -------------------------------------------------------------------------

@pytest.mark.parametrize("entry, events", [
    ((3, "pad_down", "A"), [(3, ("pad", 0, 0, True))]),
    ((3, "pad_up", "pad_start", 2), [(3, ("pad", 2, 6, False))]),
    ((3, "pad_tap", "up"), [(3, ("pad", 0, 11, True)), (4, ("pad", 0, 11, False))]),
    ((3, "stick", "right", 1, "-0.5"), [(3, ("axis", 0, 2, 1.0)), (3, ("axis", 0, 3, -0.5))]),
    ((3, "trigger", "LEFT", 0.25, 1), [(3, ("axis", 1, 4, 0.25))]),
])
def test_pad_entries_expand(entry, events):
    assert expand(entry[1], entry[2:], entry[0]) == events


@pytest.mark.parametrize("entry, message", [
    ((0, "pad_down", "Z"), "unknown pad button 'Z'"),
    ((0, "pad_down", "A", 8), "the pad must be a number from 0 to 7"),
    ((0, "stick", "middle", 0, 0), "unknown stick 'middle'"),
    ((0, "stick", "left", 1.5, 0), "the stick's x must be a number from -1 to 1"),
    ((0, "trigger", "left", -0.5), "the trigger must be a number from 0 to 1"),
    ((0, "pad_tap"), "'pad_tap' takes 1 to 2 arguments"),
])
def test_refused_pad_entries(entry, message):
    with pytest.raises(ValueError, match=message):
        Plan([entry]).events()


def test_pad_entries_survive_the_text_form():
    plan = Plan().press_pad(2, "A").tap_pad(4, "START", 1).move_stick(6, "left", -1, 0.5).set_trigger(8, "right", 0.75)
    again = Plan.loads(plan.dumps())
    assert again.events() == plan.events()


PAD_GAME = """
    import vandrel as vd

    v = vd.Vandrel()
    v.open(64, 48, "pad")
    x = 30.0
    while not v.is_closed():
        v.update()
        for pad in range(v.get_pad_count()):
            for name in ("A", "START"):
                if v.is_pad_pressed(getattr(vd, "PAD_" + name), pad):
                    print("frame", round(v.get_time() * 60), "pad", pad, "pressed", name)
        x += 2 * v.get_pad_axis(vd.PAD_LEFT_X)
        v.clear("black")
        v.fill_rect(round(x), 20 + round(10 * v.get_pad_axis(vd.PAD_RIGHT_TRIGGER)), 4, 4, "red")
        v.wait_frame(60)
"""


def write_pad_game(folder):
    path = folder / "pad_game.py"
    path.write_text(textwrap.dedent(PAD_GAME))
    return str(path)


def test_a_plan_plays_a_game_with_pads(tmp_path):
    plan = Plan().tap_pad(2, "A").tap_pad(5, "START", 1).move_stick(10, "left", 1, 0).move_stick(15, "left", 0, 0)
    result = run_game(write_pad_game(tmp_path), plan, frames=20, screenshots=[19])
    assert result.ok, result.stderr
    assert [l for l in result.stdout.splitlines() if l.startswith("frame")] == [
        "frame 3 pad 0 pressed A", "frame 6 pad 1 pressed START"]
    # Full right for frames 10 .. 14: five steps of 2 pixels.
    assert result.screenshots[19].find(0xFFFF0000).x == 40


def test_the_controller_presses_pads(tmp_path):
    with start_game(write_pad_game(tmp_path)) as game:
        game.step(1)
        game.press_pad("A").move_stick("left", -1, 0)
        game.step(3)
        game.release_pad("A").move_stick("left", 0, 0)
        game.step(1)
        game.tap_pad("A")
        game.step(3)
        assert [l for l in game.stdout().splitlines() if l.startswith("frame")] == [
            "frame 2 pad 0 pressed A", "frame 6 pad 0 pressed A"]
        assert game.frame().find(0xFFFF0000).x == 24


def test_a_recorded_pad_session_replays_to_the_same_frames(tmp_path):
    game = write_pad_game(tmp_path)
    # Two pads from the start; a tap; a button let go and pressed again on one frame; stick and
    # trigger values that fall between the device's steps.
    plan = (Plan().connect_pad(0, 1).tap_pad(2, "A").press_pad(4, "START", 1).release_pad(6, "START", 1)
            .press_pad(6, "START", 1).release_pad(9, "START", 1).move_stick(8, "left", 0.7071, -0.3)
            .set_trigger(9, "right", 0.333).move_stick(14, "left", 0, 0))
    played = run_game(game, plan, frames=20)
    path = tmp_path / "pads.txt"
    recorded = record_game(game, path, frames=20, plan=plan, realtime=False)
    assert played.ok and recorded.ok, recorded.stderr
    assert recorded.stdout == played.stdout and recorded.last_frame == played.last_frame
    assert played.stdout.count("pressed START") == 2

    body = [line for line in path.read_text().splitlines() if not line.startswith("#")]
    x, y, trigger = round(0.7071 * 32767) / 32767, round(-0.3 * 32768) / 32768, round(0.333 * 32767) / 32767
    for line in ("0 pad_connect 0", "0 pad_connect 1", "2 pad_down A 0", "3 pad_up A 0",
                 f"8 stick left {x} {y} 0", f"9 trigger right {trigger} 0", "14 stick left 0.0 0.0 0"):
        assert line in body
    assert body.index("6 pad_up START 1") < body.index("6 pad_down START 1")

    again = replay(game, path, screenshots=[10])
    assert again.matches_recording and again.stdout == played.stdout
    assert again.screenshots[10] == run_game(game, plan, frames=20, screenshots=[10]).screenshots[10]


PLATFORMER = pathlib.Path(__file__).resolve().parents[2] / "examples" / "13_platformer.py"


@pytest.mark.parametrize("pad_plan", [
    Plan().press_pad(2, "RIGHT").release_pad(42, "RIGHT").tap_pad(20, "A"),
    Plan().move_stick(2, "left", 0.9, 0.1).move_stick(42, "left", 0, 0).tap_pad(20, "A"),
], ids=["d-pad", "stick"])
def test_the_platformer_plays_the_same_with_a_pad(tmp_path, pad_plan):
    keys = Plan().down(2, "RIGHT").up(42, "RIGHT").tap(20, "SPACE")
    with_keys = run_game(PLATFORMER, keys, frames=60, cwd=tmp_path)
    with_pad = run_game(PLATFORMER, pad_plan, frames=60, cwd=tmp_path)
    with_keys.raise_for_error()
    with_pad.raise_for_error()
    assert with_pad.last_frame == with_keys.last_frame
    assert with_pad.last_frame != run_game(PLATFORMER, Plan(), frames=60, cwd=tmp_path).last_frame
