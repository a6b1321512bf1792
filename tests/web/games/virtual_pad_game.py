"""Test mode's virtual pads, scripted frame by frame through vandrel.testing's hooks: the browser
test runs this on the desktop and in the page (whose own pads test mode must not hear) and
compares what the game saw, frame for frame."""
import json
import vandrel as vd
from vandrel import _vandrel as hooks
v = vd.Vandrel()
hooks._test_mode(v, True)
v.open(64, 48, "Virtual pads")
script = {2: [("connect", 0)], 3: [("button", 0, vd.PAD_A, True), ("axis", 0, vd.PAD_LEFT_X, 1.0)],
          5: [("button", 0, vd.PAD_A, False), ("axis", 0, vd.PAD_RIGHT_TRIGGER, 0.5)]}
for frame in range(1, 8):
    for action in script.get(frame, []):
        if action[0] == "connect":
            hooks._script_pad_connect(v, action[1])
        elif action[0] == "button":
            hooks._script_pad_button(v, *action[1:])
        else:
            hooks._script_pad_axis(v, *action[1:])
    v.update()
    print(json.dumps({"frame": frame, "count": v.get_pad_count(), "name": v.get_pad_name(0),
                      "down": [b for b in range(15) if v.is_pad_down(b)],
                      "pressed": [b for b in range(15) if v.is_pad_pressed(b)],
                      "axes": [round(v.get_pad_axis(a), 5) for a in range(6)]}), flush=True)
    v.wait_frame(60)
print(json.dumps({"done": True}), flush=True)
