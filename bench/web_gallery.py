#!/usr/bin/env python3
"""Every gallery example in headless Chromium: how much it downloads, how soon it shows its first
frame and how many frames it shows a second.

Each example is built with `python -m vandrel web` (the command a user runs), served from
127.0.0.1 and opened in a fresh tab. The figures, one row per example:

  raw MB, gzip MB   every file of the built folder (runtime + game folder), as stored and as
                    `gzip -9` sends it: the whole download of the page
  first frame s     the page's clock at its first drawn frame (from the start of navigation)
  frames/s          frames the canvas showed over --seconds after the first one; every example
                    paces itself with wait_frame(60)

    PYTHONPATH=build VANDREL_WEB_RUNTIME=$(bash scripts/build_web.sh) /usr/bin/python3 bench/web_gallery.py
    ... bench/web_gallery.py --only 06 15 --seconds 5 --rounds 3
    ... bench/web_gallery.py --firefox          (Debian's firefox-esr, headless, instead of Chromium)
"""
import argparse
import gzip
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXAMPLES = ROOT / "examples"
sys.path.insert(0, str(ROOT / "tests" / "web"))

# Keys that take an example from its title screen into play, pressed once the first frame is
# shown, so that the frame rate is measured while the game plays.
START_KEYS = {"09": "Enter", "10": "Space", "11": "Space", "12": "Space"}
DOM_CODES = {"Enter": ("Enter", "Enter", 13), "Space": ("Space", " ", 32)}


def folder_sizes(folder):
    raw = packed = 0
    for path in sorted(folder.rglob("*")):
        if path.is_file():
            data = path.read_bytes()
            raw += len(data)
            packed += len(gzip.compress(data, 9))
    return raw, packed


def build(example, out, runtime):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(filter(None, [str(ROOT), os.environ.get("PYTHONPATH")])))
    command = [sys.executable, "-m", "vandrel", "web", str(example), "--out", str(out)]
    if runtime:
        command += ["--runtime", runtime]
    subprocess.run(command, env=env, check=True, capture_output=True, text=True, timeout=120)
    return out


def play(browser, address, number, seconds):
    """(first frame in seconds, frames a second) of one visit."""
    from conftest import WebGame
    game = WebGame(browser, address + "index.html")
    game.wait_frames(1, timeout=120)
    first = game.page("firstFrameMs") / 1000
    if number in START_KEYS:
        code, key, key_code = DOM_CODES[START_KEYS[number]]
        browser.key(code, key, key_code, True)
        browser.key(code, key, key_code, False)
    start_frames, start = game.page("framesShown"), time.monotonic()
    time.sleep(seconds)
    frames, elapsed = game.page("framesShown") - start_frames, time.monotonic() - start
    exited = game.page("exited")
    if exited not in (None, 0):
        raise RuntimeError(f"{number} stopped with {exited}:\n{browser.page_lines()}")
    return first, frames / elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--only", nargs="*", help="example numbers (01 .. 17); all by default")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--rounds", type=int, default=1, help="visits per example, interleaved")
    parser.add_argument("--firefox", action="store_true", help="measure in firefox-esr instead of chromium")
    args = parser.parse_args()
    if args.firefox:
        from firefox import Firefox as Browser
    else:
        from browser import Browser
    from vandrel import web
    runtime = os.environ.get("VANDREL_WEB_RUNTIME")
    examples = sorted(p for p in EXAMPLES.glob("[0-9][0-9]_*.py") if not args.only or p.name[:2] in args.only)
    with tempfile.TemporaryDirectory() as tmp:
        sites, servers = {}, []
        for example in examples:
            folder = build(example, pathlib.Path(tmp) / example.stem, runtime)
            server, address = web.serve(folder)
            servers.append(server)
            sites[example] = (address, folder_sizes(folder))
        firsts, rates = {e: [] for e in examples}, {e: [] for e in examples}
        browser = Browser(timeout=120)
        try:
            for _ in range(args.rounds):
                for example in examples:
                    first, rate = play(browser, sites[example][0], example.name[:2], args.seconds)
                    firsts[example].append(first)
                    rates[example].append(rate)
        finally:
            browser.close()
            for server in servers:
                server.shutdown()
    print(f"{'example':24} {'raw MB':>7} {'gzip MB':>8} {'first frame s':>14} {'frames/s':>9}")
    for example in examples:
        raw, packed = sites[example][1]
        print(f"{example.stem:24} {raw / 1e6:7.2f} {packed / 1e6:8.2f} {statistics.median(firsts[example]):14.2f}"
              f" {statistics.median(rates[example]):9.1f}")
    print(f"({'firefox-esr' if args.firefox else 'chromium'}; medians of {args.rounds} visit(s); frames counted over"
          f" {args.seconds:g} s)")


if __name__ == "__main__":
    main()
