"""The build backend `pip install .` runs: setuptools' own, after a check that this interpreter has
the Python packages the build needs, so that a missing one is named with its fix instead of pip
failing with an import error or "invalid command 'bdist_wheel'"."""
import importlib
import sys


def _found(name):
    try:
        importlib.import_module(name)
    except ImportError:
        return False
    return True


def missing_python_tools():
    """What this interpreter lacks of setuptools (which drives the build) and wheel (which packs
    it; setuptools 70.1 and later packs wheels itself)."""
    missing = [] if _found("setuptools") else ["setuptools"]
    if not _found("wheel") and not _found("setuptools.command.bdist_wheel"):
        missing.append("wheel")
    return missing


def _refuse(missing):
    names = " ".join(missing)
    debian = " ".join("python3-" + name for name in missing)
    sys.exit(
        f"Vandrel could not be built: the Python running the build ({sys.executable}) has no "
        f"{' and no '.join(missing)}.\n"
        f"With Debian's own Python, /usr/bin/python3: sudo apt-get install {debian}\n"
        "  (or run: bash scripts/install_deps.sh), and make your environment from that Python:\n"
        "  /usr/bin/python3 -m venv --system-site-packages ~/vandrel-env\n"
        f"With another Python (pyenv, one you built): {sys.executable} -m pip install {names}")


_missing = missing_python_tools()
if _missing:
    _refuse(_missing)

from setuptools.build_meta import *  # noqa: E402,F401,F403
