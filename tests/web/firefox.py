"""Headless Firefox (Debian's firefox-esr) driven over WebDriver BiDi, with the calls of
browser.Browser that WebGame makes, so the same tests can run in both browsers.

BiDi speaks JSON over a WebSocket; the small client here does the handshake and the framing
itself (text frames, masked from the client, as the protocol asks). Input goes through
input.performActions, which the page receives as trusted events, like Chromium's Input domain.
"""
import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import time

from browser import BrowserError, PageWaits

FIREFOX = shutil.which("firefox-esr")

# KeyboardEvent.code -> the WebDriver key value that produces it, for the keys that are not
# their own character.
_SPECIAL = {"Enter": "\ue007", "Escape": "\ue00c", "ArrowLeft": "\ue012", "ArrowUp": "\ue013",
            "ArrowRight": "\ue014", "ArrowDown": "\ue015", "ShiftLeft": "\ue008", "ControlLeft": "\ue009",
            "Backspace": "\ue003", "Tab": "\ue004", "NumpadAdd": "\ue025", "NumpadSubtract": "\ue027"}
_BUTTONS = {"left": 0, "middle": 1, "right": 2}


class FirefoxError(BrowserError):
    pass


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Firefox(PageWaits):
    def __init__(self, timeout=60.0):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="vandrel-firefox-")
        port = _free_port()
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile, "--remote-debugging-port", str(port),
             "--window-size=1400,1100"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
                break
            except OSError:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.close()
                    raise FirefoxError("firefox-esr did not open its remote port")
                time.sleep(0.2)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(f"GET /session HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                          f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n"
                          .encode())
        head = b""
        while not head.endswith(b"\r\n\r\n"):
            head += self._exactly(1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise FirefoxError(f"no WebSocket: {head[:200]!r}")
        self._next_id = 0
        self.send("session.new", {"capabilities": {}})
        self.context = self.send("browsingContext.getTree", {})["contexts"][0]["context"]

    # ---- the WebSocket ------------------------------------------------------------------------
    def _exactly(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                raise FirefoxError("firefox went away")
            data += chunk
        return data

    def _message(self):
        data = b""
        while True:
            first, second = self._exactly(2)
            length = second & 127
            if length == 126:
                length = struct.unpack(">H", self._exactly(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._exactly(8))[0]
            data += self._exactly(length)
            if first & 0x80:  # the last fragment
                return json.loads(data)

    def send(self, method, params=None):
        """Sends a BiDi command and answers its result; events that arrive meanwhile are dropped."""
        self._next_id += 1
        payload = json.dumps({"id": self._next_id, "method": method, "params": params or {}}).encode()
        size = len(payload)
        header = bytes([0x81]) + (bytes([0x80 | size]) if size < 126 else
                                  bytes([0x80 | 126]) + struct.pack(">H", size) if size < 65536 else
                                  bytes([0x80 | 127]) + struct.pack(">Q", size))
        mask = os.urandom(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))
        while True:
            message = self._message()
            if message.get("id") == self._next_id:
                if message.get("type") == "error":
                    raise FirefoxError(f"{method}: {message.get('error')}: {message.get('message')}")
                return message["result"]

    # ---- what WebGame calls -------------------------------------------------------------------
    def open(self, url, before=None):
        if before:
            raise FirefoxError("scripts run before the page are not offered for Firefox here")
        self.send("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def evaluate(self, expression, await_promise=False):
        # Through JSON, so that arrays and objects come back as Python values, as Chromium's
        # returnByValue gives them.
        result = self.send("script.evaluate", {"expression": f"JSON.stringify({expression})",
                                               "target": {"context": self.context}, "awaitPromise": await_promise})
        if result.get("type") == "exception":
            raise FirefoxError(f"{expression}: {result['exceptionDetails'].get('text')}")
        value = result["result"].get("value")
        return None if value is None else json.loads(value)

    def key(self, code, key, key_code, down):
        value = _SPECIAL.get(code, key)
        self.send("input.performActions", {"context": self.context, "actions": [
            {"type": "key", "id": "keyboard", "actions": [{"type": "keyDown" if down else "keyUp", "value": value}]}]})

    def mouse(self, kind, x, y, button="none", buttons=0, delta_y=0):
        if kind == "mouseWheel":
            source = {"type": "wheel", "id": "wheel",
                      "actions": [{"type": "scroll", "x": x, "y": y, "deltaX": 0, "deltaY": delta_y}]}
        else:
            steps = [{"type": "pointerMove", "x": x, "y": y}]
            if kind in ("mousePressed", "mouseReleased"):
                steps.append({"type": "pointerDown" if kind == "mousePressed" else "pointerUp",
                              "button": _BUTTONS[button]})
            source = {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": steps}
        self.send("input.performActions", {"context": self.context, "actions": [source]})

    def close(self):
        try:
            if getattr(self, "sock", None):
                self.send("session.end")
        except (OSError, FirefoxError):
            pass
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
