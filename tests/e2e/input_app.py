"""Opens a window and reports the input state as JSON lines whenever it changes.

Arguments: width height [aspect window_width window_height]. With aspect = 1 the framebuffer is
letterboxed into a window resized to window_width x window_height.
"""
import json
import os
import sys

import _pyselvane as vd

FRAMES_LIMIT = 60 * 60


def main():
    w, h = int(sys.argv[1]), int(sys.argv[2])
    v = vd.Vandrel()
    assert v.open(w, h, "vandrel-e2e-input") == 0
    if len(sys.argv) > 3 and sys.argv[3] == "1":
        v.aspect_lock(True, vd.COLOR_RED)
        v.win_resize(int(sys.argv[4]), int(sys.argv[5]))
    watched = {name: getattr(vd, name) for name in dir(vd) if name.startswith("KEY_")}
    last = None
    wheel_total = 0
    for frame in range(FRAMES_LIMIT):
        v.update()
        for b in range(3):
            if v.is_mouse_pressed(b):
                print(json.dumps({"event": "pressed", "button": b, "frame": frame,
                                  "down": v.is_mouse_down(b)}), flush=True)
            if v.is_mouse_released(b):
                print(json.dumps({"event": "released", "button": b, "frame": frame}), flush=True)
        for name, code in watched.items():
            if v.is_key_pressed(code):
                print(json.dumps({"event": "key_pressed", "key": name, "frame": frame,
                                  "down": v.is_key_down(code)}), flush=True)
            if v.is_key_released(code):
                print(json.dumps({"event": "key_released", "key": name, "frame": frame}), flush=True)
        if v.get_mouse_wheel_delta():
            wheel_total += v.get_mouse_wheel_delta()
            print(json.dumps({"event": "wheel", "delta": v.get_mouse_wheel_delta()}), flush=True)
        state = {
            "mouse": [v.get_mouse_x(), v.get_mouse_y()],
            "down": [v.is_mouse_down(b) for b in range(3)],
            "keys": sorted(n for n, c in watched.items() if v.is_key_down(c)),
            "wheel_total": wheel_total,
            "active": v.is_active(),
            "size": [v.get_width(), v.get_height()],
            "ready": True,
        }
        if state != last:
            print(json.dumps(state), flush=True)
            last = state
        if v.is_closed():
            print(json.dumps({"event": "closed"}), flush=True)
            break
        v.wait_frame(60)


if __name__ == "__main__":
    main()
