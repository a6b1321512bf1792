"""A game plays in headless Chromium: its loop runs, its frames reach the canvas, real keyboard
and mouse input reaches the game, and saves, dialogs, sound and the crash screen work."""
import array
import base64
import functools
import http.server
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import threading
import time
import urllib.request
import zlib

import pytest
from browser import BrowserError
from conftest import HERE, WebGame

GAME = HERE / "games" / "play_game.py"
RED, GREEN, BLUE, WHITE, BLACK = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255), \
    (0, 0, 0, 255)


@pytest.fixture
def game(open_game):
    g = open_game(GAME)
    g.wait_line(lambda line: line.get("started"), what="start of the game")
    g.wait_frames(2)
    return g


def test_the_loop_runs_paced_and_frames_reach_the_canvas(game):
    # Paced by wait_frame(60): never faster; on a loaded machine somewhat slower is no fault here
    # (the frame rates of the gallery are measured quietly, not in the test run).
    shown = game.wait_frames(1)
    time.sleep(2.0)
    per_second = (game.page("framesShown") - shown) / 2.0
    assert 20 <= per_second <= 63, f"{per_second} frames a second"
    fps = game.wait_line(lambda line: line.get("fps", 0) > 20, what="an FPS report")
    assert fps["fps"] <= 63
    assert game.pixel(80, 60) == BLUE  # the game's own drawing, as the page shows it
    assert game.pixel(80, 100) == BLACK


def test_keys_reach_the_game_while_held(game):
    game.key(ord("A"), True)
    game.wait_line(lambda line: line.get("a") is True, what="A held")
    game.wait_frames(game.page("framesShown") + 3)
    assert game.pixel(10, 10) == RED
    game.key(ord("A"), False)
    game.wait_line(lambda line: line.get("a") is False and line.get("frame", 0) > 1, what="A let go")
    game.wait_frames(game.page("framesShown") + 3)
    assert game.pixel(10, 10) != RED


@pytest.mark.parametrize("x, y", [(30, 40), (0, 0), (159, 119)])
def test_the_pointer_lands_on_the_game_pixel_under_it(game, x, y):
    game.move(x, y)
    game.wait_line(lambda line: line.get("mouse") == [x, y], what=f"the pointer at {x}, {y}")
    game.wait_frames(game.page("framesShown") + 3)
    assert game.pixel(x, y) == WHITE


def test_buttons_and_the_wheel_reach_the_game(game):
    game.move(100, 90)
    game.button(0, True)
    game.wait_line(lambda line: line.get("left") is True, what="the left button down")
    game.wait_frames(game.page("framesShown") + 3)
    assert game.pixel(150, 10) == GREEN
    game.button(0, False)
    game.wait_line(lambda line: line.get("left") is False and line.get("mouse") == [100, 90], what="it let go")
    game.button(1, True)
    game.wait_line(lambda line: line.get("right") is True, what="the right button down")
    game.button(1, False)
    game.wheel(2)
    game.wait_line(lambda line: line.get("wheel") == 240, what="two notches away from the player")
    game.wheel(-3)
    game.wait_line(lambda line: line.get("wheel") == -120, what="three notches back")


def test_a_key_tapped_between_two_frames_is_still_seen(game):
    # Down and up before the game's next update: the update must still see it pressed.
    game.key(ord("S"), True)
    game.key(ord("S"), False)
    game.wait_line(lambda line: "saved_now" in line, what="the tap on S")


def test_saves_survive_a_reload(game):
    game.key(ord("S"), True)
    game.key(ord("S"), False)
    saved = game.wait_line(lambda line: "saved_now" in line, what="the save")
    assert saved["ok"] is True
    time.sleep(0.5)  # the browser's storage is written in the background
    game.reload()
    started = game.wait_line(lambda line: line.get("started"), what="the game after the reload")
    assert started["saved"] == saved["saved_now"]


