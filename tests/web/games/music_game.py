"""Music for the browser tests. O plays music.ogg once, F music.flac. W runs the music's rules on tone.wav (a
short piece the test writes beside this script): played once to its end, then looped at volume
333, paused, resumed and stopped, each step printed as JSON.

music.ogg is one second of 440 Hz on the left and 660 Hz on the right, music.flac half a second of
the same, made with Debian's SoX 14.4.2:
    sox -n -r 44100 -c 2 music.ogg synth 1.0 sine 440 sine 660 vol 0.5
    sox -n -r 44100 -c 2 -b 16 music.flac synth 0.5 sine 440 sine 660 vol 0.5
"""
import json
import time

import vandrel as vd

v = vd.Vandrel()
v.open(64, 48, "Music test")
print(json.dumps({"started": True}), flush=True)


def say(**what):
    print(json.dumps(what), flush=True)


step, since = None, 0.0
while not v.is_closed():
    v.update()
    now = time.monotonic()
    for key, name in ((vd.KEY_O, "music.ogg"), (vd.KEY_F, "music.flac")):
        if v.is_key_pressed(key):
            say(piece=name, playing=v.play_music(name, False))
    if v.is_key_pressed(vd.KEY_W):
        say(once=v.play_music("tone.wav", False))
        step, since = "once", now
    playing = v.is_music_playing()
    if step == "once" and not playing:
        v.set_music_volume(333)
        say(ended=True, looped=v.play_music("tone.wav", True))
        step, since = "loop", now
    elif step == "loop" and now - since >= 0.9:
        v.pause_music()
        say(paused=v.is_music_paused(), playing=v.is_music_playing())
        step, since = "paused", now
    elif step == "paused" and now - since >= 0.25:
        v.resume_music()
        say(resumed=not v.is_music_paused(), playing=v.is_music_playing())
        step, since = "resumed", now
    elif step == "resumed" and now - since >= 0.25:
        v.stop_music()
        say(stopped=True, playing=v.is_music_playing())
        step = None
    v.clear(vd.COLOR_BLUE if playing else vd.COLOR_BLACK)
    v.wait_frame(60)
