"""The process a game runs in under the test toolkit (started by vandrel.testing.runner).

The game script runs unmodified. Its engine class is replaced by a subclass that turns on the
engine's test mode, lays the planned input over each update, keeps the frame limit, notes the
sounds started and hands pictures to the parent process.

Frame f is the game's (f + 1)-th update(): it shows picture f (drawn before that call) and hands
the game the input of frame f. A sound started while the game has made f updates belongs to
frame f.
"""
import mmap
import os
import random
import runpy
import signal
import struct
import sys
import time
import traceback
import zlib
from multiprocessing.connection import Connection

from vandrel.testing.frame import Frame
from vandrel.testing.pads import apply_pad, pad_changes, pad_state
from vandrel.testing.plan import BUTTON_NAMES, KEY_NAMES, Plan


class StopGame(BaseException):
    """Ends a game that keeps calling update() past its frame limit, or that the test stopped.

    A BaseException, so that a game's own `except Exception` does not swallow it.
    """


class _Tee:
    """The game's sys.stdout: passes text on and keeps it for the replies, so that the test has
    every line printed up to the frame it waits for."""

    def __init__(self, stream):
        self.stream = stream
        self.parts = []

    def write(self, text):
        self.parts.append(text)
        return self.stream.write(text)

    def take(self):
        text = "".join(self.parts)
        self.parts.clear()
        return text

    def __getattr__(self, name):
        return getattr(self.stream, name)


class _Harness:
    """The toolkit's side of one game: its frames, planned input, sounds and replies."""

    def __init__(self, config, replies, commands, count):
        self.config = config
        self.count = count                     # shared with the test: the updates so far
        self.replies = replies
        self.commands = commands
        self.updates = 0                       # update() calls so far
        self.limit = config["frames"]          # None in lock-step: the test decides
        self.events = dict(config.get("events", {}))
        self.capture = set(config.get("capture", ()))
        self.lockstep = config.get("lockstep", False)
        self.target = 0                        # lock-step: updates the test asked for so far
        self.pictures = {}                     # frame -> (width, height, bytes)
        self.sounds = []                       # (frame, kind, frequency, duration, file)
        self.sent_sounds = 0
        self.engine = None
        self.hooks = None
        self.realtime = config.get("realtime", False)
        self.next_due = None                   # real time of the next frame when pacing for a player
        self.recording = [] if config.get("record") else None
        self.seen = None                       # input state at the last update, when recording
        self.seen_pads = {}                    # the pads at the last update, when recording
        self.last_sign = time.monotonic()      # when the test last heard from this process

    # -- the game's engine ------------------------------------------------------------------------
    def adopt(self, engine, hooks):
        self.engine, self.hooks = engine, hooks
        hooks._test_mode(engine, True)
        if self.recording is not None:
            hooks._record_real_pads(engine)

    def picture(self, engine):
        """(width, height, B G R A bytes) of the engine's frame; None once it was closed."""
        try:
            return engine.__class__._hooks._frame_bytes(engine)
        except ValueError:
            return None

    def closing(self):
        return self.limit is not None and self.updates >= self.limit

    def before_update(self, engine):
        self.engine, self.hooks = engine, engine.__class__._hooks
        frame = self.updates
        if self.limit is not None and frame >= self.limit:
            raise StopGame(f"frame limit of {self.limit} reached")
        if self.lockstep:
            while frame >= self.target:
                self.send_state(engine, ended=False)
                self.obey(self.commands.recv())
        if frame in self.capture:
            self.pictures[frame] = self.picture(engine)
        for event in self.events.pop(frame, ()):
            self.apply(engine, event)

    def after_update(self, engine):
        self.updates += 1
        struct.pack_into("<Q", self.count, 0, self.updates)
        # The test's time-out counts from the last sign of life: a long run is not a hang.
        now = time.monotonic()
        if now - self.last_sign > 0.5:
            self.replies.send({"alive": self.updates})
            self.last_sign = now
        if self.recording is not None:
            self.note_changes(engine, self.updates - 1)

    def note_changes(self, engine, frame):
        """Adds to the recording what changed in the input the update just handed the game."""
        keys = {code for code in KEY_NAMES if engine.is_key_down(code)}
        buttons = {b for b in BUTTON_NAMES if engine.is_mouse_down(b)}
        pointer = (engine.get_mouse_x(), engine.get_mouse_y())
        old_keys, old_buttons, old_pointer = self.seen or (set(), set(), None)
        entries = self.recording
        if pointer != old_pointer:
            entries.append((frame, "move") + pointer)
        # A key held at both updates but pressed at the second went up and down in between: it is
        # written as an up and a down on the same frame, which replays as the same two edges.
        again = {code for code in keys & old_keys if engine.is_key_pressed(code)}
        clicked_again = {b for b in buttons & old_buttons if engine.is_mouse_pressed(b)}
        entries += [(frame, "up", KEY_NAMES[code]) for code in sorted((old_keys - keys) | again)]
        entries += [(frame, "down", KEY_NAMES[code]) for code in sorted((keys - old_keys) | again)]
        entries += [(frame, "mouse_up", BUTTON_NAMES[b]) for b in sorted((old_buttons - buttons) | clicked_again)]
        entries += [(frame, "mouse_down", BUTTON_NAMES[b]) for b in sorted((buttons - old_buttons) | clicked_again)]
        wheel = engine.get_mouse_wheel_delta()
        if wheel:
            entries.append((frame, "wheel", int(wheel / 120)))
        self.seen = (keys, buttons, pointer)
        pads = pad_state(self.hooks, engine)
        entries += pad_changes(frame, pads, self.seen_pads)
        self.seen_pads = pads

    def pace(self, fps):
        """Waits for the next frame in real time (the engine's test clock does not sleep)."""
        period = 1.0 / (fps if fps >= 1 else 60)
        now = time.perf_counter()
        if self.next_due is None or now >= self.next_due:
            self.next_due = now + period
            return
        time.sleep(self.next_due - now)
        self.next_due += period

    def apply(self, engine, event):
        hooks = self.hooks
        kind = event[0]
        if kind == "key":
            hooks._script_key(engine, event[1], event[2])
        elif kind == "button":
            hooks._script_mouse_button(engine, event[1], event[2])
        elif kind == "move":
            hooks._script_mouse_move(engine, event[1], event[2])
        elif kind == "wheel":
            hooks._script_wheel(engine, event[1])
        else:
            apply_pad(hooks, engine, event)

    def obey(self, command):
        if command[0] == "step":
            _, frames, events = command
            self.target += frames
            for frame, frame_events in events.items():
                self.events.setdefault(frame, []).extend(frame_events)
        elif command[0] == "stop":
            raise StopGame("stopped by the test")

    def sound(self, kind, frequency=None, duration=None, file=None):
        self.sounds.append((self.updates, kind, frequency, duration, file))

    # -- replies to the test ----------------------------------------------------------------------
    def send_state(self, engine, ended, **extra):
        new_sounds = self.sounds[self.sent_sounds:]
        self.sent_sounds = len(self.sounds)
        picture = self.picture(engine) if engine is not None else None
        sys.stdout.flush()
        self.last_sign = time.monotonic()
        self.replies.send(dict(frame=self.updates, picture=picture, sounds=new_sounds, ended=ended,
                               stdout=_TEE.take(), **extra))


