"""Per-call cost of the vandrel package next to the core module and pygame's equivalent call.

For set_pixel, fill_circle, get_width, an 8 x 8 sprite drawn with SPRITE_ALPHA and is_key_down,
each round times a short batch of calls through `vandrel`, through `_pyselvane` and through
pygame, one after the other in a rotating order, and
takes the ratio within the round. The table shows the median per-call times, the median of the
per-round ratios, and the ratio of the fastest batches (the least disturbed by other processes on
a shared machine). vandrel's budget is 1.3 times the core per call, judged by the median ratio.

Run with the build folder on PYTHONPATH and Debian's interpreter (it sees python3-pygame):
    PYTHONPATH=build /usr/bin/python3 bench/vandrel_calls.py [--rounds N] [--number N]
"""
import argparse
import os
import statistics
import timeit

os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")

import _pyselvane
import vandrel

try:
    import pygame
except ImportError:  # the pygame column stays empty
    pygame = None

BUDGET = 1.3
WIDTH, HEIGHT = 320, 240
RED = 0xFFFF0000


def subjects():
    core = _pyselvane.Vandrel()
    core.open(WIDTH, HEIGHT, "core")
    friendly = vandrel.Vandrel()
    friendly.open(WIDTH, HEIGHT, "vandrel")
    surface = None
    if pygame is not None:
        pygame.display.init()
        surface = pygame.Surface((WIDTH, HEIGHT), 0, 32)
    red = (255, 0, 0)
    # A sprite with transparent pixels drawn with SPRITE_ALPHA: vandrel notes once what its pixels
    # need, and every later draw pays only that note's test.
    sprites = []
    for engine in (core, friendly):
        sprite = engine.create_sprite(8, 8)
        for i in range(32):
            engine.set_sprite_pixel(sprite, i % 8, i // 8, RED)
        sprites.append(sprite)
    core_sprite, friendly_sprite = sprites
    alpha = _pyselvane.SPRITE_ALPHA
    picture = None
    if surface is not None:
        picture = pygame.Surface((8, 8), pygame.SRCALPHA, 32)
        picture.fill((255, 0, 0, 255), (0, 0, 8, 4))
    # Each workload: (name, core call, vandrel call, pygame call or None), arguments as a game passes them.
    return friendly, [
        ("set_pixel(10, 20, color)", lambda: core.set_pixel(10, 20, RED),
         lambda: friendly.set_pixel(10, 20, RED), surface and (lambda: surface.set_at((10, 20), red))),
        ("fill_circle(160, 120, 8, color)", lambda: core.fill_circle(160, 120, 8, RED),
         lambda: friendly.fill_circle(160, 120, 8, RED),
         surface and (lambda: pygame.draw.circle(surface, red, (160, 120), 8))),
        ("get_width()", core.get_width, friendly.get_width, surface and surface.get_width),
        ("draw_sprite_ex(id, 10, 20, ALPHA)", lambda: core.draw_sprite_ex(core_sprite, 10, 20, alpha),
         lambda: friendly.draw_sprite_ex(friendly_sprite, 10, 20, alpha),
         surface and (lambda: surface.blit(picture, (10, 20)))),
        ("is_key_down(KEY_SPACE)", lambda: core.is_key_down(32), lambda: friendly.is_key_down(32),
         surface and (lambda: pygame.key.get_pressed()[pygame.K_SPACE])),
    ]


def per_call_ns(call, number):
    return timeit.timeit(call, number=number) / number * 1e9


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=201)
    parser.add_argument("--number", type=int, default=2000, help="calls per batch")
    args = parser.parse_args()

    print(f"{'call':32s} {'core ns':>8s} {'vandrel ns':>10s} {'pygame ns':>9s} "
          f"{'vandrel/core':>12s} {'(fastest)':>9s} {'vandrel/pygame':>14s} {'(fastest)':>9s}")
    over_budget = []
    friendly, workloads = subjects()
    for name, core_call, friendly_call, pygame_call in workloads:
        sides = [("core", core_call), ("vandrel", friendly_call)] + ([("pygame", pygame_call)] if pygame_call else [])
        times = {side: [] for side, _ in sides}
        for round_index in range(args.rounds):
            # Rotate the order so that neither side always runs first in a round.
            shift = round_index % len(sides)
            for side, call in sides[shift:] + sides[:shift]:
                times[side].append(per_call_ns(call, args.number))
            friendly.update()  # between batches: a benchmark, not a loop that forgot to present
        to_core = statistics.median(f / c for f, c in zip(times["vandrel"], times["core"]))
        to_pygame = (statistics.median(f / p for f, p in zip(times["vandrel"], times["pygame"]))
                     if "pygame" in times else float("nan"))
        median = {side: statistics.median(values) for side, values in times.items()}
        fastest = {side: min(values) for side, values in times.items()}
        nan = float("nan")
        print(f"{name:32s} {median['core']:8.1f} {median['vandrel']:10.1f} {median.get('pygame', nan):9.1f} "
              f"{to_core:12.2f} {fastest['vandrel'] / fastest['core']:9.2f} {to_pygame:14.2f} "
              f"{fastest['vandrel'] / fastest.get('pygame', nan):9.2f}")
        if to_core > BUDGET:
            over_budget.append(name)
    if over_budget:
        print(f"over the {BUDGET}x budget against the core: {', '.join(over_budget)}")
    return 1 if over_budget else 0


if __name__ == "__main__":
    raise SystemExit(main())
