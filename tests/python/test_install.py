"""`pip install .` refuses cleanly when the build cannot work. (The working install is exercised by
scripts/test.sh, which installs into a throwaway venv and runs an example from outside the tree.)"""
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


@pytest.mark.skipif(shutil.which("cmake") is None, reason="needs a working build to hide cmake from")
def test_missing_build_tool_is_named_and_nothing_is_installed(tmp_path):
    # A PATH with the compiler but without cmake stands for a machine without Debian's cmake.
    tools = tmp_path / "bin"
    tools.mkdir()
    for tool in ("g++", "c++", "gcc", "cc"):
        if shutil.which(tool):
            (tools / tool).symlink_to(shutil.which(tool))
    venv = tmp_path / "env"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip", str(venv)],
                   check=True)
    env = dict(os.environ, PATH=str(tools))
    env.pop("PYTHONPATH", None)
    result = subprocess.run([str(venv / "bin" / "python"), "-m", "pip", "install", "--no-build-isolation",
                             "--no-index", str(ROOT)], env=env, capture_output=True, text=True, timeout=300)
    output = result.stdout + result.stderr
    assert result.returncode != 0
    assert "Missing Debian packages: cmake" in output, output
    assert not list(venv.glob("lib/python3*/site-packages/_pyselvane*")), "a module was installed"


@pytest.mark.parametrize("hidden, debian_package", [("wheel", "python3-wheel"), ("setuptools", "python3-setuptools")])
def test_missing_python_build_tool_is_named_with_its_fix(tmp_path, hidden, debian_package):
    # A module of that name that cannot be imported stands for an interpreter without it (a pyenv
    # build has no wheel, for one).
    shadow = tmp_path / "shadow" / hidden
    shadow.mkdir(parents=True)
    (shadow / "__init__.py").write_text(f"raise ImportError('{hidden} is hidden by the test')\n")
    venv = tmp_path / "env"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip", str(venv)],
                   check=True)
    env = dict(os.environ, PYTHONPATH=str(tmp_path / "shadow"))
    result = subprocess.run([str(venv / "bin" / "python"), "-m", "pip", "install", "--no-build-isolation",
                             "--no-index", str(ROOT)], env=env, capture_output=True, text=True, timeout=300)
    output = result.stdout + result.stderr
    assert result.returncode != 0
    assert f"has no {hidden}" in output and f"apt-get install {debian_package}" in output, output
    assert f"-m pip install {hidden}" in output, output
    assert not list(venv.glob("lib/python3*/site-packages/_pyselvane*")), "a module was installed"
