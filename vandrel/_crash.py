"""The crash screen: when a game stops with an error, its window stays and says why.

The full traceback still goes to stderr first and the exit status stays non-zero; the window shows
the exception, its message and the line of the player's own code that raised it, until it is closed
or Escape is pressed. It is off under the test toolkit (VANDREL_TESTING=1) and without a display.
"""
import os
import site
import sys
import sysconfig
import textwrap
import traceback

from vandrel import _vandrel

_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))
# Frames from these folders are library code (this package, the standard library, installed
# packages), never the line a beginner should look at.
_LIBRARY_DIRS = tuple(sorted({
    os.path.realpath(path)
    for path in [_PACKAGE_DIR, *site.getsitepackages(),
                 *(sysconfig.get_paths().get(key) for key in ("stdlib", "platstdlib", "purelib", "platlib"))]
    if path
}))

_KEY_ESCAPE = 27
_BACKGROUND = 0xFF202040
_TITLE = 0xFFFFD700
_TEXT = 0xFFFFFFFF
_CODE = 0xFF87CEEB
_HINT = 0xFFCCCCCC

_kept = []  # games whose with block ended in an error: the crash screen closes them
_previous_hook = None


def enabled():
    """Whether an uncaught error should show the crash screen."""
    wanted = os.environ.get("VANDREL_CRASH_SCREEN", "")
    if wanted == "force":  # the package's own tests, which run without a display
        return True
    if wanted == "off" or os.environ.get("VANDREL_TESTING"):
        return False
    if sys.platform == "emscripten":  # in a browser the page is the display
        return True
    driver = _vandrel._video_driver() or os.environ.get("SDL_VIDEODRIVER", "")
    if driver in ("dummy", "offscreen"):
        return False
    return bool(os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))


def keep_for_crash_screen(game, exc_type):
    """Keeps a game open past its with block so the crash screen can still show in its window."""
    if issubclass(exc_type, (KeyboardInterrupt, SystemExit)) or not enabled():
        return False
    _kept.append(game)
    return True


def _is_library(filename):
    path = os.path.realpath(filename)
    return filename.startswith("<frozen") or any(path.startswith(folder + os.sep) for folder in _LIBRARY_DIRS)


def user_frame(tb):
    """The innermost frame of the traceback that is the script's own code, or None."""
    frames = traceback.extract_tb(tb)
    for frame in reversed(frames):
        if not _is_library(frame.filename):
            return frame
    return frames[-1] if frames else None


def describe(exc_type, exc, tb):
    """The crash screen's lines, as (text, colour) pairs."""
    message = str(exc)
    lines = [("Your game stopped because of an error:", _TITLE), ("", _TEXT)]
    lines.append((f"{exc_type.__name__}: {message}" if message else exc_type.__name__, _TEXT))
    frame = user_frame(tb)
    if frame is not None:
        lines.append(("", _TEXT))
        where = f"in {os.path.basename(frame.filename)}, line {frame.lineno}"
        if frame.name != "<module>":
            where += f", in {frame.name}()"
        lines.append((where + ":", _TEXT))
        if frame.line:
            lines.append(("    " + frame.line.strip(), _CODE))
    lines += [("", _TEXT), ("The full report is in the terminal.", _HINT),
              ("Press Escape or close the window to quit.", _HINT)]
    return lines


def _wrap(text, columns):
    # At spaces where possible; the indentation of a code line stays.
    return textwrap.wrap(text, columns, break_on_hyphens=False) or [""]


def draw(game, lines):
    """Draws the crash screen into the game's frame: 8 x 8 text, 16 x 16 on large windows."""
    width, height = game.get_width(), game.get_height()
    cell = 16 if width >= 800 and height >= 400 else 8
    margin = cell
    columns = max(1, (width - 2 * margin) // cell)
    game.clear_clip()
    game.clear(_BACKGROUND)
    y = margin
    for text, colour in lines:
        for piece in _wrap(text, columns):
            game.draw_text_scale(margin, y, piece, colour, cell, cell)
            y += cell + cell // 4


def show(game, exc_type, exc, tb):
    """Shows the crash screen in the game's window until it is closed or Escape is pressed."""
    lines = describe(exc_type, exc, tb)
    try:
        while not game.is_closed():
            draw(game, lines)
            game.update()
            if game.is_key_pressed(_KEY_ESCAPE):
                break
            game.wait_frame(30)
    except KeyboardInterrupt:
        pass


def _hook(exc_type, exc, tb):
    _previous_hook(exc_type, exc, tb)  # the full traceback on stderr, as always
    try:
        if not issubclass(exc_type, KeyboardInterrupt) and enabled():
            game = _vandrel._newest_open_game()
            if game is not None:
                show(game, exc_type, exc, tb)
    except Exception:  # the crash screen must never hide the real error
        traceback.print_exc()
    finally:
        while _kept:
            _kept.pop().close()


def install():
    """Puts the crash screen in front of the current sys.excepthook (once)."""
    global _previous_hook
    if _previous_hook is None:
        _previous_hook = sys.excepthook
        sys.excepthook = _hook
