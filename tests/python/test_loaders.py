"""Every loader refuses what is not a regular file, promptly and without raising: a device never
ends, a pipe never ends while nobody writes, and a directory never reads."""
import os
import signal

import pytest

import _pyselvane as vd


@pytest.fixture
def fifo(tmp_path):
    path = tmp_path / "pipe"
    os.mkfifo(path)
    return str(path)


LOADERS = [
    ("load_sprite", lambda v, ts, path: v.load_sprite(path), -1),
    ("load_sprite_bmp", lambda v, ts, path: v.load_sprite_bmp(path), -1),
    ("load_tilemap", lambda v, ts, path: v.load_tilemap(path, ts), -1),
    ("play_wav", lambda v, ts, path: v.play_wav(path), -1),
    ("play_music", lambda v, ts, path: v.play_music(path), False),
    # A font given by path that is no regular file is passed over for the fallback fonts, so the
    # width is that of the default font.
    ("font path", lambda v, ts, path: v.get_text_width_font("W", path, 20), "default width"),
]


@pytest.mark.parametrize("path", ["/dev/zero", "/dev/urandom", "/tmp", "fifo"])
@pytest.mark.parametrize("name, load, refused", LOADERS, ids=[entry[0] for entry in LOADERS])
def test_loaders_refuse_what_is_not_a_regular_file(win, fifo, path, name, load, refused):
    path = fifo if path == "fifo" else path
    tileset = win.create_sprite(32, 32)
    if refused == "default width":
        refused = win.get_text_width_font("W", 20)
    # A loader that reads on would never come back: fail the test instead of hanging it.
    signal.signal(signal.SIGALRM, lambda *_: pytest.fail(f"{name}({path}) did not return"))
    signal.alarm(10)
    try:
        assert load(win, tileset, path) == refused
    finally:
        signal.alarm(0)
    assert win.get_sprite_width(tileset + 1) == 0  # no sprite was made
