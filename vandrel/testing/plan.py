"""Input plans: what a test presses, types and clicks, frame by frame.

Frames are counted from 0: the input of frame n is what the game sees after its (n + 1)-th
update(), and the picture of frame n is what that update showed.

An entry is a tuple (frame, action, arguments...):

    (0, "tap", "SPACE")              down on frame 0, up on frame 1
    (2, "hold", "RIGHT", 30)         down on frame 2, up on frame 32
    (5, "down", "UP")                held from frame 5 ...
    (40, "up", "UP")                 ... until frame 40
    (50, "type", "HELLO 2")          one tap per character, two frames each
    (60, "move", 100, 80)            the pointer, in framebuffer pixels
    (61, "mouse_down", "left")       and (62, "mouse_up", "left")
    (70, "click", 100, 80)           move, button down, up on the next frame; button optional
    (80, "drag", 10, 10, 200, 10)    press at the start, move in 10 steps, release; steps optional
    (90, "wheel", -2)                notches, positive away from the user

Gamepads have their own entries ("pad_down", "pad_up", "pad_tap", "stick", "trigger",
"pad_connect"): see vandrel.testing.pads.

The same entries, one per line, are the text form that recordings use ("12 tap SPACE"). A
recording's header line ("# vandrel input recording: frames 312 seed 7") gives the plan loaded
from it its `frames` and `seed`.
"""
import re
import shlex

from .pads import PAD_ACTIONS, PadPlanSteps, expand_pad

KEY_CODES = {"BACK": 8, "BACKSPACE": 8, "TAB": 9, "ENTER": 13, "RETURN": 13, "SHIFT": 16,
             "CONTROL": 17, "CTRL": 17, "ESCAPE": 27, "SPACE": 32, "LEFT": 37, "UP": 38,
             "RIGHT": 39, "DOWN": 40, "SUBTRACT": 109, "ADD": 110}
KEY_CODES.update({chr(c): c for c in range(ord("A"), ord("Z") + 1)})
KEY_CODES.update({chr(c): c for c in range(ord("0"), ord("9") + 1)})
KEY_CODES.update({f"F{n}": 111 + n for n in range(1, 13)})
# The name a recording writes for each code.
KEY_NAMES = {}
for _name, _code in KEY_CODES.items():
    KEY_NAMES.setdefault(_code, _name)

BUTTONS = {"left": 0, "right": 1, "middle": 2}
BUTTON_NAMES = {code: name for name, code in BUTTONS.items()}

# What type_text can produce: the text field turns key codes into bytes, so letters come out as
# capitals whichever case the test writes.
_TYPED = {" ": 32, "\n": 13, "\b": 8, "\t": 9}

ACTIONS = ("down", "up", "tap", "hold", "type", "move", "mouse_down", "mouse_up", "click", "drag", "wheel")
DEFAULT_DRAG_STEPS = 10
_KEY_ACTIONS = ("down", "up", "tap", "hold")  # their first argument is a key, which stays text in the text form
RECORDING_HEADER = re.compile(r"#\s*vandrel input recording:\s*frames\s+(\d+)\s+seed\s+(-?\d+)")


def key_code(key):
    """The KEY_* code of a key given as a code, "SPACE", "KEY_SPACE" or "a"; ValueError if none."""
    if isinstance(key, bool):
        raise ValueError(f"unknown key {key!r}")
    if isinstance(key, int):
        if key in KEY_NAMES:
            return key
        raise ValueError(f"unknown key code {key}: no key on the keyboard gives it")
    if isinstance(key, str):
        name = key.strip().upper()
        if name.startswith("KEY_"):
            name = name[4:]
        if name in KEY_CODES:
            return KEY_CODES[name]
    raise ValueError(f"unknown key {key!r}: use a KEY_* constant or a name such as 'SPACE', 'A', 'UP', 'F1'")


def button_code(button):
    if isinstance(button, str) and button.lower() in BUTTONS:
        return BUTTONS[button.lower()]
    if isinstance(button, int) and not isinstance(button, bool) and button in BUTTON_NAMES:
        return button
    raise ValueError(f"unknown mouse button {button!r}: use 'left', 'right', 'middle' or 0, 1, 2")