@pytest.mark.parametrize("button, answer", [("Yes", 2), ("No", 3)])
def test_a_message_box_is_a_dialog_the_game_waits_for(game, button, answer):
    game.key(ord("M"), True)
    game.key(ord("M"), False)
    game.browser.wait_for("document.getElementById('dialog').open")
    shown = game.page("framesShown")
    time.sleep(0.5)
    assert game.page("framesShown") == shown, "the game went on while the question was open"
    x, y = game.browser.evaluate(
        "(() => { const b = [...document.querySelectorAll('#dialog button')].find(b => b.textContent === '%s');"
        " const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()" % button)
    game.browser.mouse("mousePressed", x, y, button="left", buttons=1)
    game.browser.mouse("mouseReleased", x, y, button="left", buttons=0)
    assert game.wait_line(lambda line: "answer" in line, what="the answer")["answer"] == answer
    game.wait_frames(shown + 5)


def test_the_crash_screen_shows_in_the_canvas(game):
    game.key(ord("C"), True)
    game.key(ord("C"), False)
    game.browser.wait_for("window.vandrelPage.lines.some(l => l.includes('stopped on purpose'))")
    shown = game.wait_frames(game.page("framesShown") + 5)
    game.wait_frames(shown + 5)  # the crash screen keeps presenting
    width, height, rgba = game.pixels()
    colours = {tuple(rgba[i:i + 4]) for i in range(0, len(rgba), 4)}
    assert (0x20, 0x20, 0x40, 255) in colours, "no crash screen background"
    assert len(colours) > 2, "no text on the crash screen"


# ---- What a browser cannot give ------------------------------------------------------------------

@pytest.fixture(scope="module")
def limits(browser, runtime, tmp_path_factory):
    """The answers games/limits_game.py printed in the browser, by call."""
    from vandrel import web
    folder = web.build(HERE / "games" / "limits_game.py", tmp_path_factory.mktemp("limits") / "site", runtime)
    server, address = web.serve(folder)
    try:
        game = WebGame(browser, address + "index.html")
        assert game.wait_line(lambda line: "done" in line, what="the calls")["done"] == "emscripten"
        return {line["call"]: line for line in game.lines() if "call" in line}
    finally:
        server.shutdown()
        server.server_close()


MISSING = "FileNotFoundError"
# call: (the core's documented failure value, vandrel's error kind and what its text says, or its value)
LIMITS = {
    "load_sprite outside": (-1, MISSING,
                            "there is no file '/home/player/Pictures/hero.png'; the current folder is '/game'"),
    "load_sprite url": (-1, MISSING, "there is no file 'https://example.com/hero.png'"),
    "load_sprite_bmp outside": (-1, MISSING, "there is no file '/home/player/hero.bmp'"),
    "load_tilemap outside": (-1, MISSING, "there is no file '/home/player/level.txt'"),
    "load_tiled outside": ("vandrel only", MISSING, "there is no file '/home/player/level.tmj'"),
    "draw_text_font outside": (None, MISSING, "there is no file '/home/player/font.ttf'"),
    "play_wav outside": (-1, MISSING, "there is no file '/home/player/jump.wav'"),
    "play_music outside": (False, MISSING, "there is no file '/home/player/theme.ogg'"),
    "play_music url": (False, MISSING, "there is no file 'https://example.com/theme.ogg'"),
    "play_music midi": (False, "ValueError", "cannot play the kind of music in 'tune.mid'; OGG, MP3, FLAC and WAV"),
    "screenshot outside": (None, MISSING, "there is no folder '/home/player' to write '/home/player/shot.bmp'"),
    "save_tilemap outside": (False, None, False),
    "save_int outside": (False, None, False),
    "load_int outside": (-7, None, -7),
}


@pytest.mark.parametrize("call", sorted(LIMITS))
def test_what_the_browser_cannot_do_gets_the_documented_failure(limits, call):
    core, kind, said = LIMITS[call]
    got = limits[call]
    assert got["core"] == core
    if kind is None:
        assert got["vandrel"] == said
    else:
        assert got["vandrel"][0] == kind and said in got["vandrel"][1], got["vandrel"]


