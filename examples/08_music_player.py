"""08 Music player: pick a tune from a list and play it, once or over and over.

Click a tune in the list, then "Play". "Pause" holds it where it is and "Resume" goes on from
there; "Stop" stops it; "Loop" decides whether the tune starts again when it ends; the slider sets
the volume. The tunes are the music files in assets/music; put your own .ogg, .mp3 or .wav files
there and they show up too. Escape quits.
"""
import math
import os

import vandrel as vd

W, H = 480, 320
MUSIC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "assets", "music")

tunes = sorted(name for name in os.listdir(MUSIC) if name.endswith((".ogg", ".mp3", ".wav")))
names = [os.path.splitext(name)[0].replace("_", " ") for name in tunes]

v = vd.Vandrel()
v.open(W, H, "Music player")

selected, scroll = 0, 0      # the list box's choice and how far it is scrolled
loop = True
playing = None               # the name of the tune that plays, or None
elapsed = 0.0                # seconds it has played, pauses left out
volume = v.get_music_volume()  # 0 (silent) to 1000 (full)

while not v.is_closed():
    v.update()
    if v.is_key_pressed(vd.KEY_ESCAPE):
        break

    v.clear(vd.COLOR_RGB(24, 26, 40))
    v.draw_text_scale(16, 14, "Music player", vd.COLOR_GOLD, 12, 16)
    changed, selected, scroll = v.list_box(16, 44, 220, 120, names, selected, scroll)

    if v.button(256, 44, 96, 28, "Play", vd.COLOR_DARK_GREEN) and names:
        if v.play_music(os.path.join(MUSIC, tunes[selected]), loop):
            playing, elapsed = names[selected], 0.0
    paused = v.is_music_paused()
    if v.button(362, 44, 96, 28, "Resume" if paused else "Pause", vd.COLOR_DARK_BLUE):
        if paused:
            v.resume_music()
        else:
            v.pause_music()
    if v.button(256, 80, 96, 28, "Stop", vd.COLOR_DARK_RED):
        v.stop_music()
    changed, loop = v.checkbox(256, 120, "Loop", loop)
    v.draw_text(256, 150, "Volume", vd.COLOR_LIGHT_GRAY)
    changed, volume = v.slider(312, 146, 146, volume, 0, 1000)
    if changed:
        v.set_music_volume(volume)

    # When a tune ends by itself (Loop off), the player notices on the next frame.
    if playing and not v.is_music_playing():
        playing = None

    v.separator(16, 180, W - 32)
    if playing:
        paused = v.is_music_paused()
        if not paused:
            elapsed += v.get_delta_time()
        seconds = int(elapsed)
        v.draw_text(16, 196, ("Paused: " if paused else "Now playing: ") + playing, vd.COLOR_WHITE)
        v.draw_text(16, 212, "%d:%02d" % (seconds // 60, seconds % 60), vd.COLOR_LIGHT_GRAY)
        # Dancing bars, just for fun: their heights follow the clock, not the sound, and stand
        # still while the tune is paused.
        t = elapsed
        for i in range(24):
            height = int(30 + 28 * math.sin(t * 5 + i * 0.7) * math.cos(t * 3 + i * 0.3))
            v.fill_rect(16 + i * 19, H - 16 - height, 14, height, vd.COLOR_RGB(80 + i * 7, 120, 230 - i * 6))
    else:
        v.draw_text(16, 196, "Nothing is playing. Pick a tune and press Play.", vd.COLOR_LIGHT_GRAY)
    v.wait_frame(60)

v.stop_music()
