"""The crash screen: a game that raises keeps its window, which shows the error until closed.

The scripts run in a child process under the dummy video driver; VANDREL_CRASH_SCREEN=force turns
the screen on there (it is off without a display) and the frame limit ends its loop and keeps a
picture of it."""
import os
import subprocess
import sys
import textwrap

import pytest

import _pyselvane as core
import vandrel as vd

WIDTH, HEIGHT = 400, 240

SCRIPTS = {
    "error in a function": (
        """
        import vandrel as vd

        def explode(v):
            v.update()
            return 1 / 0

        v = vd.Vandrel()
        v.open(400, 240, "crash")
        v.clear("green")
        explode(v)
        """,
        ["Your game stopped because of an error:", "ZeroDivisionError: division by zero",
         "in crashy.py, line 5, in explode():", "    return 1 / 0"],
        'crashy.py", line 5, in explode',
    ),
    "vandrel's own error in a with block": (
        """
        import vandrel as vd

        with vd.Vandrel() as v:
            v.open(400, 240, "crash")
            v.update()
            v.fill_circle("abc", 1, 1, "red")
        """,
        ["TypeError: fill_circle(): argument 'cx'", "in crashy.py, line 6:", "    v.fill_circle(\"abc\", 1, 1, \"red\")"],
        "fill_circle(): argument 'cx' must be a number, got 'abc' (a str)",
    ),
}


def run(tmp_path, script, **env):
    path = tmp_path / "crashy.py"
    path.write_text(textwrap.dedent(script).lstrip())
    # The child runs in tmp_path, so it finds both modules by absolute paths.
    import_path = {os.path.dirname(os.path.dirname(vd._vandrel.__file__)), os.path.dirname(core.__file__)}
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("VANDREL_TESTING", "VANDREL_CRASH_SCREEN")}
    environment.update(SDL_VIDEODRIVER="dummy", VANDREL_MAX_FRAMES="5", VANDREL_SCREENSHOT=str(tmp_path / "shot.bmp"),
                       PYTHONPATH=os.pathsep.join(sorted(import_path)), **env)
    return subprocess.run([sys.executable, str(path)], cwd=tmp_path, env=environment, capture_output=True,
                          text=True, timeout=60)


def frame_of(path):
    engine = vd.Vandrel()
    sprite = engine.load_sprite(str(path))
    width, height = engine.get_sprite_width(sprite), engine.get_sprite_height(sprite)
    return [[engine.get_sprite_pixel(sprite, x, y) for x in range(width)] for y in range(height)]


def glyph_mask(text):
    """Which pixels of an 8-pixel band the built-in font sets for `text` drawn at x = 8."""
    engine = vd.Vandrel()
    engine.open(WIDTH, 8, "reference")
    engine.draw_text(8, 0, text, "white")
    return [[engine.get_pixel(x, y) != 0 for x in range(8, 8 + 8 * len(text))] for y in range(8)]


def shows_line(frame, text):
    """Whether some band of the frame, from x = 8, carries exactly the glyphs of `text`."""
    background = frame[0][0]
    mask = glyph_mask(text)
    columns = range(8, 8 + 8 * len(text))
    for top in range(len(frame) - 8):
        if all([frame[top + row][x] != background for x in columns] == mask[row] for row in range(8)):
            return True
    return False


@pytest.mark.parametrize("script, lines, in_stderr", SCRIPTS.values(), ids=SCRIPTS.keys())
def test_the_window_shows_the_error(tmp_path, script, lines, in_stderr):
    result = run(tmp_path, script, VANDREL_CRASH_SCREEN="force")
    assert result.returncode == 1
    assert result.stderr.startswith("Traceback (most recent call last):")
    assert in_stderr in result.stderr
    frame = frame_of(tmp_path / "shot.bmp")
    assert (len(frame), len(frame[0])) == (HEIGHT, WIDTH)
    missing = [line for line in lines if not shows_line(frame, line)]
    assert missing == []
    # Library frames are left out: the package's own files never appear as the place of the error.
    assert not shows_line(frame, "in __init__.py")


@pytest.mark.parametrize("env", [{}, {"VANDREL_TESTING": "1", "DISPLAY": ":99"}],
                         ids=["dummy driver", "test toolkit"])
def test_off_without_a_display_or_under_the_test_toolkit(tmp_path, env):
    script, _, in_stderr = SCRIPTS["error in a function"]
    result = run(tmp_path, script, **env)
    assert result.returncode == 1
    assert in_stderr in result.stderr
    # Without the crash screen no more frames follow the script's single update.
    assert not (tmp_path / "shot.bmp").exists()


def test_user_frame_skips_library_code():
    from vandrel import _crash

    def inner():
        import json
        json.loads("{")  # raises inside the standard library

    try:
        inner()
    except ValueError as error:
        frame = _crash.user_frame(error.__traceback__)
    assert frame.filename == __file__ and frame.line == 'json.loads("{")  # raises inside the standard library'
