"""Recording the input of a real session to a small text file, replaying it, and finding a class's
games in a folder.

A recording is an input plan (vandrel.testing.plan) holding only what changed, frame by frame,
with a header that gives the frame count and the random seed, and a checksum of the last picture:

    # vandrel input recording: frames 312 seed 0
    0 move 120 80
    14 down UP
    31 up UP
    40 mouse_down left
    # end: frames 312 picture crc32 5a1f03c2

The session itself runs in test mode (the game sees exactly 1/fps per frame and seeded random
numbers) while the toolkit paces it in real time for the player, so the replay shows the same
frames as the session, bit for bit.
"""
import os
import pathlib
import re
import zlib

from .plan import Plan, as_plan
from .runner import DEFAULT_TIMEOUT, GameResult, _Process, run_game

_HEADER = re.compile(r"#\s*vandrel input recording:\s*frames\s+(\d+)\s+seed\s+(\d+)")
_END = re.compile(r"#\s*end:\s*frames\s+(\d+)\s+picture crc32\s+([0-9a-f]+)")


def picture_crc(frame):
    """Checksum of a picture's pixels, as recordings store it."""
    return format(zlib.crc32(frame.rgb) & 0xFFFFFFFF, "08x") if frame is not None else "none"


def record_game(script, path, seed=0, frames=None, args=(), cwd=None, plan=None, realtime=True):
    """Runs `script` in a real window for a person to play and writes the input to `path`.

    The session ends when the game ends (or after `frames` frames). Returns the GameResult.
    A `plan` adds scripted input to the player's (the recording holds both); realtime=False drops
    the pacing, for sessions that only a plan plays.
    """
    events = as_plan(plan).events(frames)
    config = dict(frames=frames, events=events, capture=[], seed=seed, lockstep=False,
                  record=os.path.abspath(path), realtime=realtime)
    # The player sees what the game prints, as in a normal run.
    process = _Process(script, config, args=args, cwd=cwd, headless=False, capture=False)
    reply = None
    while reply is None and process.proc.poll() is None:
        reply = process.receive(3600)
    if reply is None:
        reply = process.receive(1)
    process.finish(kill=reply is None)
    return GameResult(os.fspath(script), reply, process.stdout(), process.stderr(), False, process.proc.returncode)


def load_recording(path):
    """(plan, frames, seed, crc of the last picture or None) of a recording file."""
    text = pathlib.Path(path).read_text(encoding="utf-8")
    header = _HEADER.search(text)
    if not header:
        raise ValueError(f"{path} is not a vandrel input recording (no '# vandrel input recording' header)")
    end = _END.search(text)
    return Plan.loads(text), int(header.group(1)), int(header.group(2)), end.group(2) if end else None


def replay(script, path, screenshots=(), timeout=DEFAULT_TIMEOUT, args=(), cwd=None):
    """Replays a recording in test mode; the GameResult has `matches_recording` (the last picture
    has the recorded checksum)."""
    plan, frames, seed, crc = load_recording(path)
    result = run_game(script, plan, frames=max(frames, 1), screenshots=screenshots, seed=seed, timeout=timeout,
                      args=args, cwd=cwd)
    result.matches_recording = crc is not None and picture_crc(result.last_frame) == crc
    return result


def games_in(folder, pattern="*.py"):
    """The games of a class: every script in `folder` matching `pattern` (not starting with "_" or
    "test_"), and every sub-folder with a main.py, sorted by name."""
    folder = pathlib.Path(folder)
    games = [p for p in folder.glob(pattern) if p.is_file() and not p.name.startswith(("_", "test_"))]
    games += [p / "main.py" for p in folder.iterdir() if p.is_dir() and (p / "main.py").is_file()]
    return sorted(games, key=lambda p: str(p))
