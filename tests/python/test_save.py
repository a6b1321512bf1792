"""Save files from Python: conversions, defaults, exact bytes, hand-made files and failed saves."""
import os
import subprocess
import sys
import time

import pytest

import _pyselvane as vd
from file_limits import file_size_limit


@pytest.fixture
def sav(tmp_path):
    return str(tmp_path / "game.sav")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def test_round_trip_and_exact_file(sav):
    assert vd.save_int(sav, "score", 10) is True
    assert read_bytes(sav) == b"VANDREL_SAVE\nscore=10\n"
    assert vd.save_string(sav, "name", "a\\b\nc")
    assert vd.save_float(sav, "speed", 3.14159265)
    assert read_bytes(sav) == b"VANDREL_SAVE\nscore=10\nname=a\\\\b\\nc\nspeed=3.14159\n"
    assert vd.load_int(sav, "score") == 10
    assert vd.load_string(sav, "name") == "a\\b\nc"
    assert vd.load_float(sav, "speed") == pytest.approx(3.14159, abs=1e-6)
    assert vd.has_save_key(sav, "name") is True
    assert vd.delete_save_key(sav, "name") is True
    assert vd.has_save_key(sav, "name") is False
    assert vd.delete_save_key(sav, "name") is False
    assert vd.delete_save(sav) is True
    assert vd.delete_save(sav) is False
    assert not os.path.exists(sav)


def test_delete_save_removes_only_save_files(tmp_path):
    # Run as root, an unlink of whatever was named would take /dev/null with it; a pipe and a
    # folder stand for every kind of path that is not a save (a real device is not put at risk).
    pipe = tmp_path / "pipe"
    os.mkfifo(pipe)
    folder = tmp_path / "folder"
    folder.mkdir()
    for path in (pipe, folder):
        assert vd.delete_save(str(path)) is False
        assert os.path.lexists(path)
    target = tmp_path / "real.sav"
    assert vd.save_int(str(target), "k", 1)
    link = tmp_path / "link.sav"
    link.symlink_to(target)
    assert vd.delete_save(str(link)) is True  # the link goes, the file it named stays
    assert not os.path.lexists(link) and target.exists()


def test_defaults_and_keywords(sav):
    assert vd.load_int(sav, "missing") == 0
    assert vd.load_int(filename=sav, key="missing", default_value=-5) == -5
    assert vd.load_float(sav, "missing") == 0.0
    assert vd.load_float(sav, "missing", 0.1) == 0.10000000149011612
    assert vd.load_string(sav, "missing") == ""
    assert vd.load_string(sav, "missing", "anon") == "anon"
    assert vd.load_string(sav, "missing", None) == ""
    assert vd.save_string(filename=sav, key="k", value="v")
    assert vd.load_string(sav, "k", default_value="x") == "v"


@pytest.mark.parametrize("key", [None, "", "a=b", "a\nb", "a\r", "k" * 64])
def test_refused_keys_touch_nothing(sav, key):
    assert vd.save_int(sav, "keep", 1)
    before = read_bytes(sav)
    assert vd.save_int(sav, key, 5) is False
    assert vd.save_float(sav, key, 5.0) is False
    assert vd.save_string(sav, key, "5") is False
    assert vd.load_int(sav, key, 77) == 77
    assert vd.load_string(sav, key, "d") == "d"
    assert vd.has_save_key(sav, key) is False
    assert vd.delete_save_key(sav, key) is False
    assert read_bytes(sav) == before


def test_none_arguments(sav):
    assert vd.save_int(None, "k", 1) is False
    assert vd.save_string(sav, "k", None) is False
    assert vd.load_int(None, "k", 3) == 3
    assert vd.delete_save(None) is False
    assert not os.path.exists(sav)


@pytest.mark.parametrize("value", [
    "", "plain", "tab\there", "back\\slash\\", "\\n literally", "multi\nline\n\ntext",
    "unicode: h\u00e9llo \u20ac \U0001F3AE", "equals=signs=ok",
])
def test_string_round_trips(sav, value):
    assert vd.save_string(sav, "s", value)
    assert vd.load_string(sav, "s") == value


@pytest.mark.parametrize("fits,too_long", [
    ("a" * 1023, "a" * 1024),
    ("\u20ac" * 341, "\u20ac" * 342),  # 3-byte characters: 1023 bytes, then 1026
    ("\\" * 511 + "x", "\\" * 512),  # a backslash is stored as two
])
def test_long_strings_are_stored_whole_or_refused(sav, fits, too_long):
    assert vd.save_string(sav, "s", fits)
    assert vd.load_string(sav, "s") == fits
    before = read_bytes(sav)
    assert not vd.save_string(sav, "s", too_long)
    assert not vd.save_string(sav, "t", too_long)
    assert read_bytes(sav) == before
    assert vd.load_string(sav, "s") == fits


