"""The gallery's examples and the tutorial's steps, each driven through its main interaction by
the test toolkit: twice with the same plan (the frames must be identical), and checked against a
golden picture (tests/python/goldens/gallery/; after a change that is meant to show, regenerate
them with VANDREL_UPDATE_GOLDENS=1 and look at them before committing).
"""
import pathlib
import shutil

import pytest

from vandrel.testing import Plan, check_golden, run_game

ROOT = pathlib.Path(__file__).resolve().parents[2]
GOLDENS = pathlib.Path(__file__).resolve().parent / "goldens" / "gallery"


def arrows(start, *moves):
    """Holds each (key, frames) in turn from `start` on."""
    plan, frame = Plan(), start
    for key, frames in moves:
        plan.down(frame, key).up(frame + frames, key)
        frame += frames + 1
    return plan


# script: (plan, frames, frame of the golden picture, what else the run must show)
DRIVES = {
    "examples/01_hello_window.py": (Plan().tap(70, "ESCAPE"), 90, 60, "quits on Escape"),
    "examples/02_shapes.py": (Plan().tap(70, "ESCAPE"), 90, 45, "quits on Escape"),
    "examples/03_mouse_paint.py": (
        Plan().drag(2, 60, 80, 300, 200, 20).tap(25, "3").wheel(27, 3).drag(30, 60, 220, 400, 90, 15)
        .add(50, "drag", 150, 120, 250, 180, 10, "right"), 70, 69, None),
    "examples/04_sprites_and_tiles.py": (arrows(2, ("RIGHT", 30), ("DOWN", 20)).move_mouse(5, 200, 150), 70, 69, None),
    "examples/05_high_scores.py": (Plan().tap(40, "ENTER"), 60, 59, "vandrel_highscores.sav"),
    "examples/06_settings.py": (
        Plan().click(2, 40, 66).click(6, 530, 20).drag(10, 110, 80, 190, 80, 5).click(20, 597, 20)
        .click(24, 150, 50).type_text(26, "ADA"), 40, 39, None),
    "examples/07_synthesizer.py": (Plan().type_text(2, "1357").tap(12, "D").tap(14, "L").tap(30, "L"), 40, 39,
                                   "sounds"),
    "examples/08_music_player.py": (Plan().click(2, 60, 52).click(6, 300, 58).click(12, 410, 58), 20, 19, "music"),
    "examples/09_star_catcher.py": (arrows(0, ("ENTER", 1), ("LEFT", 40), ("RIGHT", 60)), 120, 119, None),
    "examples/10_pong.py": (Plan().tap(2, "SPACE").down(6, "UP").up(30, "UP"), 60, 59, "sounds"),
    "examples/11_breakout.py": (arrows(2, ("LEFT", 20), ("SPACE", 1), ("RIGHT", 30)), 90, 89, None),
    "examples/12_snake.py": (arrows(2, ("SPACE", 1), ("UP", 2), ("LEFT", 2)), 90, 89, None),
    "examples/13_platformer.py": (arrows(2, ("RIGHT", 40)).tap(20, "SPACE").tap(50, "UP"), 80, 79, None),
    "examples/14_space_shooter.py": (arrows(2, ("LEFT", 10), ("UP", 15)).tap(30, "SPACE").tap(34, "SPACE"),
                                     50, 49, "sounds"),
    "examples/15_level_editor.py": (Plan().click(2, 724, 40).drag(5, 40, 200, 300, 200, 10).click(20, 720, 324),
                                    30, 29, "my_level.vdm"),
    "examples/16_text_adventure.py": (Plan().type_text(2, "LOOK\n").type_text(20, "N\n"), 40, 39, None),
    "examples/17_tiled_level.py": (arrows(2, ("RIGHT", 40)).tap(20, "SPACE"), 80, 79, None),
    "docs/tutorial/step1_window.py": (Plan(), 10, 9, None),
    "docs/tutorial/step2_moving_shape.py": (Plan(), 40, 39, None),
    "docs/tutorial/step3_keyboard.py": (arrows(2, ("RIGHT", 20), ("DOWN", 15)), 45, 44, None),
    "docs/tutorial/step4_sprite.py": (arrows(2, ("LEFT", 20), ("UP", 15)), 45, 44, None),
    "docs/tutorial/step5_sound.py": (arrows(2, ("RIGHT", 40), ("DOWN", 40)), 90, 89, None),
    "docs/tutorial/step6_score.py": (arrows(2, ("RIGHT", 40), ("DOWN", 40)), 90, 89, None),
    "docs/tutorial/step7_scenes.py": (arrows(2, ("ENTER", 1), ("RIGHT", 30)), 50, 49, None),
    "docs/tutorial/step8_high_score.py": (arrows(2, ("ENTER", 1), ("RIGHT", 30)), 50, 49, None),
    # Flown with a pad: the stick down, then the d-pad right until a hedge stops the bee.
    "docs/tutorial/step9_bigger_garden.py": (
        Plan().move_stick(2, "left", 0, 1).move_stick(60, "left", 0, 0).press_pad(60, "RIGHT"), 110, 109, None),
}


def test_every_example_and_step_is_driven():
    scripts = {str(p.relative_to(ROOT)) for p in (ROOT / "examples").glob("[0-9][0-9]_*.py")}
    scripts |= {str(p.relative_to(ROOT)) for p in (ROOT / "docs" / "tutorial").glob("step*_*.py")}
    assert scripts == set(DRIVES)


@pytest.mark.parametrize("script", sorted(DRIVES), ids=lambda s: pathlib.Path(s).stem)
def test_driven_example(script, tmp_path):
    plan, frames, shot, extra = DRIVES[script]
    path = ROOT / script
    runs = []
    for run in ("first", "second"):
        # Each run starts from an empty folder, the way a reader starts a script; a tutorial step
        # finds its picture and sound there.
        folder = tmp_path / run
        folder.mkdir()
        if "tutorial" in script:
            for asset in path.parent.iterdir():
                if asset.suffix in (".png", ".wav") and not asset.stem.startswith("step"):
                    shutil.copy(asset, folder)
        result = run_game(path, plan, frames=frames, screenshots=sorted({0, frames // 2, shot}), cwd=folder)
        result.raise_for_error()
        runs.append(result)
    first, second = runs
    assert first.screenshots == second.screenshots and first.last_frame == second.last_frame
    # Sound files may sit in a fresh temporary folder each run: compare their names.
    def heard(result):
        return [s._replace(file=s.file and pathlib.Path(s.file).name) for s in result.sounds]
    assert heard(first) == heard(second) and first.stdout == second.stdout
    check_golden(first.screenshots[shot], GOLDENS / (path.stem + ".png"))
    if extra == "quits on Escape":
        assert first.frames == 71 and first.outcome == "finished"
    elif extra == "sounds":
        assert first.sounds, "the interaction should have made sounds"
    elif extra == "music":
        assert [s.kind for s in first.sounds] == ["music"]
    elif extra:
        assert (tmp_path / "first" / extra).exists(), f"{extra} was not saved"
