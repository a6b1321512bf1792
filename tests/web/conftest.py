"""Browser tests: games built with `python -m vandrel web`, played in headless Chromium.

They need the web runtime (scripts/build_web.sh prints its folder; pass it as
VANDREL_WEB_RUNTIME) and Debian's chromium; without either they are skipped.
"""
import json
import math
import os
import pathlib
import shutil
import sys
import time

import pytest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from browser import Browser, BrowserError  # noqa: E402

TIMEOUT = float(os.environ.get("VANDREL_WEB_TIMEOUT", "60"))

# KEY_* code -> (KeyboardEvent.code, key, keyCode) for the keys the tests press.
DOM_KEYS = {32: ("Space", " ", 32), 13: ("Enter", "Enter", 13), 27: ("Escape", "Escape", 27),
            37: ("ArrowLeft", "ArrowLeft", 37), 38: ("ArrowUp", "ArrowUp", 38),
            39: ("ArrowRight", "ArrowRight", 39), 40: ("ArrowDown", "ArrowDown", 40),
            16: ("ShiftLeft", "Shift", 16), 17: ("ControlLeft", "Control", 17), 8: ("Backspace", "Backspace", 8),
            9: ("Tab", "Tab", 9), 109: ("NumpadSubtract", "-", 109), 110: ("NumpadAdd", "+", 107)}
