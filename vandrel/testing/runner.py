"""Running a game script in its own process: all at once with an input plan (run_game), or in
lock-step with a test (start_game, GameController).

Frame f is the game's (f + 1)-th update(): it shows picture f, drawn before that call, and hands
the game the input of frame f. Sounds started while the game has made f updates belong to frame f.
"""
import mmap
import os
import pathlib
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import zlib
from collections import namedtuple
from multiprocessing.connection import Connection

from .frame import Frame, check_golden
from .plan import DEFAULT_DRAG_STEPS, as_plan, expand

Sound = namedtuple("Sound", "frame kind frequency duration file")
Sound.__doc__ = """A sound the game started on `frame`: kind "beep" (frequency in Hz, duration in ms; file is
None), "wav" or "music" (file as the game named it; frequency and duration are None)."""

DEFAULT_FRAMES = 600      # ten seconds at 60 frames per second
DEFAULT_TIMEOUT = 60.0    # seconds of real time a game may take without reaching its next sync
HANG_REPORT_WAIT = 2.0    # seconds a hung game gets to say where it is stuck before it is killed
# Seconds a game's process may take to start Python and load the engine, before its own time-out
# counts: on a machine busy grading a class, that alone can take longer than a short time-out.
STARTUP_TIMEOUT = 60.0
# A fresh folder copies the game's folder; one this big is more likely a home folder than a game's.
COPY_LIMIT_FILES, COPY_LIMIT_BYTES = 5000, 200 * 1024 * 1024


def progress(updates):
    """How far a game got, in the words every report uses: the updates it made and the last frame
    it showed (frame f is the (f + 1)-th update)."""
    if updates <= 0:
        return "before its first update (no frame shown yet)"
    return f"after {updates} update{'' if updates == 1 else 's'} (last frame shown: {updates - 1})"


def _shown(path):
    """A path as reports show it: relative to the working folder when it is inside it."""
    relative = os.path.relpath(path)
    return path if relative.startswith(os.pardir) else relative


def _place(file, line):
    """'folder/main.py, line 12' (see _shown)."""
    if not file:
        return None
    return f"{_shown(file)}, line {line}" if line else _shown(file)


def _exit_words(returncode):
    if returncode is not None and returncode < 0:
        try:
            return f"killed by {signal.Signals(-returncode).name}"
        except ValueError:
            return f"killed by signal {-returncode}"
    return f"exit code {returncode}"


class GameError(AssertionError):
    """The game crashed: it raised (kind is the exception's type name, message its first line) or
    its process died (kind is None).

    updates: the update() calls it made; frame: the last frame it showed (updates - 1, None before
    the first update); file and line: where in the game's own files it raised; reason: one line
    with all of these; traceback: the game's traceback (or what the dead process wrote to stderr).
    """

    def __init__(self, script, updates, reason, traceback_text="", kind=None, message="", file=None, line=None):
        self.script, self.updates, self.reason, self.traceback = script, updates, reason, traceback_text
        self.frame = updates - 1 if updates > 0 else None
        self.kind, self.message, self.file, self.line = kind, message, file, line
        details = f"\n{traceback_text}" if traceback_text else ""
        super().__init__(f"{script} crashed {progress(updates)}: {reason}{details}")

    @classmethod
    def raised(cls, script, updates, traceback_text, failure):
        """From what the game's process sent about the exception it raised."""
        kind, message = failure.get("type"), failure.get("message", "")
        place = _place(failure.get("file"), failure.get("line"))
        reason = f"{kind}: {message}" if message else kind
        if place:
            reason += f" ({place})"
        return cls(script, updates, reason, traceback_text, kind, message, failure.get("file"), failure.get("line"))

    @classmethod
    def died(cls, script, updates, returncode, stderr):
        return cls(script, updates, f"its process died ({_exit_words(returncode)})", stderr.strip())


class GameTimeout(AssertionError):
    """The game hung: it ran `timeout` seconds of real time without calling update() (an endless loop).

    updates and frame as for GameError; file and line: where the game was stuck, when it could say.
    """

    def __init__(self, script, timeout, updates, where=None):
        self.script, self.timeout, self.updates = script, timeout, updates
        self.frame = updates - 1 if updates > 0 else None
        self.file, self.line = (where or (None, None))[:2]
        self.reason = f"it ran {timeout:g} s without calling update()"
        place = _place(self.file, self.line)
        if place:
            self.reason += f", stuck at {place}"
        super().__init__(f"{script} hung {progress(updates)}: {self.reason}")


