#!/usr/bin/env python3
"""Bunnymark: the most moving sprites a plain Python loop draws at 60 frames per second.

    PYTHONPATH=build /usr/bin/python3 bench/bunnymark.py [--kinds alpha,colorkey] [--sides core,vandrel,pygame]

The figure game libraries publish, measured the way a beginner's game runs: a list of bunnies
(26 x 37 sprites) with float positions and speeds, moved by gravity and bounced off the edges in
Python, each drawn with one call onto a cleared 1280 x 720 frame. A frame is the clear, the moves
and the draws; presenting is left out on every side, since under the dummy video driver pygame's
flip moves no pixels.

Sides: "core" (_pyselvane, positions passed as int(x), int(y)), "vandrel" (the package, floats as
they are) and "pygame" (Surface.blit with floats; a convert_alpha surface, or a convert surface
with a colour key and RLEACCEL). Kinds: "alpha" (translucent edges, SPRITE_ALPHA) and "colorkey"
(magenta outside a disc, SPRITE_COLORKEY).

Every count runs in a fresh worker process pinned to one processor. The sides are searched in
lockstep, one measurement of each side in turn (doubling, then halving the interval to within
2.5 %), so that a change in the machine's load lands on all of them alike. The ratios compare
bunny counts: above 1 means more bunnies than pygame.
"""
import argparse
import json
import math
import os
import random
import statistics
import subprocess
import sys
import time

W, H = 1280, 720
BUNNY_W, BUNNY_H = 26, 37
BUDGET = 1.0 / 60.0
WARMUP_FRAMES, TIMED_FRAMES = 10, 40
BACKGROUND = 0xFF203040
KEY = 0xFFFF00FF


def bunny_pixels(kind):
    """0xAARRGGBB rows: a colour ramp inside a disc; outside it magenta (colorkey), or an alpha that
    falls from 255 to 0 over the disc's outer quarter (alpha)."""
    pixels = []
    radius = min(BUNNY_W, BUNNY_H) / 2
    for y in range(BUNNY_H):
        for x in range(BUNNY_W):
            rgb = (x * 9 & 0xFF) << 16 | (y * 6 & 0xFF) << 8 | 0x80
            d = math.hypot(x - (BUNNY_W - 1) / 2, y - (BUNNY_H - 1) / 2) / radius
            if kind == "colorkey":
                pixels.append(KEY if d > 1 else 0xFF000000 | rgb)
            else:
                alpha = max(0, min(255, int((1 - d) * 4 * 255)))
                pixels.append(alpha << 24 | rgb)
    return pixels


def move(bunnies, rng, max_x=W - BUNNY_W, max_y=H - BUNNY_H, gravity=0.5):
    for b in bunnies:
        b[0] += b[2]
        b[1] += b[3]
        b[3] += gravity
        if b[0] > max_x:
            b[2] = -b[2]
            b[0] = max_x
        elif b[0] < 0:
            b[2] = -b[2]
            b[0] = 0.0
        if b[1] > max_y:
            b[3] *= -0.85
            b[1] = max_y
            if rng.random() > 0.5:
                b[3] -= rng.random() * 6
        elif b[1] < 0:
            b[3] = 0.0
            b[1] = 0.0


