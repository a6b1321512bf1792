"""The gallery in the browser shows the desktop's pixels: each example runs frame by frame in
headless Chromium (the page opened with ?step) under real key and mouse events, and again in
headless Firefox where Debian's firefox-esr is installed; its canvas is compared with the
desktop's picture of the same frame under the same input, planned through vandrel.testing. Both
run in the engine's test mode with the same seed, so time and random numbers agree."""
import os
import shutil
import subprocess
import sys
import time

import pytest
from conftest import DOM_BUTTONS, HERE, WebGame, assert_same_pixels

from vandrel import web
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
    # The hero walks right, then up, under a pointer that picks a grid cell.
    ("04_sprites_and_tiles.py", Plan().down(2, "RIGHT").move_mouse(5, 200, 150).up(15, "RIGHT").down(20, "UP")
     .up(30, "UP").move_mouse(32, 420, 330), [1, 10, 25, 35]),
    ("05_high_scores.py", Plan().type_text(3, "AB").tap(9, "ENTER"), [2, 8, 14]),
    # Every widget of the settings screen: tabs, spinner, radio box, colour picker, text field,
    # slider drag, toggle, dropdown, list box wheel, checkbox, image button and its menu.
    ("06_settings.py", Plan().click(2, 340, 22).click(6, 176, 90).click(8, 28, 164).click(10, 95, 210)
     .click(12, 160, 58).type_text(14, "AB").click(22, 208, 22).drag(24, 178, 82, 250, 82).click(37, 190, 163)
     .click(41, 76, 22).click(43, 300, 82).click(47, 300, 122).move_mouse(50, 100, 180).wheel(51, -1)
     .click(53, 28, 53).click(57, 610, 63).move_mouse(59, 612, 66), [4, 19, 39, 46, 55, 62]),
    # A key lights while its note sounds (300 ms of real time: the desktop runs many frames in it,
    # the browser stepped by a test fewer), so only the frame just after a note is compared. + and -
    # on the keypad move the volume bar; D plays the drum sample.
    ("07_synthesizer.py", Plan().tap(2, "ADD").tap(4, "SUBTRACT").tap(6, "SUBTRACT").tap(8, "D").tap(10, "5"),
     [7, 11]),
    # The list box, the loop checkbox and the volume slider.
    ("08_music_player.py", Plan().click(2, 60, 73).click(5, 264, 127).drag(8, 450, 153, 380, 153), [4, 7, 22]),
    # Pick a tune and play it: the time and the dancing bars follow the music's own clock.
    pytest.param("08_music_player.py", Plan().click(2, 60, 93).click(5, 303, 57), [7, 20],
                 id="08_music_player.py-play"),
    ("09_star_catcher.py", Plan().tap(2, "ENTER").down(4, "LEFT").up(30, "LEFT"), [3, 20, 45]),
    ("10_pong.py", Plan().tap(2, "SPACE").down(3, "UP").up(25, "UP"), [1, 15, 40]),
    ("11_breakout.py", Plan().tap(2, "SPACE").down(5, "LEFT").up(25, "LEFT").down(40, "RIGHT").up(60, "RIGHT"),
     [3, 20, 50, 80]),
    ("12_snake.py", Plan().tap(2, "SPACE").tap(10, "DOWN").tap(30, "LEFT"), [5, 25, 50]),
    ("13_platformer.py", Plan().down(2, "RIGHT").tap(10, "SPACE").up(40, "RIGHT"), [1, 20, 45]),
    ("14_space_shooter.py", Plan().down(2, "UP").down(5, "LEFT").tap(8, "SPACE").tap(12, "SPACE").up(15, "LEFT")
     .up(20, "UP"), [3, 10, 25]),
    # Pick the coin tile, paint with the left button, erase with the right one, scroll, then save
    # the level into the game's folder and load it back.
    ("15_level_editor.py", Plan().click(2, 688, 164).drag(4, 100, 100, 300, 100).drag(17, 20, 370, 200, 370,
     button="right").hold(30, "RIGHT", 10).click(42, 720, 323).click(46, 720, 359), [3, 16, 29, 41, 45, 49]),
    ("16_text_adventure.py", Plan().type_text(2, "LOOK").tap(12, "ENTER"), [1, 10, 15]),
    ("17_tiled_level.py", Plan().down(2, "RIGHT").tap(10, "SPACE").up(40, "RIGHT").tap(50, "UP"), [1, 20, 45, 60]),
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


IDS = [(c.id or c.values[0]) if hasattr(c, "values") else c[0] for c in CASES]


@pytest.mark.parametrize("example, plan, frames", CASES, ids=IDS)
def test_the_browser_shows_the_desktops_frames(open_game, tmp_path, example, plan, frames):
    compare_with_desktop(open_game, tmp_path, example, plan, frames)


@pytest.mark.parametrize("example, plan, frames", CASES, ids=IDS)
def test_firefox_shows_the_desktops_frames(open_game_in_firefox, tmp_path, example, plan, frames):
    compare_with_desktop(open_game_in_firefox, tmp_path, example, plan, frames)


def compare_with_desktop(open_game, tmp_path, example, plan, frames):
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


@pytest.mark.parametrize("example", sorted(p.name for p in EXAMPLES.glob("[0-9][0-9]_*.py")))
def test_every_example_builds_with_the_command_and_plays_paced(browser, runtime, tmp_path, example):
    # Built by the command a user runs, from the examples' own folder, then left to play: frames
    # keep coming at the game's pace. The bound is loose on purpose (a shared machine may run
    # slower); it catches a stalled or unpaced loop, and bench/web_gallery.py gives the figures.
    site = tmp_path / "site"
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(HERE.parent.parent), os.environ.get("PYTHONPATH", "")]))
    subprocess.run([sys.executable, "-m", "vandrel", "web", str(EXAMPLES / example), "--out", str(site),
                    "--runtime", str(runtime)], env=env, check=True, capture_output=True, timeout=120)
    server, address = web.serve(site)
    try:
        game = WebGame(browser, address + "index.html")
        shown = game.wait_frames(1)
        start = time.monotonic()
        time.sleep(2.0)
        per_second = (game.page("framesShown") - shown) / (time.monotonic() - start)
        assert game.page("exited") is None, browser.page_lines()
        assert 20 <= per_second <= 63, f"{per_second:.1f} frames a second"
        width, height, rgba = game.pixels()
        assert len({rgba[i:i + 3] for i in range(0, len(rgba), 4 * 97)}) > 1, "the canvas shows one colour"
    finally:
        server.shutdown()
        server.server_close()


def test_the_gallery_folder_plays_each_example_from_its_own_page(browser, runtime, tmp_path):
    sys.path.insert(0, str(HERE.parent.parent / "scripts"))
    import build_gallery_web
    folder, examples = build_gallery_web.build(tmp_path / "gallery", runtime)
    index = (folder / "index.html").read_text()
    assert examples == sorted(EXAMPLES.glob("[0-9][0-9]_*.py"))
    assert all(f'href="{e.stem}.html"' in index for e in examples)
    server, address = web.serve(folder)
    try:
        # Two pages of the one folder, each running its own example: the page takes the title and
        # the size of the window the example opens.
        shown = []
        for example in ("10_pong", "15_level_editor"):
            game = WebGame(browser, f"{address}{example}.html")
            game.wait_frames(3)
            shown.append((browser.evaluate("document.title"), tuple(game.pixels()[:2])))
        assert shown == [("Pong", (640, 400)), ("Level editor", (800, 540))]
    finally:
        server.shutdown()
        server.server_close()
