"""The gallery's examples and the tutorial's steps run headless, and their pages show each one.

Every script runs in its own process under SDL's dummy drivers with VANDREL_MAX_FRAMES, so its own
`while not v.is_closed()` loop ends by itself; it must exit cleanly, and the last frame it saved
must be a real picture rather than one flat colour.
"""
import filecmp
import importlib.util
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = sorted((ROOT / "examples").glob("[0-9][0-9]_*.py"))
STEPS = sorted((ROOT / "docs" / "tutorial").glob("step*_*.py"))
FRAMES = 90


def read_bmp(path):
    """(width, height, set of distinct pixels) of an uncompressed 24- or 32-bit BMP."""
    data = path.read_bytes()
    assert data[:2] == b"BM", "%s is not a BMP file" % path
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    step = bits // 8
    stride = (width * step + 3) // 4 * 4
    pixels = set()
    for row in range(abs(height)):
        line = data[offset + row * stride: offset + row * stride + width * step]
        pixels.update(line[i:i + 3] for i in range(0, len(line), step))
    return width, abs(height), pixels


def run_headless(script, workdir):
    """Runs the script from `workdir` and answers its result and the path of its last frame."""
    shot = workdir / "last_frame.bmp"
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", VANDREL_MAX_FRAMES=str(FRAMES),
               VANDREL_SCREENSHOT=str(shot))
    # The script runs in a scratch folder, so a relative module path must be made absolute.
    env["PYTHONPATH"] = os.pathsep.join(os.path.abspath(p) for p in env.get("PYTHONPATH", "").split(os.pathsep) if p)
    result = subprocess.run([sys.executable, str(script)], cwd=workdir, env=env, capture_output=True, text=True,
                            timeout=180)
    return result, shot


def check_run(result, shot):
    assert result.returncode == 0, result.stdout + result.stderr
    assert "Traceback" not in result.stderr, result.stderr
    assert shot.exists(), "no last frame was saved; did the loop reach update()?\n" + result.stderr
    width, height, pixels = read_bmp(shot)
    assert width > 0 and height > 0
    assert len(pixels) >= 2, "the last frame is one flat colour: nothing was drawn on it"


@pytest.mark.parametrize("script", EXAMPLES, ids=[p.stem for p in EXAMPLES])
def test_example_runs_headless(script, tmp_path):
    # The scratch folder is the current folder, so files a game saves (high scores, levels) land there.
    check_run(*run_headless(script, tmp_path))


@pytest.mark.parametrize("script", STEPS, ids=[p.stem for p in STEPS])
def test_tutorial_step_runs_headless(script, tmp_path):
    # A step finds its picture and sound in the folder it starts from, as the tutorial tells readers.
    for asset in script.parent.iterdir():
        if asset.suffix in (".png", ".wav") and not asset.stem.startswith("step"):
            shutil.copy(asset, tmp_path)
    check_run(*run_headless(script, tmp_path))


def test_there_is_a_gallery_and_a_tutorial():
    assert len(EXAMPLES) >= 12
    numbers = [int(p.name[:2]) for p in EXAMPLES]
    assert numbers == list(range(1, len(EXAMPLES) + 1)), "examples are numbered 01, 02, ... without gaps"
    assert len(STEPS) >= 8


def linked(page):
    """The targets of the Markdown links and images on a page, relative to the page's folder
    (web addresses, such as the gallery's pages on a local server, are not files)."""
    text = page.read_text()
    return {(page.parent / target).resolve() for target in re.findall(r"\]\(([^)\s#]+)\)", text)
            if not re.match(r"[a-z]+://", target)}


@pytest.mark.parametrize("page, scripts, picture_of", [
    ("docs/gallery.md", EXAMPLES, lambda p: ROOT / "docs" / "gallery" / (p.stem + ".png")),
    ("docs/tutorial.md", STEPS, lambda p: p.with_suffix(".png")),
], ids=["gallery", "tutorial"])
def test_page_links_a_picture_and_the_code_of_each(page, scripts, picture_of):
    links = linked(ROOT / page)
    missing = [p.name for p in scripts if p.resolve() not in links]
    assert not missing, "%s does not link these scripts: %s" % (page, missing)
    missing = [picture_of(p).name for p in scripts if picture_of(p).resolve() not in links]
    assert not missing, "%s does not show these pictures: %s" % (page, missing)
    broken = [str(t.relative_to(ROOT)) for t in links if t.is_relative_to(ROOT) and not t.exists()]
    assert not broken, "%s links files that do not exist: %s" % (page, broken)


def test_readme_links_the_tutorial_and_the_gallery():
    links = linked(ROOT / "README.md")
    assert (ROOT / "docs" / "tutorial.md").resolve() in links
    assert (ROOT / "docs" / "gallery.md").resolve() in links


def test_committed_assets_are_what_the_generator_makes(tmp_path):
    # A level or sound changed in make_assets.py but not regenerated (or the other way round)
    # would leave the games playing something other than what the generator describes.
    found = importlib.util.spec_from_file_location("make_assets", ROOT / "examples" / "assets" / "make_assets.py")
    make_assets = importlib.util.module_from_spec(found)
    found.loader.exec_module(make_assets)
    make_assets.main(str(tmp_path / "assets"), str(tmp_path / "tutorial"))
    pairs = [(tmp_path / "tutorial", ROOT / "docs" / "tutorial")]
    pairs += [(tmp_path / "assets", ROOT / "examples" / "assets"),
              (tmp_path / "assets" / "music", ROOT / "examples" / "assets" / "music")]
    for fresh, committed in pairs:
        made = sorted(p.name for p in fresh.iterdir() if p.is_file())
        assert made, "the generator wrote nothing into %s" % fresh
        _, differ, missing = filecmp.cmpfiles(fresh, committed, made, shallow=False)
        assert not differ and not missing, "regenerate with examples/assets/make_assets.py: %s" % (differ + missing)
