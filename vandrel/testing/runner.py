"""Running a game script in its own process: all at once with an input plan (run_game), or in
lock-step with a test (start_game, GameController).

Frame f is the game's (f + 1)-th update(): it shows picture f, drawn before that call, and hands
the game the input of frame f. Sounds started while the game has made f updates belong to frame f.
"""
import os
import subprocess
import sys
import threading
import zlib
from collections import namedtuple
from multiprocessing.connection import Connection

from .frame import Frame, check_golden
from .pads import PadControls
from .plan import DEFAULT_DRAG_STEPS, as_plan, expand

Sound = namedtuple("Sound", "frame kind frequency duration file")
Sound.__doc__ = """A sound the game started: kind "beep" (frequency in Hz, duration in ms), "wav" or "music" (file)."""

DEFAULT_FRAMES = 600      # ten seconds at 60 frames per second
DEFAULT_TIMEOUT = 60.0    # seconds of real time a game may take without reaching its next sync


class GameError(AssertionError):
    """The game raised: the message holds its traceback and the frame it died on."""

    def __init__(self, script, frame, traceback_text):
        super().__init__(f"{script} raised on frame {frame}:\n{traceback_text}")
        self.script, self.frame, self.traceback = script, frame, traceback_text


class GameTimeout(AssertionError):
    """The game took too long in real time without calling update() (an endless loop)."""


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


def _child_environment(extra, headless=True):
    env = dict(os.environ)
    # The game's folder becomes the working folder, so the module path must not be relative.
    paths = [os.path.abspath(p) for p in env.get("PYTHONPATH", "").split(os.pathsep) if p]
    here = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    if here not in paths:
        paths.append(here)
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


