"""TrueType text from Python: overloads, font names, measuring, drawing into the clip, and a system
without any of the known font files."""
import os
import shutil
import subprocess
import sys
import textwrap

import pytest

import _pyselvane as vd

SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SERIF = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"

needs_dejavu = pytest.mark.skipif(
    not all(os.path.exists(p) for p in (SANS, SERIF, MONO)), reason="DejaVu fonts are not installed")

WHITE = 0xFFFFFFFF
BLACK = 0xFF000000


def frame(win):
    return [win.get_pixel(x, y) for y in range(win.get_height()) for x in range(win.get_width())]


def lit(win):
    """Coordinates of every pixel that is no longer black."""
    w, h = win.get_width(), win.get_height()
    return {(x, y) for y in range(h) for x in range(w) if win.get_pixel(x, y) != BLACK}


@needs_dejavu
@pytest.mark.parametrize("name", ["Arial", "ARIAL", "a-r-i-a-l", "arial", "sans", "DejaVu Sans", "Comic Sans",
                                  "", None, "/no/such/font.ttf", "missing.OTF", SANS])
def test_names_that_mean_the_default_font(v, name):
    text = "Hello, World"
    assert v.get_text_width_font(text, name, 20) == v.get_text_width_font(text, 20) > 0


@needs_dejavu
def test_named_groups_and_paths(v):
    text = "iiiWWW"
    mono = v.get_text_width_font(text, "Courier New", 20)
    assert mono == v.get_text_width_font(text, "monospace", 20) == v.get_text_width_font(text, MONO, 20)
    # Equal advances in the monospace font (the last glyph's overhang may add a pixel).
    narrow, wide = "i" * 10, "W" * 10
    assert abs(v.get_text_width_font(narrow, "Courier New", 20) - v.get_text_width_font(wide, "Courier New", 20)) <= 2
    assert v.get_text_width_font(narrow, "Arial", 20) * 2 < v.get_text_width_font(wide, "Arial", 20)
    assert v.get_text_width_font(text, "Times New Roman", 20) == v.get_text_width_font(text, SERIF, 20)
    assert v.get_text_width_font(text, "Times New Roman", 20) != v.get_text_width_font(text, "Arial", 20)


@needs_dejavu
def test_heights_and_widths_of_multi_line_text(v):
    h = v.get_text_height_font("x", 16)
    assert h > 0
    assert v.get_text_height_font("", 16) == h
    assert v.get_text_height_font("a\nb", 16) == 2 * h
    assert v.get_text_height_font("a\n\nb", 16) == 3 * h
    assert v.get_text_height_font("a\n", 16) == 2 * h
    assert v.get_text_height_font("a\r\nb\r\n", "sans", 16) == 3 * h
    short, long_ = v.get_text_width_font("ab", 16), v.get_text_width_font("abcdefgh", 16)
    assert v.get_text_width_font("ab\nabcdefgh\nab", 16) == long_
    assert v.get_text_width_font("abcdefgh\r\nab\r", 16) == long_
    assert v.get_text_width_font("ab\r", 16) == short
    assert v.get_text_width_font("\n\n", 16) == 0
    assert v.get_text_height_font("x", 32) > h


@pytest.mark.parametrize("call", [
    lambda v: v.get_text_width_font(None, 16),
    lambda v: v.get_text_height_font(None, "Arial", 16),
    lambda v: v.get_text_width_font("abc", 0),
    lambda v: v.get_text_height_font("abc", "Arial", -4),
])
def test_measures_zero(v, call):
    assert call(v) == 0