class GameEnded(RuntimeError):
    """step() was called on a game that has already ended on its own (or was closed)."""


def seed_for(name):
    """A stable seed from a name (a test id, a file name), the same in every run and process."""
    return zlib.crc32(str(name).encode("utf-8"))


def _picture(data, number):
    if not data:
        return None
    width, height, pixels = data
    if width <= 0 or height <= 0:
        return None
    return Frame.from_bgra(width, height, pixels, number)


def _module_folders():
    """The folders this process imported vandrel and the engine's core from: the game's process
    imports the same ones, from whatever working folder."""
    import vandrel
    folders = [os.path.dirname(os.path.abspath(part)) for part in vandrel.__path__]
    core = sys.modules.get("_pyselvane")
    if core is not None and getattr(core, "__file__", None):
        folders.append(os.path.dirname(os.path.abspath(core.__file__)))
    return folders


# Relative entries of PYTHONPATH mean the working folder this process started in, not the one a
# test may have changed to since.
_STARTED_IN = os.getcwd()


def _child_environment(extra, headless=True):
    env = dict(os.environ)
    paths = _module_folders()
    paths += [os.path.join(_STARTED_IN, p) for p in env.get("PYTHONPATH", "").split(os.pathsep) if p]
    env["PYTHONPATH"] = os.pathsep.join(paths)
    # VANDREL_TESTING turns off the crash screen, which would wait for a player.
    env.update(PYTHONHASHSEED="0", PYTHONUNBUFFERED="1", VANDREL_TESTING="1")
    if headless:
        env.update(SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        env.pop("DISPLAY", None)
    # The toolkit keeps the frame limit and takes the pictures itself.
    env.pop("VANDREL_MAX_FRAMES", None)
    env.pop("VANDREL_SCREENSHOT", None)
    env.update(extra or {})
    return env


def _folder_size(folder):
    files = size = 0
    for root, dirs, names in os.walk(folder):
        dirs[:] = [d for d in dirs if not _skipped(d)]
        for name in names:
            files += 1
            try:
                size += os.path.getsize(os.path.join(root, name))
            except OSError:
                pass
            if files > COPY_LIMIT_FILES or size > COPY_LIMIT_BYTES:
                return files, size
    return files, size


def _skipped(name):
    """Folders and files a fresh copy leaves out: hidden ones (.git, .venv) and Python's caches."""
    return name.startswith(".") or name == "__pycache__"


class _Workspace:
    """Where one run of a game happens: a fresh copy of the folder of its script (the default), or
    its own folder, or a working folder the test chose.

    script: the script to run; folder: the game's working folder; origin: the folder of the script
    the test named, whose paths the game's tracebacks show.
    """

    def __init__(self, script, cwd=None, fresh_folder=True, copy_to=None):
        script = os.path.abspath(os.fspath(script))
        if not os.path.isfile(script):
            raise FileNotFoundError(f"game script {script} not found (working folder {os.getcwd()})")
        self.origin = os.path.dirname(script)
        self.script, self.folder, self._remove = script, os.path.abspath(cwd) if cwd else self.origin, None
        if cwd is not None or not fresh_folder:
            return
        files, size = _folder_size(self.origin)
        if files > COPY_LIMIT_FILES or size > COPY_LIMIT_BYTES:
            raise ValueError(f"the folder of {script} holds more than {COPY_LIMIT_FILES} files or "
                             f"{COPY_LIMIT_BYTES // 2 ** 20} MB, too much to copy for each run: put the game in a "
                             f"folder of its own, or pass fresh_folder=False (on the command line: --in-place) to run it "
                             f"where it is")
        if copy_to is None:
            copy_to = self._remove = tempfile.mkdtemp(prefix="vandrel-game-")
        copy = os.path.join(copy_to, os.path.basename(self.origin) or "game")
        shutil.copytree(self.origin, copy, ignore=lambda _, names: [n for n in names if _skipped(n)], symlinks=True)
        self.folder, self.script = copy, os.path.join(copy, os.path.basename(script))

    def remove(self):
        if self._remove:
            shutil.rmtree(self._remove, ignore_errors=True)
            self._remove = None


class _Process:
    """A game script in a child process, with its control pipes and its output collected."""

    def __init__(self, script, config, args=(), cwd=None, env=None, headless=True, capture=True, fresh_folder=True,
                 copy_to=None):
        self.script = os.fspath(script)
        self.workspace = _Workspace(self.script, cwd, fresh_folder, copy_to)
        command_read, command_write = os.pipe()
        reply_read, reply_write = os.pipe()
        # The game writes its count of updates here after each one: read when it hangs or dies, it
        # says how far it got without a message per update.
        self._count_file = tempfile.TemporaryFile()
        self._count_file.write(bytes(8))
        self._count_file.flush()
        self._count = mmap.mmap(self._count_file.fileno(), 8)
        count_fd = self._count_file.fileno()
        self.proc = subprocess.Popen(
            [sys.executable, "-m", "vandrel.testing._child", str(command_read), str(reply_write), str(count_fd)],
            pass_fds=(command_read, reply_write, count_fd), stdout=subprocess.PIPE if capture else None,
            stderr=subprocess.PIPE if capture else None,
            stdin=subprocess.DEVNULL, env=_child_environment(env, headless))
        os.close(command_read)
        os.close(reply_write)
        self.commands = Connection(command_write, readable=False)
        self.replies = Connection(reply_read, writable=False)
        self.out, self.err = [], []
        self.timed_out = False  # the last receive gave up waiting
        self.updates = 0        # the game's update() calls, as far as its messages or its count tell
        self.started = False    # the game's process has loaded the engine and said so
        self.hang = None        # what a hung game said about itself: (file, line) and its output
        self.readers = [threading.Thread(target=self._drain, args=(stream, sink), daemon=True)
                        for stream, sink in ((self.proc.stdout, self.out), (self.proc.stderr, self.err)) if stream]
        for reader in self.readers:
            reader.start()
        space = self.workspace
        self.commands.send(dict(config, script=space.script, origin=space.origin, args=list(args), cwd=space.folder))

    @staticmethod
    def _drain(stream, sink):
        for chunk in iter(lambda: stream.read1(65536), b""):
            sink.append(chunk)

    def stdout(self):
        return b"".join(self.out).decode("utf-8", "replace")

    def stderr(self):
        return b"".join(self.err).decode("utf-8", "replace")

    def receive(self, timeout):
        """The next reply, or None when the game went `timeout` seconds without calling update()
        (it sends a sign of life every half second while it updates) or its process died."""
        try:
            while self.replies.poll(timeout if self.started else max(timeout, STARTUP_TIMEOUT)):
                reply = self.replies.recv()
                self.started = True
                if "alive" not in reply:
                    self.updates = reply.get("frame", self.updates)
                    return reply
            self.timed_out = True
            self._ask_where_it_hangs()
        except (EOFError, OSError):
            pass
        self.updates = max(self.updates, struct.unpack_from("<Q", self._count)[0])
        return None

    def _ask_where_it_hangs(self):
        # The game's process answers SIGUSR1 with the line it is running, even inside `while True: pass`.
        if not hasattr(signal, "SIGUSR1") or self.proc.poll() is not None:
            return
        try:
            self.proc.send_signal(signal.SIGUSR1)
            while self.replies.poll(HANG_REPORT_WAIT):
                reply = self.replies.recv()
                if "hung" in reply:
                    self.hang = reply
                    return
        except (EOFError, OSError):
            pass

    def send(self, message):
        try:
            self.commands.send(message)
        except (BrokenPipeError, OSError):
            pass

    def finish(self, kill=False):
        if kill and self.proc.poll() is None:
            self.proc.kill()
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for reader in self.readers:
            reader.join(timeout=5)
        self.commands.close()
        self.replies.close()
        self._count.close()
        self._count_file.close()

    def failure(self, timeout):
        """The GameTimeout or GameError of a game whose last receive gave None."""
        if self.timed_out:
            where = self.hang.get("where") if self.hang else None
            return GameTimeout(self.script, timeout, self.updates, where)
        return GameError.died(self.script, self.updates, self.proc.returncode, self.stderr())


def _printed_text(reply):
    return (reply or {}).get("stdout", "")


class GameResult:
    """What run_game saw.

    outcome: "finished" (the script ended on its own, also when it left its loop because
    is_closed() turned True at the frame limit), "limit" (it kept calling update() past the limit
    and was stopped), "error" (it raised: see error, error_frame and failure), "exit" (sys.exit
    with a non-zero code), "timeout" (it hung: `timeout` seconds without an update, then killed),
    or "crash" (its process died, see stderr).

    frames: the update() calls the game made; error_frame: for "error", the last frame it showed
    (frames - 1; None when it raised before its first update); failure: for "error", "timeout"
    and "crash", the GameError or GameTimeout that raise_for_error raises, whose reason says why.
    """

    def __init__(self, script, reply, stdout, stderr, timed_out, returncode, failure=None):
        self.script = script
        self.stdout, self.stderr = stdout, stderr
        reply = reply or {}
        if reply:
            self.stdout = reply.get("stdout", "")  # exactly what the game printed through print()
        self.frames = reply.get("frame", failure.updates if failure else 0)
        self.sounds = [Sound(*s) for s in reply.get("sounds", ())]
        self.screenshots = {f: _picture(p, f) for f, p in sorted(reply.get("pictures", {}).items())}
        self.last_frame = _picture(reply.get("picture"), self.frames)
        self.error = reply.get("error")
        self.exit_code = reply.get("exit_code", returncode)
        if timed_out:
            self.outcome = "timeout"
        elif not reply:
            self.outcome = "crash"
        else:
            self.outcome = reply.get("outcome", "finished")
        self.failure = failure
        if self.outcome == "error":
            self.failure = GameError.raised(script, self.frames, self.error, reply.get("failure", {}))
        self.error_frame = self.failure.frame if self.outcome == "error" else None

    @property
    def ok(self):
        """The game ended on its own or at the frame limit, without raising."""
        return self.outcome in ("finished", "limit")

    def raise_for_error(self):
        """Raises GameError (it raised or died), GameTimeout (it hung) or AssertionError (a non-zero
        sys.exit) unless the run was ok."""
        if self.failure is not None:
            raise self.failure
        if not self.ok:
            raise AssertionError(f"{self.script} ended {progress(self.frames)} with {_exit_words(self.exit_code)}:\n"
                                 f"{self.stderr}")
        return self

    def __repr__(self):
        return f"<GameResult {os.path.basename(self.script)}: {self.outcome} {progress(self.frames)}>"


def _check_frames(numbers, frames, what):
    checked = []
    for number in numbers:
        if isinstance(number, bool) or not isinstance(number, int):
            raise ValueError(f"{what} {number!r}: frames are whole numbers")
        if number < 0:
            raise ValueError(f"{what} {number}: frame is negative; frames count from 0")
        if number >= frames:
            raise ValueError(f"{what} {number}: past the end, the run has frames 0 to {frames - 1}")
        checked.append(number)
    return checked


def run_game(script, plan=None, frames=None, screenshots=(), seed=None, timeout=DEFAULT_TIMEOUT, args=(), cwd=None,
             env=None, fresh_folder=True):
    """Runs a game script in its own process with an input plan and returns a GameResult.

    plan: a Plan, a list of entries (see vandrel.testing.plan) or a path to a plan file or recording.
    frames: how many updates the game may make; is_closed() turns True after the last one. By
        default a recording's frame count, else DEFAULT_FRAMES (600).
    screenshots: frame numbers whose pictures to keep (GameResult.screenshots[frame]).
    seed: seeds Python's random and the engine's random(); the same seed gives the same run. By
        default a recording's seed, else 0.
    timeout: real seconds without an update() after which the game counts as hung and is killed.
    fresh_folder: run in a fresh temporary copy of the script's folder (removed afterwards), so
        that files the game writes do not carry over to the next run; False runs it where it is.
    cwd: the game's working folder instead (the script runs from where it is).
    """
    plan = as_plan(plan)
    frames = frames if frames is not None else plan.frames or DEFAULT_FRAMES
    seed = seed if seed is not None else plan.seed or 0
    if frames < 1:
        raise ValueError(f"frames must be at least 1, got {frames}")
    events = plan.events(frames)
    capture = _check_frames(screenshots, frames, "screenshot")
    config = dict(frames=frames, events=events, capture=capture, seed=seed, lockstep=False)
    process = _Process(script, config, args=args, cwd=cwd, env=env, fresh_folder=fresh_folder)
    try:
        reply = process.receive(timeout)
        process.finish(kill=reply is None)
    finally:
        process.workspace.remove()
    return GameResult(os.fspath(script), reply, process.stdout(), process.stderr(), process.timed_out,
                      process.proc.returncode, process.failure(timeout) if reply is None else None)


class GameController:
    """A game in its own process, stepped by the test frame by frame.

    Input calls queue events for the frames to come: instant ones (press, release, move_mouse,
    mouse_down, mouse_up, scroll) happen on the next frame to run; ones that take frames (tap,
    hold, type_text, click, drag) follow each other, each starting once the previous one is over.
    step(frames) runs the game for that many frames and waits until it is ready for the next.

    The game runs in a fresh temporary copy of its script's folder (`folder`), removed on close(),
    unless fresh_folder=False (its own folder) or cwd (that working folder) says otherwise.
    After a crash or a hang, `failure` is the GameError or GameTimeout that step() raised.
    """

    def __init__(self, script, seed=0, timeout=DEFAULT_TIMEOUT, args=(), cwd=None, env=None, fresh_folder=True,
                 copy_to=None):
        self.script = os.fspath(script)
        self.timeout = timeout
        self.golden_folder = None  # where relative golden paths start, when not the working folder
        self._process = _Process(script, dict(frames=None, seed=seed, lockstep=True), args=args, cwd=cwd, env=env,
                                 fresh_folder=fresh_folder, copy_to=copy_to)
        self.folder = pathlib.Path(self._process.workspace.folder)
        self._queued = {}          # frame -> events not yet sent
        self._cursor = 0           # where the next multi-frame action starts
        self._frame_number = 0     # frames run so far
        self._picture = None
        self._sounds = []
        self._printed = []
        self.outcome = None        # set once the game has ended
        self.error = None
        self.failure = None
        self.exit_code = None
        try:
            self._sync(self._process.receive(timeout))
        except BaseException:
            self._process.workspace.remove()  # no controller reaches the test to be closed
            raise

    # -- state ------------------------------------------------------------------------------------
    def _sync(self, reply):
        if reply is None:
            self._process.finish(kill=True)
            self.outcome = "timeout" if self._process.timed_out else "crash"
            self.failure = self._process.failure(self.timeout)
            self._frame_number = self._process.updates
            if self._process.hang:
                self._printed.append(_printed_text(self._process.hang))
            raise self.failure
        self._frame_number = reply["frame"]
        picture = _picture(reply.get("picture"), self._frame_number)
        if picture is not None:
            self._picture = picture
        self._sounds += [Sound(*s) for s in reply.get("sounds", ())]
        self._printed.append(_printed_text(reply))
        if reply.get("ended"):
            self.outcome = reply.get("outcome")
            self.error = reply.get("error")
            self.exit_code = reply.get("exit_code")
            self._process.finish()
            if self.outcome == "error":
                self.failure = GameError.raised(self.script, self._frame_number, self.error, reply.get("failure", {}))
                raise self.failure

    @property
    def ended(self):
        return self.outcome is not None

    @property
    def frame_number(self):
        """Frames run so far (the game's update() calls); the next frame to run has this number."""
        return self._frame_number

    @property
    def name(self):
        """The game's name: its file's name, or its folder's for a main.py."""
        return game_name(self.script)

    def frame(self):
        """The game's current picture: what it drew after the input of every frame run so far."""
        if self._picture is None:
            raise RuntimeError("the game has not opened a window yet")
        return self._picture

    def pixel(self, x, y):
        """0xFFRRGGBB of the current picture at (x, y)."""
        return self.frame().pixel(x, y)

    def find(self, color):
        """The bounding box of a colour in the current picture (see Frame.find)."""
        return self.frame().find(color)

    def find_all(self, color):
        """A box around each connected patch of a colour in the current picture (see Frame.find_all)."""
        return self.frame().find_all(color)

    def sounds(self):
        """Every sound started so far, as Sound(frame, kind, frequency, duration, file)."""
        return list(self._sounds)

    def stdout(self):
        """What the game printed so far."""
        return "".join(self._printed)

    def check_golden(self, golden, tolerance=0, max_pixels=0, update=None):
        """Compares the current picture with a golden PNG (see vandrel.testing.check_golden); the
        failure pictures are named after this game: NAME.GAME.actual.png, NAME.GAME.diff.png."""
        golden = os.fspath(golden)
        if self.golden_folder and not os.path.isabs(golden):
            beside = os.path.join(self.golden_folder, golden)
            if os.path.exists(beside) or not os.path.exists(golden):
                golden = _shown(beside)
        check_golden(self.frame(), golden, tolerance, max_pixels, update, game=self.name)

    # -- input ------------------------------------------------------------------------------------
    def _queue(self, action, *args, instant):
        start = self._frame_number if instant else max(self._cursor, self._frame_number)
        pairs = expand(action, args, start)
        for frame, event in pairs:
            self._queued.setdefault(frame, []).append(event)
        if not instant:
            self._cursor = max(f for f, _ in pairs) + 1
        return self

    def press(self, key):
        return self._queue("down", key, instant=True)

    def release(self, key):
        return self._queue("up", key, instant=True)

    def tap(self, key):
        return self._queue("tap", key, instant=False)

    def hold(self, key, frames):
        """Holds a key down for `frames` frames, then lets it go (a tap is a hold of 1 frame)."""
        return self._queue("hold", key, frames, instant=False)

    def type_text(self, text):
        return self._queue("type", text, instant=False)

    def move_mouse(self, x, y):
        return self._queue("move", x, y, instant=True)

    def mouse_down(self, button="left"):
        return self._queue("mouse_down", button, instant=True)

    def mouse_up(self, button="left"):
        return self._queue("mouse_up", button, instant=True)

    def click(self, x, y, button="left"):
        return self._queue("click", x, y, button, instant=False)

    def drag(self, x1, y1, x2, y2, steps=DEFAULT_DRAG_STEPS, button="left"):
        return self._queue("drag", x1, y1, x2, y2, steps, button, instant=False)

    def scroll(self, notches):
        return self._queue("wheel", notches, instant=True)

    # -- time -------------------------------------------------------------------------------------
    def step(self, frames=1):
        """Runs `frames` frames (with the queued input) and returns the picture after them.

        Raises GameError when the game crashes, GameTimeout when it hangs (and again on every later
        call), GameEnded when it had already ended on its own or was closed."""
        if isinstance(frames, bool) or not isinstance(frames, int) or frames < 0:
            raise ValueError(f"step() takes a number of frames >= 0, got {frames!r}")
        if self.failure is not None:
            raise self.failure
        if self.ended:
            raise GameEnded(f"{self.script} has ended ({self.outcome}) {progress(self._frame_number)}")
        end = self._frame_number + frames
        batch = {f: self._queued.pop(f) for f in sorted(self._queued) if f < end}
        self._process.send(("step", frames, batch))
        self._sync(self._process.receive(self.timeout))
        return self._picture

    def step_until(self, predicate, max_frames=DEFAULT_FRAMES):
        """Runs one frame at a time, at most `max_frames`, until predicate(picture) is true, and
        returns that picture (its `number` is the frame count then); None if it never held or the
        game ended first. It always runs at least one frame."""
        for _ in range(max_frames):
            if self.ended and self.failure is None:
                return None
            picture = self.step(1)
            if predicate(picture):
                return picture
        return None

    def run_until_ended(self, max_frames=DEFAULT_FRAMES):
        """Steps until the game ends on its own, at most max_frames; True if it ended."""
        left = max_frames
        while not self.ended and left > 0:
            self.step(1)
            left -= 1
        return self.ended

    def close(self):
        """Stops the game (if it still runs), waits for its process and removes its fresh folder."""
        if not self.ended:
            self._process.send(("stop",))
            reply = self._process.receive(self.timeout)
            if reply is not None:
                self._sounds += [Sound(*s) for s in reply.get("sounds", ())]
                self._printed.append(_printed_text(reply))
            self.outcome = "stopped"
            self._process.finish(kill=reply is None)
        self._process.workspace.remove()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def game_name(script):
    """A game's name in reports and failure pictures: its file's name without ".py", or its
    folder's name for a main.py (one folder per student)."""
    path = os.path.abspath(os.fspath(script))
    if os.path.basename(path) == "main.py":
        return os.path.basename(os.path.dirname(path))
    return os.path.splitext(os.path.basename(path))[0]


def start_game(script, seed=0, timeout=DEFAULT_TIMEOUT, args=(), cwd=None, env=None, fresh_folder=True):
    """A GameController for `script`; use it in a with-block or call close()."""
    return GameController(script, seed=seed, timeout=timeout, args=args, cwd=cwd, env=env, fresh_folder=fresh_folder)