DOM_KEYS.update({ord(c): (f"Key{c}", c.lower(), ord(c)) for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"})
DOM_KEYS.update({ord(c): (f"Digit{c}", c, ord(c)) for c in "0123456789"})
DOM_BUTTONS = {0: ("left", 1), 1: ("right", 2), 2: ("middle", 4)}


def pytest_collection_modifyitems(config, items):
    runtime = os.environ.get("VANDREL_WEB_RUNTIME")
    reason = None
    if not runtime or not (pathlib.Path(runtime) / "vandrel.wasm").is_file():
        reason = "set VANDREL_WEB_RUNTIME to the folder scripts/build_web.sh prints"
    elif shutil.which("chromium") is None:
        reason = "Debian's chromium is needed for the browser tests"
    if reason:
        for item in items:
            item.add_marker(pytest.mark.skip(reason=reason))


def assert_same_pixels(width, height, rgba, picture, what=""):
    """Fails unless the canvas (game.pixels()) shows the desktop's picture exactly (alpha aside),
    saying how many pixels differ, where, and the first difference."""
    assert (width, height) == (picture.width, picture.height)
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
    wrong = [i // 3 for i in range(0, len(rgb), 3) if rgb[i:i + 3] != picture.rgb[i:i + 3]]
    if wrong:
        xs, ys = [i % width for i in wrong], [i // width for i in wrong]
        first = wrong[0] * 3
        pytest.fail(f"{what}{len(wrong)} of {width * height} pixels differ, within x {min(xs)}..{max(xs)}, y "
                    f"{min(ys)}..{max(ys)}; the first shows {tuple(rgb[first:first + 3])} in the browser, "
                    f"{tuple(picture.rgb[first:first + 3])} on the desktop")


@pytest.fixture(scope="session")
def runtime():
    return pathlib.Path(os.environ["VANDREL_WEB_RUNTIME"])


@pytest.fixture(scope="session")
def browser():
    b = Browser(timeout=TIMEOUT)
    yield b
    b.close()


class WebGame:
    """One built game open in the browser's tab, with real input and the page's counters."""

    def __init__(self, browser, url, before=None):
        self.browser = browser
        self.url = url
        self.browser.open(url, before)
        self.browser.wait_for("window.vandrelPage !== undefined")

    def reload(self):
        self.browser.send("Page.reload", {"ignoreCache": True})
        time.sleep(0.2)
        self.browser.wait_for("window.vandrelPage !== undefined && document.readyState === 'complete'")

    def page(self, field):
        return self.browser.evaluate(f"window.vandrelPage.{field}")

    def lines(self):
        """The game's stdout lines that are JSON objects."""
        out = []
        for line in self.browser.evaluate("window.vandrelPage.lines") or []:
            try:
                value = json.loads(line)
            except ValueError:
                continue
            if isinstance(value, dict):
                out.append(value)
        return out

    def wait_line(self, test, timeout=TIMEOUT, what="a line"):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in self.lines():
                if test(line):
                    return line
            exited = self.page("exited")
            if exited is not None and exited != 0:
                break
            time.sleep(0.05)
        raise AssertionError(f"no {what}; the page said:\n{self.browser.page_lines()}")

    def wait_frames(self, count, timeout=TIMEOUT):
        return self.browser.wait_for(f"window.vandrelPage.framesShown >= {count} && window.vandrelPage.framesShown",
                                     timeout)

    def pixels(self):
        """(width, height, RGBA bytes) of the canvas as the page shows it."""
        data = self.browser.evaluate(
            "(() => { const c = document.getElementById('screen');"
            " const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
            " let s = ''; for (let i = 0; i < d.length; i += 8192)"
            " s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));"
            " return [c.width, c.height, btoa(s)]; })()")
        import base64
        return data[0], data[1], base64.b64decode(data[2])

    def pixel(self, x, y):
        return tuple(self.browser.evaluate(
            f"Array.from(document.getElementById('screen').getContext('2d').getImageData({x}, {y}, 1, 1).data)"))

    def client_point(self, x, y):
        """A point of the page inside game pixel (x, y), in whole CSS pixels: the browser's input
        goes by whole pixels, and the canvas is shown at least at its own size."""
        left, top, sx, sy = self.browser.evaluate(
            "(() => { const c = document.getElementById('screen'); const r = c.getBoundingClientRect();"
            " return [r.left, r.top, r.width / c.width, r.height / c.height]; })()")
        assert sx >= 1 and sy >= 1, "the canvas is shown smaller than the game: some pixels cannot be pointed at"
        return math.ceil(left + x * sx), math.ceil(top + y * sy)

    # ---- real input -----------------------------------------------------------------------------
    def key(self, code, down):
        dom, key, key_code = DOM_KEYS[code]
        self.browser.key(dom, key, key_code, down)

    def move(self, x, y, buttons=0):
        cx, cy = self.client_point(x, y)
        self.browser.mouse("mouseMoved", cx, cy, buttons=buttons)
        self._pointer = (cx, cy)

    def button(self, index, down, held=0):
        name, bit = DOM_BUTTONS[index]
        cx, cy = getattr(self, "_pointer", self.client_point(0, 0))
        self.browser.mouse("mousePressed" if down else "mouseReleased", cx, cy, button=name,
                           buttons=(held | bit) if down else (held & ~bit))

    def wheel(self, notches):
        cx, cy = getattr(self, "_pointer", self.client_point(0, 0))
        for _ in range(abs(notches)):
            self.browser.mouse("mouseWheel", cx, cy, delta_y=-120 if notches > 0 else 120)

    def step(self, frames=1):
        self.browser.evaluate(f"window.vandrelPage.step({frames})")


@pytest.fixture(scope="session")
def firefox():
    """Debian's firefox-esr, headless; the tests that take it are skipped where it is missing."""
    from firefox import FIREFOX, Firefox
    if FIREFOX is None:
        pytest.skip("Debian's firefox-esr is needed for the Firefox tests")
    f = Firefox(timeout=TIMEOUT)
    yield f
    f.close()


def _game_opener(browser, runtime, tmp_path):
    """Yields opener(script, query="", before=None), which builds the game's web folder, serves it
    and opens it in `browser`; `before` is a script the page runs first (a test's stand-in for a
    browser part). The servers stop after the test."""
    from vandrel import web
    servers = []

    def opener(script, query="", out=None, before=None):
        folder = web.build(script, out or tmp_path / "site", runtime)
        server, address = web.serve(folder)
        servers.append(server)
        return WebGame(browser, address + "index.html" + query, before)

    yield opener
    for server in servers:
        server.shutdown()
        server.server_close()


@pytest.fixture
def open_game(browser, runtime, tmp_path):
    """open_game(script, query="", before=None): see _game_opener."""
    yield from _game_opener(browser, runtime, tmp_path)


@pytest.fixture
def open_game_in_firefox(firefox, runtime, tmp_path):
    """open_game, in Firefox."""
    yield from _game_opener(firefox, runtime, tmp_path)
