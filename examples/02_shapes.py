"""02 Shapes: a small animated scene drawn with shapes and bitmap text, all in software.

A sunset sky of spans, a sun of translucent rings, orbiting ellipses, a spinning triangle fan,
a starburst of lines kept inside a clip window, and scaled text on a translucent panel.

Press Escape or close the window to quit.
"""
import math

import vandrel as vd

WIDTH, HEIGHT = 640, 400


def lerp_color(a, b, t, alpha=255):
    """Mix two opaque colours; t in 0..1."""
    r = int(vd.COLOR_GET_R(a) + (vd.COLOR_GET_R(b) - vd.COLOR_GET_R(a)) * t)
    g = int(vd.COLOR_GET_G(a) + (vd.COLOR_GET_G(b) - vd.COLOR_GET_G(a)) * t)
    bl = int(vd.COLOR_GET_B(a) + (vd.COLOR_GET_B(b) - vd.COLOR_GET_B(a)) * t)
    return vd.COLOR_ARGB(alpha, r, g, bl)


def draw_sky(v):
    top, bottom = vd.COLOR_RGB(20, 24, 60), vd.COLOR_RGB(240, 120, 70)
    for y in range(HEIGHT):
        v.fill_rect(0, y, WIDTH, 1, lerp_color(top, bottom, y / (HEIGHT - 1)))


def draw_sun(v, t):
    cx, cy = 470, 150
    for i in range(6, 0, -1):
        r = 40 + i * 12 + int(4 * math.sin(t * 2 + i))
        v.fill_circle(cx, cy, r, vd.COLOR_ARGB(22, 255, 220, 120))
    v.fill_circle(cx, cy, 40, vd.COLOR_RGB(255, 230, 140))
    v.draw_circle(cx, cy, 44, vd.COLOR_ARGB(160, 255, 255, 255))


def draw_orbits(v, t):
    cx, cy = 470, 150
    for i, (rx, ry) in enumerate([(110, 36), (150, 52), (190, 70)]):
        v.draw_ellipse(cx, cy, rx, ry, vd.COLOR_ARGB(90, 255, 255, 255))
        a = t * (1.2 - i * 0.3) + i * 2.1
        px, py = cx + int(rx * math.cos(a)), cy + int(ry * math.sin(a))
        v.fill_ellipse(px, py, 9 - i, 7 - i, [vd.COLOR_SKY_BLUE, vd.COLOR_PINK, vd.COLOR_GOLD][i])


def draw_fan(v, t):
    cx, cy, r = 150, 250, 90
    blades = 8
    for i in range(blades):
        a0 = t + i * 2 * math.pi / blades
        a1 = a0 + math.pi / blades
        x0, y0 = cx + int(r * math.cos(a0)), cy + int(r * math.sin(a0))
        x1, y1 = cx + int(r * math.cos(a1)), cy + int(r * math.sin(a1))
        color = lerp_color(vd.COLOR_PURPLE, vd.COLOR_CYAN, i / (blades - 1), alpha=200)
        v.fill_triangle(cx, cy, x0, y0, x1, y1, color)
        v.draw_triangle(cx, cy, x0, y0, x1, y1, vd.COLOR_ARGB(120, 255, 255, 255))
    v.fill_circle(cx, cy, 10, vd.COLOR_WHITE)


def draw_starburst(v, t):
    # The lines reach far beyond the window; the clip keeps them inside the box.
    x, y, w, h = 300, 270, 150, 100
    v.fill_rect(x, y, w, h, vd.COLOR_ARGB(140, 10, 10, 30))
    v.set_clip(x + 1, y + 1, w - 2, h - 2)
    cx, cy = x + w // 2, y + h // 2
    for i in range(36):
        a = t * 0.7 + i * math.pi / 18
        v.draw_line(cx, cy, cx + int(400 * math.cos(a)), cy + int(400 * math.sin(a)),
                    lerp_color(vd.COLOR_YELLOW, vd.COLOR_RED, (i % 6) / 5, alpha=170))
    v.clear_clip()
    v.draw_rect(x, y, w, h, vd.COLOR_LIGHT_GRAY)


def draw_ground(v):
    for i in range(12):
        v.fill_ellipse(i * 60, HEIGHT + 10, 70, 40 + (i * 17) % 25, vd.COLOR_RGB(30, 40 + i % 3 * 8, 50))


def draw_panel(v, frame):
    v.fill_rect(16, 16, 260, 92, vd.COLOR_ARGB(150, 0, 0, 0))
    v.draw_rect(16, 16, 260, 92, vd.COLOR_ARGB(200, 255, 255, 255))
    v.draw_text_scale(28, 26, "Vandrel", vd.COLOR_GOLD, 24, 24)
    v.draw_text_scale(28, 58, "shapes & text", vd.COLOR_WHITE, 12, 14)
    v.draw_text(28, 82, "frame", vd.COLOR_LIGHT_GRAY)
    v.draw_number(80, 82, frame, vd.COLOR_LIGHT_GRAY)
    v.draw_text(28, 92, "Esc quits", vd.COLOR_GRAY)


def main():
    v = vd.Vandrel()
    v.open(WIDTH, HEIGHT, "Vandrel shapes")
    frame = 0
    while not v.is_closed() and not v.is_key_pressed(vd.KEY_ESCAPE):
        t = frame / 60.0
        draw_sky(v)
        draw_sun(v, t)
        draw_orbits(v, t)
        draw_ground(v)
        draw_fan(v, t)
        draw_starburst(v, t)
        draw_panel(v, frame)
        v.update()
        v.wait_frame(60)
        frame += 1


if __name__ == "__main__":
    main()