def _argument(args, kwargs, index, name, default=None):
    if len(args) > index:
        return args[index]
    return kwargs.get(name, default)


def _harness_class(base, hooks, harness):
    class Vandrel(base):
        _hooks = hooks

        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            harness.adopt(self, hooks)

        def update(self, *args, **kwargs):
            harness.before_update(self)
            result = super().update(*args, **kwargs)
            harness.after_update(self)
            return result

        def wait_frame(self, *args, **kwargs):
            result = super().wait_frame(*args, **kwargs)
            if harness.realtime:
                fps = _argument(args, kwargs, 0, "fps", 60)
                harness.pace(int(fps) if isinstance(fps, (int, float)) else 60)
            return result

        def is_closed(self, *args, **kwargs):
            return harness.closing() or super().is_closed(*args, **kwargs)

        def play_beep(self, *args, **kwargs):
            result = super().play_beep(*args, **kwargs)
            harness.sound("beep", frequency=_argument(args, kwargs, 0, "frequency"),
                          duration=_argument(args, kwargs, 1, "duration"))
            return result

        def play_wav(self, *args, **kwargs):
            result = super().play_wav(*args, **kwargs)
            harness.sound("wav", file=os.fspath(_argument(args, kwargs, 0, "filename")))
            return result

        def play_music(self, *args, **kwargs):
            result = super().play_music(*args, **kwargs)
            harness.sound("music", file=os.fspath(_argument(args, kwargs, 0, "filename")))
            return result

    Vandrel.__qualname__ = base.__qualname__
    Vandrel.__module__ = base.__module__
    Vandrel.__doc__ = base.__doc__
    return Vandrel


def _install(harness, seed):
    """Replaces the engine class of every engine module that can be imported."""
    engines = []
    try:
        import vandrel
        from vandrel import _vandrel as native
        if hasattr(native, "_script_key"):
            engines.append((vandrel, native.Vandrel, native))
    except ImportError:
        pass
    if not engines:
        raise RuntimeError("no engine module with test hooks could be imported (is the build on PYTHONPATH?)")
    for module, base, hooks in engines:
        # The first engine of a process seeds rand() with the time; make it now, then seed.
        base()
        hooks._seed_random(seed)
        module.Vandrel = _harness_class(base, hooks, harness)


