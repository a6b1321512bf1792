"""The browser build's cache and where `python -m vandrel web` finds the runtime it built.

scripts/build_web.sh caches the libraries and the runtime under keys of their inputs: an input
left out of a key would hand back a stale build, so each kind of change is made in a throwaway
copy of the script and sources, and `build_web.sh --keys` must move exactly the keys it feeds."""
import os
import pathlib
import re
import shutil
import stat
import subprocess
import sys

import pytest

from vandrel import web

ROOT = pathlib.Path(__file__).resolve().parents[2]


def keys_of(clone, emcc_version="3.1.6"):
    """The (libraries, runtime) keys build_web.sh would cache the clone's build under."""
    bin_dir = clone / "fake-bin"
    bin_dir.mkdir(exist_ok=True)
    emcc = bin_dir / "emcc"
    emcc.write_text(f"#!/bin/sh\necho 'emcc (Emscripten gcc/clang-like replacement) {emcc_version} ()'\n")
    emcc.chmod(emcc.stat().st_mode | stat.S_IEXEC)
    env = dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}", VANDREL_WEB_CACHE=str(clone / "cache"))
    out = subprocess.run(["bash", str(clone / "scripts" / "build_web.sh"), "--keys"], env=env, capture_output=True,
                         text=True, check=True).stdout
    found = dict(line.split() for line in out.splitlines())
    return found["libraries"], found["runtime"]


@pytest.fixture
def clone(tmp_path):
    """The script and a tiny source tree of the folders the runtime is built from."""
    (tmp_path / "scripts").mkdir()
    for name in ("build_web.sh", "common.sh"):
        shutil.copy(ROOT / "scripts" / name, tmp_path / "scripts" / name)
    for path in ("CMakeLists.txt", "src/core/a.cpp", "bindings/b.cpp", "vandrel/__init__.py", "web/main.cpp",
                 "third_party/pybind11/include/pybind11/pybind11.h", "third_party/pybind11/CMakeLists.txt"):
        (tmp_path / path).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / path).write_text(f"// {path}\n")
    return tmp_path


def edit_script(clone, old, new):
    script = clone / "scripts" / "build_web.sh"
    text = script.read_text()
    assert old in text, old
    script.write_text(text.replace(old, new, 1))


def write(path, text):
    return lambda clone: (clone / path).write_text(text)


# (what changes, the change, whether the libraries' key moves, whether the runtime's key moves);
# a change of None is a newer compiler.
CHANGES = [
    ("a pinned source version", lambda c: edit_script(c, "harfbuzz=6.0.0+dfsg-3", "harfbuzz=6.0.0+dfsg-4"), True, True),
    ("a library's build step", lambda c: edit_script(c, 'emcc -O2 -c "$c"', 'emcc -O3 -c "$c"'), True, True),
    ("CPython's configure", lambda c: edit_script(c, "--disable-test-modules", "--disable-test-modules --with-pydebug"),
     True, True),
    ("the compiler", None, True, True),
    ("a comment in the script", lambda c: edit_script(c, "# One function a library", "# A function a library"),
     False, False),
    ("an engine source", write("src/core/a.cpp", "int a;\n"), False, True),
    ("a new engine source", write("src/core/new.cpp", "int b;\n"), False, True),
    ("a Python file of the package", write("vandrel/__init__.py", "x = 1\n"), False, True),
    ("pybind11's CMake files", write("third_party/pybind11/CMakeLists.txt", "#\n"), False, True),
    ("the engine's build step", lambda c: edit_script(c, "-DCMAKE_BUILD_TYPE=Release -DVANDREL_PLATFORM=web",
                                                      "-DCMAKE_BUILD_TYPE=Debug -DVANDREL_PLATFORM=web"), False, True),
    ("a file outside the build", write("README.md", "hello\n"), False, False),
]


@pytest.mark.parametrize("change, libraries_move, runtime_moves", [c[1:] for c in CHANGES],
                         ids=[c[0] for c in CHANGES])
def test_each_input_moves_exactly_the_keys_it_feeds(clone, change, libraries_move, runtime_moves):
    before = keys_of(clone)
    assert keys_of(clone) == before, "the same inputs must give the same keys"
    if change is None:
        after = keys_of(clone, emcc_version="3.1.7")
    else:
        change(clone)
        after = keys_of(clone)
    assert (after[0] != before[0], after[1] != before[1]) == (libraries_move, runtime_moves)


def make_runtime(folder):
    folder.mkdir(parents=True)
    for name in web.NEEDED_FILES:
        (folder / name).write_text("")
    return folder


@pytest.fixture
def no_runtime(monkeypatch, tmp_path):
    """No runtime anywhere: not in the environment, not in the package, an empty cache."""
    monkeypatch.delenv("VANDREL_WEB_RUNTIME", raising=False)
    monkeypatch.setenv("VANDREL_WEB_CACHE", str(tmp_path / "cache"))
    assert not (pathlib.Path(web.__file__).resolve().parent / "web_runtime").exists()
    return tmp_path


def test_the_runtime_built_last_is_found_through_the_caches_link(no_runtime):
    cache = no_runtime / "cache"
    built = make_runtime(cache / "runtime-0123456789abcdef")
    (cache / "runtime").symlink_to(built.name)
    assert web.find_runtime().resolve() == built


def test_without_a_runtime_the_message_gives_the_command_that_builds_it(no_runtime):
    with pytest.raises(FileNotFoundError) as error:
        web.find_runtime()
    assert "bash scripts/build_web.sh" in str(error.value)
    assert str(no_runtime / "cache" / "runtime") in str(error.value)

    game = no_runtime / "game.py"
    game.write_text("import vandrel\n")
    done = subprocess.run([sys.executable, "-m", "vandrel", "web", str(game)], capture_output=True, text=True,
                          env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    assert done.returncode == 1
    assert re.search(r"^\s+bash scripts/build_web\.sh$", done.stderr, re.M), done.stderr


def test_a_given_folder_without_a_runtime_is_named(no_runtime):
    make_runtime(no_runtime / "cache" / "runtime")  # a runtime elsewhere must not stand in for it
    with pytest.raises(FileNotFoundError, match="elsewhere holds no built web runtime"):
        web.find_runtime(no_runtime / "elsewhere")