@pytest.mark.parametrize("stored,as_int,as_float", [
    ("abc", 0, 0.0), ("12abc", 12, 12.0), ("3.9", 3, 3.9000000953674316),
    (" -8", -8, -8.0), ("4294967297", 1, 4294967296.0), ("1e3", 1, 1000.0),
])
def test_number_parsing(sav, stored, as_int, as_float):
    with open(sav, "w") as f:
        f.write("VANDREL_SAVE\nv=%s\n" % stored)
    assert vd.load_int(sav, "v", 99) == as_int
    assert vd.load_float(sav, "v", 99.0) == as_float


@pytest.mark.parametrize("value,text", [(3.14159265, b"3.14159"), (1e20, b"1e+20"), (0.1, b"0.1"), (-7, b"-7")])
def test_float_text(sav, value, text):
    assert vd.save_float(sav, "f", value)
    assert read_bytes(sav) == b"VANDREL_SAVE\nf=" + text + b"\n"


def test_conversions_refused(sav):
    with pytest.raises(TypeError):
        vd.save_int(sav, "k", 1.5)
    with pytest.raises(TypeError):
        vd.save_int(sav, "k", 2**31)
    with pytest.raises(TypeError):
        vd.load_int(sav, "k", "x")
    assert vd.save_float(sav, "k", 2)  # ints are accepted as floats


@pytest.mark.parametrize("content,expected", [
    (b"VANDREL_SAVE\r\nname=bob\r\n", "bob"),
    (b"\xef\xbb\xbfVANDREL_SAVE\nname=bob\n", None),
    (b"SAVE\nname=bob\n", None),
    (b"", None),
    (b"VANDREL_SAVE\n\x00\xff\xfe garbage\nname=bob\n", "bob"),
    (b"VANDREL_SAVE\n" + b"x" * 5000 + b"\nname=bob\n", "bob"),
    (b"VANDREL_SAVE\nname=bob\nname=eve\n", "bob"),
])
def test_hand_made_files(sav, content, expected):
    with open(sav, "wb") as f:
        f.write(content)
    assert vd.load_string(sav, "name", None) == (expected or "")
    assert vd.has_save_key(sav, "name") is (expected is not None)


def test_hand_made_invalid_utf8_raises_unicode_error(sav):
    with open(sav, "wb") as f:
        f.write(b"VANDREL_SAVE\nbad=\xff\xfe\nint=\xff\n")
    with pytest.raises(UnicodeDecodeError):
        vd.load_string(sav, "bad")
    assert vd.load_int(sav, "int", 5) == 0
    assert vd.has_save_key(sav, "bad")


def test_foreign_file_replaced_by_next_save(sav):
    with open(sav, "wb") as f:
        f.write(b"\xef\xbb\xbfVANDREL_SAVE\nold=1\n")
    assert vd.save_int(sav, "new", 2)
    assert read_bytes(sav) == b"VANDREL_SAVE\nnew=2\n"


def test_entry_limit(sav):
    lines = b"".join(b"k%d=%d\n" % (i, i) for i in range(256))
    with open(sav, "wb") as f:
        f.write(b"VANDREL_SAVE\n" + lines)
    before = read_bytes(sav)
    assert vd.save_int(sav, "k256", 1) is False
    assert read_bytes(sav) == before
    assert vd.save_int(sav, "k255", -1) is True
    assert vd.load_int(sav, "k255") == -1


def test_full_disk_keeps_old_save(sav, tmp_path):
    """A write that runs out of space fails cleanly and leaves the previous save as it was."""
    assert vd.save_string(sav, "name", "hero")
    assert vd.save_int(sav, "level", 3)
    before = read_bytes(sav)
    with file_size_limit(64):
        saved = vd.save_string(sav, "journal", "x" * 500)
    assert saved is False
    assert read_bytes(sav) == before
    assert sorted(os.listdir(tmp_path)) == ["game.sav"]


def test_read_only_folder_keeps_old_save(sav, tmp_path):
    assert vd.save_int(sav, "level", 3)
    before = read_bytes(sav)
    os.chmod(tmp_path, 0o555)
    try:
        try:
            open(tmp_path / "probe", "w").close()
        except PermissionError:
            pass
        else:
            pytest.skip("running with rights that ignore folder permissions")
        assert vd.save_int(sav, "level", 4) is False
        assert vd.delete_save_key(sav, "level") is False
    finally:
        os.chmod(tmp_path, 0o755)
    assert read_bytes(sav) == before