class _Places:
    """Maps the files of the game's fresh copy back to the student's own, and finds the line in the
    game's own files where something happened."""

    def __init__(self, config):
        self.copy = os.path.dirname(os.path.abspath(config["script"]))
        self.origin = os.path.abspath(config.get("origin") or self.copy)
        self.toolkit = os.path.dirname(os.path.abspath(__file__))

    def original(self, filename):
        path = os.path.abspath(filename)
        if path == self.copy or path.startswith(self.copy + os.sep):
            return self.origin + path[len(self.copy):]
        return filename

    def frames(self, summary):
        """The frames of a traceback or stack without the toolkit's own, in the student's files."""
        kept = []
        for frame in summary:
            if os.path.abspath(frame.filename).startswith(self.toolkit) or "runpy" in frame.filename:
                continue
            # The column positions (where Python has them) keep the ^^^ under the failing part.
            columns = {name: getattr(frame, name) for name in ("end_lineno", "colno", "end_colno")
                       if hasattr(frame, name)}
            kept.append(traceback.FrameSummary(self.original(frame.filename), frame.lineno, frame.name,
                                               line=frame.line, lookup_line=False, **columns))
        return kept

    def in_game(self, frames):
        """(file, line) of the innermost frame in the game's folder, else of the innermost frame."""
        for frame in reversed(frames):
            if frame.filename.startswith(self.origin + os.sep):
                return frame.filename, frame.lineno
        return (frames[-1].filename, frames[-1].lineno) if frames else None


def _game_failure(error, places):
    """The traceback text without the toolkit's own frames, and what the test's reports need:
    the exception's type, the first line of its message, the student's file and line."""
    frames = places.frames(traceback.extract_tb(error.__traceback__))
    lines = ["Traceback (most recent call last):\n"] + traceback.format_list(frames)
    lines += traceback.format_exception_only(type(error), error)
    message = str(error)
    where = places.in_game(frames)
    if isinstance(error, SyntaxError):
        message = error.msg or ""
        if error.filename:
            where = (places.original(error.filename), error.lineno)
    file, line = where or (None, None)
    failure = dict(type=type(error).__name__, message=message.strip().splitlines()[0] if message.strip() else "",
                   file=file, line=line)
    return "".join(lines), failure


def _report_hang(harness, replies, places):
    """Answers the test's SIGUSR1 (sent when the game stopped calling update()) with where the game
    is stuck, then ends the process: the handler runs between two lines of the game's loop."""
    def handler(signum, frame):
        stack = places.frames(traceback.extract_stack(frame))
        try:
            replies.send(dict(hung=True, frame=harness.updates, where=places.in_game(stack), stdout=_TEE.take()))
        finally:
            os._exit(3)
    return handler


def _write_recording(path, harness, last):
    text = Plan(harness.recording, frames=harness.updates, seed=harness.config["seed"]).dumps()
    crc = "none"
    if last is not None and last[0] > 0:
        crc = format(zlib.crc32(Frame.from_bgra(*last).rgb) & 0xFFFFFFFF, "08x")
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
        out.write(f"# end: frames {harness.updates} picture crc32 {crc}\n")


_TEE = _Tee(sys.stdout)


def main():
    sys.stdout = _TEE
    commands = Connection(int(sys.argv[1]), writable=False)
    replies = Connection(int(sys.argv[2]), readable=False)
    count = mmap.mmap(int(sys.argv[3]), 8)
    config = commands.recv()
    harness = _Harness(config, replies, commands, count)
    places = _Places(config)
    if hasattr(signal, "SIGUSR1"):
        signal.signal(signal.SIGUSR1, _report_hang(harness, replies, places))
    seed = config["seed"]
    random.seed(seed)
    _install(harness, seed)
    replies.send({"alive": 0})  # the engine is loaded: from here on the game's own time counts

    script = os.path.abspath(config["script"])
    folder = os.path.dirname(script)
    os.chdir(config.get("cwd") or folder)
    sys.path.insert(0, folder)
    sys.argv = [script] + list(config.get("args", ()))

    outcome, error, failure, exit_code = "finished", None, None, 0
    try:
        runpy.run_path(script, run_name="__main__")
    except StopGame:
        outcome = "limit" if not harness.lockstep else "stopped"
    except SystemExit as leaving:
        code = leaving.code
        exit_code = code if isinstance(code, int) else (0 if code is None else 1)
        if exit_code != 0:
            outcome = "exit"
            if not isinstance(code, int):
                print(code, file=sys.stderr)
    except BaseException as raised:  # noqa: B902 - every failure of the game is reported
        outcome, exit_code = "error", 1
        error, failure = _game_failure(raised, places)
    # The last picture the game drew, whether or not an update showed it.
    engine = harness.engine
    last = harness.picture(engine) if engine is not None else None
    sys.stdout.flush()
    sys.stderr.flush()
    if harness.recording is not None:
        _write_recording(config["record"], harness, last)
    new_sounds = harness.sounds[harness.sent_sounds:]
    replies.send(dict(frame=harness.updates, picture=last, sounds=new_sounds, ended=True, stdout=_TEE.take(),
                      outcome=outcome, error=error, failure=failure, exit_code=exit_code, pictures=harness.pictures))


if __name__ == "__main__":
    main()
