"""What a game gets for what a browser cannot give it: files outside the game's own folder
(another computer's paths, web addresses), a kind of music the browser build has no decoder for.
Every call goes to the core (_pyselvane) and to vandrel; each answer is printed as one JSON line:
the core's value, and vandrel's value or the kind and text of the error it raised."""
import json
import sys

import _pyselvane as core
import vandrel as vd

OUTSIDE = "/home/player/Pictures/hero.png"
URL = "https://example.com/hero.png"
# Made on the spot: a MIDI file only needs to exist for its decoder to be asked for.
with open("tune.mid", "wb") as midi:
    midi.write(b"MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0")

c = core.Vandrel()
c.open(64, 48, "Limits")
v = vd.Vandrel()
v.open(64, 48, "Limits")
pictures = c.create_sprite(8, 8), v.create_sprite(8, 8)

CALLS = {
    "load_sprite outside": lambda e, i: e.load_sprite(OUTSIDE),
    "load_sprite url": lambda e, i: e.load_sprite(URL),
    "load_sprite_bmp outside": lambda e, i: e.load_sprite_bmp("/home/player/hero.bmp"),
    "load_tilemap outside": lambda e, i: e.load_tilemap("/home/player/level.txt", pictures[i]),
    "save_tilemap outside": lambda e, i: e.save_tilemap("/home/player/level.txt",
                                                        e.create_tilemap(2, 2, 8, pictures[i])),
    "load_tiled outside": lambda e, i: e.load_tiled("/home/player/level.tmj") if i else "vandrel only",
    "draw_text_font outside": lambda e, i: e.draw_text_font(0, 0, "Hi", 0xFFFFFFFF, "/home/player/font.ttf", 12),
    "play_wav outside": lambda e, i: e.play_wav("/home/player/jump.wav"),
    "play_music outside": lambda e, i: e.play_music("/home/player/theme.ogg"),
    "play_music url": lambda e, i: e.play_music("https://example.com/theme.ogg"),
    "play_music midi": lambda e, i: e.play_music("tune.mid"),
    "screenshot outside": lambda e, i: e.screenshot("/home/player/shot.bmp"),
    "save_int outside": lambda e, i: (core, vd)[i].save_int("/home/player/game.sav", "score", 3),
    "load_int outside": lambda e, i: (core, vd)[i].load_int("/home/player/game.sav", "score", -7),
}

for name, call in CALLS.items():
    answers = {}
    for i, (label, engine) in enumerate((("core", c), ("vandrel", v))):
        try:
            answers[label] = call(engine, i)
        except Exception as error:  # the error vandrel raises is the answer being checked
            answers[label] = [type(error).__name__, str(error)]
    print(json.dumps({"call": name, **answers}), flush=True)
print(json.dumps({"done": sys.platform}), flush=True)

while not v.is_closed():
    v.update()
    v.clear(vd.COLOR_BLACK)
    v.wait_frame(30)
