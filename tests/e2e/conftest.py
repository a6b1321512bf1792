"""Real-window tests: a private Xvfb display, scripts driven by xdotool, and polling helpers.

Each test starts an engine script in a subprocess on the virtual display. The script reports its
state as JSON lines on stdout; the test moves the pointer, clicks and types with xdotool and polls
those lines with a time-out, so slow machines wait longer instead of failing at random.
"""
import json
import os
import pathlib
import queue
import shutil
import subprocess
import sys
import threading
import time

import pytest

HERE = pathlib.Path(__file__).resolve().parent
TIMEOUT = float(os.environ.get("VANDREL_E2E_TIMEOUT", "15"))


def pytest_collection_modifyitems(config, items):
    if shutil.which("Xvfb") is None or shutil.which("xdotool") is None:
        skip = pytest.mark.skip(reason="Xvfb and xdotool are needed for real-window tests")
        for item in items:
            item.add_marker(skip)


@pytest.fixture(scope="session")
def display():
    """Starts Xvfb on a free display number and yields the DISPLAY value."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "2000x2000x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        proc.kill()
        pytest.fail("Xvfb did not start")
    yield f":{number}"
    proc.terminate()
    proc.wait(timeout=10)


class App:
    """An engine script running on the virtual display, with its reported state."""

    def __init__(self, display, script, *args):
        env = dict(os.environ)
        env.update(DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
        self.display = display
        self.proc = subprocess.Popen([sys.executable, str(HERE / script), *map(str, args)],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, text=True)
        self.lines = queue.Queue()
        self.state = {}
        self.events = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line)

    def _drain(self, timeout):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            return
        msg = json.loads(line)
        if "event" in msg:
            self.events.append(msg)
        else:
            self.state.update(msg)

    def wait_for(self, predicate, what, timeout=TIMEOUT):
        """Polls the reported state until predicate(self) holds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if predicate(self):
                return
            if self.proc.poll() is not None and self.lines.empty():
                break
            self._drain(0.05)
        err = self.proc.stderr.read() if self.proc.poll() is not None else ""
        pytest.fail(f"timed out waiting for {what}; state {self.state}, events {self.events[-5:]} {err}")

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env={**os.environ, "DISPLAY": self.display},
                       check=True, capture_output=True, timeout=TIMEOUT)

    def window_ids(self, title):
        """X ids of the windows with exactly this title, oldest first. xdotool's name search
        misses SDL's windows, so the window tree is read instead."""
        r = subprocess.run(["xwininfo", "-root", "-tree"], env={**os.environ, "DISPLAY": self.display},
                           capture_output=True, text=True, timeout=TIMEOUT)
        ids = []
        for line in r.stdout.splitlines():
            parts = line.strip().split(" ", 1)
            if len(parts) == 2 and parts[0].startswith("0x") and parts[1].startswith(f'"{title}"'):
                ids.append(str(int(parts[0], 16)))
        return ids

    def window_id(self, title):
        """Polls for a window with this exact title and returns its X id."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            ids = self.window_ids(title)
            if ids:
                return ids[-1]
            time.sleep(0.05)
        pytest.fail(f"no window titled {title!r}")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=10)


@pytest.fixture
def app(display):
    started = []

    def start(script, *args):
        a = App(display, script, *args)
        started.append(a)
        return a

    yield start
    for a in started:
        a.close()