@needs_dejavu
def test_overloads_by_argument_count_and_keywords(win):
    win.clear(BLACK)
    win.draw_text_font(2, 2, "Ag", WHITE, 20)
    five = frame(win)
    win.clear(BLACK)
    win.draw_text_font(2, 2, "Ag", WHITE, "Courier New", 20)
    six = frame(win)
    win.clear(BLACK)
    win.draw_text_font(x=2, y=2, text="Ag", color=WHITE, font_name="Courier New", font_size=20)
    assert frame(win) == six
    win.clear(BLACK)
    win.draw_printf_font(2, 2, WHITE, 20, "Ag")
    assert frame(win) == five
    win.clear(BLACK)
    win.draw_printf_font(x=2, y=2, color=WHITE, font_name="Courier New", font_size=20, text="Ag")
    assert frame(win) == six
    assert five != six
    assert v_width(win, "Ag") == win.get_text_width_font(text="Ag", font_name=None, font_size=20)
    with pytest.raises(TypeError):
        win.draw_text_font(2, 2, "Ag", WHITE, "Arial")
    with pytest.raises(TypeError):
        win.draw_text_font(2, 2, "Ag", -1, 20)


def v_width(engine, text):
    return engine.get_text_width_font(text, 20)


@needs_dejavu
def test_drawing_stays_inside_the_clip(win):
    win.clear(BLACK)
    win.draw_text_font(0, 0, "WWW\nWWW", WHITE, 20)
    everywhere = lit(win)
    assert everywhere
    win.clear(BLACK)
    win.set_clip(5, 6, 20, 10)
    win.draw_text_font(0, 0, "WWW\nWWW", WHITE, 20)
    win.clear_clip()
    inside = lit(win)
    assert inside == {(x, y) for (x, y) in everywhere if 5 <= x < 25 and 6 <= y < 16}
    assert inside


@needs_dejavu
def test_colours_and_blending(win):
    win.clear(BLACK)
    win.draw_text_font(1, 1, "W", WHITE, 24)
    pixels = [win.get_pixel(x, y) for (x, y) in lit(win)]
    assert WHITE in pixels                                   # solid glyph interior
    assert any(p not in (WHITE, BLACK) for p in pixels)      # anti-aliased edges
    assert all(p >> 24 == 0xFF for p in pixels)
    win.clear(BLACK)
    win.draw_text_font(1, 1, "W", 0x80FFFFFF, 24)
    assert all(win.get_pixel(x, y) >> 16 & 0xFF <= 128 for (x, y) in lit(win))


@needs_dejavu
@pytest.mark.parametrize("call", [
    lambda w: w.draw_text_font(1, 1, "W", 0x00FFFFFF, 24),   # transparent colour
    lambda w: w.draw_text_font(1, 1, "W", WHITE, 0),
    lambda w: w.draw_text_font(1, 1, None, WHITE, 24),
    lambda w: w.draw_text_font(1, 1, "", WHITE, 24),
    lambda w: w.draw_text_font(1, 1, "\n\n", WHITE, 24),
    lambda w: w.draw_text_font(200, 1, "W", WHITE, 24),
    lambda w: w.draw_printf_font(1, -100, WHITE, 24, "W"),
])
def test_draws_nothing(win, call):
    win.clear(BLACK)
    call(win)
    assert not lit(win)


@needs_dejavu
def test_first_empty_line_moves_down_one_line(win):
    h = win.get_text_height_font("x", 16)
    win.clear(BLACK)
    win.draw_text_font(3, 0, "\nAg", WHITE, 16)
    shifted = frame(win)
    win.clear(BLACK)
    win.draw_text_font(3, h, "Ag", WHITE, 16)
    assert frame(win) == shifted
    win.clear(BLACK)
    win.draw_text_font(3, h, "Ag\r", WHITE, 16)
    assert frame(win) == shifted


def test_drawing_before_open_is_harmless(v):
    v.draw_text_font(0, 0, "hello", WHITE, 16)
    v.draw_printf_font(0, 0, WHITE, "Arial", 16, "hello")
    assert v.get_pixel(0, 0) == 0


