"""03 Mouse paint: paint with the mouse, pick colours with the keyboard.

Hold the left mouse button to paint and the right one to erase. The keys 1 to 6 choose a colour,
the mouse wheel makes the brush bigger or smaller, C clears the page. Escape quits.

The page is never cleared between frames: what you paint stays in the window's picture, and each
frame only adds the newest stroke on top.
"""
import vandrel as vd

W, H = 640, 480
BAR = 40                      # the tool bar at the top
PAPER = vd.COLOR_WHITE
COLORS = [vd.COLOR_BLACK, vd.COLOR_RED, vd.COLOR_ORANGE, vd.COLOR_GREEN, vd.COLOR_BLUE, vd.COLOR_PURPLE]
NUMBER_KEYS = [vd.KEY_1, vd.KEY_2, vd.KEY_3, vd.KEY_4, vd.KEY_5, vd.KEY_6]


def stroke(x1, y1, x2, y2, radius, color):
    """A thick line: round dabs of paint every pixel or two from one point to the other."""
    steps = max(abs(x2 - x1), abs(y2 - y1), 1)
    for i in range(0, steps + 1, 2):
        x = x1 + (x2 - x1) * i // steps
        y = y1 + (y2 - y1) * i // steps
        v.fill_circle(x, y, radius, color)
    v.fill_circle(x2, y2, radius, color)


v = vd.Vandrel()
v.open(W, H, "Mouse paint")
v.clear(PAPER)
v.draw_text(200, 240, "Hold the left button and paint!", vd.COLOR_LIGHT_GRAY)

color = COLORS[1]
radius = 6
last_x, last_y = v.get_mouse_x(), v.get_mouse_y()

while not v.is_closed():
    v.update()
    if v.is_key_pressed(vd.KEY_ESCAPE):
        break
    for key, choice in zip(NUMBER_KEYS, COLORS):
        if v.is_key_pressed(key):
            color = choice
    radius = max(1, min(40, radius + v.get_mouse_wheel_delta()))
    if v.is_key_pressed(vd.KEY_C):
        v.clear(PAPER)

    # Painting happens only below the tool bar, so the bar is never painted over.
    x, y = v.get_mouse_x(), v.get_mouse_y()
    v.set_clip(0, BAR, W, H - BAR)
    if v.is_mouse_down(vd.MOUSE_LEFT):
        stroke(last_x, last_y, x, y, radius, color)
    elif v.is_mouse_down(vd.MOUSE_RIGHT):
        stroke(last_x, last_y, x, y, radius + 4, PAPER)
    v.clear_clip()
    last_x, last_y = x, y

    # The tool bar is drawn fresh every frame.
    v.fill_rect(0, 0, W, BAR, vd.COLOR_DARK_GRAY)
    for i, choice in enumerate(COLORS):
        v.fill_rect(10 + i * 40, 6, 28, 28, choice)
        v.draw_number(10 + i * 40 + 10, 16, i + 1, vd.COLOR_WHITE)
        if choice == color:
            v.draw_rect(8 + i * 40, 4, 32, 32, vd.COLOR_WHITE)
    v.fill_circle(300, BAR // 2, min(radius, 18), color)
    v.draw_text(330, 16, "wheel: brush size  C: clear", vd.COLOR_WHITE)
    v.wait_frame(60)
