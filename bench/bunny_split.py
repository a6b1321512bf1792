#!/usr/bin/env python3
"""Where a bunnymark bunny's time goes: the Python loop, the call, the drawing; ours against pygame.

    PYTHONPATH=build /usr/bin/python3 bench/bunny_split.py [--count N] [--rounds N] [--cpu N]

One process, one list of bunnies (bench/bunnymark.py's sprites, moves and frame), and every part of
a frame timed on its own as a loop over all bunnies: the bare loop, the moves, a call per bunny to
functions that do nothing (a bare METH_FASTCALL C function, a pybind11 one), each drawing call at
a place off the frame (the call and the clip test, nothing drawn) and on it, for _pyselvane
(positions as int(x), int(y), as bunnymark's core side passes them), vandrel (floats as they are)
and pygame (Surface.blit). Each round runs every part once, in a rotating order, so that a change
in the machine's load lands on all of them alike; the table gives each part's median over the
rounds in nanoseconds per bunny.

The last lines answer the question a bunny count raises: how many nanoseconds a bunny may cost at
twice pygame's count, and how much of that the moves and the bare call already take.
"""
import argparse
import os
import random
import statistics
import sys
import time

os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bunnymark as bm  # noqa: E402

import _pyselvane  # noqa: E402
import _vandrel_bench_noop as noop  # noqa: E402
import vandrel  # noqa: E402

try:
    import pygame
except ImportError:  # the pygame rows stay out
    pygame = None

OFF = -10 * bm.W  # far enough left that every bunny is clipped away


def ours(module, kind):
    engine = module.Vandrel()
    engine.open(bm.W, bm.H, "bunny split")
    sprite = engine.create_sprite(bm.BUNNY_W, bm.BUNNY_H)
    for i, p in enumerate(bm.bunny_pixels(kind)):
        engine.set_sprite_pixel(sprite, i % bm.BUNNY_W, i // bm.BUNNY_W, p)
    return engine, sprite


def pygame_surface(screen, kind):
    rgba = bytearray()
    for p in bm.bunny_pixels(kind):
        rgba += bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24))
    surface = pygame.image.frombuffer(bytes(rgba), (bm.BUNNY_W, bm.BUNNY_H), "RGBA")
    if kind == "alpha":
        return surface.convert_alpha()
    surface = surface.convert()
    surface.set_colorkey((255, 0, 255), pygame.RLEACCEL)
    return surface


def parts(count):
    """(name, function of no arguments looping over every bunny once) in the table's order."""
    rng = random.Random(7)
    bunnies = [[rng.uniform(0, bm.W - bm.BUNNY_W), rng.uniform(0, bm.H / 2), rng.uniform(-5, 5),
                rng.uniform(-2, 5)] for _ in range(count)]
    off = [[b[0] + OFF, b[1]] for b in bunnies]
    out = []
    screen = None
    if pygame is not None:
        pygame.display.init()
        screen = pygame.display.set_mode((bm.W, bm.H), 0, 32)

    def add(name, body):
        out.append((name, body))

    def loop():
        for b in bunnies:
            pass

    add("loop alone", loop)
    add("move (bunnymark's step)", lambda: bm.move(bunnies, rng))
    fast, four = noop.fastcall_noop, noop.noop4

    def fast_ints():
        for b in bunnies:
            fast(1, int(b[0]), int(b[1]), 4)

    def fast_floats():
        for b in bunnies:
            fast(1, b[0], b[1], 4)

    def pybind_ints():
        for b in bunnies:
            four(1, int(b[0]), int(b[1]), 4)

    add("METH_FASTCALL no-op, int(x), int(y)", fast_ints)
    add("METH_FASTCALL no-op, floats", fast_floats)
    add("pybind11 no-op, int(x), int(y)", pybind_ints)

    for kind in ("colorkey", "alpha"):
        flags = _pyselvane.SPRITE_COLORKEY if kind == "colorkey" else _pyselvane.SPRITE_ALPHA
        core, core_sprite = ours(_pyselvane, kind)
        friendly, friendly_sprite = ours(vandrel, kind)
        core_draw, friendly_draw = core.draw_sprite_ex, friendly.draw_sprite_ex

        def core_loop(where, draw=core_draw, sprite=core_sprite, flags=flags):
            def run():
                for b in where:
                    draw(sprite, int(b[0]), int(b[1]), flags)
            return run

        def friendly_loop(where, draw=friendly_draw, sprite=friendly_sprite, flags=flags):
            def run():
                for b in where:
                    draw(sprite, b[0], b[1], flags)
            return run

        if kind == "colorkey":
            add("core draw_sprite_ex off the frame", core_loop(off))
            add("vandrel draw_sprite_ex off the frame", friendly_loop(off))
        add("core draw_sprite_ex, %s" % kind, core_loop(bunnies))
        add("vandrel draw_sprite_ex, %s" % kind, friendly_loop(bunnies))
        if screen is not None:
            surface = pygame_surface(screen, kind)
            blit = screen.blit

            def blit_loop(where, blit=blit, surface=surface):
                def run():
                    for b in where:
                        blit(surface, (b[0], b[1]))
                return run

            if kind == "colorkey":
                add("pygame blit off the frame", blit_loop(off))
            add("pygame blit, %s" % kind, blit_loop(bunnies))
    return out


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--count", type=int, default=10_000)
    p.add_argument("--rounds", type=int, default=15)
    p.add_argument("--cpu", type=int, default=-1, help="processor to run on; -1 for any")
    args = p.parse_args()
    if args.cpu >= 0:
        os.sched_setaffinity(0, {args.cpu})
    print(bm.machine_line(), flush=True)
    table = parts(args.count)
    times = {name: [] for name, _ in table}
    for r in range(args.rounds + 1):
        shift = r % len(table)
        for name, run in table[shift:] + table[:shift]:
            start = time.perf_counter()
            run()
            if r > 0:  # the first round warms caches and sprite spans
                times[name].append((time.perf_counter() - start) / args.count * 1e9)
    ns = {name: statistics.median(t) for name, t in times.items()}
    for name, _ in table:
        print("%-40s %7.0f ns per bunny" % (name, ns[name]))
    if pygame is None:
        return
    move = ns["move (bunnymark's step)"]
    for kind in ("colorkey", "alpha"):
        pygame_bunny = move + ns["pygame blit, %s" % kind]
        print("%s: pygame's bunny (move + blit) %.0f ns; at twice its count a bunny may cost %.0f ns; "
              "move + core call off the frame %.0f, move + METH_FASTCALL no-op %.0f; core bunny now %.0f, "
              "vandrel %.0f" % (kind, pygame_bunny, pygame_bunny / 2,
                                move + ns["core draw_sprite_ex off the frame"],
                                move + ns["METH_FASTCALL no-op, int(x), int(y)"],
                                move + ns["core draw_sprite_ex, %s" % kind],
                                move + ns["vandrel draw_sprite_ex, %s" % kind]))
    print("(%d bunnies, %d rounds, medians; the frame's clear is left out of every row)" % (args.count, args.rounds))


if __name__ == "__main__":
    main()