NO_FONTS_SCRIPT = textwrap.dedent("""
    import os, shutil, sys
    import _pyselvane as vd
    v = vd.Vandrel()
    assert v.open(32, 32, "t") == 0
    v.clear(0xFF000000)
    v.draw_text_font(0, 0, "W", 0xFFFFFFFF, 20)
    v.draw_text_font(0, 0, "W", 0xFFFFFFFF, "Arial", 20)
    assert all(v.get_pixel(x, y) == 0xFF000000 for x in range(32) for y in range(32))
    assert v.get_text_width_font("W", 20) == 0
    assert v.get_text_height_font("W", "Arial", 20) == 0
    # A font installed while the program runs is found by the next call.
    os.makedirs(os.path.dirname(sys.argv[2]), exist_ok=True)
    shutil.copy(sys.argv[1], sys.argv[2])
    assert v.get_text_width_font("W", 20) > 0
    v.draw_text_font(0, 0, "W", 0xFFFFFFFF, 20)
    assert any(v.get_pixel(x, y) != 0xFF000000 for x in range(32) for y in range(32))
    print("ok")
""")


@needs_dejavu
def test_without_any_font_file(tmp_path):
    """Hides /usr/share/fonts behind an empty file system in a private mount namespace."""
    if not shutil.which("unshare"):
        pytest.skip("unshare is not available")
    probe = subprocess.run(["unshare", "-m", "sh", "-c", "mount -t tmpfs none /usr/share/fonts"],
                           capture_output=True)
    if probe.returncode != 0:
        pytest.skip("cannot make a private mount namespace here")
    keep = tmp_path / "DejaVuSans.ttf"
    shutil.copy(SANS, keep)
    script = tmp_path / "no_fonts.py"
    script.write_text(NO_FONTS_SCRIPT)
    cmd = 'mount -t tmpfs none /usr/share/fonts && exec "$0" "$@"'
    result = subprocess.run(["unshare", "-m", "sh", "-c", cmd, sys.executable, str(script), str(keep), SANS],
                            capture_output=True, text=True, env=dict(os.environ), timeout=60)
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.strip() == "ok"


MANY_SIZES_SCRIPT = textwrap.dedent("""
    import os, resource, sys
    import _pyselvane as vd
    tmp = sys.argv[1]
    v = vd.Vandrel()
    assert v.open(64, 48, "t") == 0
    # Room for what the interpreter and SDL hold already plus a few dozen more: far fewer than one
    # descriptor per size drawn below.
    limit = len(os.listdir("/proc/self/fd")) + 48
    resource.setrlimit(resource.RLIMIT_NOFILE, (limit, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))
    v.clear(0xFF000000)
    v.draw_text_font(2, 2, "zoom", 0xFFFFFFFF, "sans", 20)
    first = [v.get_pixel(x, y) for y in range(48) for x in range(64)]
    for size in range(8, 1008):
        v.draw_text_font(0, 0, "zoom", 0xFFFFFFFF, "sans", size)
    assert len(os.listdir("/proc/self/fd")) < limit
    # Saves and loads still find descriptors, and a font closed long ago draws as before.
    assert vd.save_int(os.path.join(tmp, "game.sav"), "score", 7)
    assert vd.load_int(os.path.join(tmp, "game.sav"), "score", 0) == 7
    v.screenshot(os.path.join(tmp, "shot.bmp"))
    assert v.load_sprite(os.path.join(tmp, "shot.bmp")) >= 0
    v.clear(0xFF000000)
    v.draw_text_font(2, 2, "zoom", 0xFFFFFFFF, "sans", 20)
    assert [v.get_pixel(x, y) for y in range(48) for x in range(64)] == first
    print("ok")
""")


@needs_dejavu
def test_a_thousand_sizes_leave_descriptors_for_files(tmp_path):
    script = tmp_path / "many_sizes.py"
    script.write_text(MANY_SIZES_SCRIPT)
    result = subprocess.run([sys.executable, str(script), str(tmp_path)], capture_output=True, text=True,
                            env=dict(os.environ), timeout=300)
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.strip() == "ok"
