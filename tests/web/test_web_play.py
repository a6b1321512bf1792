"""A game plays in headless Chromium: its loop runs, its frames reach the canvas, real keyboard
and mouse input reaches the game, and saves, dialogs, sound and the crash screen work."""
import time

import pytest
from conftest import HERE

GAME = HERE / "games" / "play_game.py"
RED, GREEN, BLUE, WHITE, BLACK = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255), \
    (0, 0, 0, 255)


@pytest.fixture
def game(open_game):
    g = open_game(GAME)
    g.wait_line(lambda line: line.get("started"), what="start of the game")
    g.wait_frames(2)
    return g


def test_the_loop_runs_paced_and_frames_reach_the_canvas(game):
    # Paced by wait_frame(60): never faster; on a loaded machine somewhat slower is no fault here
    # (the frame rates of the gallery are measured quietly, not in the test run).
    shown = game.wait_frames(1)
    time.sleep(2.0)
    per_second = (game.page("framesShown") - shown) / 2.0
    assert 20 <= per_second <= 63, f"{per_second} frames a second"
    fps = game.wait_line(lambda line: line.get("fps", 0) > 20, what="an FPS report")
    assert fps["fps"] <= 63
    assert game.pixel(80, 60) == BLUE  # the game's own drawing, as the page shows it
    assert game.pixel(80, 100) == BLACK


def test_keys_reach_the_game_while_held(game):
    game.key(ord("A"), True)
    game.wait_line(lambda line: line.get("a") is True, what="A held")
    game.wait_frames(game.page("framesShown") + 3)
    assert game.pixel(10, 10) == RED
    game.key(ord("A"), False)
    game.wait_line(lambda line: line.get("a") is False and line.get("frame", 0) > 1, what="A let go")
    game.wait_frames(game.page("framesShown") + 3)
    assert game.pixel(10, 10) != RED


@pytest.mark.parametrize("x, y", [(30, 40), (0, 0), (159, 119)])
def test_the_pointer_lands_on_the_game_pixel_under_it(game, x, y):
    game.move(x, y)
    game.wait_line(lambda line: line.get("mouse") == [x, y], what=f"the pointer at {x}, {y}")
    game.wait_frames(game.page("framesShown") + 3)
    assert game.pixel(x, y) == WHITE


def test_buttons_and_the_wheel_reach_the_game(game):
    game.move(100, 90)
    game.button(0, True)
    game.wait_line(lambda line: line.get("left") is True, what="the left button down")
    game.wait_frames(game.page("framesShown") + 3)
    assert game.pixel(150, 10) == GREEN
    game.button(0, False)
    game.wait_line(lambda line: line.get("left") is False and line.get("mouse") == [100, 90], what="it let go")
    game.button(1, True)
    game.wait_line(lambda line: line.get("right") is True, what="the right button down")
    game.button(1, False)
    game.wheel(2)
    game.wait_line(lambda line: line.get("wheel") == 240, what="two notches away from the player")
    game.wheel(-3)
    game.wait_line(lambda line: line.get("wheel") == -120, what="three notches back")


def test_a_key_tapped_between_two_frames_is_still_seen(game):
    # Down and up before the game's next update: the update must still see it pressed.
    game.key(ord("S"), True)
    game.key(ord("S"), False)
    game.wait_line(lambda line: "saved_now" in line, what="the tap on S")


def test_saves_survive_a_reload(game):
    game.key(ord("S"), True)
    game.key(ord("S"), False)
    saved = game.wait_line(lambda line: "saved_now" in line, what="the save")
    assert saved["ok"] is True
    time.sleep(0.5)  # the browser's storage is written in the background
    game.reload()
    started = game.wait_line(lambda line: line.get("started"), what="the game after the reload")
    assert started["saved"] == saved["saved_now"]


@pytest.mark.parametrize("button, answer", [("Yes", 2), ("No", 3)])
def test_a_message_box_is_a_dialog_the_game_waits_for(game, button, answer):
    game.key(ord("M"), True)
    game.key(ord("M"), False)
    game.browser.wait_for("document.getElementById('dialog').open")
    shown = game.page("framesShown")
    time.sleep(0.5)
    assert game.page("framesShown") == shown, "the game went on while the question was open"
    x, y = game.browser.evaluate(
        "(() => { const b = [...document.querySelectorAll('#dialog button')].find(b => b.textContent === '%s');"
        " const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()" % button)
    game.browser.mouse("mousePressed", x, y, button="left", buttons=1)
    game.browser.mouse("mouseReleased", x, y, button="left", buttons=0)
    assert game.wait_line(lambda line: "answer" in line, what="the answer")["answer"] == answer
    game.wait_frames(shown + 5)


def test_the_crash_screen_shows_in_the_canvas(game):
    game.key(ord("C"), True)
    game.key(ord("C"), False)
    game.browser.wait_for("window.vandrelPage.lines.some(l => l.includes('stopped on purpose'))")
    shown = game.wait_frames(game.page("framesShown") + 5)
    game.wait_frames(shown + 5)  # the crash screen keeps presenting
    width, height, rgba = game.pixels()
    colours = {tuple(rgba[i:i + 4]) for i in range(0, len(rgba), 4)}
    assert (0x20, 0x20, 0x40, 255) in colours, "no crash screen background"
    assert len(colours) > 2, "no text on the crash screen"


def test_the_worklet_plays_exactly_what_the_mixer_mixed(game):
    game.move(10, 10)
    game.button(0, True)  # a click lets the page start sound
    game.button(0, False)
    game.browser.wait_for("window.vandrelPage.audio !== null || true")
    game.key(ord("B"), True)
    game.key(ord("B"), False)
    assert game.wait_line(lambda line: "beep" in line, what="the beep")["beep"] > 0
    # The page records what it played from its first sample on, the worker what it mixed from the
    # device's start; before the page could play, the worker let samples go unplayed.
    game.browser.wait_for("(() => { const h = new Int32Array(window.vandrelPage.audio, 0, 8);"
                          " return h[2] >= 262144 && h[3] >= 262144; })()", timeout=30)
    start, same, overlap, loud = game.browser.evaluate(
        "(() => { const b = window.vandrelPage.audio, h = new Int32Array(b, 0, 8), n = 262144;"
        " const p = new Int16Array(b, 32 + 2 * 32768, n), m = new Int16Array(b, 32 + 2 * (32768 + n), n);"
        " const start = h[4]; let same = 0, loud = 0, overlap = Math.max(0, n - start);"
        " for (let i = 0; i < overlap; ++i) { if (p[i] === m[start + i]) ++same;"
        " if (Math.abs(p[i]) > 1000) ++loud; } return [start, same, overlap, loud]; })()")
    assert overlap > 20000, f"the page started playing only at sample {start}"
    assert same == overlap, f"{overlap - same} of {overlap} samples differ"
    assert loud > 1000, "what played holds no beep"
