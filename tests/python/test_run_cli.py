"""`python -m vandrel`: run a game, restart it on every save, list the gallery, start a new game."""
import os
import subprocess
import sys
import threading
import time

import pytest

from vandrel import __main__ as cli
from vandrel import _run

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# A game that notes the colour of its frame every few frames, as the dummy driver shows nothing.
GAME = '''\
import vandrel as vd
COLOR = {color}
v = vd.Vandrel()
v.open(16, 16, "watched")
n = 0
while not v.is_closed():
    v.clear(COLOR)
    v.update()
    n += 1
    if n % 3 == 0:
        with open("frames.log", "a") as log:
            log.write(f"{{v.get_pixel(0, 0):08x}}\\n")
    v.wait_frame(60)
'''


def environment(**extra):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", **extra)
    # The games run in other folders: a relative module path would not find the modules there.
    paths = [os.environ.get("VANDREL_BUILD"), *os.environ.get("PYTHONPATH", "").split(os.pathsep)]
    env["PYTHONPATH"] = os.pathsep.join(os.path.abspath(p) for p in paths if p)
    return env


def wait_until(predicate, what, seconds=120):
    # A deadline, not a pause: on a loaded machine starting Python and the game can take seconds.
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    pytest.fail(f"timed out waiting for {what}")


def frames(folder):
    try:
        with open(os.path.join(folder, "frames.log")) as log:
            return log.read().split()
    except FileNotFoundError:
        return []


def save(path, text):
    # An editor's save: the file changes, and its time with it even within one clock tick.
    with open(path, "w") as out:
        out.write(text)
    stamp = time.time_ns() + 1_000_000_000
    os.utime(path, ns=(stamp, stamp))


def test_watch_restarts_on_save_shows_a_syntax_error_and_recovers(tmp_path):
    game = tmp_path / "game.py"
    save(game, GAME.format(color="0xFF112233"))
    watcher = subprocess.Popen([sys.executable, "-m", "vandrel", "run", "--watch", str(game)], cwd=tmp_path,
                               env=environment(VANDREL_CRASH_SCREEN="force"), stderr=subprocess.PIPE, text=True)
    said = []
    reader = threading.Thread(target=lambda: said.extend(watcher.stderr), daemon=True)
    reader.start()
    try:
        wait_until(lambda: "ff112233" in frames(tmp_path), "the first version's frames")
        save(game, GAME.format(color="0xFF445566"))
        wait_until(lambda: "ff445566" in frames(tmp_path), "the saved version's frames")
        # A broken save: the run stops with the error on the crash screen (the child stays up).
        save(game, GAME.format(color="0xFF778899") + "oops = (\n")
        wait_until(lambda: any("SyntaxError: '(' was never closed" in line for line in said), "the syntax error")
        assert "ff778899" not in frames(tmp_path)
        assert watcher.poll() is None
        # The fix restarts it.
        save(game, GAME.format(color="0xFF778899"))
        wait_until(lambda: "ff778899" in frames(tmp_path), "the fixed version's frames")
    finally:
        watcher.terminate()
        watcher.wait(timeout=30)
        reader.join(timeout=30)
    assert "".join(said).count("game.py saved: restarting the game") == 3


def test_a_burst_of_saves_restarts_once_and_only_after_it_is_quiet(tmp_path, monkeypatch):
    # The debounce on its own, with a clock and sleep the test drives: saves 0.1 s apart keep
    # postponing the restart until QUIET_SECONDS pass without one.
    (tmp_path / "game.py").write_text("1")
    now = [0.0]
    saves = iter(range(6))

    def sleep(seconds):
        now[0] += seconds
        step = next(saves, None)
        if step is not None:
            save(tmp_path / "game.py", str(step) * (step + 2))

    first = _run.snapshot(str(tmp_path))
    settled = _run.wait_for_quiet(str(tmp_path), first, clock=lambda: now[0], sleep=sleep)
    assert (tmp_path / "game.py").read_text() == "5" * 7
    assert settled == _run.snapshot(str(tmp_path))
    assert now[0] >= 6 * _run.POLL_SECONDS + _run.QUIET_SECONDS - 1e-9


def test_files_the_game_writes_do_not_restart_it(tmp_path):
    (tmp_path / "game.py").write_text("")
    (tmp_path / "assets").mkdir()
    (tmp_path / "assets" / "hero.png").write_bytes(b"")
    before = _run.snapshot(str(tmp_path))
    for name in ("scores.sav", "frames.log", "notes.txt", "state.json"):
        (tmp_path / name).write_text("x")
    (tmp_path / "__pycache__").mkdir()
    (tmp_path / "__pycache__" / "game.cpython-311.pyc").write_text("x")
    assert _run.snapshot(str(tmp_path)) == before
    save(tmp_path / "assets" / "hero.png", "new picture")
    assert _run.changed_files(before, _run.snapshot(str(tmp_path))) == [str(tmp_path / "assets" / "hero.png")]


def test_run_reports_the_scripts_own_line_and_exit_status(tmp_path):
    script = tmp_path / "bad.py"
    script.write_text("import vandrel as vd\nv = vd.Vandrel()\nv.open(8, 8, 'x')\nv.play_wav('nope.wav')\n")
    done = subprocess.run([sys.executable, "-m", "vandrel", "run", str(script)], cwd=tmp_path, env=environment(),
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 1
    assert f'File "{script}", line 4, in <module>' in done.stderr
    assert "runpy" not in done.stderr and "_run.py" not in done.stderr
    assert "FileNotFoundError: play_wav(): there is no file 'nope.wav'" in done.stderr
    args = tmp_path / "args.py"
    args.write_text("import sys\nprint(sys.argv[1:])\nsys.exit(3)\n")
    done = subprocess.run([sys.executable, "-m", "vandrel", "run", str(args), "a", "--b"], env=environment(),
                          capture_output=True, text=True, timeout=60)
    assert (done.returncode, done.stdout.strip()) == (3, "['a', '--b']")


def test_examples_are_listed_and_new_writes_a_game_that_runs(tmp_path, capsys, monkeypatch):
    assert cli.main(["examples"]) == 0
    listing = capsys.readouterr().out
    assert "10  Pong" in listing and " 1  Hello window" in listing
    monkeypatch.chdir(tmp_path)
    assert cli.main(["new", "space_race"]) == 0
    game = tmp_path / "space_race" / "main.py"
    assert '"Space Race"' in game.read_text()
    assert cli.main(["new", "space_race"]) == 1  # never overwrites
    done = subprocess.run([sys.executable, str(game)], env=environment(VANDREL_MAX_FRAMES="3"), capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 0, done.stderr