class _Process:
    """A game script in a child process, with its control pipes and its output collected."""

    def __init__(self, script, config, args=(), cwd=None, env=None, headless=True, capture=True):
        self.script = os.fspath(script)
        if not os.path.isfile(self.script):
            raise FileNotFoundError(f"game script {self.script} not found (working folder {os.getcwd()})")
        command_read, command_write = os.pipe()
        reply_read, reply_write = os.pipe()
        self.proc = subprocess.Popen(
            [sys.executable, "-m", "vandrel.testing._child", str(command_read), str(reply_write)],
            pass_fds=(command_read, reply_write), stdout=subprocess.PIPE if capture else None,
            stderr=subprocess.PIPE if capture else None,
            stdin=subprocess.DEVNULL, env=_child_environment(env, headless))
        os.close(command_read)
        os.close(reply_write)
        self.commands = Connection(command_write, readable=False)
        self.replies = Connection(reply_read, writable=False)
        self.out, self.err = [], []
        self.timed_out = False  # the last receive gave up waiting
        self.readers = [threading.Thread(target=self._drain, args=(stream, sink), daemon=True)
                        for stream, sink in ((self.proc.stdout, self.out), (self.proc.stderr, self.err)) if stream]
        for reader in self.readers:
            reader.start()
        self.commands.send(dict(config, script=os.path.abspath(self.script), args=list(args),
                                cwd=os.path.abspath(cwd) if cwd else None))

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
        (it sends a sign of life every half second while it runs) or its process died."""
        try:
            while self.replies.poll(timeout):
                reply = self.replies.recv()
                if "alive" not in reply:
                    return reply
            self.timed_out = True
        except (EOFError, OSError):
            pass
        return None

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


def _printed_text(reply):
    return (reply or {}).get("stdout", "")


class GameResult:
    """What run_game saw.

    outcome: "finished" (the script ended on its own, also when it left its loop because
    is_closed() turned True at the frame limit), "limit" (it kept calling update() past the limit
    and was stopped), "error" (it raised: see error and error_frame), "exit" (sys.exit with a
    non-zero code), "timeout" (it ran `timeout` seconds without an update and was killed), or
    "crash" (the process died, see stderr).
    """

    def __init__(self, script, reply, stdout, stderr, timed_out, returncode):
        self.script = script
        self.stdout, self.stderr = stdout, stderr
        reply = reply or {}
        if reply:
            self.stdout = reply.get("stdout", "")  # exactly what the game printed through print()
        self.frames = reply.get("frame", 0)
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
        self.error_frame = self.frames if self.outcome == "error" else None

    @property
    def ok(self):
        """The game ended on its own or at the frame limit, without raising."""
        return self.outcome in ("finished", "limit")

    def raise_for_error(self):
        """Raises GameError / GameTimeout / AssertionError unless the run was ok."""
        if self.outcome == "error":
            raise GameError(self.script, self.error_frame, self.error)
        if self.outcome == "timeout":
            raise GameTimeout(f"{self.script} ran without calling update() and was stopped; "
                              f"it had shown {self.frames} frames")
        if not self.ok:
            raise AssertionError(f"{self.script} ended with outcome {self.outcome!r} (exit code {self.exit_code}):\n"
                                 f"{self.stderr}")
        return self

    def __repr__(self):
        return f"<GameResult {os.path.basename(self.script)}: {self.outcome} after {self.frames} frames>"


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


def run_game(script, plan=None, frames=DEFAULT_FRAMES, screenshots=(), seed=0, timeout=DEFAULT_TIMEOUT,
             args=(), cwd=None, env=None):
    """Runs a game script in its own process with an input plan and returns a GameResult.

    plan: a Plan, a list of entries (see vandrel.testing.plan) or a path to a plan file.
    frames: how many updates the game may make; is_closed() turns True after the last one.
    screenshots: frame numbers whose pictures to keep (GameResult.screenshots[frame]).
    seed: seeds Python's random and the engine's random(); the same seed gives the same run.
    timeout: real seconds without an update() after which the game counts as hung and is killed.
    """
    if frames < 1:
        raise ValueError(f"frames must be at least 1, got {frames}")
    events = as_plan(plan).events(frames)
    capture = _check_frames(screenshots, frames, "screenshot")
    config = dict(frames=frames, events=events, capture=capture, seed=seed, lockstep=False)
    process = _Process(script, config, args=args, cwd=cwd, env=env)
    reply = process.receive(timeout)
    process.finish(kill=reply is None)
    return GameResult(os.fspath(script), reply, process.stdout(), process.stderr(), process.timed_out,
                      process.proc.returncode)


class GameController(PadControls):
    """A game in its own process, stepped by the test frame by frame.

    Input calls queue events for the frames to come: instant ones (press, release, move_mouse,
    mouse_down, mouse_up, scroll) happen on the next frame to run; ones that take frames (tap,
    type_text, click, drag) follow each other, each starting once the previous one is over.
    step(frames) runs the game for that many frames and waits until it is ready for the next.
    """

    def __init__(self, script, seed=0, timeout=DEFAULT_TIMEOUT, args=(), cwd=None, env=None):
        self.script = os.fspath(script)
        self.timeout = timeout
        self._process = _Process(script, dict(frames=None, seed=seed, lockstep=True), args=args, cwd=cwd, env=env)
        self._queued = {}          # frame -> events not yet sent
        self._cursor = 0           # where the next multi-frame action starts
        self._frame_number = 0     # frames run so far
        self._picture = None
        self._sounds = []
        self._printed = []
        self.outcome = None        # set once the game has ended
        self.error = None
        self._sync(self._process.receive(timeout))

    # -- state ------------------------------------------------------------------------------------
    def _sync(self, reply):
        if reply is None:
            self._process.finish(kill=True)
            self.outcome = "timeout" if self._process.timed_out else "crash"
            if self.outcome == "crash":
                raise AssertionError(f"{self.script} died:\n{self._process.stderr()}")
            raise GameTimeout(f"{self.script} ran {self.timeout} s without calling update(); stopped at frame "
                              f"{self._frame_number}")
        self._frame_number = reply["frame"]
        picture = _picture(reply.get("picture"), self._frame_number)
        if picture is not None:
            self._picture = picture
        self._sounds += [Sound(*s) for s in reply.get("sounds", ())]
        self._printed.append(_printed_text(reply))
        if reply.get("ended"):
            self.outcome = reply.get("outcome")
            self.error = reply.get("error")
            self._process.finish()
            if self.outcome == "error":
                raise GameError(self.script, self._frame_number, self.error)

    @property
    def ended(self):
        return self.outcome is not None

    @property
    def frame_number(self):
        """Frames run so far; the next frame to run has this number."""
        return self._frame_number

    def frame(self):
        """The game's current picture: what it drew after the input of every frame run so far."""
        if self._picture is None:
            raise RuntimeError("the game has not opened a window yet")
        return self._picture

    def pixel(self, x, y):
        """0xFFRRGGBB of the current picture at (x, y)."""
        return self.frame().pixel(x, y)

    def sounds(self):
        """Every sound started so far, as Sound(frame, kind, frequency, duration, file)."""
        return list(self._sounds)

    def stdout(self):
        """What the game printed so far."""
        return "".join(self._printed)

    def check_golden(self, golden, tolerance=0, max_pixels=0, update=None):
        """Compares the current picture with a golden PNG (see vandrel.testing.check_golden)."""
        check_golden(self.frame(), golden, tolerance, max_pixels, update)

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
        """Runs `frames` frames (with the queued input) and returns the picture after them."""
        if isinstance(frames, bool) or not isinstance(frames, int) or frames < 0:
            raise ValueError(f"step() takes a number of frames >= 0, got {frames!r}")
        if self.ended:
            raise RuntimeError(f"{self.script} has ended ({self.outcome}) at frame {self._frame_number}")
        end = self._frame_number + frames
        batch = {f: self._queued.pop(f) for f in sorted(self._queued) if f < end}
        self._process.send(("step", frames, batch))
        self._sync(self._process.receive(self.timeout))
        return self._picture

    def run_until_ended(self, max_frames=DEFAULT_FRAMES):
        """Steps until the game ends on its own, at most max_frames; True if it ended."""
        left = max_frames
        while not self.ended and left > 0:
            self.step(1)
            left -= 1
        return self.ended

    def close(self):
        """Stops the game (if it still runs) and waits for its process."""
        if not self.ended:
            self._process.send(("stop",))
            reply = self._process.receive(self.timeout)
            if reply is not None:
                self._sounds += [Sound(*s) for s in reply.get("sounds", ())]
                self._printed.append(_printed_text(reply))
            self.outcome = "stopped"
            self._process.finish(kill=reply is None)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def start_game(script, seed=0, timeout=DEFAULT_TIMEOUT, args=(), cwd=None, env=None):
    """A GameController for `script`; use it in a with-block or call close()."""
    return GameController(script, seed=seed, timeout=timeout, args=args, cwd=cwd, env=env)
