"""Audio: what the mixer really writes (captured through SDL's disk driver), tones, WAV files,
the channel controls and streamed music."""
import array
import math
import os
import struct
import subprocess
import sys
import textwrap
import time

import pytest

import _pyselvane as vd

BLOCK = 2048  # frames the device asks for per callback; a voice starts on a block boundary


# ---- Fixtures written on the fly ---------------------------------------------------------------

def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def wav_bytes(samples, rate=44100, channels=1, bits=16, before=b"", between=b""):
    """A RIFF/WAVE image; samples are interleaved ints (unsigned bytes for 8 bits)."""
    data = struct.pack("<%dh" % len(samples), *samples) if bits == 16 else bytes(samples)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    body = b"WAVE" + before + chunk(b"fmt ", fmt) + between + chunk(b"data", data)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def write_wav(path, samples, **kw):
    path.write_bytes(wav_bytes(samples, **kw))
    return str(path)


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def beep_samples(frequency, duration):
    """The tone generator's arithmetic, sample for sample."""
    n = int(duration * 44100.0 / 1000.0)
    step = frequency * 6.283185307179586 / 44100.0
    out = [0] * n
    phase = step
    for j in range(1, n):
        out[j] = int(math.sin(phase) * 16383.5)
        phase += step
    d = min(n, 441)
    for i in range(d):
        out[n - d + i] = int((1.0 - i / d) * out[n - d + i])
    return out


def resample(values, rate):
    """Linear resampling of one channel to 44100 Hz, as the converter does it."""
    frames = len(values)
    count = int(44100.0 / rate * frames)
    step = rate / 44100.0
    pos = 0.0
    out = []
    for _ in range(count):
        i = int(pos)
        if i < frames:
            a = values[i]
            b = values[i + 1] if i + 1 < frames else a
            t = pos - i
        else:
            a = b = values[frames - 1]
            t = pos - (frames - 1)
        out.append(int(a * (1 - t) + b * t))
        pos += step
    return out


# ---- Capturing the device output ---------------------------------------------------------------

class Capture:
    def __init__(self, samples, stdout):
        self.left = samples[0::2]
        self.right = samples[1::2]
        self.stdout = stdout
        nonzero = [i for i, (l, r) in enumerate(zip(self.left, self.right)) if l or r]
        self.first = nonzero[0] if nonzero else None
        self.last = nonzero[-1] if nonzero else None
        # The voice began at the start of the block holding its first audible frame.
        self.onset = None if self.first is None else self.first - self.first % BLOCK

    def results(self):
        return [int(x) for x in self.stdout.split()]


def child_env(**extra):
    """The environment for a child interpreter that imports this very build of the module."""
    env = dict(os.environ, **extra)
    here = os.path.dirname(os.path.abspath(vd.__file__))
    env["PYTHONPATH"] = os.pathsep.join([here] + [p for p in env.get("PYTHONPATH", "").split(os.pathsep) if p])
    return env


