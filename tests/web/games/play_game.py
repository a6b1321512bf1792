"""A small game for the browser tests: it shows its input on screen and reports it on stdout.

Keys: A paints the top-left square red while held; S saves the frame number; M asks a Yes/No
question; B beeps; C raises an error (the crash screen); P saves a PNG screenshot, X a BMP one.
The left button paints the top-right square green; the pointer is a white 4 x 4 block; every
change of input is printed as JSON.
"""
import json

import vandrel as vd

v = vd.Vandrel()
v.open(160, 120, "Play test")
print(json.dumps({"started": True, "saved": vd.load_int("progress.sav", "frame", -1)}), flush=True)

frame = 0
wheel = 0
last = None
while not v.is_closed():
    v.update()
    frame += 1
    wheel += v.get_mouse_wheel_delta()
    state = {"a": v.is_key_down(vd.KEY_A), "left": v.is_mouse_down(vd.MOUSE_LEFT),
             "right": v.is_mouse_down(vd.MOUSE_RIGHT), "mouse": [v.get_mouse_x(), v.get_mouse_y()],
             "wheel": wheel}
    if state != last:
        print(json.dumps({"frame": frame, **state}), flush=True)
        last = state
    if frame % 30 == 0:
        print(json.dumps({"frame": frame, "fps": round(v.get_fps(), 1)}), flush=True)
    if v.is_key_pressed(vd.KEY_S):
        print(json.dumps({"saved_now": frame, "ok": vd.save_int("progress.sav", "frame", frame)}), flush=True)
    if v.is_key_pressed(vd.KEY_M):
        answer = v.show_message("Do you like it?", "Question", vd.MESSAGEBOX_YESNO)
        print(json.dumps({"answer": answer}), flush=True)
    if v.is_key_pressed(vd.KEY_B):
        print(json.dumps({"beep": v.play_beep(440, 300)}), flush=True)
    for key, name in ((vd.KEY_P, "shot.png"), (vd.KEY_X, "shot.bmp")):
        if v.is_key_pressed(key):
            v.screenshot(name)
            print(json.dumps({"shot": name}), flush=True)
    if v.is_key_pressed(vd.KEY_C):
        raise ValueError("stopped on purpose")

    v.clear(vd.COLOR_BLACK)
    v.fill_rect(60, 50, 40, 20, vd.COLOR_BLUE)
    if state["a"]:
        v.fill_rect(0, 0, 20, 20, vd.COLOR_RED)
    if state["left"]:
        v.fill_rect(140, 0, 20, 20, vd.COLOR_GREEN)
    v.fill_rect(state["mouse"][0], state["mouse"][1], 4, 4, vd.COLOR_WHITE)
    v.wait_frame(60)
