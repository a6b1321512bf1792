"""A NUL byte in a file name, save key or value would cut it short in C ("other.sav\\0junk" names
other.sav): the core answers such a call with its failure value, vandrel raises ValueError naming
the argument. In both, the file the cut name would have named is left alone."""
import os
import struct

import pytest

import _pyselvane as core
import vandrel


def write_wav(path):
    samples = b"\0\0" * 800
    path.write_bytes(b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " +
                     struct.pack("<IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16) + b"data" +
                     struct.pack("<I", len(samples)) + samples)


@pytest.fixture
def files(tmp_path):
    """Real files that the cut names would reach, so that a cut name would succeed."""
    engine = core.Vandrel()
    assert engine.open(8, 8, "files") == 0
    engine.screenshot(str(tmp_path / "pic.bmp"))
    (tmp_path / "map.vdm").write_bytes(b"VDM1\n8 1 1\n0\n")
    write_wav(tmp_path / "beep.wav")
    assert core.save_int(str(tmp_path / "game.sav"), "k", 1)
    return tmp_path


SAVE_CALLS = [  # name, arguments (file first), failure value
    ("save_int", ("k", 5), False),
    ("save_float", ("k", 5.0), False),
    ("save_string", ("k", "v"), False),
    ("load_int", ("k", 77), 77),
    ("load_float", ("k", 0.5), 0.5),
    ("load_string", ("k", "dflt"), "dflt"),
    ("has_save_key", ("k",), False),
    ("delete_save_key", ("k",), False),
    ("delete_save", (), False),
]


@pytest.mark.parametrize("name, rest, failed", SAVE_CALLS, ids=[c[0] for c in SAVE_CALLS])
def test_core_save_functions_answer_their_failure_value(files, name, rest, failed):
    sav = str(files / "game.sav")
    before = (files / "game.sav").read_bytes()
    function = getattr(core, name)
    variants = [(sav + "\0junk",) + rest]
    for k, text in enumerate(rest):
        if isinstance(text, str) and not (name == "load_string" and k == 1):
            variants.append((sav,) + rest[:k] + (text[:1] + "\0x" + text[1:],) + rest[k + 1:])
    for args in variants:
        assert function(*args) == failed, args
    assert (files / "game.sav").read_bytes() == before
    assert sorted(os.listdir(files)) == ["beep.wav", "game.sav", "map.vdm", "pic.bmp"]


ENGINE_CALLS = [  # name, the file a cut name reaches, the call, its failure value
    ("load_sprite", "pic.bmp", lambda e, path: e.load_sprite(path), -1),
    ("load_sprite_bmp", "pic.bmp", lambda e, path: e.load_sprite_bmp(path), -1),
    ("load_tilemap", "map.vdm", lambda e, path: e.load_tilemap(path, e.create_sprite(8, 8)), -1),
    ("save_tilemap", "map.vdm", lambda e, path: e.save_tilemap(path, e.create_tilemap(3, 3, 8, e.create_sprite(8, 8))),
     False),
    ("play_wav", "beep.wav", lambda e, path: e.play_wav(path), -1),
    ("screenshot", "pic.bmp", lambda e, path: e.screenshot(path), None),
]


@pytest.mark.parametrize("name, file, call, failed", ENGINE_CALLS, ids=[c[0] for c in ENGINE_CALLS])
def test_core_engine_methods_answer_their_failure_value(files, name, file, call, failed):
    engine = core.Vandrel()
    assert engine.open(16, 16, "nul") == 0
    engine.clear(0xFFFF0000)  # a screenshot that went through would change pic.bmp
    before = (files / file).read_bytes()
    assert call(engine, str(files / file) + "\0junk") == failed
    assert (files / file).read_bytes() == before
    assert sorted(os.listdir(files)) == ["beep.wav", "game.sav", "map.vdm", "pic.bmp"]
    # The same call with the clean name does reach the file.
    result = call(engine, str(files / file))
    assert result != failed or (files / file).read_bytes() != before


VANDREL_CALLS = [  # name, the call given a path and the text to put a NUL into, the argument named
    ("save_int", lambda g, path, text: vandrel.save_int(path, text, 1), "key"),
    ("save_string", lambda g, path, text: vandrel.save_string(path, "k", text), "value"),
    ("load_string", lambda g, path, text: vandrel.load_string(path, "k", text), "default_value"),
    ("has_save_key", lambda g, path, text: vandrel.has_save_key(path + text, "k"), "filename"),
    ("delete_save", lambda g, path, text: vandrel.delete_save(path + text), "filename"),
    ("load_sprite", lambda g, path, text: g.load_sprite(str(path) + text), "filename"),
    ("load_tilemap", lambda g, path, text: g.load_tilemap(str(path) + text, g.create_sprite(8, 8)), "filename"),
    ("play_wav", lambda g, path, text: g.play_wav(path + text), "filename"),
    ("screenshot", lambda g, path, text: g.screenshot(path + text), "filename"),
    ("get_text_width_font", lambda g, path, text: g.get_text_width_font("W", path + text, 12), "font_name"),
]


@pytest.mark.parametrize("name, call, argument", VANDREL_CALLS, ids=[c[0] for c in VANDREL_CALLS])
def test_vandrel_raises_value_error_naming_the_argument(files, name, call, argument):
    game = vandrel.Vandrel()
    game.open(16, 16, "nul")
    with pytest.raises(ValueError, match=r"%s\(\): %s holds a NUL" % (name, argument)):
        call(game, str(files / "game.sav"), "x\0junk")
    assert sorted(os.listdir(files)) == ["beep.wav", "game.sav", "map.vdm", "pic.bmp"]
    assert core.load_int(str(files / "game.sav"), "k") == 1
