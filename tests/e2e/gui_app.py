"""A window with a button, a slider and a text field; reports their values as JSON lines.

Layout of the 320 x 240 frame: button (20, 20, 100, 30), slider (20, 70, 216) over 0..100,
text field (20, 110, 200).
"""
import json

import _pyselvane as vd

FRAMES_LIMIT = 60 * 60


def main():
    v = vd.Vandrel()
    assert v.open(320, 240, "vandrel-e2e-gui") == 0
    clicks, value, text, focused = 0, 0, "", False
    last = None
    for _ in range(FRAMES_LIMIT):
        v.update()
        v.clear(0xFF181C26)
        if v.button(20, 20, 100, 30, "Click", 0xFF3C6EB4):
            clicks += 1
        _, value = v.slider(20, 70, 216, value, 0, 100)
        _, text, focused = v.text_input(20, 110, 200, text, focused)
        state = {
            "ready": True,
            "clicks": clicks,
            "slider": value,
            "text": text,
            "focused": focused,
            "left_down": v.is_mouse_down(vd.MOUSE_LEFT),
            "mouse": [v.get_mouse_x(), v.get_mouse_y()],
            "keys": sorted(n for n in dir(vd) if n.startswith("KEY_") and v.is_key_down(getattr(vd, n))),
        }
        if state != last:
            print(json.dumps(state), flush=True)
            last = state
        if v.is_closed():
            break
        v.wait_frame(60)


if __name__ == "__main__":
    main()
