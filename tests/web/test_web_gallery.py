"""The gallery in the browser shows the desktop's pixels: each example runs frame by frame in
headless Chromium (the page opened with ?step) under real key and mouse events, and its canvas
is compared with the desktop's picture of the same frame under the same input, planned through
vandrel.testing. Both run in the engine's test mode with the same seed, so time and random
numbers agree."""
import pathlib
import shutil

import pytest
from conftest import DOM_BUTTONS, HERE, assert_same_pixels

from vandrel.testing import Plan, run_game

EXAMPLES = HERE.parent.parent / "examples"
SEED = 1234

# The launcher does in the browser what the test toolkit's child process does on the desktop:
# the seed, then test mode for every engine the game makes.
LAUNCHER = '''\
import random, runpy, sys
import vandrel
from vandrel import _vandrel as native
random.seed({seed})
native.Vandrel()  # the first engine seeds rand() with the time; the seed comes after it
native._seed_random({seed})


class Vandrel(native.Vandrel):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        native._test_mode(self, True)


vandrel.Vandrel = Vandrel
sys.argv = [{script!r}]
runpy.run_path({script!r}, run_name="__main__")
'''

CASES = [
    ("01_hello_window.py", Plan(), [0, 30, 61]),
    ("02_shapes.py", Plan(), [0, 20]),
    ("03_mouse_paint.py", Plan().move_mouse(3, 100, 100).drag(5, 100, 100, 300, 200).tap(20, "3").wheel(22, 2)
     .drag(24, 300, 300, 200, 400), [4, 12, 30, 40]),
    ("05_high_scores.py", Plan().type_text(3, "AB").tap(9, "ENTER"), [2, 8, 14]),
    ("09_star_catcher.py", Plan().tap(2, "ENTER").down(4, "LEFT").up(30, "LEFT"), [3, 20, 45]),
    ("10_pong.py", Plan().tap(2, "SPACE").down(3, "UP").up(25, "UP"), [1, 15, 40]),
    ("12_snake.py", Plan().tap(2, "SPACE").tap(10, "DOWN").tap(30, "LEFT"), [5, 25, 50]),
    ("13_platformer.py", Plan().down(2, "RIGHT").tap(10, "SPACE").up(40, "RIGHT"), [1, 20, 45]),
]


def deliver(game, events, held):
    """Sends one frame's planned input as real browser events."""
    for event in events:
        if event[0] == "key":
            game.key(event[1], event[2])
        elif event[0] == "move":
            game.move(event[1], event[2], buttons=held[0])
        elif event[0] == "button":
            bit = DOM_BUTTONS[event[1]][1]
            game.button(event[1], event[2], held=held[0])
            held[0] = (held[0] | bit) if event[2] else (held[0] & ~bit)
        elif event[0] == "wheel":
            game.wheel(event[1])


@pytest.mark.parametrize("example, plan, frames", CASES,
                         ids=[c.values[0] if hasattr(c, "values") else c[0] for c in CASES])
def test_the_browser_shows_the_desktops_frames(open_game, tmp_path, example, plan, frames):
    last = max(frames)
    desktop = run_game(EXAMPLES / example, plan, frames=last + 1, screenshots=frames, seed=SEED)
    assert desktop.ok, desktop.error

    game_dir = tmp_path / "game"
    shutil.copytree(EXAMPLES, game_dir, ignore=shutil.ignore_patterns("__pycache__"))
    launcher = game_dir / "_frame_by_frame.py"
    launcher.write_text(LAUNCHER.format(seed=SEED, script=example))
    game = open_game(launcher, query="?step", out=tmp_path / "site")

    events = plan.events(last + 1)
    assert 0 not in events, "frame 0 runs as the page opens, before input can be sent"
    held = [0]
    for frame in range(last + 1):
        if frame:
            # The game waits after showing frame - 1: this frame's input goes in, then it may go on.
            game.wait_frames(frame)
            deliver(game, events.get(frame, ()), held)
            game.step(1)
        if frame in frames:
            game.wait_frames(frame + 1)
            width, height, rgba = game.pixels()
            assert_same_pixels(width, height, rgba, desktop.screenshots[frame], f"frame {frame}: ")
