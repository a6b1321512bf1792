"""Regenerates the pictures of the gallery (docs/gallery/NN_name.png) and of the tutorial
(docs/tutorial/stepN_name.png) by running every example and step headless.

    PYTHONPATH=build /usr/bin/python3 scripts/make_pictures.py [NAME ...]

With names (file names or parts of them, "pong", "step3") only those pictures are made. Each
script runs unchanged in its own process through vandrel.testing: no window, no sound, a fixed
number of frames, random numbers seeded, so the same script gives the same picture every time.
For the games a short input plan below plays a few seconds first, so that the picture shows the
game being played rather than its title screen.
"""
import pathlib
import shutil
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
# The build holds vandrel's compiled half; vandrel.testing stays in the source tree's half of the
# package, which the package finds as long as the source tree is on the path too.
sys.path.append(str(ROOT))

from vandrel.testing import run_game  # noqa: E402

EXAMPLES = ROOT / "examples"
TUTORIAL = ROOT / "docs" / "tutorial"
GALLERY_PICTURES = ROOT / "docs" / "gallery"

# Per script: the number of frames to run (the picture is the last one) and the input plan, in
# the entries of vandrel.testing.Plan: (frame, action, arguments...).
PLANS = {
    "03_mouse_paint": (100, [(10, "drag", 80, 300, 200, 140, 28), (40, "drag", 200, 140, 330, 380, 28),
                             (70, "drag", 330, 380, 560, 150, 24)]),
    "05_high_scores": (100, [(20, "tap", "ENTER"), (45, "tap", "ENTER"), (75, "tap", "ENTER")]),
    "07_synthesizer": (60, [(50, "down", "1"), (50, "down", "3"), (50, "down", "5")]),
    "08_music_player": (120, [(10, "click", 304, 58)]),
    "09_star_catcher": (420, []),
    "10_pong": (150, [(5, "tap", "SPACE"), (40, "down", "UP"), (52, "up", "UP")]),
    "11_breakout": (100, [(5, "tap", "SPACE")]),
    "12_snake": (130, [(50, "tap", "UP"), (95, "tap", "RIGHT")]),
    "13_platformer": (150, [(10, "down", "RIGHT"), (70, "tap", "UP"), (120, "tap", "UP")]),
    "14_space_shooter": (80, [(5, "down", "LEFT"), (25, "up", "LEFT"), (30, "down", "UP"), (55, "up", "UP"),
                              (40, "tap", "SPACE"), (56, "tap", "SPACE"), (70, "tap", "SPACE")]),
    "15_level_editor": (60, [(3, "click", 688, 108), (8, "drag", 100, 230, 420, 230, 30),
                             (45, "move", 500, 130)]),
    "17_tiled_level": (150, [(10, "down", "RIGHT"), (60, "tap", "UP"), (100, "tap", "UP")]),
    "16_text_adventure": (200, [(5, "type", "LOOK\nGO EAST\nTAKE LAMP\nGO EAST\n")]),
    "step3_keyboard": (40, [(5, "down", "RIGHT"), (10, "down", "UP")]),
    "step4_sprite": (40, [(5, "down", "LEFT"), (10, "down", "UP")]),
    "step5_sound": (40, [(5, "down", "RIGHT"), (10, "down", "UP")]),
    "step6_score": (40, [(5, "down", "RIGHT"), (10, "down", "UP")]),
    "step7_scenes": (50, [(5, "tap", "ENTER"), (10, "down", "RIGHT"), (20, "down", "UP")]),
    "step9_bigger_garden": (140, [(5, "down", "DOWN"), (75, "up", "DOWN"), (75, "down", "RIGHT")]),
}
DEFAULT_FRAMES = 60


def scripts():
    """(script, picture) pairs for every gallery example and tutorial step."""
    pairs = [(p, GALLERY_PICTURES / (p.stem + ".png")) for p in sorted(EXAMPLES.glob("[0-9][0-9]_*.py"))]
    pairs += [(p, p.with_suffix(".png")) for p in sorted(TUTORIAL.glob("step*_*.py"))]
    return pairs


def make_picture(script, picture):
    frames, plan = PLANS.get(script.stem, (DEFAULT_FRAMES, []))
    with tempfile.TemporaryDirectory() as work:
        # The tutorial's steps find their picture and sound in the folder they start from; files
        # the games save (high scores, levels) land in the scratch folder.
        if script.parent == TUTORIAL:
            for asset in TUTORIAL.iterdir():
                if asset.suffix in (".png", ".wav") and not asset.stem.startswith("step"):
                    shutil.copy(asset, work)
        result = run_game(script, plan, frames=frames, cwd=work)
    if result.outcome != "finished" or result.last_frame is None:
        print("FAILED %s: %s\n%s" % (script.relative_to(ROOT), result.outcome, result.error or result.stderr))
        return False
    picture.parent.mkdir(parents=True, exist_ok=True)
    result.last_frame.save(str(picture))
    print("made " + str(picture.relative_to(ROOT)))
    return True


def main(names):
    chosen = [(s, p) for s, p in scripts() if not names or any(n in s.name for n in names)]
    failed = [s for s, p in chosen if not make_picture(s, p)]
    return 1 if failed or not chosen else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