def test_relative_path_uses_working_directory(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    assert vd.save_int("rel.sav", "k", 1)
    assert (tmp_path / "rel.sav").read_bytes() == b"VANDREL_SAVE\nk=1\n"


@pytest.mark.parametrize("seed", range(6))
def test_garbage_files_only_raise_unicode_errors(sav, seed):
    """Hand-edited files of any bytes: numbers and lookups never raise; strings raise only
    UnicodeDecodeError, and only when the stored bytes are not UTF-8."""
    import random as pyrandom
    rng = pyrandom.Random(seed)
    lines = [b"VANDREL_SAVE"]
    for i in range(40):
        junk = bytes(rng.randrange(256) for _ in range(rng.randrange(0, 3000 if i % 9 == 0 else 40)))
        lines.append(b"k%d=" % i + junk.replace(b"\n", b"") if i % 2 else junk)
    with open(sav, "wb") as f:
        f.write(b"\n".join(lines))
    for i in range(40):
        key = "k%d" % i
        vd.load_int(sav, key, 1)
        vd.load_float(sav, key, 1.0)
        vd.has_save_key(sav, key)
        try:
            vd.load_string(sav, key)
        except UnicodeDecodeError:
            pass
    assert vd.save_int(sav, "fresh", 1)
    assert vd.load_int(sav, "fresh") == 1


def test_killed_saves_leave_no_temporary_file_after_the_next_save(sav, tmp_path):
    """A save killed between writing its temporary file and renaming it leaves the file behind;
    the next successful save of the same file removes it, whatever process left it."""
    dead = subprocess.Popen([sys.executable, "-c", "pass"])
    dead.wait()
    leftovers = [f"game.sav.tmp{dead.pid}-0", f"game.sav.tmp{os.getpid()}-99999"]
    for name in leftovers:
        (tmp_path / name).write_bytes(b"VANDREL_SAVE\nhalf=")
    # And the real thing: a process saving in a loop, killed at a random moment.
    code = ("import _pyselvane as vd, sys\n"
            "for i in range(10 ** 9): vd.save_int(sys.argv[1], 'k%d' % (i % 50), i)\n")
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(vd.__file__)))
    for _ in range(5):
        saver = subprocess.Popen([sys.executable, "-c", code, sav], env=env)
        time.sleep(0.3)
        saver.kill()
        saver.wait()
    assert vd.save_int(sav, "level", 7)
    assert sorted(os.listdir(tmp_path)) == ["game.sav"]
    assert vd.load_int(sav, "level") == 7


def test_saves_from_two_processes_all_land(sav):
    """Two processes (a game and its level editor) saving to one file at the same time: every
    save that answered True is in the file afterwards."""
    code = ("import _pyselvane as vd, sys\n"
            "sys.stdin.readline()\n"
            "ok = [vd.save_int(sys.argv[1], '%s%d' % (sys.argv[2], i), i) for i in range(120)]\n"
            "print(sum(ok))\n")
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(vd.__file__)))
    savers = [subprocess.Popen([sys.executable, "-c", code, sav, prefix], env=env, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE) for prefix in ("game", "editor")]
    for saver in savers:  # start both at once
        saver.stdin.write(b"go\n")
        saver.stdin.flush()
    answered = [int(saver.communicate()[0]) for saver in savers]
    assert answered == [120, 120]
    for prefix in ("game", "editor"):
        assert [vd.load_int(sav, "%s%d" % (prefix, i), -1) for i in range(120)] == list(range(120))
    assert sorted(os.listdir(os.path.dirname(sav))) == ["game.sav"]


def test_devices_and_pipes_hold_no_saves_and_never_hang(tmp_path):
    # /dev/zero never ends its first line and a pipe without a writer never opens: read as empty,
    # in a child process so that a hang fails the test instead of stopping the run.
    fifo = tmp_path / "pipe.sav"
    os.mkfifo(fifo)
    script = (f"import _pyselvane as vd\n"
              f"print(vd.load_int('/dev/zero', 'k', 7), vd.load_string({str(fifo)!r}, 'k', 'none'),\n"
              f"      vd.has_save_key('/dev/zero', 'k'))\n")
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=20,
                          env=dict(os.environ, PYTHONPATH=os.pathsep.join(os.path.abspath(p) for p in sys.path if p)))
    assert done.stdout.split() == ["7", "none", "False"], done.stderr
