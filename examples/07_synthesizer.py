"""07 Synthesizer: a small keyboard synthesiser showing the audio calls.

Keys 1 to 8 play the notes of a C major scale as sine tones, D plays a drum sound made as a WAV
file at start-up (8-bit, 22050 Hz, resampled by the mixer), L starts an endless drone on its own
channel and L again stops it, + and - change the master volume, M toggles background music
(another generated WAV, streamed), and Escape or closing the window quits. The window title shows
the master volume and what is playing, and the keys light up while they sound.
"""
import math
import os
import random
import struct
import tempfile

import vandrel as vd

NOTES = [262, 294, 330, 349, 392, 440, 494, 523]


def write_wav(path, samples, rate, bits):
    """Writes mono PCM: 8-bit samples as unsigned bytes, 16-bit as signed ints."""
    data = bytes(samples) if bits == 8 else struct.pack("<%dh" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * bits // 8, bits // 8, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        body += b"\0"
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def make_drum(path):
    """A decaying noise burst with a falling tone under it: 0.25 s at 22050 Hz, 8 bits."""
    rng = random.Random(7)
    samples = []
    for i in range(5512):
        t = i / 22050.0
        env = math.exp(-t * 18.0)
        value = 0.6 * math.sin(2 * math.pi * (120 - 200 * t) * t) + 0.4 * (rng.random() * 2 - 1)
        samples.append(128 + int(120 * env * value))
    write_wav(path, samples, 22050, 8)


def make_music(path):
    """Four seconds of a slow arpeggio at 44100 Hz, 16 bits, to loop as background music."""
    samples = []
    for i in range(44100 * 4):
        t = i / 44100.0
        freq = [220.0, 277.2, 329.6, 277.2][int(t * 2) % 4]
        env = 1.0 - (t * 2) % 1.0
        samples.append(int(6000 * env * math.sin(2 * math.pi * freq * t)))
    write_wav(path, samples, 44100, 16)


def draw_keyboard(v, lit):
    """Eight white keys with their numbers; a key is yellow while its note still sounds."""
    v.clear(vd.COLOR_RGB(30, 30, 46))
    v.draw_text(16, 12, "1-8 notes  D drum  L drone  M music", vd.COLOR_WHITE)
    v.draw_text(16, 26, "+/- master volume  Esc quits", vd.COLOR_LIGHT_GRAY)
    for i in range(8):
        x = 16 + i * 36
        color = vd.COLOR_GOLD if lit[i] else vd.COLOR_WHITE
        v.fill_rect(x, 60, 32, 100, color)
        v.draw_rect(x, 60, 32, 100, vd.COLOR_DARK_GRAY)
        v.draw_number(x + 12, 140, i + 1, vd.COLOR_BLACK)
    # The master volume as a bar, 0 to 1000.
    v.fill_rect(16, 176, 288, 8, vd.COLOR_DARK_GRAY)
    v.fill_rect(16, 176, 288 * v.get_master_volume() // 1000, 8, vd.COLOR_SKY_BLUE)


def main():
    workdir = tempfile.mkdtemp(prefix="vandrel_audio_")
    drum = os.path.join(workdir, "drum.wav")
    music = os.path.join(workdir, "music.wav")
    make_drum(drum)
    make_music(music)

    v = vd.Vandrel()
    v.open(320, 200, "Audio demo")

    number_keys = [getattr(vd, "KEY_%d" % (i + 1)) for i in range(8)]
    note_channels = [0] * 8   # the channel each key's last note plays on
    drone = 0
    music_on = False
    last_note = "-"
    frame = 0

    while not v.is_closed():
        for i, key in enumerate(number_keys):
            if v.is_key_pressed(key):
                note_channels[i] = v.play_beep(NOTES[i], 300)
                last_note = str(NOTES[i]) + " Hz"
        if v.is_key_pressed(vd.KEY_D):
            v.play_wav(drum)
            last_note = "drum"
        if v.is_key_pressed(vd.KEY_L):
            if drone and v.is_playing(drone):
                v.stop_wav(drone)
                drone = 0
            else:
                drone = v.play_beep(110, 1000, 0, 300)
        if v.is_key_pressed(vd.KEY_ADD):
            v.set_master_volume(v.get_master_volume() + 100)
        if v.is_key_pressed(vd.KEY_SUBTRACT):
            v.set_master_volume(v.get_master_volume() - 100)
        if v.is_key_pressed(vd.KEY_M):
            if music_on:
                v.stop_music()
                music_on = False
            else:
                music_on = v.play_music(music)
        if v.is_key_pressed(vd.KEY_ESCAPE):
            break

        if frame % 15 == 0:
            v.set_title("Audio demo - master %d - last %s - drone %s - music %s" % (
                v.get_master_volume(), last_note, "on" if drone else "off",
                "on" if v.is_music_playing() else "off"))
        draw_keyboard(v, [ch > 0 and v.is_playing(ch) == 1 for ch in note_channels])
        v.update()
        v.wait_frame(60)
        frame += 1

    v.stop_all()
    v.stop_music()
    for path in (drum, music):
        os.remove(path)
    os.rmdir(workdir)


if __name__ == "__main__":
    main()
