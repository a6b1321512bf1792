"""Finding a class's games: one script per student, or one folder per student with a main.py.

    @pytest.mark.parametrize("game", games_in("flappy_class"))

games_in gives GamePath objects, paths that know their student's name (`path.student`), which the
pytest plugin uses as the test's id: test_flappy[ana], test_flappy[ben], ...
"""
import os
import pathlib
import sys

from .runner import game_name

_roots = []  # pytest's rootdir, once the plugin has seen the configuration


class GamePath(type(pathlib.Path())):
    """A path to a student's game script; `student` is the game's name (see game_name)."""

    @property
    def student(self):
        return game_name(self)


def _caller_folder(depth):
    """The folder of the file that called into this module `depth` frames up, if it is a file."""
    frame = sys._getframe(depth + 1)
    filename = frame.f_globals.get("__file__")
    return os.path.dirname(os.path.abspath(filename)) if filename else None


def search_folders(first=None):
    """Where a relative path is looked for, in order: `first` (the test file's folder), pytest's
    rootdir, the working folder."""
    folders = [first] if first else []
    folders += [root for root in _roots if root not in folders]
    cwd = os.getcwd()
    return folders + ([cwd] if cwd not in folders else [])


def resolve(path, first=None):
    """An absolute path for `path`: as it is when absolute, else the first of search_folders(first)
    that holds it; FileNotFoundError naming every folder tried."""
    path = os.fspath(path)
    if os.path.isabs(path):
        if os.path.exists(path):
            return path
        raise FileNotFoundError(f"{path} not found")
    tried = search_folders(first)
    for folder in tried:
        candidate = os.path.join(folder, path)
        if os.path.exists(candidate):
            return os.path.abspath(candidate)
    raise FileNotFoundError(f"{path} not found in " + ", ".join(tried))


def games_in(folder, pattern="*.py"):
    """The games of a class, sorted by name: every script in `folder` matching `pattern` (except
    ones starting with "_" or "test_"), and every sub-folder with a main.py (its main.py).

    A relative folder is looked for beside the file that calls games_in (the test file), then in
    pytest's rootdir, then in the working folder, so the tests run from any folder.
    """
    folder = pathlib.Path(resolve(folder, _caller_folder(1)))
    if not folder.is_dir():
        raise NotADirectoryError(f"{folder} is not a folder of games")
    games = [p for p in folder.glob(pattern) if p.is_file() and not p.name.startswith(("_", "test_"))]
    games += [p / "main.py" for p in folder.iterdir() if p.is_dir() and (p / "main.py").is_file()]
    return [GamePath(p) for p in sorted(games, key=lambda p: (game_name(p), str(p)))]
