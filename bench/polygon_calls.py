"""Per-call cost of vandrel's polygons next to pygame's, and of drawing under a camera.

Each round times a short batch of calls on each side, one after the other in a rotating order,
and takes the ratio within the round; the table shows the median per-call times and the median
of the per-round ratios (below 1: vandrel is faster). Both sides draw the same points, opaque,
into a 640 x 480 frame: fill_polygon against pygame.draw.polygon(surface, colour, points) and
draw_polygon against the same with width 1. The camera rows compare a vandrel call with a camera
set against the same call without one, which should cost the same.

Run with the build folder on PYTHONPATH and Debian's interpreter (it sees python3-pygame):
    PYTHONPATH=build /usr/bin/python3 bench/polygon_calls.py [--rounds N] [--number N]
"""
import argparse
import math
import os
import statistics
import timeit

os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")

import pygame

import vandrel

WIDTH, HEIGHT = 640, 480
COLOR, PYGAME_COLOR = 0xFF3366CC, (0x33, 0x66, 0xCC)


def ring(count, radius, inner=None, cx=320, cy=240):
    """`count` corners round (cx, cy); every other one at `inner` when given (a star)."""
    points = []
    for i in range(count):
        r = inner if inner is not None and i % 2 else radius
        a = 2 * math.pi * i / count
        points.append((round(cx + r * math.cos(a)), round(cy + r * math.sin(a))))
    return points


SHAPES = [
    ("ship, 4 corners", [(336, 240), (310, 229), (315, 240), (310, 251)]),
    ("star, 10 corners r 60", ring(10, 60, inner=25)),
    ("round, 40 corners r 100", ring(40, 100)),
    ("half off-screen, 8 corners", ring(8, 300, cx=600, cy=60)),
]


def workloads(game, surface):
    found = []
    for name, points in SHAPES:
        found.append((f"fill_polygon {name}", lambda p=points: game.fill_polygon(p, COLOR),
                      lambda p=points: pygame.draw.polygon(surface, PYGAME_COLOR, p)))
        found.append((f"draw_polygon {name}", lambda p=points: game.draw_polygon(p, COLOR),
                      lambda p=points: pygame.draw.polygon(surface, PYGAME_COLOR, p, 1)))
    return found


def per_call_ns(call, number):
    return timeit.timeit(call, number=number) / number * 1e9


def compare(rounds, number, first, second):
    """Median per-call times of the two calls and the median of their per-round ratio."""
    times = ([], [])
    for round_index in range(rounds):
        order = (0, 1) if round_index % 2 == 0 else (1, 0)
        for side in order:
            times[side].append(per_call_ns((first, second)[side], number))
    ratio = statistics.median(a / b for a, b in zip(*times))
    return statistics.median(times[0]), statistics.median(times[1]), ratio


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=101)
    parser.add_argument("--number", type=int, default=300, help="calls per batch")
    args = parser.parse_args()

    game = vandrel.Vandrel()
    game.open(WIDTH, HEIGHT, "polygons")
    pygame.display.init()
    surface = pygame.Surface((WIDTH, HEIGHT), 0, 32)

    print(f"{'call':42s} {'vandrel ns':>10s} {'pygame ns':>10s} {'vandrel/pygame':>14s}")
    for name, ours, theirs in workloads(game, surface):
        mine, other, ratio = compare(args.rounds, args.number, ours, theirs)
        print(f"{name:42s} {mine:10.0f} {other:10.0f} {ratio:14.2f}")

    print(f"\n{'call':42s} {'camera ns':>10s} {'none ns':>10s} {'camera/none':>14s}")

    def under_camera(call):
        def run():
            game.camera(37, -21)
            call()
            game.camera()
        return run

    def plain(call):
        def run():
            game.camera(0, 0)
            call()
            game.camera()
        return run

    star = SHAPES[1][1]
    for name, call in [("fill_circle(320, 240, 20)", lambda: game.fill_circle(320, 240, 20, COLOR)),
                       ("fill_polygon star", lambda: game.fill_polygon(star, COLOR)),
                       ("draw_text 40 characters", lambda: game.draw_text(10, 10, "x" * 40, COLOR))]:
        # Both sides make the same two camera calls, so the ratio is the drawing's alone.
        with_camera, without, ratio = compare(args.rounds, args.number, under_camera(call), plain(call))
        print(f"{name:42s} {with_camera:10.0f} {without:10.0f} {ratio:14.2f}")


if __name__ == "__main__":
    main()
