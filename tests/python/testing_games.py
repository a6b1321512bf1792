"""Small game scripts for the tests of vandrel.testing, written the way a student would.

write_game(folder, name) writes one to a file and returns its path.
"""
import textwrap

GAMES = {
    # Reports what it sees each frame on stdout, and draws a marker that input moves.
    "echo": """
        import random
        import vandrel as vd

        v = vd.Vandrel()
        v.open(64, 48, "echo")
        x = 10
        text, focused = "", False
        print("random", random.randint(0, 10**9), vd.random(0, 10**9))
        while not v.is_closed():
            v.update()
            seen = [name for name in ("A", "SPACE", "RIGHT", "ENTER") if v.is_key_pressed(getattr(vd, "KEY_" + name))]
            if seen:
                print("update", round(v.get_time() * 60), "pressed", *seen)
            if v.is_key_down(vd.KEY_RIGHT):
                x += 1
            if v.is_mouse_pressed(vd.MOUSE_LEFT):
                print("click", v.get_mouse_x(), v.get_mouse_y())
            if v.get_mouse_wheel_delta():
                print("wheel", v.get_mouse_wheel_delta())
            if v.is_key_pressed(vd.KEY_SPACE):
                v.play_beep(440, 50)
            v.clear(vd.COLOR_BLACK)
            v.fill_rect(x, 10, 4, 4, vd.COLOR_RED)
            v.set_pixel(v.get_mouse_x(), v.get_mouse_y(), vd.COLOR_WHITE)
            v.wait_frame(60)
        print("bye after", round(v.get_time() * 60), "frames")
    """,
    # A text field and a button: what widgets make of scripted input.
    "form": """
        import vandrel as vd

        v = vd.Vandrel()
        v.open(240, 120, "form")
        text, focused = "", False
        while not v.is_closed():
            v.update()
            v.clear(vd.COLOR_BLACK)
            changed, text, focused = v.text_input(10, 10, 200, text, focused)
            if v.button(10, 50, 80, 30, "Send", vd.COLOR_BLUE):
                print("sent", text)
            v.wait_frame(30)
    """,
    # Timing as the game sees it.
    "clock": """
        import vandrel as vd

        v = vd.Vandrel()
        v.open(16, 16, "clock")
        while not v.is_closed():
            v.update()
            print(repr(v.get_delta_time()), repr(v.get_time()), repr(v.get_fps()))
            v.wait_frame(30)
    """,
    # Draws randomly and by time: identical runs only if both are deterministic.
    "noise": """
        import random
        import vandrel as vd

        v = vd.Vandrel()
        v.open(48, 32, "noise")
        while not v.is_closed():
            v.update()
            t = v.get_time()
            v.fill_circle(int(t * 40) % 48, vd.random(0, 31), 3, vd.COLOR_RGB(random.randint(0, 255), 80, 200))
            v.set_pixel(vd.random(0, 47), random.randint(0, 31), vd.COLOR_WHITE)
            if v.is_key_down(vd.KEY_SPACE):
                v.clear(vd.COLOR_DARK_GRAY)
            v.wait_frame(60)
    """,
    # Ignores is_closed(): only the frame limit stops it.
    "stubborn": """
        import vandrel as vd

        v = vd.Vandrel()
        v.open(16, 16, "stubborn")
        while True:
            v.update()
            v.wait_frame(60)
    """,
    # Never calls update() again: only the time-out stops it.
    "hang": """
        import vandrel as vd

        v = vd.Vandrel()
        v.open(16, 16, "hang")
        v.update()
        while True:
            pass
    """,
    # Raises on its fifth frame.
    "crash": """
        import vandrel as vd

        def explode(n):
            return 10 // (5 - n)

        v = vd.Vandrel()
        v.open(16, 16, "crash")
        n = 0
        while not v.is_closed():
            v.update()
            n += 1
            explode(n)
            v.wait_frame(60)
    """,
    # Counts its runs in a file beside it, as a high-score table would.
    "runs": """
        import os
        import vandrel as vd

        runs = int(open("runs.txt").read()) + 1 if os.path.exists("runs.txt") else 1
        with open("runs.txt", "w") as out:
            out.write(str(runs))
        print("run", runs)
        v = vd.Vandrel()
        v.open(16, 16, "runs")
        while not v.is_closed():
            v.update()
            v.wait_frame(60)
    """,
    # Its process dies after two updates, without a Python error.
    "dies": """
        import os
        import vandrel as vd

        v = vd.Vandrel()
        v.open(16, 16, "dies")
        v.update()
        v.update()
        os._exit(3)
    """,
    # Leaves with an exit code that says it failed.
    "exits": """
        import sys

        sys.exit(2)
    """,
    # A syntax error: it never gets to its first update.
    "broken": """
        import vandrel as vd

        v = vd.Vandrel(
        v.open(16, 16, "broken")
    """,
    # Plays a WAV file and a beep when Enter goes down.
    "sounds": """
        import struct
        import vandrel as vd

        with open("blip.wav", "wb") as out:
            data = bytes(200)
            out.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
                      struct.pack("<IHHIIHH", 16, 1, 1, 8000, 8000, 1, 8) + b"data" + struct.pack("<I", len(data)) + data)
        v = vd.Vandrel()
        v.open(16, 16, "sounds")
        while not v.is_closed():
            v.update()
            if v.is_key_pressed(vd.KEY_ENTER):
                v.play_wav("blip.wav")
                v.play_beep(frequency=880, duration=20)
            v.wait_frame(60)
    """,
}


def write_game(folder, name, filename=None):
    path = folder / (filename or f"{name}.py")
    path.write_text(textwrap.dedent(GAMES[name]).lstrip(), encoding="utf-8")
    return path
