"""`python -m vandrel run [--watch] game.py`: run a game, and restart it whenever it is saved.

The watcher is the parent process; each run of the game is a child process, so a restart starts
from a clean interpreter (no module of the old version stays imported). The parent notices a save
by polling modification times, waits until the files have been quiet for a moment (editors save in
several steps, and a burst of saves restarts once), then stops the child and starts it again with
the window where the player left it.
"""
import os
import runpy
import signal
import subprocess
import sys
import time

# What counts as part of a game: its code and the assets it may load. Text, JSON and save files are
# left out: games write those themselves, and each write would restart them.
WATCHED_SUFFIXES = (".py", ".png", ".jpg", ".jpeg", ".gif", ".bmp", ".tga", ".webp", ".wav", ".ogg",
                    ".mp3", ".flac", ".mod", ".xm", ".it", ".s3m", ".mid", ".ttf", ".otf", ".tmx", ".tsx",
                    ".tx", ".tmj", ".tsj", ".vdm", ".gz")
POLL_SECONDS = 0.1
QUIET_SECONDS = 0.4      # no further change for this long before a restart
STOP_SECONDS = 3.0       # a child that ignores SIGTERM this long is killed
_STATE_ENV = "VANDREL_WATCH_STATE"  # file where a watched child leaves its window position
_PLACE_ENV = "VANDREL_WINDOW_AT"    # "x,y": where a watched child opens its window


def say(text):
    print(f"vandrel: {text}", file=sys.stderr, flush=True)


# ---- one run of a game -------------------------------------------------------------------------

def run_game(script, args):
    """Runs the script as `python script args` would, with the crash screen also for errors that
    come before the game opens a window (a syntax error, say). Returns the exit status."""
    import vandrel
    from vandrel import _crash, _vandrel

    script = os.path.abspath(script)
    sys.argv = [script, *args]
    sys.path.insert(0, os.path.dirname(script))
    watched = bool(os.environ.get(_STATE_ENV))
    if watched:
        _remember_window_place(vandrel, _vandrel)
        # The watcher stops a run with SIGTERM: end it like a normal exit, so the window's place is kept.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        runpy.run_path(script, run_name="__main__")
    except SystemExit as stop:
        code = stop.code
        return code if isinstance(code, int) else (0 if code is None else 1)
    except BaseException as error:  # noqa: B902 — every error is the game's, shown as python would
        tb = _without_runner(error.__traceback__)
        error.__traceback__ = tb
        if _vandrel._newest_open_game() is None and _crash.enabled() and not isinstance(error, KeyboardInterrupt):
            # No window yet: print the report, then open one for the crash screen.
            sys.__excepthook__(type(error), error, tb)
            game = vandrel.Vandrel()
            try:
                game.open(640, 360, f"{os.path.basename(script)}: error")
                _place_new_window(game, _vandrel)
                _crash.show(game, type(error), error, tb)
            finally:
                game.close()
        else:
            sys.excepthook(type(error), error, tb)
        return 130 if isinstance(error, KeyboardInterrupt) else 1
    return 0


def _without_runner(tb):
    """The traceback from the script's first frame on: this runner's and runpy's frames are noise."""
    while tb is not None and (tb.tb_frame.f_code.co_filename in (__file__, runpy.__file__)
                              or tb.tb_frame.f_code.co_filename.startswith("<frozen runpy")):
        tb = tb.tb_next
    return tb


def _place_new_window(game, engine_module):
    where = os.environ.get(_PLACE_ENV, "")
    try:
        x, y = (int(part) for part in where.split(","))
    except ValueError:
        return
    engine_module._move_window(game, x, y)


def _remember_window_place(vandrel, engine_module):
    """In a watched run: open windows where the last run's window was, and note where this one is."""
    original_open = vandrel.Vandrel.open
    opened = []

    def open_in_place(self, *args, **kwargs):
        result = original_open(self, *args, **kwargs)
        _place_new_window(self, engine_module)
        opened.append(self)
        return result

    def note_place():
        for game in reversed(opened):
            try:
                where = engine_module._window_position(game)
            except ValueError:  # closed
                continue
            if where is not None:
                with open(os.environ[_STATE_ENV], "w") as state:
                    state.write(f"{where[0]},{where[1]}")
                return

    import atexit
    vandrel.Vandrel.open = open_in_place
    original_update = vandrel.Vandrel.update
    last_note = [0.0]

    def update_and_note(self, *args, **kwargs):
        result = original_update(self, *args, **kwargs)
        now = time.monotonic()
        if now - last_note[0] > 0.5:  # the player may move the window at any time
            last_note[0] = now
            note_place()
        return result

    vandrel.Vandrel.update = update_and_note
    atexit.register(note_place)


# ---- the watcher -------------------------------------------------------------------------------

def snapshot(folder):
    """{path: (mtime_ns, size)} of the game's files under folder."""
    found = {}
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d not in ("__pycache__", "build", "venv", ".venv")]
        for name in files:
            if name.lower().endswith(WATCHED_SUFFIXES) and not name.startswith("."):
                path = os.path.join(root, name)
                try:
                    info = os.stat(path)
                except OSError:
                    continue
                found[path] = (info.st_mtime_ns, info.st_size)
    return found


def changed_files(before, after):
    return sorted(path for path in set(before) | set(after) if before.get(path) != after.get(path))


def wait_for_quiet(folder, first, clock=time.monotonic, sleep=time.sleep):
    """After a change, the snapshot once nothing has changed for QUIET_SECONDS."""
    current = first
    quiet_since = clock()
    while clock() - quiet_since < QUIET_SECONDS:
        sleep(POLL_SECONDS)
        latest = snapshot(folder)
        if latest != current:
            current, quiet_since = latest, clock()
    return current


def stop_child(child):
    if child.poll() is not None:
        return
    child.terminate()
    try:
        child.wait(STOP_SECONDS)
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()


def watch(script, args):
    """Runs the game and restarts it on every save, until its window is closed or Ctrl+C."""
    import tempfile

    script = os.path.abspath(script)
    folder = os.path.dirname(script)
    state_fd, state_path = tempfile.mkstemp(prefix="vandrel-watch-", suffix=".txt")
    os.close(state_fd)
    # Stopped from outside, the watcher stops its game too instead of leaving it running alone.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    say(f"watching {folder} (Ctrl+C stops); the game restarts when you save a file there")
    files = snapshot(folder)
    child = None
    try:
        while True:
            env = dict(os.environ, **{_STATE_ENV: state_path})
            with open(state_path) as state:
                place = state.read().strip()
            if place:
                env[_PLACE_ENV] = place
            child = subprocess.Popen([sys.executable, "-m", "vandrel", "run", script, *args], env=env)
            reported = False
            while True:
                time.sleep(POLL_SECONDS)
                latest = snapshot(folder)
                if latest != files:
                    settled = wait_for_quiet(folder, latest)
                    names = [os.path.relpath(path, folder) for path in changed_files(files, settled)]
                    files = settled
                    if not names:  # changed and changed back
                        continue
                    say(f"{', '.join(names[:3])}{' ...' if len(names) > 3 else ''} saved: restarting the game")
                    stop_child(child)
                    break
                status = child.poll()
                if status is not None and not reported:
                    reported = True
                    if status == 0:
                        say("the game ended; stopped watching")
                        return 0
                    say(f"the game stopped with an error (status {status}); save a fix to run it again")
    except KeyboardInterrupt:
        return 130
    finally:
        if child is not None:
            stop_child(child)
        os.unlink(state_path)