class _PlainFiles(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def test_a_host_without_the_headers_gets_them_from_the_service_worker(browser, runtime, tmp_path):
    from vandrel import web
    folder = web.build(GAME, tmp_path / "site", runtime)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(_PlainFiles, directory=str(folder)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    address = f"http://127.0.0.1:{server.server_address[1]}/"
    try:
        with urllib.request.urlopen(address + "index.html") as answer:
            assert answer.headers.get("Cross-Origin-Embedder-Policy") is None, "the server is not plain"
        game = WebGame(browser, address + "index.html")
        # The first load registers the worker and reloads; only the second one starts the game.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                if browser.evaluate("window.crossOriginIsolated && navigator.serviceWorker.controller !== null"):
                    break
            except BrowserError:
                pass  # the page is between two loads
            time.sleep(0.1)
        else:
            raise AssertionError(f"the page never became isolated: {browser.evaluate('document.body.innerText')}")
        # Isolated means the second load has begun; its page script may not have run yet.
        browser.wait_for("window.vandrelPage !== undefined")
        game.wait_line(lambda line: line.get("started"), what="start of the game")
        game.wait_frames(3)
        assert game.pixel(80, 60) == BLUE
        game.key(ord("A"), True)
        game.wait_line(lambda line: line.get("a") is True, what="A held")
        game.key(ord("A"), False)
    finally:
        browser.evaluate("navigator.serviceWorker.getRegistrations()"
                         ".then(all => Promise.all(all.map(r => r.unregister())))", await_promise=True)
        server.shutdown()
        server.server_close()


def png_pixels(data):
    """(width, height, RGB bytes) of an 8-bit RGB or RGBA PNG, every row filter undone."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + size
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    bpp = 3 if colour == 2 else 4
    raw, stride, rows, prior = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prior[i], prior[i - bpp] if i >= bpp else 0
            guess = a + b - c  # the Paeth predictor: whichever neighbour is nearest the guess
            nearest = min((abs(guess - a), 0, a), (abs(guess - b), 1, b), (abs(guess - c), 2, c))[2]
            line[i] = (line[i] + (0, a, b, (a + b) // 2, nearest)[kind]) & 255
        rows.append(bytes(line) if bpp == 3 else bytes(v for j, v in enumerate(line) if j % 4 != 3))
        prior = line
    return width, height, b"".join(rows)


def bmp_pixels(data):
    """(width, height, RGB bytes) of a 24-bit bottom-up BMP."""
    assert data[:2] == b"BM", "not a BMP"
    offset, = struct.unpack("<I", data[10:14])
    width, height, _, bits = struct.unpack("<iiHH", data[18:30])
    assert bits == 24 and height > 0
    stride, rows = (3 * width + 3) & ~3, []
    for y in range(height - 1, -1, -1):
        row = data[offset + y * stride:offset + y * stride + 3 * width]
        rows.append(b"".join(bytes((row[i + 2], row[i + 1], row[i])) for i in range(0, len(row), 3)))
    return width, height, b"".join(rows)


@pytest.mark.parametrize("key, name, decode", [("P", "shot.png", png_pixels), ("X", "shot.bmp", bmp_pixels)])
def test_a_screenshot_is_offered_as_a_download_of_the_frame(game, tmp_path, key, name, decode):
    folder = tmp_path / "downloads"
    folder.mkdir()
    game.browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(folder)},
                      session=False)
    game.move(30, 40)  # something in the frame besides the fixed drawing
    game.wait_line(lambda line: line.get("mouse") == [30, 40], what="the pointer")
    game.wait_frames(game.page("framesShown") + 3)
    game.key(ord(key), True)
    game.key(ord(key), False)
    game.wait_line(lambda line: line.get("shot") == name, what="the screenshot")
    game.browser.wait_for(f"window.vandrelPage.downloads.some(d => d.name === '{name}')")
    saved = folder / name
    deadline = time.monotonic() + 10
    while not saved.is_file() and time.monotonic() < deadline:
        time.sleep(0.05)
    assert saved.is_file(), f"no download; the folder holds {sorted(p.name for p in folder.iterdir())}"
    width, height, rgba = game.pixels()
    assert decode(saved.read_bytes()) == (width, height, bytes(v for i, v in enumerate(rgba) if i % 4 != 3))


def sound_records(game, full=True):
    """(played, mixed, start): what the page's worklet played from its first sample on, what the
    worker mixed from the device's start, and the ring position of the first played sample. With
    full, waits until both records are full."""
    if full:
        game.browser.wait_for("(() => { const h = new Int32Array(window.vandrelPage.audio, 0, 8);"
                              " return h[2] >= VANDREL_SHARED.RECORD_SAMPLES && h[3] >= VANDREL_SHARED.RECORD_SAMPLES;"
                              " })()", timeout=30)
    played, mixed, start = game.browser.evaluate(
        "(() => { const S = VANDREL_SHARED, b = window.vandrelPage.audio, h = new Int32Array(b, 0, 8);"
        " const v = S.ringViews(b);"
        " const text = (a) => { let s = ''; const u = new Uint8Array(a.buffer, a.byteOffset, a.byteLength);"
        " for (let i = 0; i < u.length; i += 8192) s += String.fromCharCode.apply(null, u.subarray(i, i + 8192));"
        " return btoa(s); };"
        " return [text(v.played.subarray(0, h[2])), text(v.mixed.subarray(0, h[3])), h[4]]; })()")
    out = []
    for data in (played, mixed):
        samples = array.array("h")
        samples.frombytes(base64.b64decode(data))
        out.append(samples)
    return out[0], out[1], start


def assert_played_as_mixed(played, mixed, start):
    overlap = min(len(played), len(mixed) - start)
    assert overlap > 20000, f"the page started playing only at sample {start}"
    differ = sum(1 for i in range(overlap) if played[i] != mixed[start + i])
    assert differ == 0, f"{differ} of {overlap} samples differ"
    return played[:overlap]


def click_for_sound(game):
    game.move(10, 10)
    game.button(0, True)  # a click lets the page start sound
    game.button(0, False)


def test_the_worklet_plays_exactly_what_the_mixer_mixed(game):
    click_for_sound(game)
    game.key(ord("B"), True)
    game.key(ord("B"), False)
    assert game.wait_line(lambda line: "beep" in line, what="the beep")["beep"] > 0
    # Before the page could play, the worker let samples go unplayed.
    heard = assert_played_as_mixed(*sound_records(game))
    assert sum(1 for x in heard if abs(x) > 1000) > 1000, "what played holds no beep"


# ---- Music --------------------------------------------------------------------------------------

TONE = (10000, -7000)  # the frame tone.wav holds, left and right
TONE_FRAMES = 11025  # a quarter of a second


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


@pytest.fixture
def music_game(open_game, tmp_path):
    folder = tmp_path / "music"
    folder.mkdir()
    for name in ("music_game.py", "music.ogg", "music.flac"):
        shutil.copy(HERE / "games" / name, folder / name)
    data = struct.pack("<2h", *TONE) * TONE_FRAMES
    fmt = struct.pack("<HHIIHH", 1, 2, 44100, 44100 * 4, 4, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    (folder / "tone.wav").write_bytes(b"RIFF" + struct.pack("<I", len(body)) + body)
    g = open_game(folder / "music_game.py")
    g.wait_line(lambda line: line.get("started"), what="start of the game")
    g.wait_frames(2)
    return g


def frames_of(samples):
    """The stereo frames from the first one that is not silent."""
    pairs = list(zip(samples[0::2], samples[1::2]))
    first = next((i for i, p in enumerate(pairs) if p != (0, 0)), None)
    assert first is not None, "nothing but silence was mixed"
    return pairs[first:]


def desktop_music(tmp_path, filename, seconds):
    """What the desktop engine's output holds for the piece played once (SDL's disk driver)."""
    out = tmp_path / "desktop.raw"
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=str(out), SDL_VIDEODRIVER="dummy")
    env.pop("SDL_DISKAUDIODELAY", None)
    code = (f"import time, vandrel as vd\nv = vd.Vandrel()\nassert v.play_music({str(filename)!r}, False)\n"
            f"time.sleep({seconds})\ndel v\n")
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    samples = array.array("h")
    samples.frombytes(out.read_bytes())
    return samples


# The browser decodes with other decoders than the desktop's: a lossless FLAC gives the same samples,
# a Vorbis one the same waveform, each sample within a few steps of the desktop's.
@pytest.mark.parametrize("key, name, tolerance", [("O", "music.ogg", 4), ("F", "music.flac", 0)])
def test_music_plays_through_the_worklet_as_the_desktop_decodes_it(music_game, tmp_path, key, name, tolerance):
    click_for_sound(music_game)
    music_game.key(ord(key), True)
    music_game.key(ord(key), False)
    said = music_game.wait_line(lambda line: line.get("piece") == name, what="the music")
    assert said["playing"] is True
    played, mixed, start = sound_records(music_game)
    assert_played_as_mixed(played, mixed, start)
    browser = frames_of(mixed)
    desktop = frames_of(desktop_music(tmp_path, HERE / "games" / name, 1.5))
    length = lambda frames: max(i for i, p in enumerate(frames) if p != (0, 0)) + 1
    assert abs(length(browser) - length(desktop)) <= 1, (length(browser), length(desktop))
    n = min(length(browser), length(desktop))
    worst = max(abs(a - b) for fa, fb in zip(browser[:n], desktop[:n]) for a, b in zip(fa, fb))
    loudest = max(abs(a) for f in desktop[:n] for a in f)
    assert loudest > 8000, "the piece is not in what the desktop played"
    assert worst <= tolerance, f"a sample differs from the desktop's by {worst}"


def test_music_keeps_the_desktop_rules_for_end_loop_volume_and_pause(music_game):
    music_game.key(ord("W"), True)
    music_game.key(ord("W"), False)
    said = {key: music_game.wait_line(lambda line, key=key: key in line, what=key)
            for key in ("once", "ended", "paused", "resumed", "stopped")}
    # Paused music still counts as playing; stopped music does not.
    assert said == {"once": {"once": True}, "ended": {"ended": True, "looped": True},
                    "paused": {"paused": True, "playing": True}, "resumed": {"resumed": True, "playing": True},
                    "stopped": {"stopped": True, "playing": False}}
    time.sleep(0.3)
    _, mixed, _ = sound_records(music_game, full=False)
    runs = []
    for frame in frames_of(mixed):
        if runs and runs[-1][0] == frame:
            runs[-1][1] += 1
        else:
            runs.append([frame, 1])
    quiet = tuple(int(f32(f32(x) * f32(333 / 1000))) for x in TONE)  # the volume, in single precision
    assert [r[0] for r in runs] == [TONE, (0, 0), quiet, (0, 0), quiet, (0, 0)], runs[:8]
    assert runs[0][1] == TONE_FRAMES  # once: the whole piece, then it ends
    assert runs[2][1] > 3 * TONE_FRAMES  # looped without a gap


# ---- Gamepads -----------------------------------------------------------------------------------

# Stands in for the Gamepad API: the page's navigator.getGamepads answers the pads a test plugs in.
FAKE_PADS = """(() => {
  const pads = [null, null, null, null];
  const button = () => ({pressed: false, touched: false, value: 0});
  window.vandrelFakePads = {
    plug(slot, id, mapping) {
      pads[slot] = {index: slot, id, mapping, connected: true, timestamp: 0,
                    buttons: Array.from({length: 17}, button), axes: [0, 0, 0, 0]};
    },
    unplug(slot) { pads[slot] = null; },
    press(slot, index, value) { Object.assign(pads[slot].buttons[index], {pressed: value > 0, value}); },
    axis(slot, index, value) { pads[slot].axes[index] = value; },
  };
  Object.defineProperty(Navigator.prototype, "getGamepads", {configurable: true, value: () => pads.slice()});
})();"""
POLLS = "Atomics.load(new Int32Array(window.vandrelPage.input, 0, 64), VANDREL_SHARED.PAD_POLLS)"


def pad_axis(value, trigger=False, dead_zone=0.2):
    """What get_pad_axis reads for the Gamepad API's value: the page's step to the pad range, then
    the dead zone's rule (the range's ends read as exactly 1)."""
    raw = max(0, min(32767, math.floor(value * 32767 + 0.5))) if trigger else \
        max(-32768, min(32767, math.floor((value * 32768 if value < 0 else value * 32767) + 0.5)))
    read = raw / 32768 if raw < 0 else raw / 32767
    size = abs(read)
    if size <= dead_zone:
        return 0.0
    return round(math.copysign(min((size - dead_zone) / (1 - dead_zone), 1.0), read), 5)


STANDARD_TO_ENGINE = {4: 9, 8: 4, 9: 6, 12: 11, 16: 5}  # left shoulder, back, start, d-pad up, guide
# (what happens before the frame, what the game sees in it), frame after frame
PAD_FRAMES = [
    (["plug(0, 'Test pad', 'standard')"], {"count": 1, "connected": True, "name": "Test pad", "down": [],
                                           "axes": [0.0] * 6}),
    (["press(0, 0, 1)"], {"down": [0], "pressed": [0], "released": []}),
    ([], {"down": [0], "pressed": [], "released": []}),
    (["press(0, 0, 0)"], {"down": [], "pressed": [], "released": [0]}),
    # tapped between two updates: down and pressed in the next, let go in the one after
    (["press(0, 1, 1)", "press(0, 1, 0)"], {"down": [1], "pressed": [1], "released": []}),
    ([], {"down": [], "pressed": [], "released": [1]}),
    ([f"press(0, {b}, 1)" for b in STANDARD_TO_ENGINE], {"down": sorted(STANDARD_TO_ENGINE.values())}),
    ([f"press(0, {b}, 0)" for b in STANDARD_TO_ENGINE]
     + ["axis(0, 0, 1)", "axis(0, 1, -1)", "axis(0, 2, 0.1)", "axis(0, 3, 0.6)", "press(0, 6, 1)", "press(0, 7, 0.5)"],
     {"down": [], "released": sorted(STANDARD_TO_ENGINE.values()),
      "axes": [pad_axis(1), pad_axis(-1), pad_axis(0.1), pad_axis(0.6), pad_axis(1, True), pad_axis(0.5, True)]}),
    (["plug(1, 'Odd pad', '')"], {"count": 1}),  # only the standard layout is reported
    (["unplug(0)"], {"count": 0, "connected": False, "name": "", "down": [], "axes": [0.0] * 6}),
]


def test_gamepads_reach_the_game_with_the_desktop_frame_rule(open_game):
    game = open_game(HERE / "games" / "pad_game.py", query="?step", before=FAKE_PADS)
    # Frame by frame, the game waits inside each update, once it has read its input and shown the
    # frame before; a step lets it print that frame and go on to the next update's input. So what
    # is changed before a step shows in the frame printed after the step that follows.
    def step(number):
        shown = game.page("framesShown")
        game.step(1)
        seen = game.wait_line(lambda line: line.get("frame") == number, what=f"frame {number}")
        game.wait_frames(shown + 1)  # the next update has read its input and waits again
        return seen

    step(1)
    for number, (changes, _) in enumerate(PAD_FRAMES + [([], None)], start=2):
        for change in changes:
            polls = game.browser.evaluate(POLLS)
            game.browser.evaluate("vandrelFakePads." + change)
            game.browser.wait_for(f"{POLLS} >= {polls + 2}")  # the page has read the change
        seen = step(number)
        if number == 2:
            assert seen["count"] == 0
            continue
        before, expected = PAD_FRAMES[number - 3]
        assert {key: seen[key] for key in expected} == expected, f"frame {number} after {before}"


def test_virtual_pads_of_test_mode_read_as_on_the_desktop(open_game):
    script = HERE / "games" / "virtual_pad_game.py"
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    done = subprocess.run([sys.executable, str(script)], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    desktop = [json.loads(line) for line in done.stdout.splitlines()]
    assert desktop[2]["pressed"] == [0], "the script's press is not in what the desktop saw"
    # A real pad is plugged in with B held: test mode hears only its virtual pads.
    real = FAKE_PADS + "vandrelFakePads.plug(0, 'Real pad', 'standard'); vandrelFakePads.press(0, 1, 1);"
    game = open_game(script, before=real)
    game.wait_line(lambda line: line.get("done"), what="the end of the script")
    assert game.lines() == desktop


def test_a_pad_connected_before_the_game_asks_is_there_with_what_it_holds(open_game):
    held = FAKE_PADS + ("vandrelFakePads.plug(0, 'Early pad', 'standard'); vandrelFakePads.press(0, 1, 1);"
                        " vandrelFakePads.axis(0, 0, 1);")
    game = open_game(HERE / "games" / "pad_game.py", before=held)
    seen = game.wait_line(lambda line: line.get("count") == 1, what="the pad")
    assert (seen["name"], seen["down"], seen["axes"][0]) == ("Early pad", [1], 1.0)
