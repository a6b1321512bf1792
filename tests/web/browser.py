"""Headless Chromium driven over the DevTools protocol on a pipe: no npm, no sockets.

Chromium reads commands from its fd 3 and writes answers and events to its fd 4, each a JSON
message ended by a NUL byte. Input goes through Input.dispatchKeyEvent / dispatchMouseEvent, which
the page receives as real, trusted events.
"""
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"


class BrowserError(RuntimeError):
    pass


class PageWaits:
    """What a driver with evaluate() and a timeout does the same way in every browser."""

    def wait_for(self, expression, timeout=None):
        """Polls a JavaScript expression until it is truthy; answers its value."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError(f"timed out waiting for {expression}; page said: {self.page_lines()}")
            time.sleep(0.05)

    def page_lines(self):
        try:
            return self.evaluate("window.vandrelPage ? window.vandrelPage.lines.join('\\n') : ''")
        except BrowserError:
            return "?"


class Browser(PageWaits):
    def __init__(self, timeout=60.0):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="vandrel-chromium-")
        to_chromium_r, self._to_chromium = os.pipe()
        self._from_chromium, from_chromium_w = os.pipe()
        # Chromium wants the pipe ends as its fds 3 and 4.
        args = [CHROMIUM, "--headless=new", "--disable-gpu", "--remote-debugging-pipe", "--no-first-run",
                "--no-default-browser-check", "--mute-audio", "--autoplay-policy=no-user-gesture-required", "--window-size=1400,1100",
                f"--user-data-dir={self.profile}", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")

        def fds():
            os.dup2(to_chromium_r, 3)
            os.dup2(from_chromium_w, 4)

        self.process = subprocess.Popen(args, preexec_fn=fds, pass_fds=(3, 4), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, close_fds=True)
        os.close(to_chromium_r)
        os.close(from_chromium_w)
        self._next_id = 0
        self._answers = {}
        self._events = []
        self._cond = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.session = None

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self._from_chromium, 1 << 16)
            if not chunk:
                with self._cond:
                    self._answers[None] = None
                    self._cond.notify_all()
                return
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                with self._cond:
                    if "id" in message:
                        self._answers[message["id"]] = message
                    else:
                        self._events.append(message)
                    self._cond.notify_all()

    def send(self, method, params=None, session=True, timeout=None):
        """Sends a command (to the page's session unless session=False) and answers its result."""
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._to_chromium, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + (timeout or self.timeout)
        with self._cond:
            while self._next_id not in self._answers:
                if None in self._answers:
                    raise BrowserError("chromium went away")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BrowserError(f"no answer to {method}")
                self._cond.wait(left)
            answer = self._answers.pop(self._next_id)
        if "error" in answer:
            raise BrowserError(f"{method}: {answer['error']}")
        return answer.get("result", {})

    def open(self, url, before=None):
        """Opens a tab on url and talks to it from now on; the script `before`, if given, runs in
        every page of the tab before the page's own. The tab opened before is closed: a game left
        running there would slow the one under test."""
        if self.session:
            self.send("Target.closeTarget", {"targetId": self.target}, session=False)
            self.session = None
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.target = target
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        self.send("Page.enable")
        self.send("Runtime.enable")
        if before:
            self.send("Page.addScriptToEvaluateOnNewDocument", {"source": before})
        self.send("Page.navigate", {"url": url})

    def evaluate(self, expression, await_promise=False):
        """The value of a JavaScript expression in the page."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": await_promise})
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    # ---- Real input ---------------------------------------------------------------------------
    def key(self, code, key, key_code, down):
        self.send("Input.dispatchKeyEvent", {"type": "keyDown" if down else "keyUp", "code": code, "key": key,
                                              "windowsVirtualKeyCode": key_code})

    def mouse(self, kind, x, y, button="none", buttons=0, delta_y=0):
        params = {"type": kind, "x": x, "y": y, "button": button, "buttons": buttons, "clickCount": 1}
        if kind == "mouseWheel":
            params.update(deltaX=0, deltaY=delta_y)
        self.send("Input.dispatchMouseEvent", params)

    def close(self):
        try:
            self.send("Browser.close", session=False, timeout=5)
        except BrowserError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_chromium)
        shutil.rmtree(self.profile, ignore_errors=True)
