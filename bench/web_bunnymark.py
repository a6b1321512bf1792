#!/usr/bin/env python3
"""The bunnymark in the browser against the desktop, interleaved: the same game script
(bench/web/bunny_game.py) runs natively and in headless Chromium, alternating, and the ratio of
their median frame times is reported (desktop / browser: the browser's speed as a share of the
desktop's). The frame time grows with the bunny count, so at a fixed count this ratio is close to
the ratio of the bunny counts each side holds at 60 frames per second.

    PYTHONPATH=build VANDREL_WEB_RUNTIME=$(bash scripts/build_web.sh) /usr/bin/python3 bench/web_bunnymark.py
"""
import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
GAME = ROOT / "bench" / "web" / "bunny_game.py"
sys.path.insert(0, str(ROOT / "tests" / "web"))


def desktop(count):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    out = subprocess.run([sys.executable, str(GAME), str(count)], env=env, check=True, capture_output=True,
                         text=True, timeout=300).stdout
    return json.loads(out.strip().splitlines()[-1])["median"]


def browser_run(browser, url):
    from conftest import WebGame
    game = WebGame(browser, url)
    return game.wait_line(lambda line: "median" in line, timeout=300, what="the bunnymark's result")["median"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", type=int, default=2000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    from browser import Browser
    from vandrel import web
    with tempfile.TemporaryDirectory() as tmp:
        game_dir = pathlib.Path(tmp) / "game"
        game_dir.mkdir()
        (game_dir / "bunny_game.py").write_text(GAME.read_text().replace(
            "int(sys.argv[1]) if len(sys.argv) > 1 else 2000", str(args.count)))
        folder = web.build(game_dir / "bunny_game.py", pathlib.Path(tmp) / "site", os.environ.get("VANDREL_WEB_RUNTIME"))
        server, address = web.serve(folder)
        browser = Browser(timeout=300)
        ratios = []
        try:
            for round_ in range(args.rounds):
                native = desktop(args.count)
                in_browser = browser_run(browser, address + "index.html")
                ratios.append(native / in_browser)
                print(f"round {round_ + 1}: desktop {native * 1000:.2f} ms, browser {in_browser * 1000:.2f} ms a frame,"
                      f" ratio {native / in_browser:.3f}", flush=True)
        finally:
            browser.close()
            server.shutdown()
    print(f"{args.count} bunnies: the browser runs at {statistics.median(ratios):.3f} of the desktop's speed "
          f"(median of {args.rounds} interleaved rounds)")


if __name__ == "__main__":
    main()
