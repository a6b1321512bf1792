"""Gamepads in input plans and the game controller.

A scripted pad is one of SDL's virtual pads: the game finds it with get_pad_count() and reads it
with is_pad_down() and get_pad_axis() exactly as it would a pad in a USB port. In test mode only
virtual pads count, so a run does not depend on what is plugged into the machine. Pads are
numbered from 0; scripting pad 1 connects pads 0 and 1.

Plan entries (the pad number is optional and 0 by default):

    (5, "pad_down", "A")             held from frame 5 ...
    (9, "pad_up", "A")               ... until frame 9
    (12, "pad_tap", "START", 1)      down on frame 12, up on frame 13, on pad 1
    (20, "stick", "left", 1.0, 0)    the left stick pushed right; (x, y) from -1 to 1, y down
    (30, "trigger", "right", 0.5)    the right trigger half pressed; 0 to 1
    (0, "pad_connect", 1)            pads 0 and 1 plugged in, nothing held

A recording (vandrel.testing.record) writes the player's pads in these entries: a pad's connection
when it first shows, its buttons as downs and ups, its sticks and triggers as read before the dead
zone, so the replay's virtual pads hand the game the very same values. A replayed pad is named as
every virtual pad is, and one unplugged during the session stays connected in the replay.

Buttons are named as the PAD_* constants without the prefix, in any case: A, B, X, Y, BACK, GUIDE,
START, LEFT_STICK, RIGHT_STICK, LEFT_SHOULDER, RIGHT_SHOULDER, UP, DOWN, LEFT, RIGHT.
"""
import math

PAD_BUTTONS = {name: code for code, name in enumerate(
    ("A", "B", "X", "Y", "BACK", "GUIDE", "START", "LEFT_STICK", "RIGHT_STICK", "LEFT_SHOULDER",
     "RIGHT_SHOULDER", "UP", "DOWN", "LEFT", "RIGHT"))}
STICKS = {"left": (0, 1), "right": (2, 3)}
TRIGGERS = {"left": 4, "right": 5}
PAD_ACTIONS = ("pad_down", "pad_up", "pad_tap", "stick", "trigger", "pad_connect")
BUTTON_OF_CODE = list(PAD_BUTTONS)
MAX_PADS = 8


def pad_button_code(button):
    """The PAD_* code of a button given as a code, "A", "PAD_A" or "start"; ValueError if none."""
    if isinstance(button, int) and not isinstance(button, bool) and 0 <= button < len(PAD_BUTTONS):
        return button
    if isinstance(button, str):
        name = button.strip().upper()
        name = name[4:] if name.startswith("PAD_") else name
        if name in PAD_BUTTONS:
            return PAD_BUTTONS[name]
    raise ValueError(f"unknown pad button {button!r}: use a PAD_* constant or one of {', '.join(PAD_BUTTONS)}")


def _pad_number(args, index):
    pad = args[index] if len(args) > index else 0
    if isinstance(pad, str) and pad.strip().isdigit():
        pad = int(pad)
    if not isinstance(pad, int) or isinstance(pad, bool) or not 0 <= pad < MAX_PADS:
        raise ValueError(f"the pad must be a number from 0 to {MAX_PADS - 1}, got {pad!r}")
    return pad


def _amount(value, low, what):
    try:
        number = float(value)  # the text form keeps "0.5" as text
    except (TypeError, ValueError):
        number = math.nan
    if isinstance(value, bool) or not low <= number <= 1:
        raise ValueError(f"{what} must be a number from {low:g} to 1, got {value!r}")
    return number


def _side(value, table, what):
    side = value.strip().lower() if isinstance(value, str) else value
    if side not in table:
        raise ValueError(f"unknown {what} {value!r}: use 'left' or 'right'")
    return side


