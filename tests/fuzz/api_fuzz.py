#!/usr/bin/env python3
"""Seeded random calls over the whole Python API of _pyselvane, each run in a child process.

A call fails the run when it:
  - raises anything but the binding's conversion refusal (TypeError, and only for a call whose
    arguments were deliberately made unconvertible) or the UnicodeDecodeError load_string may give
    for a hand-edited save file;
  - crashes the process or makes it hang (no progress for --hang-limit seconds);
  - uses more than --call-limit seconds of its thread's processor time (processor time, not wall
    time: the machine is shared, and a loaded machine stretches every call's wall time alike);
  - lifts the process's peak memory above --rss-limit-mb.

The methods and their argument types are read from the module's own signatures, so a method added
to the bindings is fuzzed without touching this file; names decide the ranges values come from.
Every run is reproducible: the calls follow from the seed alone (never from results), and a failure
prints the seed and call index, the last calls, and a command that replays them in one process.
Each seed gets a fresh folder of fixture files, removed when the seed ends; a failing seed keeps
its folder, and the report says where it is.

Usage:
  api_fuzz.py [--seconds 30] [--max-calls N] [--seed 1] [--calls-per-child 4000] [--out DIR]
  api_fuzz.py --replay SEED --upto INDEX     (runs calls 0..INDEX of SEED here, printing each)
  --skip NAME,NAME leaves known findings out while others are looked for.
The module is found on PYTHONPATH (for example PYTHONPATH=build).
"""
import argparse
import json
import math
import os
import random
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import wave
import zlib

INT_MIN, INT_MAX, UINT_MAX = -(2 ** 31), 2 ** 31 - 1, 2 ** 32 - 1
EXTREME_INTS = [INT_MIN, INT_MIN + 1, -65536, -1, 0, 1, 65535, 65536, 1 << 24, INT_MAX - 1, INT_MAX]

# ---- Fixture files -----------------------------------------------------------------------------


