"""The bunnymark as a game script, for the browser against the desktop (bench/web_bunnymark.py).

COUNT bunnies with float positions and speeds move under gravity and bounce off the edges in
Python, then each is drawn with one draw_sprite call onto a cleared 1280 x 720 frame. A frame
is the clear, the moves and the draws, timed with perf_counter; update() and the wait are left
out of the timing, as presenting is. Prints one JSON line: the median frame time in seconds.
"""
import json
import math
import random
import statistics
import sys
import time

import vandrel as vd

W, H, BW, BH = 1280, 720, 26, 37
COUNT = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
FRAMES, WARMUP = 60, 15

v = vd.Vandrel()
v.open(W, H, "bunnymark")
bunny = v.create_sprite(BW, BH)
for y in range(BH):
    for x in range(BW):
        d = math.hypot(x - (BW - 1) / 2, y - (BH - 1) / 2) / (min(BW, BH) / 2)
        alpha = max(0, min(255, int((1 - d) * 4 * 255)))
        v.set_sprite_pixel(bunny, x, y, alpha << 24 | (x * 255 // (BW - 1)) << 16 | (y * 255 // (BH - 1)) << 8)
rng = random.Random(1)
bunnies = [[rng.uniform(0, W - BW), rng.uniform(0, H / 2), rng.uniform(-5, 5), rng.uniform(-2, 5)]
           for _ in range(COUNT)]
times = []
frame = 0
while not v.is_closed() and frame < FRAMES + WARMUP:
    start = time.perf_counter()
    v.clear(0xFF203040)
    for b in bunnies:
        b[0] += b[2]
        b[1] += b[3]
        b[3] += 0.5
        if b[0] > W - BW:
            b[2] = -b[2]
            b[0] = W - BW
        elif b[0] < 0:
            b[2] = -b[2]
            b[0] = 0.0
        if b[1] > H - BH:
            b[3] *= -0.85
            b[1] = H - BH
            if rng.random() > 0.5:
                b[3] -= rng.random() * 6
        elif b[1] < 0:
            b[3] = 0.0
            b[1] = 0.0
        v.draw_sprite(bunny, b[0], b[1])
    if frame >= WARMUP:
        times.append(time.perf_counter() - start)
    frame += 1
    v.update()
print(json.dumps({"count": COUNT, "median": statistics.median(times)}), flush=True)