def expand_pad(action, args, start):
    """The low-level events of one pad action from frame `start`: ("pad", pad, button, down),
    ("axis", pad, axis, value) and ("pad_connect", pad)."""
    def need(count, optional=1):
        if not count <= len(args) <= count + optional:
            raise ValueError(f"'{action}' takes {count} to {count + optional} arguments, got {len(args)}")

    if action in ("pad_down", "pad_up", "pad_tap"):
        need(1)
        button, pad = pad_button_code(args[0]), _pad_number(args, 1)
        if action == "pad_tap":
            return [(start, ("pad", pad, button, True)), (start + 1, ("pad", pad, button, False))]
        return [(start, ("pad", pad, button, action == "pad_down"))]
    if action == "pad_connect":
        need(0)
        return [(start, ("pad_connect", _pad_number(args, 0)))]
    if action == "stick":
        need(3)
        x_axis, y_axis = STICKS[_side(args[0], STICKS, "stick")]
        x, y = _amount(args[1], -1, "the stick's x"), _amount(args[2], -1, "the stick's y")
        pad = _pad_number(args, 3)
        return [(start, ("axis", pad, x_axis, x)), (start, ("axis", pad, y_axis, y))]
    if action == "trigger":
        need(2)
        axis = TRIGGERS[_side(args[0], TRIGGERS, "trigger")]
        return [(start, ("axis", _pad_number(args, 2), axis, _amount(args[1], 0, "the trigger")))]
    raise ValueError(f"unknown pad action {action!r}")


def apply_pad(hooks, engine, event):
    """Hands one low-level pad event to the engine; False when it was not a pad event."""
    if event[0] == "pad":
        hooks._script_pad_button(engine, event[1], event[2], event[3])
    elif event[0] == "axis":
        hooks._script_pad_axis(engine, event[1], event[2], event[3])
    elif event[0] == "pad_connect":
        hooks._script_pad_connect(engine, event[1])
    else:
        return False
    return True


def pad_changes(frame, pads, old):
    """The entries that take the pads from `old` to `pads` on `frame`; both map a pad's number to
    (buttons down, buttons let go and pressed again since the last update, axes before the dead
    zone)."""
    entries = []
    for number, (down, bounced, axes) in sorted(pads.items()):
        if number in old:
            old_down, _, old_axes = old[number]
        else:
            entries.append((frame, "pad_connect", number))
            old_down, old_axes = set(), (0.0,) * len(axes)
        # As for keys: a button down at both updates but pressed again is written as an up and a
        # down on the same frame, which replays as the same two edges.
        again = bounced & old_down
        entries += [(frame, "pad_up", BUTTON_OF_CODE[b], number) for b in sorted((old_down - down) | again)]
        entries += [(frame, "pad_down", BUTTON_OF_CODE[b], number) for b in sorted((down - old_down) | again)]
        for side, (x, y) in STICKS.items():
            if (axes[x], axes[y]) != (old_axes[x], old_axes[y]):
                entries.append((frame, "stick", side, axes[x], axes[y], number))
        for side, axis in TRIGGERS.items():
            if axes[axis] != old_axes[axis]:
                entries.append((frame, "trigger", side, axes[axis], number))
    return entries


def pad_state(hooks, engine):
    """The engine's pads in the form pad_changes takes."""
    return {number: (set(down), set(bounced), axes) for number, down, bounced, axes in hooks._pad_state(engine)}


class PadPlanSteps:
    """The pad builders of Plan (mixed in), each returning the plan so that calls chain."""

    def press_pad(self, frame, button, pad=0):
        return self.add(frame, "pad_down", button, pad)

    def release_pad(self, frame, button, pad=0):
        return self.add(frame, "pad_up", button, pad)

    def tap_pad(self, frame, button, pad=0):
        return self.add(frame, "pad_tap", button, pad)

    def move_stick(self, frame, stick, x, y, pad=0):
        return self.add(frame, "stick", stick, x, y, pad)

    def set_trigger(self, frame, trigger, amount, pad=0):
        return self.add(frame, "trigger", trigger, amount, pad)

    def connect_pad(self, frame, pad=0):
        return self.add(frame, "pad_connect", pad)


class PadControls:
    """The pad methods of GameController (mixed in): each takes effect at the next step."""

    def press_pad(self, button, pad=0):
        return self._queue("pad_down", button, pad, instant=True)

    def release_pad(self, button, pad=0):
        return self._queue("pad_up", button, pad, instant=True)

    def tap_pad(self, button, pad=0):
        return self._queue("pad_tap", button, pad, instant=False)

    def move_stick(self, stick, x, y, pad=0):
        return self._queue("stick", stick, x, y, pad, instant=True)

    def set_trigger(self, trigger, amount, pad=0):
        return self._queue("trigger", trigger, amount, pad, instant=True)

    def connect_pad(self, pad=0):
        return self._queue("pad_connect", pad, instant=True)