def ours_frame(side, kind, bunnies, rng):
    if side == "core":
        import _pyselvane as vd
    else:
        import vandrel as vd
    v = vd.Vandrel()
    if v.open(W, H, "bunnymark") not in (0, None):
        sys.exit("open failed")
    sprite = v.create_sprite(BUNNY_W, BUNNY_H)
    for i, p in enumerate(bunny_pixels(kind)):
        v.set_sprite_pixel(sprite, i % BUNNY_W, i // BUNNY_W, p)
    flags = vd.SPRITE_ALPHA if kind == "alpha" else vd.SPRITE_COLORKEY
    draw, clear = v.draw_sprite_ex, v.clear

    if side == "core":
        def frame():
            clear(BACKGROUND)
            move(bunnies, rng)
            for b in bunnies:
                draw(sprite, int(b[0]), int(b[1]), flags)
    else:
        def frame():
            clear(BACKGROUND)
            move(bunnies, rng)
            for b in bunnies:
                draw(sprite, b[0], b[1], flags)
    return frame, lambda: v.get_pixel(W // 2, H // 2)


def pygame_frame(kind, bunnies, rng):
    import pygame
    pygame.display.init()
    screen = pygame.display.set_mode((W, H), 0, 32)
    rgba = bytearray()
    for p in bunny_pixels(kind):
        rgba += bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24))
    surface = pygame.image.frombuffer(bytes(rgba), (BUNNY_W, BUNNY_H), "RGBA")
    if kind == "alpha":
        surface = surface.convert_alpha()
    else:
        surface = surface.convert()
        surface.set_colorkey((255, 0, 255), pygame.RLEACCEL)
    blit, fill = screen.blit, screen.fill
    background = ((BACKGROUND >> 16) & 255, (BACKGROUND >> 8) & 255, BACKGROUND & 255)

    def frame():
        fill(background)
        move(bunnies, rng)
        for b in bunnies:
            blit(surface, (b[0], b[1]))
    return frame, lambda: screen.get_at((W // 2, H // 2))


def worker(side, kind, count):
    """One count on one side: the median frame time, in seconds, as a JSON line."""
    os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
    rng = random.Random(7)
    bunnies = [[rng.uniform(0, W - BUNNY_W), rng.uniform(0, H / 2), rng.uniform(-5, 5), rng.uniform(-2, 5)]
               for _ in range(count)]
    if side == "pygame":
        frame, probe = pygame_frame(kind, bunnies, rng)
    else:
        frame, probe = ours_frame(side, kind, bunnies, rng)
    for _ in range(WARMUP_FRAMES):
        frame()
    times = []
    for _ in range(TIMED_FRAMES):
        start = time.perf_counter()
        frame()
        times.append(time.perf_counter() - start)
    probe()
    print(json.dumps({"median": statistics.median(times)}))


def frame_seconds(args, side, kind, count):
    cmd = [args.python, os.path.abspath(__file__), "--worker", side, "--kind", kind, "--count", str(count)]
    pin = (lambda: os.sched_setaffinity(0, {args.cpu})) if args.cpu >= 0 else None
    done = subprocess.run(cmd, capture_output=True, text=True, timeout=600, preexec_fn=pin)
    if done.returncode != 0:
        sys.exit("%s worker (%s, %d bunnies) failed: %s" % (side, kind, count, done.stderr.strip()[-400:]))
    return json.loads(done.stdout.strip().splitlines()[-1])["median"]


def search(args, kind, sides):
    """The largest count within budget for every side, searched in lockstep."""
    state = {side: {"fits": 0, "fails": None, "next": 1000} for side in sides}
    while True:
        pending = [s for s in sides if state[s]["next"] is not None]
        if not pending:
            return {side: state[side]["fits"] for side in sides}
        for side in pending:
            st = state[side]
            count = st["next"]
            if frame_seconds(args, side, kind, count) <= BUDGET:
                st["fits"] = count
            else:
                st["fails"] = count
            if st["fails"] is None:
                st["next"] = st["fits"] * 2 if st["fits"] < 4_000_000 else None
            elif st["fails"] - st["fits"] > max(50, st["fits"] // 40):
                st["next"] = (st["fits"] + st["fails"]) // 2
            else:
                st["next"] = None
            print("  %-8s %-8s %7d bunnies: %s" % (kind, side, count, "fits" if st["fits"] == count else "too slow"),
                  file=sys.stderr, flush=True)


def machine_line():
    try:
        import _vandrel_bench_noop as info
        return "processor: %s; kernel path: %s (best here: %s; VANDREL_SIMD=%s)" % (
            info.processor(), info.kernel_path(), info.best_path(), os.environ.get("VANDREL_SIMD", "unset"))
    except ImportError:
        return "processor: unknown (build the benchmarks for the machine line)"


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--kinds", default="alpha,colorkey")
    p.add_argument("--sides", default="core,vandrel,pygame")
    p.add_argument("--python", default=os.environ.get("VANDREL_PYTHON", sys.executable))
    p.add_argument("--cpu", type=int, default=0, help="processor the workers run on; -1 for any")
    p.add_argument("--json", help="also write the counts to this file")
    p.add_argument("--worker", help=argparse.SUPPRESS)
    p.add_argument("--kind", help=argparse.SUPPRESS)
    p.add_argument("--count", type=int, help=argparse.SUPPRESS)
    args = p.parse_args()
    if args.worker:
        return worker(args.worker, args.kind, args.count)

    print(machine_line(), flush=True)
    sides = args.sides.split(",")
    if "pygame" in sides and subprocess.run([args.python, "-c", "import pygame"], capture_output=True).returncode:
        print("pygame cannot be imported by %s (Debian: python3-pygame): its column is left out" % args.python)
        sides.remove("pygame")
    results = {}
    for kind in args.kinds.split(","):
        results[kind] = search(args, kind, sides)
    print("%-9s %s" % ("kind", " ".join("%10s" % s for s in sides)) +
          ("   " + " ".join("%15s" % ("%s/pygame" % s) for s in sides if s != "pygame")
           if "pygame" in sides else ""))
    for kind, counts in results.items():
        line = "%-9s %s" % (kind, " ".join("%10d" % counts[s] for s in sides))
        if counts.get("pygame"):
            line += "   " + " ".join("%15.2f" % (counts[s] / counts["pygame"]) for s in sides if s != "pygame")
        print(line)
    if "core" in sides and "vandrel" in sides:
        for kind, counts in results.items():
            if counts["core"]:
                print("%s: vandrel / core %.2f" % (kind, counts["vandrel"] / counts["core"]))
    print("bunnies at 60 frames per second on a %d x %d frame, present left out; the largest count whose median"
          " frame fits 1/60 s, to within 2.5 %%" % (W, H))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"machine": machine_line(), "bunnies": results}, f, indent=1)


if __name__ == "__main__":
    main()
