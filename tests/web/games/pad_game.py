"""Gamepads for the browser tests: every frame, what the game sees of pad 0 is printed as JSON
(the tests open it frame by frame, with a page whose gamepads they set themselves)."""
import json

import vandrel as vd

v = vd.Vandrel()
v.open(64, 48, "Pad test")
BUTTONS = range(15)
AXES = range(6)
frame = 0
while not v.is_closed():
    v.update()
    frame += 1
    print(json.dumps({
        "frame": frame, "count": v.get_pad_count(), "connected": v.is_pad_connected(0), "name": v.get_pad_name(0),
        "down": [b for b in BUTTONS if v.is_pad_down(b)], "pressed": [b for b in BUTTONS if v.is_pad_pressed(b)],
        "released": [b for b in BUTTONS if v.is_pad_released(b)],
        "axes": [round(v.get_pad_axis(a), 5) for a in AXES]}), flush=True)
    v.clear(vd.COLOR_GREEN if v.is_pad_down(vd.PAD_A) else vd.COLOR_BLACK)
    v.wait_frame(60)