def _png(width, height, rgba_rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rgba_rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def _bmp(width, height, rng):
    row = (width * 3 + 3) & ~3
    pixels = bytes(rng.randrange(256) for _ in range(row * height))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def _wav(path, channels, width, rate, frames, rng):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(bytes(rng.randrange(256) for _ in range(frames * channels * width)))


def _first_font():
    for root, _, files in sorted(os.walk("/usr/share/fonts")):
        for name in sorted(files):
            if name.lower().endswith((".ttf", ".otf")):
                return os.path.join(root, name)
    return "/usr/share/fonts/none.ttf"


def make_fixtures(folder, vd):
    """Files for every loader, the same bytes for every seed. Answers the file-name pool."""
    rng = random.Random(12345)
    p = lambda name: os.path.join(folder, name)  # noqa: E731
    _wav(p("mono16.wav"), 1, 2, 22050, 2205, rng)
    _wav(p("stereo8.wav"), 2, 1, 44100, 441, rng)
    with open(p("mono16.wav"), "rb") as f:
        whole = f.read()
    with open(p("truncated.wav"), "wb") as f:
        f.write(whole[:60])
    with open(p("image.png"), "wb") as f:
        f.write(_png(8, 6, [bytes(rng.randrange(256) for _ in range(32)) for _ in range(6)]))
    with open(p("image.bmp"), "wb") as f:
        f.write(_bmp(9, 7, rng))
    with open(p("noise.bin"), "wb") as f:
        f.write(bytes(rng.randrange(256) for _ in range(1500)))
    maker = vd.Vandrel()
    tileset = maker.create_sprite(32, 32)
    level = maker.create_tilemap(12, 9, 8, tileset)
    maker.fill_tile_rect(level, 2, 2, 5, 4, 3)
    maker.save_tilemap(p("level.vdm"), level)
    del maker
    vd.save_int(p("game.sav"), "score", 10)
    vd.save_string(p("game.sav"), "name", "hero\nline")
    with open(p("hand.sav"), "wb") as f:
        f.write(b"VANDREL_SAVE\r\nbad=\xff\xfe\r\nk=1\r\n=x\r\nlong=" + b"y" * 3000 + b"\n")
    os.mkdir(p("folder"))
    # The writers get every name of the pool, so the font is a copy: a save or screenshot aimed at
    # it must never reach the system's own font file.
    font = _first_font()
    if os.path.exists(font):
        with open(font, "rb") as src, open(p("font.ttf"), "wb") as dst:
            dst.write(src.read())
        font = p("font.ttf")
    return [p("mono16.wav"), p("stereo8.wav"), p("truncated.wav"), p("image.png"), p("image.bmp"),
            p("noise.bin"), p("level.vdm"), p("game.sav"), p("hand.sav"), p("folder"),
            p("new.sav"), p("shot.bmp"), p("missing/x.sav"), font,
            "/dev/null", "/dev/zero", "", None, "relative.sav"]


# ---- The API and its argument generators ---------------------------------------------------------

SIGNATURE = re.compile(r"^(\w+)\((.*)\) -> (.+)$")


def normal_type(text):
    """One spelling per type, whichever way the signature writes it."""
    text = text.replace(" ", "")
    if text in ("str", "str|None", "Optional[str]"):
        return "str"
    m = re.match(r"^(?:List|list|Sequence)\[(str|int)\]$", text)
    return f"list[{m.group(1)}]" if m else text


def parse_signatures(doc):
    """(name, [(param, type)]) for every overload in a pybind11 docstring."""
    found = []
    for line in (doc or "").splitlines():
        line = re.sub(r"^\d+\. ", "", line.strip())
        m = SIGNATURE.match(line)
        if not m:
            continue
        params = []
        for part in filter(None, (s.strip() for s in m.group(2).split(", "))):
            if part in ("/", "*args", "**kwargs") or part.startswith("self"):
                continue
            name, _, rest = part.partition(": ")
            params.append((name, normal_type(rest.split(" = ")[0])))
        found.append((m.group(1), params))
    return found


def discover(vd):
    """Every callable of the module: ("v", name, params) for methods, ("vd", ...) for functions."""
    api = []
    for name in sorted(dir(vd.Vandrel)):
        if not name.startswith("_"):
            api += [("v", n, ps) for n, ps in parse_signatures(getattr(vd.Vandrel, name).__doc__)]
    for name in sorted(dir(vd)):
        obj = getattr(vd, name)
        if callable(obj) and not isinstance(obj, type):
            api += [("vd", n, ps) for n, ps in parse_signatures(obj.__doc__)]
    return api


COORD = re.compile(r"^(x|y|cx|cy|px|py|sx|sy|x\d|y\d|cx\d|cy\d|grid_x|grid_y|col|row)$")
SIZE = re.compile(r"^(w|h|sw|sh|r|rx|ry|r\d|w\d|h\d|size|cell_size|tile_size|frame_w|frame_h|cols|rows)$")


class Gen:
    """Argument values by parameter name and type, drawn from one seeded generator."""

    def __init__(self, rng, files):
        self.rng = rng
        self.files = files
        self.font = next((f for f in files if f and f.endswith((".ttf", ".otf"))), None)
        self.noise = next((f for f in files if f and f.endswith("noise.bin")), None)

    def pick_int(self, small_lo, small_hi):
        r = self.rng.random()
        if r < 0.8:
            return self.rng.randint(small_lo, small_hi)
        if r < 0.9:
            return self.rng.choice(EXTREME_INTS)
        return self.rng.randint(INT_MIN, INT_MAX)

    def text(self, long_ok=True):
        r = self.rng.random()
        alphabet = "abcXYZ 019=\\\n\t\u00e9\u4e2d\U0001F600%s"
        if r < 0.05:
            return None
        if r < 0.75:
            return "".join(self.rng.choice(alphabet) for _ in range(self.rng.randint(0, 24)))
        if r < 0.97 or not long_ok:
            unit = "".join(self.rng.choice(alphabet) for _ in range(self.rng.randint(1, 6)))
            return unit * self.rng.randint(1, 300)
        # Now and then a very long line, as a script printing a whole file would draw.
        return self.rng.choice("xW\u4e2d ") * self.rng.randint(1000, 100000)

    def filename(self):
        if self.rng.random() < 0.85:
            return self.rng.choice(self.files)
        # A made-up relative name inside the fixture folder (the child's working directory).
        t = self.text(long_ok=False)
        return None if t is None else t.replace("/", "_")

    def color(self):
        r = self.rng.random()
        if r < 0.4:
            return 0xFF000000 | self.rng.randrange(1 << 24)
        if r < 0.5:
            return self.rng.choice([0, 0xFFFFFFFF, 0x80FFFFFF, 0x01000000, 0xFF000000])
        return self.rng.randrange(1 << 32)

    def value(self, name, kind):
        rng = self.rng
        if kind == "bool":
            return rng.random() < 0.5
        if kind == "float":
            r = rng.random()
            if r < 0.85:
                return rng.uniform(-720.0, 720.0)
            return rng.choice([0.0, -0.0, math.nan, math.inf, -math.inf, 1e300, -1e300, 5e-324])
        if kind == "list[str]":
            n = rng.choice([0, 1, 2, 3, 5, 8, 20]) if rng.random() < 0.97 else rng.randint(100, 2000)
            return [self.text(long_ok=False) or "" for _ in range(n)]
        if kind == "list[int]":
            return [self.color() for _ in range(rng.choice([0, 1, 2, 5, 12, 40]))]
        if kind == "str":
            if name == "filename":
                return self.filename()
            if name == "font_name":
                return rng.choice(["sans", "serif", "monospace", "mono", "", None, self.font,
                                   self.noise, self.text(long_ok=False)])
            if name == "key":
                return rng.choice(["score", "name", "k", "bad", "long", "", None, "a=b", "x\ny",
                                   "k" * 63, "k" * 64, self.text(long_ok=False)])
            return self.text()
        if kind != "int":
            raise ValueError(f"no generator for {name}: {kind}")
        if "color" in name:
            return self.color()
        if name in ("width", "height"):
            # Sizes of windows (open, win_resize) and sprites. A window of the largest accepted
            # size costs seconds per frame by design, so valid sizes stay those of a game window.
            return rng.choice([rng.randint(1, 1024), rng.randint(1, 2048), rng.choice([0, -1, 16385, INT_MAX])])
        if COORD.match(name):
            return self.pick_int(-60, 700)
        if SIZE.match(name):
            return self.pick_int(-4, 400)
        if name in ("id", "sprite_id", "map_id", "tileset_id"):
            return self.pick_int(-2, 8)
        if name == "channel":
            return self.pick_int(-1, 40)
        if name == "fps":
            return rng.choice([30, 60, 120, 1000, 0, -5, INT_MAX]) if rng.random() < 0.99 else rng.randint(1, 29)
        if name == "frequency":
            return self.pick_int(-10, 20000)
        if name == "duration":
            r = rng.random()
            return rng.randint(-5, 2000) if r < 0.95 else rng.choice([600000, 600001, 2400000, INT_MAX])
        if name == "font_size":
            # Sizes a game uses, a few hundred points at most: SDL_ttf rasterises glyphs whole, so
            # sizes in the thousands take seconds by design (the README's Limits).
            return rng.choice([rng.randint(1, 96), rng.randint(-2, 400), rng.choice([0, -1, INT_MIN])])
        if name in ("volume",):
            return self.pick_int(-100, 1100)
        if name == "repeat":
            return self.pick_int(-1, 4)
        if name in ("key",):
            return self.pick_int(-5, 600)
        if name in ("button", "buttons"):
            return self.pick_int(-1, 4)
        if name in ("flags",):
            return self.pick_int(0, 15)
        if name in ("r", "g", "b", "a"):
            return self.pick_int(-10, 300)
        return self.pick_int(-20, 300)

    def bounded(self, name, params, args):
        """Arguments of the calls whose cost grows without bound by design (the README's Limits),
        cut to what a game asks of them: draw_ellipse walks rx + ry steps, so its radii stay within
        2^20; a TrueType line is rasterised whole, so a text keeps to a few thousand characters and
        its length times the square of its point size (the rendered area) to what a 4000-character
        line at 48 points covers."""
        names = [n for n, _ in params]
        if name == "draw_ellipse":
            for i, n in enumerate(names):
                if n in ("rx", "ry") and isinstance(args[i], int):
                    args[i] = max(-(1 << 20), min(args[i], 1 << 20))
        if name in TRUETYPE and "text" in names and "font_size" in names:
            text, size = names.index("text"), names.index("font_size")
            if isinstance(args[text], str) and isinstance(args[size], int):
                area = 4000 * 48 * 48 // max(1, min(abs(args[size]), 400)) ** 2
                args[text] = args[text][:min(4000, area)]
        return args

    def unconvertible(self, name, kind):
        """A value the binding must refuse with TypeError for this parameter."""
        if kind == "int" and "color" in name:
            return self.rng.choice([-1, UINT_MAX + 1, 1.5, "3"])
        if kind == "int":
            return self.rng.choice([1.5, "3", [], INT_MAX + 1, INT_MIN - 1])
        if kind == "list[str]":
            return self.rng.choice([[1], "abc", 5])
        if kind == "list[int]":
            return self.rng.choice([[-1], [UINT_MAX + 1], ["x"], 7])
        if kind == "float":
            return self.rng.choice(["1.0", [], None])
        if kind == "bool":
            return self.rng.choice(["yes", []])  # None and numbers count by their truth value
        return self.rng.choice([5, 1.0, []])  # str (bytes would be taken as UTF-8)


# Methods that replace or destroy the engine are chosen rarely, so that a state builds up between.
RARE = {"open": 0.15, "win_resize": 0.3, "set_maximized": 0.3, "show_message": 0.05, "play_music": 0.3,
        "wait_frame": 0.3, "play_beep": 0.5, "load_tilemap": 0.5, "delete_save": 0.3}
NEW_ENGINE = ("new_engine", "", [])
TRUETYPE = ("draw_text_font", "draw_printf_font", "get_text_width_font", "get_text_height_font")


def call_sequence(seed, api, gen_files, skip=()):
    """The endless list of calls of a seed: (target, name, args, refused) tuples. Skipped names
    keep their place in the draw, so the other calls of a seed do not change."""
    rng = random.Random(seed)
    gen = Gen(rng, gen_files)
    weights = [RARE.get(name, 1.0) for _, name, _ in api]
    yield ("v", "open", [rng.randint(1, 640), rng.randint(1, 480), "fuzz"], False)
    while True:
        if rng.random() < 0.0005:
            yield NEW_ENGINE + (False,)
            continue
        target, name, params = rng.choices(api, weights)[0]
        args = gen.bounded(name, params, [gen.value(n, k) for n, k in params])
        refused = False
        if params and rng.random() < 0.02:
            i = rng.randrange(len(params))
            args[i] = gen.unconvertible(*params[i])
            refused = True
        if name not in skip:
            yield (target, name, args, refused)


def short_repr(value):
    """repr, with long repetitive strings and lists written as products, so a call stays readable
    (long texts are always repetitions of a short unit, which keeps these exact)."""
    if isinstance(value, str) and len(value) > 40:
        for size in range(1, 9):
            unit = value[:size]
            if len(value) % size == 0 and unit * (len(value) // size) == value:
                return f"{unit!r} * {len(value) // size}"
    if isinstance(value, list) and len(value) > 4 and all(item == value[0] for item in value):
        return f"[{short_repr(value[0])}] * {len(value)}"
    if isinstance(value, list):
        return "[" + ", ".join(short_repr(item) for item in value) + "]"
    return repr(value)


def render(call):
    target, name, args, _ = call
    if target == "new_engine":
        return "v = vd.Vandrel()"
    return f"{target}.{name}({', '.join(short_repr(a) for a in args)})"


# ---- The child: runs calls and checks each ---------------------------------------------------------


def set_memory_limit(megabytes):
    # Address-space limits break AddressSanitizer's shadow memory; only the peak is watched there.
    if "asan" in os.environ.get("LD_PRELOAD", ""):
        return
    limit = megabytes * 4 * 1024 * 1024
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


def fixture_folder(seed):
    return tempfile.mkdtemp(prefix=f"vandrel_api_fuzz_seed{seed}_")


def run_calls(seed, last, args, folder, log=None, echo=False):
    """Runs calls 0..last of the seed's sequence in this process, with its fixtures and working
    directory in `folder`. Answers a failure record (a dict) or None, and the statistics."""
    import _pyselvane as vd
    os.chdir(folder)
    files = make_fixtures(folder, vd)
    api = discover(vd)
    v = vd.Vandrel()
    stats = {"calls": 0, "slowest_cpu": 0.0, "slowest": ""}
    skip = set(filter(None, args.skip.split(",")))
    for index, call in enumerate(call_sequence(seed, api, files, skip)):
        if index > last:
            break
        text = render(call)
        if log is not None:
            os.write(log, f"{index}\t{text[:400]}\n".encode())
        if echo:
            print(f"[{index}] {text[:400]}", flush=True)
        target, name, call_args, refused = call
        if target == "new_engine":
            v = None
            v = vd.Vandrel()
            continue
        fn = getattr(v if target == "v" else vd, name)
        cpu, wall = time.thread_time(), time.perf_counter()
        failure = None
        try:
            fn(*call_args)
        except TypeError as e:
            if not refused:
                failure = {"kind": "exception", "detail": f"TypeError for convertible arguments: {e}"}
        except UnicodeDecodeError as e:
            if name != "load_string":
                failure = {"kind": "exception", "detail": f"UnicodeDecodeError: {e}"}
        except Exception as e:  # noqa: BLE001 - every other exception is a finding
            failure = {"kind": "exception", "detail": f"{type(e).__name__}: {e}"}
        else:
            if refused:
                failure = {"kind": "accepted", "detail": "an unconvertible argument was accepted"}
        cpu, wall = time.thread_time() - cpu, time.perf_counter() - wall
        stats["calls"] += 1
        if cpu > stats["slowest_cpu"]:
            stats["slowest_cpu"], stats["slowest_wall"], stats["slowest"] = cpu, wall, text[:200]
        if failure is None and cpu > args.call_limit:
            failure = {"kind": "slow", "detail": f"{cpu:.2f} s of processor time ({wall:.2f} s wall)"}
        peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024
        if failure is None and peak > args.rss_limit_mb:
            failure = {"kind": "memory", "detail": f"peak resident memory {peak} MB"}
        if failure:
            failure.update(index=index, call=text[:400])
            return failure, stats
    return None, stats


def child_main(args):
    set_memory_limit(args.rss_limit_mb)
    log = os.open(args.log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    failure, stats = run_calls(args.seed, args.calls_per_child - 1, args, args.folder, log=log)
    print(json.dumps({"failure": failure, "stats": stats}), flush=True)
    os._exit(3 if failure else 0)  # skip interpreter teardown; engine teardown is tested elsewhere


# ---- The parent: children one after another, a verdict and a reproducer -------------------------


def last_calls(log_path, count=15):
    try:
        with open(log_path) as f:
            lines = f.read().splitlines()
    except OSError:
        return []
    return lines[-count:]


def main_thread_cpu(pid):
    """Processor seconds used so far by the main thread of a process (0 once it is gone)."""
    try:
        with open(f"/proc/{pid}/task/{pid}/stat") as f:
            fields = f.read().rpartition(")")[2].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run_child(seed, args, log_path, folder):
    """Answers (failure or None, stats)."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    cmd = [sys.executable, os.path.abspath(__file__), "--child", "--seed", str(seed), "--log", log_path,
           "--folder", folder, "--calls-per-child", str(args.calls_per_child), "--call-limit", str(args.call_limit),
           "--rss-limit-mb", str(args.rss_limit_mb), "--skip", args.skip]
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, text=True)
    # Each call is logged before it starts, so an unchanged log means one call still running. Its
    # processor time is read from the outside, since the call holds the interpreter lock.
    last_size, last_change, cpu_at_change = -1, time.monotonic(), 0.0
    while proc.poll() is None:
        time.sleep(0.1)
        size = os.path.getsize(log_path) if os.path.exists(log_path) else 0
        cpu = main_thread_cpu(proc.pid)
        if size != last_size:
            last_size, last_change, cpu_at_change = size, time.monotonic(), cpu
            continue
        stuck = time.monotonic() - last_change
        if stuck > args.hang_limit or cpu - cpu_at_change > args.call_limit + 0.2:
            proc.kill()
            proc.wait()
            tail = last_calls(log_path, 1)
            index, _, call = (tail[0] if tail else "?\t?").partition("\t")
            kind = "hang" if stuck > args.hang_limit else "slow"
            detail = (f"no progress for {stuck:.0f} s" if kind == "hang" else
                      f"still running after {cpu - cpu_at_change:.2f} s of processor time ({stuck:.1f} s wall)")
            return {"kind": kind, "detail": detail, "index": index, "call": call}, {}
    out, err = proc.communicate()
    result = None
    for line in out.splitlines():
        if line.startswith("{"):
            result = json.loads(line)
    if result is not None:
        return result["failure"], result["stats"]
    tail = last_calls(log_path, 1)
    index, _, call = (tail[0] if tail else "?\t?").partition("\t")
    how = f"signal {-proc.returncode}" if proc.returncode < 0 else f"exit status {proc.returncode}"
    return {"kind": "crash", "detail": f"{how}; stderr: {err[-3000:]}", "index": index, "call": call}, {}


def parent_main(args):
    os.makedirs(args.out, exist_ok=True)
    deadline = time.monotonic() + args.seconds
    seed, total, slowest = args.seed, 0, (0.0, 0.0, "", 0)
    while time.monotonic() < deadline and (args.max_calls is None or total < args.max_calls):
        log_path = os.path.join(args.out, f"api_fuzz_seed{seed}.log")
        if args.max_calls is not None:
            args.calls_per_child = min(args.calls_per_child, args.max_calls - total)
        folder = fixture_folder(seed)
        try:
            failure, stats = run_child(seed, args, log_path, folder)
        except BaseException:  # interrupted: nothing is left to look at
            shutil.rmtree(folder, ignore_errors=True)
            raise
        total += stats.get("calls", 0)
        if stats.get("slowest_cpu", 0.0) > slowest[0]:
            slowest = (stats["slowest_cpu"], stats.get("slowest_wall", 0.0), stats["slowest"], seed)
        if failure:
            here = os.path.abspath(__file__)
            print(f"FAILED ({failure['kind']}) at seed {seed}, call {failure['index']}: {failure['call']}")
            print(f"  {failure['detail']}")
            print("  last calls:")
            for line in last_calls(log_path):
                print(f"    {line}")
            skip = f" --skip {args.skip}" if args.skip else ""
            print(f"  replay: PYTHONPATH=... {sys.executable} {here} --replay {seed} --upto {failure['index']}{skip}")
            print(f"  full call list: {log_path}")
            print(f"  fixture files and working folder, kept: {folder}")
            return 1
        shutil.rmtree(folder, ignore_errors=True)
        os.unlink(log_path)
        seed += 1
    print(f"api fuzz: {total} calls over seeds {args.seed}..{seed - 1}, no failure; slowest call "
          f"{slowest[0]:.3f} s processor ({slowest[1]:.3f} s wall), seed {slowest[3]}: {slowest[2]}")
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seconds", type=float, default=30.0, help="total time of the run")
    ap.add_argument("--max-calls", type=int, help="stop after this many calls in all")
    ap.add_argument("--seed", type=int, default=1, help="first seed; each child takes the next one")
    ap.add_argument("--calls-per-child", type=int, default=4000)
    ap.add_argument("--call-limit", type=float, default=1.0, help="processor seconds allowed per call")
    ap.add_argument("--hang-limit", type=float, default=30.0, help="wall seconds without progress")
    ap.add_argument("--rss-limit-mb", type=int, default=1024)
    ap.add_argument("--skip", default="", help="comma-separated names never called (known findings)")
    ap.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "vandrel_api_fuzz"),
                    help="folder for call logs of failed runs")
    ap.add_argument("--replay", type=int, metavar="SEED", help="replay this seed's calls in this process")
    ap.add_argument("--upto", type=int, default=0, help="last call index to replay")
    ap.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--log", help=argparse.SUPPRESS)
    ap.add_argument("--folder", help=argparse.SUPPRESS)
    args = ap.parse_args()
    if args.child:
        child_main(args)
    if args.replay is not None:
        os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
        os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
        folder = fixture_folder(args.replay)
        failure, _ = run_calls(args.replay, args.upto, args, folder, echo=True)
        print(json.dumps(failure) if failure else "no failure")
        if failure:
            print(f"fixture files and working folder, kept: {folder}")
            return 1
        os.chdir("/")
        shutil.rmtree(folder, ignore_errors=True)
        return 0
    return parent_main(args)


if __name__ == "__main__":
    sys.exit(main())