def capture(tmp_path, body, module="_pyselvane"):
    """Runs `body` in a fresh interpreter with an engine `v` whose mixer writes to a file."""
    out = tmp_path / "device.raw"
    env = child_env(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=str(out))
    env.pop("SDL_DISKAUDIODELAY", None)
    code = f"import time\nimport {module} as vd\nv = vd.Vandrel()\n" + textwrap.dedent(body) + "\ndel v\n"
    done = subprocess.run([sys.executable, "-c", code], env=env, cwd=str(tmp_path), capture_output=True,
                          text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    samples = array.array("h")
    samples.frombytes(out.read_bytes())
    return Capture(samples, done.stdout)


# ---- Captured output ---------------------------------------------------------------------------

def test_beep_is_exact_sine_with_half_scale_and_linear_fade(tmp_path):
    cap = capture(tmp_path, """
        print(v.play_beep(441, 1000))
        time.sleep(1.6)
        print(v.is_playing(1))
    """)
    assert cap.results() == [1, 0]
    expected = beep_samples(441, 1000)
    assert len(expected) == 44100
    got = cap.left[cap.onset:cap.onset + 44100 + BLOCK]
    assert list(got[:44100]) == expected
    assert list(cap.right[cap.onset:cap.onset + 44100]) == expected
    assert not any(got[44100:])  # nothing after the tone's end
    # Half of full scale, 441 rising zero crossings in one second, and the last 441 samples fall
    # under a straight line toward zero.
    assert max(got) == 16383 and min(got) == -16383
    rising = sum(1 for a, b in zip(got[:44100], got[1:44100]) if a < 0 <= b)
    assert rising in (440, 441)
    tail = got[44100 - 441:44100]
    assert all(abs(s) <= 16383.5 * (1 - i / 441) + 1 for i, s in enumerate(tail))
    assert abs(tail[-1]) <= 37


@pytest.mark.parametrize("volume, master", [(1000, 1000), (500, 800), (333, 1000), (1000, 250), (700, 0)])
def test_channel_and_master_volume_scale_each_sample(tmp_path, volume, master):
    left = [12345 - (i * 37) % 24000 for i in range(6000)]
    right = [-x for x in left]
    samples = [s for pair in zip(left, right) for s in pair]
    path = write_wav(tmp_path / "ramp.wav", samples, channels=2)
    cap = capture(tmp_path, f"""
        print(v.set_master_volume({master}))
        print(v.play_wav({path!r}, 1, {volume}))
        time.sleep(0.4)
    """)
    assert cap.results() == [master, 1]
    gain = f32(f32(volume / 1000.0) * f32(master / 1000.0))
    expected_left = [int(f32(s * gain)) for s in left]
    if master == 0:
        assert cap.first is None  # a master volume of 0 silences the mixer
        return
    assert list(cap.left[cap.onset:cap.onset + 6000]) == expected_left
    assert list(cap.right[cap.onset:cap.onset + 6000]) == [-x for x in expected_left]


def test_set_volume_changes_a_playing_channel(tmp_path):
    path = write_wav(tmp_path / "dc.wav", [20000] * 44100)
    cap = capture(tmp_path, f"""
        ch = v.play_wav({path!r}, 0, 1000)
        time.sleep(0.3)
        print(v.set_volume(ch, 250), v.set_volume(ch, 1500), v.set_volume(ch, -5))
        v.set_volume(ch, 250)
        time.sleep(0.3)
        print(v.set_volume(ch + 1, 10))
    """)
    assert cap.results() == [250, 1000, 0, -1]
    heard = set(cap.left[cap.first:cap.last + 1])
    # A callback may fall between the four calls and mix one block at volume 0.
    assert {20000, 5000} <= heard <= {20000, 5000, 0}
    assert cap.left.index(5000) > cap.first


def test_two_full_scale_sounds_saturate_instead_of_wrapping(tmp_path):
    # The square's period divides the block, so a pair that a callback splits (the second voice
    # then starts one block later) still overlaps in phase.
    period = BLOCK // 8
    high = [(i // (period // 2)) % 2 == 0 for i in range(8000)]
    full = write_wav(tmp_path / "full.wav", [32767 if h else -32768 for h in high])
    near = write_wav(tmp_path / "near.wav", [30000 if h else -30000 for h in high])
    cap = capture(tmp_path, f"""
        v.play_wav({full!r}); v.play_wav({full!r})
        time.sleep(0.5)
        v.play_wav({near!r}); v.play_wav({near!r})
        time.sleep(0.5)
    """)
    audible = [s for s in cap.left if s]
    # One sound alone reads +-30000; together they clip at 32767 / -32768. A wrap-around would
    # show as -2 (full scale) or -5536 / 5536 (near full scale).
    assert set(audible) <= {32767, -32768, 30000, -30000}
    # The near pair reaches full scale only by clipping: at least half its overlap is heard there,
    # on top of the 4000 frames each way of the full-scale pair.
    overlap = 8000 - 2 * BLOCK
    assert audible.count(32767) >= 4000 + overlap // 2
    assert audible.count(-32768) >= 4000 + overlap // 2


def test_repeat_three_is_heard_three_times_each_restarting_on_the_next_block(tmp_path):
    path = write_wav(tmp_path / "blip.wav", [1000] * 3000)
    cap = capture(tmp_path, f"""
        print(v.play_wav({path!r}, 3))
        time.sleep(0.6)
        print(v.is_playing(1))
    """)
    assert cap.results() == [1, 0]
    got = cap.left[cap.onset:cap.onset + 8 * BLOCK]
    # Each play covers 3000 frames from a block start; the rest of its second block stays silent.
    for play in range(3):
        start = play * 2 * BLOCK
        assert set(got[start:start + 3000]) == {1000}, play
        assert not any(got[start + 3000:start + 2 * BLOCK]), play
    assert not any(got[6 * BLOCK:])
    assert not any(cap.left[cap.onset + 8 * BLOCK:])


def test_endless_repeat_plays_until_stopped(tmp_path):
    path = write_wav(tmp_path / "blip.wav", [700] * 1000)
    cap = capture(tmp_path, f"""
        ch = v.play_wav({path!r}, 0)
        time.sleep(0.5)
        print(v.is_playing(ch), v.stop_wav(ch), v.is_playing(ch), v.stop_wav(ch))
        time.sleep(0.2)
    """)
    assert cap.results() == [1, 1, 0, 0]
    plays = sum(1 for a, b in zip(cap.left, cap.left[1:]) if a == 0 and b == 700)
    assert plays >= 5  # about 21 blocks a second, one play per block


def test_eight_bit_22050_mono_is_resampled_linearly_to_44100_stereo(tmp_path):
    raw = [(37 * i + 200) % 256 for i in range(3000)]
    path = write_wav(tmp_path / "low.wav", raw, rate=22050, bits=8)
    cap = capture(tmp_path, f"""
        print(v.play_wav({path!r}))
        time.sleep(0.5)
    """)
    assert cap.results() == [1]
    decoded = [(b - 128) * 256 for b in raw]
    expected = resample(decoded, 22050)
    assert len(expected) == 6000
    # Halving the rate: even frames are the input frames, odd frames halfway, the last repeats.
    assert expected[0::2] == decoded
    assert expected[1] == int((decoded[0] + decoded[1]) / 2)
    assert expected[-1] == decoded[-1]
    assert list(cap.left[cap.onset:cap.onset + 6000]) == expected
    assert list(cap.right[cap.onset:cap.onset + 6000]) == expected
    assert not any(cap.left[cap.onset + 6000:])


def test_stop_all_leaves_silence(tmp_path):
    path = write_wav(tmp_path / "dc.wav", [-9000] * 500)
    cap = capture(tmp_path, f"""
        a = v.play_beep(300, 200, 0)
        b = v.play_wav({path!r}, 0)
        time.sleep(0.3)
        v.stop_all()
        print(v.is_playing(a), v.is_playing(b))
        time.sleep(0.5)
    """)
    assert cap.results() == [0, 0]
    assert cap.first is not None
    # Everything after the last audible frame is silence, at least 0.2 s of it.
    assert len(cap.left) - cap.last > int(0.2 * 44100)


def test_master_volume_zero_leaves_music_audible(tmp_path):
    # SDL_mixer has its own output; under the disk driver that is what the file receives.
    path = write_wav(tmp_path / "music.wav", [8000, -8000] * 22050)
    cap = capture(tmp_path, f"""
        v.set_master_volume(0)
        print(int(v.play_music({path!r})))
        time.sleep(0.4)
        print(int(v.is_music_playing()))
    """)
    assert cap.results() == [1, 1]
    assert cap.first is not None and max(cap.left) > 1000


def test_music_and_the_sounds_of_two_engines_reach_the_one_output_together(tmp_path):
    music = write_wav(tmp_path / "music.wav", [1000, 1000] * 3 * 44100, channels=2)
    first = write_wav(tmp_path / "first.wav", [200] * 4410)
    second = write_wav(tmp_path / "second.wav", [30] * 4410)
    cap = capture(tmp_path, f"""
        print(int(v.play_music({music!r})))
        time.sleep(0.2)
        print(v.play_wav({first!r}))
        time.sleep(0.3)
        w = vd.Vandrel()
        print(w.play_wav({second!r}))
        time.sleep(0.3)
        print(int(v.is_music_playing()))
        del w
    """)
    ok, first_channel, second_channel, playing = cap.results()
    assert (ok, playing) == (1, 1) and first_channel >= 1 and second_channel >= 1
    # Every frame of each sound lands on the music, whether or not the two sounds overlap.
    heard = lambda *values: sum(1 for x in cap.left if x in values)  # noqa: E731
    assert heard(1200, 1230) == 4410
    assert heard(1030, 1230) == 4410
    assert heard(1000) > 44100 // 4
    assert cap.left == cap.right


def test_music_volume_and_pause_are_heard_in_vandrel(tmp_path):
    music = write_wav(tmp_path / "music.wav", [10000, -10000] * 3 * 44100, channels=2)
    cap = capture(tmp_path, f"""
        v.play_music({music!r})
        time.sleep(0.2)
        print(v.set_music_volume(333))
        time.sleep(0.2)
        v.pause_music()
        print(int(v.is_music_paused()), int(v.is_music_playing()))
        time.sleep(0.4)
        v.resume_music()
        print(int(v.is_music_paused()), v.get_music_volume())
        time.sleep(0.2)
    """, module="vandrel")
    assert cap.results() == [333, 1, 1, 0, 333]
    quiet = int(f32(10000 * f32(f32(333) / f32(1000.0))))
    values = cap.left[cap.first:cap.last + 1]
    assert 10000 in values and quiet in values
    assert set(values) <= {10000, quiet, 0}
    # The pause is one stretch of silence of at least 0.3 s, after which the music goes on quietly.
    start = values.index(0)
    end = start + values[start:].index(quiet)
    assert end - start > int(0.3 * 44100)
    assert 0 not in values[end:] and 10000 not in values[start:]
    assert [-x for x in cap.right[cap.first:cap.last + 1]] == list(values)


# ---- Return codes and the sound cache (dummy driver) -------------------------------------------

def test_controls_before_any_sound_answer_without_a_device(v):
    assert v.stop_wav(1) == 0
    assert v.is_playing(1) == 0
    assert v.set_volume(1, 500) == -1
    assert v.stop_all() is None
    assert v.set_master_volume(5000) == 1000
    assert v.set_master_volume(-3) == 0
    assert v.get_master_volume() == 0
    assert v.set_master_volume(640) == 640 and v.get_master_volume() == 640


@pytest.mark.parametrize("frequency, duration", [(440, 0), (0, 500), (-1, 100), (440, -5), (440, 2**31 - 1)])
def test_bad_tones_answer_minus_one(v, frequency, duration):
    assert v.play_beep(frequency, duration) == -1


def test_ids_count_up_across_tones_and_wavs_and_32_is_the_limit(v, tmp_path):
    path = write_wav(tmp_path / "a.wav", [100] * 400)
    assert v.play_beep(440, 500, 0) == 1
    assert v.play_wav(path, 0) == 2
    assert v.play_beep(550, 500, 0) == 3
    ids = [v.play_beep(200 + i, 500, 0) for i in range(29)]
    assert ids == list(range(4, 33))
    assert v.play_beep(440, 100) == -4
    fresh = write_wav(tmp_path / "b.wav", [5] * 400)
    assert v.play_wav(fresh) == -4
    assert all(v.is_playing(i) for i in range(1, 33))
    # The refused file was cached anyway: it plays after being deleted.
    os.remove(fresh)
    assert v.stop_wav(7) == 1 and v.stop_wav(7) == 0
    assert v.play_wav(fresh) == 33
    v.stop_all()
    assert not any(v.is_playing(i) for i in range(1, 40))


def test_same_file_twice_shares_the_cache_and_survives_file_changes(v, tmp_path):
    path = tmp_path / "s.wav"
    write_wav(path, [1000] * 44100)
    first = v.play_wav(str(path), 0)
    second = v.play_wav(str(path), 0)
    assert first >= 1 and second >= 1 and first != second
    path.write_bytes(b"not a wav file at all, but long enough to be read......")
    assert v.play_wav(str(path)) >= 1
    path.unlink()
    assert v.play_wav(str(path)) >= 1


def test_a_failed_load_is_not_cached(v, tmp_path):
    path = tmp_path / "later.wav"
    assert v.play_wav(str(path)) == -1
    path.write_bytes(b"RIFF")
    assert v.play_wav(str(path)) == -1
    write_wav(path, [300] * 100)
    assert v.play_wav(str(path)) >= 1
    assert v.play_wav(None) == -1


def _broken_wavs():
    good = wav_bytes([100] * 64)
    huge_chunk = good[:12] + chunk(b"fmt ", good[20:36]) + b"LIST" + struct.pack("<I", 0xFFFFFFFF) + good[36:]
    return {
        "empty file": b"",
        "header only": good[:44],
        "truncated data": good[:-1],
        "not RIFF": b"RIFX" + good[4:],
        "float": good[:20] + struct.pack("<H", 3) + good[22:],
        "extensible": good[:20] + struct.pack("<H", 0xFFFE) + good[22:],
        "24 bits": good[:34] + struct.pack("<H", 24) + good[36:],
        "three channels": good[:22] + struct.pack("<H", 3) + good[24:],
        "rate 0": good[:24] + struct.pack("<I", 0) + good[28:],
        "rate 1 Hz (would expand 44100-fold)": good[:24] + struct.pack("<I", 1) + good[28:],
        "rate 999 Hz": good[:24] + struct.pack("<I", 999) + good[28:],
        "chunk size near 4 GiB": huge_chunk,
        "data over 100 MiB": good[:40] + struct.pack("<I", 104857601) + good[44:],
        "empty data": wav_bytes([]),
    }


@pytest.mark.parametrize("name", sorted(_broken_wavs()))
def test_malformed_wav_files_answer_minus_one(v, tmp_path, name):
    path = tmp_path / "bad.wav"
    path.write_bytes(_broken_wavs()[name])
    assert v.play_wav(str(path)) == -1


@pytest.mark.parametrize("before, between", [
    (chunk(b"LIST", b"INFOabc"), b""),          # odd-sized LIST before the format chunk
    (chunk(b"JUNK", b"\0" * 28), b""),          # alignment padding some editors write first
    (b"", chunk(b"LIST", b"INFOISFT\x05\0\0\0abcde")),
])
def test_format_chunk_found_behind_other_chunks(tmp_path, before, between):
    path = write_wav(tmp_path / "edited.wav", [(i * 11) % 5000 + 1 for i in range(4000)], before=before,
                     between=between)
    cap = capture(tmp_path, f"""
        print(v.play_wav({path!r}))
        time.sleep(0.3)
    """)
    assert cap.results() == [1]
    assert list(cap.left[cap.onset:cap.onset + 4000]) == [(i * 11) % 5000 + 1 for i in range(4000)]


@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""),
                    reason="the address sanitizer reserves more address space than the limit allows")
@pytest.mark.parametrize("headroom_mib, duration", [
    (256, 20_000_000),   # the tone buffer itself cannot be had
    (256, 2_300_000),    # the tone fits, its stereo sound does not
])
def test_tone_whose_memory_cannot_be_obtained_answers_minus_one(tmp_path, headroom_mib, duration):
    out = tmp_path / "device.raw"
    code = textwrap.dedent(f"""
        import resource, _pyselvane as vd
        v = vd.Vandrel()
        assert v.play_beep(440, 1) == 1
        vm = [l for l in open('/proc/self/status') if l.startswith('VmSize:')][0]
        limit = int(vm.split()[1]) * 1024 + {headroom_mib} * 1024 * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        print(v.play_beep(440, {duration}))
        print(v.play_beep(440, 50))
    """)
    env = child_env(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=str(out))
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    first, second = (int(x) for x in done.stdout.split())
    assert first == -1
    assert second >= 1  # nothing was lost: the engine goes on playing


# ---- Music (dummy driver) ----------------------------------------------------------------------

def test_music_streams_a_wav_and_replaces_the_piece(v, tmp_path):
    a = write_wav(tmp_path / "a.wav", [100, -100] * 22050)
    b = write_wav(tmp_path / "b.wav", [200, -200] * 22050)
    v.stop_music()  # before any music: nothing happens
    assert v.is_music_playing() is False
    assert v.play_music(a) is True
    assert v.is_music_playing() is True
    assert v.play_music(b) is True
    assert v.is_music_playing() is True
    v.stop_music()
    assert v.is_music_playing() is False


def test_missing_music_file_leaves_no_music(v, tmp_path):
    a = write_wav(tmp_path / "a.wav", [100, -100] * 22050)
    assert v.play_music(a) is True
    assert v.play_music(str(tmp_path / "missing.wav")) is False
    assert v.is_music_playing() is False
    assert v.play_music(None) is False


def test_music_played_once_reads_false_after_it_ends(v, tmp_path):
    short = write_wav(tmp_path / "short.wav", [1000, -1000] * 2205)  # 0.1 s
    assert v.play_music(short, False) is True
    assert v.is_music_playing() is True
    for _ in range(100):
        if not v.is_music_playing():
            break
        time.sleep(0.02)
    assert v.is_music_playing() is False
    looped = write_wav(tmp_path / "looped.wav", [1000, -1000] * 2205)
    assert v.play_music(looped, True) is True
    time.sleep(0.5)
    assert v.is_music_playing() is True


def test_each_engine_answers_for_its_own_music_only(tmp_path):
    a_song = write_wav(tmp_path / "a.wav", [100, -100] * 22050)
    b_song = write_wav(tmp_path / "b.wav", [200, -200] * 22050)
    a, b = vd.Vandrel(), vd.Vandrel()
    assert a.play_music(a_song) is True
    assert b.play_music(b_song) is True  # one piece streams at a time: b's replaces a's
    assert (a.is_music_playing(), b.is_music_playing()) == (False, True)
    a.stop_music()
    assert b.is_music_playing() is True
    assert a.play_music(str(tmp_path / "missing.wav")) is False
    assert b.is_music_playing() is True
    del a
    assert b.is_music_playing() is True
    assert b.play_wav(b_song) >= 1  # and sounds play beside it
