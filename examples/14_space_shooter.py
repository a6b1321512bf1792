"""14 Space Shooter: turn your ship, fly and shoot the tumbling rocks.

Left and Right turn the ship, Up flies forward, Space shoots; with a gamepad, the left stick (or
the d-pad) turns, the right trigger (or B) flies and A shoots. A rock that hits you costs a life;
clear every rock and a bigger wave comes. Space or A starts a new game when the last life is gone.
Escape quits.

The ship is a polygon: its corners are turned with the ship each frame, then filled.

Positions and speeds here are floats (a rock may move 1.3 pixels per frame); Vandrel rounds them
to whole pixels when it draws.
"""
import math
import os

import vandrel as vd

W, H = 640, 480
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "assets")
LASER = os.path.join(ASSETS, "laser.wav")
BOOM = os.path.join(ASSETS, "boom.wav")


def new_wave(count):
    """Rocks as lists [x, y, speed_x, speed_y, angle, spin], starting along the edges."""
    rocks = []
    for _ in range(count):
        x, y = vd.random(0, W - 1), vd.random(0, H - 1)
        if vd.random(0, 1) == 0:
            x = 0          # on the left edge ...
        else:
            y = 0          # ... or on the top edge, far from the ship in the middle
        rocks.append([x, y, vd.random(-20, 20) / 10, vd.random(-20, 20) / 10,
                      vd.random(0, 359), vd.random(-30, 30) / 10])
    return rocks


def wrap(thing):
    """Whatever leaves one side of the screen comes back on the other side."""
    thing[0] %= W
    thing[1] %= H


# The ship's corners around its middle, pointing right (angle 0): a nose, two wings and a notch at
# the back, which makes it concave; fill_polygon fills that shape too.
SHIP = [(16, 0), (-10, -11), (-5, 0), (-10, 11)]
FLAME = [(-6, -5), (-18, 0), (-6, 5)]


def turned(points, x, y, degrees):
    """The points turned by `degrees` (clockwise, like the ship's angle) and moved to (x, y)."""
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return [(x + px * c - py * s, y + px * s + py * c) for px, py in points]


v = vd.Vandrel()
v.open(W, H, "Space Shooter")
rock_picture = v.load_sprite(os.path.join(ASSETS, "rock.png"))
stars = [(vd.random(0, W), vd.random(0, H)) for _ in range(80)]

ship = [W / 2, H / 2, 0.0, 0.0]   # x, y, speed_x, speed_y
angle = -90.0                     # degrees, clockwise from "pointing right": -90 points up
shots = []                        # [x, y, speed_x, speed_y, frames left]
wave = 3
rocks = new_wave(wave)
score, lives = 0, 3

while not v.is_closed():
    v.update()
    if v.is_key_pressed(vd.KEY_ESCAPE):
        break

    # The keys, or the first gamepad when one is plugged in.
    turn = v.get_pad_axis(vd.PAD_LEFT_X)
    if v.is_key_down(vd.KEY_LEFT) or v.is_pad_down(vd.PAD_LEFT):
        turn = -1
    if v.is_key_down(vd.KEY_RIGHT) or v.is_pad_down(vd.PAD_RIGHT):
        turn = 1
    thrust = (v.is_key_down(vd.KEY_UP) or v.is_pad_down(vd.PAD_B) or
              v.get_pad_axis(vd.PAD_RIGHT_TRIGGER) > 0.3)
    fire = v.is_key_pressed(vd.KEY_SPACE) or v.is_pad_pressed(vd.PAD_A)

    if lives > 0:
        # Turning and flying: the ship speeds up in the direction it points.
        angle += 4 * turn
        heading_x, heading_y = math.cos(math.radians(angle)), math.sin(math.radians(angle))
        if thrust:
            ship[2] += heading_x * 0.2
            ship[3] += heading_y * 0.2
        ship[2] *= 0.99                    # space is not quite empty: the ship slows down a little
        ship[3] *= 0.99
        ship[0] += ship[2]
        ship[1] += ship[3]
        wrap(ship)
        if fire:
            shots.append([ship[0] + heading_x * 16, ship[1] + heading_y * 16,
                          heading_x * 8, heading_y * 8, 60])
            v.play_wav(LASER, 1, 500)
    elif fire:
        ship, angle, shots = [W / 2, H / 2, 0.0, 0.0], -90.0, []
        wave, score, lives = 3, 0, 3
        rocks = new_wave(wave)

    for shot in shots[:]:                  # a copy, so shots can be removed while we go
        shot[0] += shot[2]
        shot[1] += shot[3]
        shot[4] -= 1
        wrap(shot)
        if shot[4] == 0:
            shots.remove(shot)
    for rock in rocks:
        rock[0] += rock[2]
        rock[1] += rock[3]
        rock[4] += rock[5]
        wrap(rock)

    # A shot that comes within 22 pixels of a rock's centre breaks it.
    for rock in rocks[:]:
        for shot in shots[:]:
            if vd.distance(rock[0], rock[1], shot[0], shot[1]) < 22:
                rocks.remove(rock)
                shots.remove(shot)
                score += 10
                v.play_wav(BOOM)
                break
        else:
            if lives > 0 and vd.circle_overlap(rock[0], rock[1], 20, ship[0], ship[1], 10):
                lives -= 1
                rocks.remove(rock)
                ship = [W / 2, H / 2, 0.0, 0.0]
                v.play_wav(BOOM)
    if not rocks:
        wave += 1
        rocks = new_wave(wave)

    # --- the picture ---
    v.clear(vd.COLOR_RGB(5, 5, 20))
    for sx, sy in stars:
        v.set_pixel(sx, sy, vd.COLOR_LIGHT_GRAY)
    for rock in rocks:
        v.draw_sprite_rotated(rock_picture, rock[0], rock[1], rock[4], vd.SPRITE_ALPHA)
    for shot in shots:
        v.fill_circle(shot[0], shot[1], 2, vd.COLOR_YELLOW)
    if lives > 0:
        if thrust and v.get_time() % 0.1 < 0.05:   # a flickering flame behind the ship
            v.fill_polygon(turned(FLAME, ship[0], ship[1], angle), vd.COLOR_ORANGE)
        v.fill_polygon(turned(SHIP, ship[0], ship[1], angle), vd.COLOR_SKY_BLUE)
        v.draw_polygon(turned(SHIP, ship[0], ship[1], angle), vd.COLOR_WHITE)
    v.draw_text(8, 8, "Score %d   Wave %d" % (score, wave - 2), vd.COLOR_WHITE)
    for i in range(lives):
        v.fill_triangle(W - 20 - i * 20, 20, W - 12 - i * 20, 4, W - 4 - i * 20, 20, vd.COLOR_SKY_BLUE)
    if lives == 0:
        v.draw_text_scale(W // 2 - 108, H // 2 - 30, "GAME OVER", vd.COLOR_RED, 24, 24)
        v.draw_text(W // 2 - 104, H // 2 + 10, "Space starts again", vd.COLOR_WHITE)
    v.wait_frame(60)
