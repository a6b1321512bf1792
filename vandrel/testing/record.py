"""Recording the input of a real session to a small text file, and replaying it.

A recording is an input plan (vandrel.testing.plan) holding only what changed, frame by frame,
with a header that gives the frame count and the random seed, and a checksum of the last picture:

    # vandrel input recording: frames 312 seed 0
    0 move 120 80
    14 down UP
    31 up UP
    40 mouse_down left
    52 pad_down A 0
    # end: frames 312 picture crc32 5a1f03c2

Gamepads are recorded too (vandrel.testing.pads says how) and replayed on virtual pads.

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

_END = re.compile(r"#\s*end:\s*frames\s+(\d+)\s+picture crc32\s+([0-9a-f]+)")


def picture_crc(frame):
    """Checksum of a picture's pixels, as recordings store it."""
    return format(zlib.crc32(frame.rgb) & 0xFFFFFFFF, "08x") if frame is not None else "none"


def record_game(script, path, seed=0, frames=None, args=(), cwd=None, plan=None, realtime=True, fresh_folder=True):
    """Runs `script` in a real window for a person to play and writes the input to `path`.

    The session ends when the game ends (or after `frames` frames). Returns the GameResult.
    A `plan` adds scripted input to the player's (the recording holds both); realtime=False drops
    the pacing, for sessions that only a plan plays. Like a replay, the session runs in a fresh
    copy of the game's folder (fresh_folder=False: where it is), so that both start from the same
    files.
    """
    events = as_plan(plan).events(frames)
    config = dict(frames=frames, events=events, capture=[], seed=seed, lockstep=False,
                  record=os.path.abspath(path), realtime=realtime)
    # The player sees what the game prints, as in a normal run.
    process = _Process(script, config, args=args, cwd=cwd, headless=False, capture=False, fresh_folder=fresh_folder)
    try:
        reply = None
        while reply is None and process.proc.poll() is None:
            reply = process.receive(3600)
        if reply is None:
            reply = process.receive(1)
        process.finish(kill=reply is None)
    finally:
        process.workspace.remove()
    failure = process.failure(DEFAULT_TIMEOUT) if reply is None else None
    return GameResult(os.fspath(script), reply, process.stdout(), process.stderr(), False, process.proc.returncode,
                      failure)


def load_recording(path):
    """(plan, frames, seed, crc of the last picture or None) of a recording file."""
    text = pathlib.Path(path).read_text(encoding="utf-8")
    plan = Plan.loads(text)
    if plan.seed is None:
        raise ValueError(f"{path} is not a vandrel input recording (no '# vandrel input recording' header)")
    end = _END.search(text)
    return plan, plan.frames, plan.seed, end.group(2) if end else None


def replay(script, path, screenshots=(), timeout=DEFAULT_TIMEOUT, args=(), cwd=None, fresh_folder=True):
    """Replays a recording in test mode, with its seed and frame count; the GameResult has
    `matches_recording` (the last picture has the recorded checksum)."""
    plan, frames, seed, crc = load_recording(path)
    result = run_game(script, plan, frames=max(frames, 1), screenshots=screenshots, seed=seed, timeout=timeout,
                      args=args, cwd=cwd, fresh_folder=fresh_folder)
    result.matches_recording = crc is not None and picture_crc(result.last_frame) == crc
    return result