def typed_code(char):
    if char in _TYPED:
        return _TYPED[char]
    if char.isascii() and char.isalnum():
        return ord(char.upper())
    raise ValueError(f"{char!r} cannot be typed: a text field takes letters, digits, space, newline and backspace")


def _whole(value, what):
    if isinstance(value, bool) or not isinstance(value, (int, float)) or value != int(value):
        raise ValueError(f"{what} must be a whole number, got {value!r}")
    return int(value)


def expand(action, args, start):
    """The low-level events of one action starting at frame `start`, as (frame, event) pairs.

    Events: ("key", code, down), ("button", index, down), ("move", x, y), ("wheel", notches).
    Raises ValueError for an unknown action, key or button, or wrong arguments.
    """
    def need(count, optional=0):
        if not count <= len(args) <= count + optional:
            wanted = f"{count}" if not optional else f"{count} to {count + optional}"
            raise ValueError(f"'{action}' takes {wanted} arguments, got {len(args)}")

    if action in PAD_ACTIONS:
        return expand_pad(action, args, start)
    if action in ("down", "up"):
        need(1)
        return [(start, ("key", key_code(args[0]), action == "down"))]
    if action == "tap":
        need(1)
        code = key_code(args[0])
        return [(start, ("key", code, True)), (start + 1, ("key", code, False))]
    if action == "hold":
        need(2)
        code, frames = key_code(args[0]), _whole(args[1], "the number of frames to hold")
        if frames < 1:
            raise ValueError(f"a key is held for at least 1 frame, got {frames}")
        return [(start, ("key", code, True)), (start + frames, ("key", code, False))]
    if action == "type":
        need(1)
        if not isinstance(args[0], str):
            raise ValueError(f"'type' needs a text, got {args[0]!r}")
        events = []
        for i, char in enumerate(args[0]):
            code = typed_code(char)
            events += [(start + 2 * i, ("key", code, True)), (start + 2 * i + 1, ("key", code, False))]
        return events
    if action == "move":
        need(2)
        return [(start, ("move", _whole(args[0], "x"), _whole(args[1], "y")))]
    if action in ("mouse_down", "mouse_up"):
        need(0, 1)
        button = button_code(args[0] if args else "left")
        return [(start, ("button", button, action == "mouse_down"))]
    if action == "click":
        need(2, 1)
        button = button_code(args[2] if len(args) > 2 else "left")
        move = ("move", _whole(args[0], "x"), _whole(args[1], "y"))
        return [(start, move), (start, ("button", button, True)), (start + 1, ("button", button, False))]
    if action == "drag":
        need(4, 2)
        x1, y1, x2, y2 = (_whole(a, n) for a, n in zip(args, ("x1", "y1", "x2", "y2")))
        steps = _whole(args[4], "steps") if len(args) > 4 else DEFAULT_DRAG_STEPS
        if steps < 1:
            raise ValueError(f"a drag needs at least 1 step, got {steps}")
        button = button_code(args[5] if len(args) > 5 else "left")
        events = [(start, ("move", x1, y1)), (start, ("button", button, True))]
        for step in range(1, steps + 1):
            # Integer steps that land exactly on the end point.
            events.append((start + step, ("move", x1 + (x2 - x1) * step // steps, y1 + (y2 - y1) * step // steps)))
        events.append((start + steps + 1, ("button", button, False)))
        return events
    if action == "wheel":
        need(1)
        return [(start, ("wheel", _whole(args[0], "notches")))]
    raise ValueError(f"unknown action {action!r}: use one of {', '.join(ACTIONS + PAD_ACTIONS)}")


def _describe(index, entry):
    return f"input plan entry {index} {tuple(entry)!r}"


class Plan(PadPlanSteps):
    """An ordered list of input entries with absolute frame numbers (see the module docstring).

    `frames` and `seed` are None, or, for a plan loaded from a recording, the recorded session's
    frame count and random seed, which run_game uses unless it is given others.
    """

    def __init__(self, entries=(), frames=None, seed=None):
        self.entries = [tuple(entry) for entry in entries]
        self.frames, self.seed = frames, seed

    # Builders, each returning the plan so that calls chain.
    def add(self, frame, action, *args):
        self.entries.append((frame, action) + args)
        return self

    def down(self, frame, key):
        return self.add(frame, "down", key)

    def up(self, frame, key):
        return self.add(frame, "up", key)

    def tap(self, frame, key):
        return self.add(frame, "tap", key)

    def hold(self, frame, key, frames):
        return self.add(frame, "hold", key, frames)

    def type_text(self, frame, text):
        return self.add(frame, "type", text)

    def move_mouse(self, frame, x, y):
        return self.add(frame, "move", x, y)

    def click(self, frame, x, y, button="left"):
        return self.add(frame, "click", x, y, button)

    def drag(self, frame, x1, y1, x2, y2, steps=DEFAULT_DRAG_STEPS, button="left"):
        return self.add(frame, "drag", x1, y1, x2, y2, steps, button)

    def wheel(self, frame, notches):
        return self.add(frame, "wheel", notches)

    def events(self, frames=None):
        """Low-level events by frame: {frame: [event, ...]}, in the order of the entries.

        With `frames`, every event must fall on frames 0 .. frames - 1. ValueError names the entry
        that is wrong.
        """
        by_frame = {}
        for index, entry in enumerate(self.entries):
            try:
                if len(entry) < 2:
                    raise ValueError("an entry is (frame, action, arguments...)")
                frame, action, args = entry[0], entry[1], entry[2:]
                frame = _whole(frame, "the frame")
                if frame < 0:
                    raise ValueError(f"frame {frame} is negative; frames count from 0")
                pairs = expand(action, args, frame)
                last = max(f for f, _ in pairs) if pairs else frame
                if frames is not None and last >= frames:
                    raise ValueError(f"frame {last} is past the end: the run has frames 0 to {frames - 1}")
            except ValueError as error:
                raise ValueError(f"{_describe(index, entry)}: {error}") from None
            for f, event in pairs:
                by_frame.setdefault(f, []).append(event)
        return by_frame

    # Text form: one entry per line, "#" starts a comment.
    def dumps(self):
        if self.frames is not None and self.seed is not None:
            lines = [f"# vandrel input recording: frames {self.frames} seed {self.seed}"]
        else:
            lines = ["# vandrel input plan: frame action arguments"]
        for entry in self.entries:
            if len(entry) >= 3 and entry[1] in _KEY_ACTIONS and isinstance(entry[2], int):
                entry = entry[:2] + (KEY_NAMES.get(entry[2], entry[2]),) + entry[3:]
            lines.append(" ".join(shlex.quote(str(part)) for part in entry))
        return "\n".join(lines) + "\n"

    def save(self, path):
        with open(path, "w", encoding="utf-8") as out:
            out.write(self.dumps())

    @classmethod
    def loads(cls, text):
        header = RECORDING_HEADER.search(text)
        entries = []
        for number, line in enumerate(text.splitlines(), 1):
            parts = shlex.split(line, comments=True)
            if not parts:
                continue
            values = []
            for i, part in enumerate(parts):
                # Numbers become numbers, except keys and texts ("tap 5" is the key 5).
                stays_text = (i >= 2 and parts[1] == "type") or (i == 2 and parts[1] in _KEY_ACTIONS)
                if i == 0 or (i >= 2 and not stays_text):
                    try:
                        part = int(part)
                    except ValueError:
                        pass
                values.append(part)
            if not isinstance(values[0], int):
                raise ValueError(f"line {number} {line!r}: a line starts with a frame number")
            entries.append(tuple(values))
        if header:
            return cls(entries, frames=int(header.group(1)), seed=int(header.group(2)))
        return cls(entries)

    @classmethod
    def load(cls, path):
        with open(path, encoding="utf-8") as source:
            return cls.loads(source.read())

    def __eq__(self, other):
        return isinstance(other, Plan) and (self.entries, self.frames, self.seed) == (other.entries, other.frames,
                                                                                        other.seed)

    def __repr__(self):
        extra = "".join(f", {name}={value!r}" for name, value in (("frames", self.frames), ("seed", self.seed))
                        if value is not None)
        return f"Plan({self.entries!r}{extra})"


def as_plan(plan):
    """A Plan from a Plan, a list of entries, a path to a plan file, or None."""
    if plan is None:
        return Plan()
    if isinstance(plan, Plan):
        return plan
    if isinstance(plan, (str, bytes)) or hasattr(plan, "__fspath__"):
        return Plan.load(plan)
    return Plan(plan)
