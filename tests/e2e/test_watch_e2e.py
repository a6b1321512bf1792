"""A watched game restarts with its window where the player left it (real windows, xdotool)."""
import os
import subprocess
import sys
import time

import pytest

GAME = '''\
import vandrel as vd
v = vd.Vandrel()
v.open(120, 90, "watched {version}")
while not v.is_closed():
    v.clear({color})
    v.update()
    v.wait_frame(30)
'''


def window_of(display, title, timeout=15):
    """The X window id of the window with this title, once it exists (read from the window tree:
    xdotool's name search misses SDL's windows)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                              capture_output=True, text=True).stdout
        for line in tree.splitlines():
            parts = line.strip().split(" ", 1)
            if len(parts) == 2 and parts[0].startswith("0x") and parts[1].startswith(f'"{title}"'):
                return str(int(parts[0], 16))
        time.sleep(0.1)
    pytest.fail(f"no window called {title!r} appeared")


def position(display, window):
    shown = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=dict(os.environ, DISPLAY=display),
                           capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in shown.split())
    return int(values["X"]), int(values["Y"])


def test_the_restarted_game_opens_where_its_window_was(display, tmp_path):
    game = tmp_path / "game.py"
    game.write_text(GAME.format(version=1, color="vd.COLOR_RED"))
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    watcher = subprocess.Popen([sys.executable, "-m", "vandrel", "run", "--watch", str(game)], env=env,
                               stderr=subprocess.PIPE, text=True)
    try:
        first = window_of(display, "watched 1")
        subprocess.run(["xdotool", "windowmove", first, "333", "222"], env=env, check=True)
        deadline = time.monotonic() + 15
        while position(display, first) != (333, 222) and time.monotonic() < deadline:
            time.sleep(0.1)
        time.sleep(1.2)  # the game notes where its window is twice a second
        game.write_text(GAME.format(version=2, color="vd.COLOR_BLUE"))
        second = window_of(display, "watched 2")
        deadline = time.monotonic() + 15
        while position(display, second) != (333, 222) and time.monotonic() < deadline:
            time.sleep(0.1)
        assert position(display, second) == (333, 222)
    finally:
        watcher.terminate()
        watcher.communicate(timeout=30)
