"""pytest plugin of vandrel.testing. Turn it on in conftest.py:

    pytest_plugins = ["vandrel.testing.plugin"]

Fixtures:
    vandrel_game   a function that starts a game script and hands back its GameController,
                   seeded from the test's id, in a fresh copy of its folder; every game it
                   started is stopped after the test
    vandrel_seed   the seed derived from the test's id
    grade          notes named checks of one game without stopping at the first failure; the
                   test fails if any check failed, and the run ends with one row per game

Options:
    --update-goldens       accept the frames checked as the new golden pictures
    --vandrel-grades=CSV   also write the grade rows to a CSV file

Games listed with games_in get the student's name as their test id (test_flappy[ana]).
"""
import ast
import csv
import functools
import inspect
import os
import re
import textwrap
import time

import pytest

from . import classroom
from .classroom import GamePath, resolve
from .frame import SESSION_ENV, UPDATE_ENV
from .runner import DEFAULT_TIMEOUT, GameController, GameEnded, GameError, GameTimeout, game_name, progress, seed_for

_GRADE_KEY = "vandrel_grade"
CSV_COLUMNS = ["game", "passed", "total", "result", "failed checks", "stopped by"]
# How a row's result reads, from the worst to the best: a game shows the worst of its tests.
RESULTS = ("crashed", "hung", "ended", "stopped", "failed", "passed")


def pytest_addoption(parser):
    group = parser.getgroup("vandrel")
    group.addoption("--update-goldens", action="store_true", default=False,
                    help="write the frames that golden checks compare as the new golden pictures")
    group.addoption("--vandrel-grades", metavar="CSV", default=None, help="write one row per graded game to CSV")


def pytest_configure(config):
    if config.getoption("--update-goldens", default=False):
        os.environ[UPDATE_ENV] = "1"
    # xdist's workers inherit the start of the session from the process that started them.
    if not hasattr(config, "workerinput"):
        os.environ[SESSION_ENV] = repr(time.time())
    classroom._roots[:] = [str(config.rootpath)]


def pytest_make_parametrize_id(config, val, argname):
    if isinstance(val, GamePath):
        return val.student
    return None


@pytest.fixture
def vandrel_seed(request):
    """The seed of this test: the same in every run, different from test to test."""
    return seed_for(request.node.nodeid)


@pytest.fixture
def vandrel_game(request, vandrel_seed, tmp_path_factory):
    """start(script, seed=None, timeout=60, args=(), cwd=None, env=None, fresh_folder=True) -> GameController.

    A relative script (or golden) path is looked for beside the test file, then in pytest's
    rootdir, then in the working folder. Each game runs in a fresh copy of its folder under
    pytest's temporary folder for this session, kept there to look at after the run.
    """
    started = []
    test_folder = os.path.dirname(str(request.node.fspath))

    def start(script, seed=None, timeout=DEFAULT_TIMEOUT, args=(), cwd=None, env=None, fresh_folder=True):
        path = resolve(script, test_folder)
        grade = getattr(request.node, "_vandrel_grade", None)  # the grade fixture may come after this one
        if grade is not None and grade.game is None:
            grade.game = game_name(path)
        copy_to = None
        if fresh_folder and cwd is None:
            copy_to = str(tmp_path_factory.mktemp(re.sub(r"[^\w-]+", "_", game_name(path)) or "game"))
        controller = GameController(path, seed=vandrel_seed if seed is None else seed, timeout=timeout, args=args,
                                    cwd=cwd, env=env, fresh_folder=fresh_folder, copy_to=copy_to)
        controller.golden_folder = test_folder
        started.append(controller)
        if grade is not None:
            grade.games.append(controller)
        return controller

    yield start
    for controller in started:
        controller.close()


def _one_line(error):
    text = str(error).strip()
    return f"{type(error).__name__}: {text.splitlines()[0]}" if text else type(error).__name__


def _stop_words(failure):
    return "hung" if isinstance(failure, GameTimeout) else "crashed"


class Grade:
    """Named checks of one game. check() never raises, so every check runs."""

    def __init__(self, game=None):
        self.game = game
        self.checks = []  # (name, passed, detail)
        self.games = []   # the GameControllers the test started

    def stopped_game(self):
        """The GameError or GameTimeout of the first game of the test that crashed or hung, else None."""
        return next((game.failure for game in self.games if game.failure is not None), None)

    def check(self, name, condition, detail=""):
        """Notes whether `condition` holds. A callable is called: it passes when it returns None
        or a true value without raising, and fails when it returns a false value (False, 0, an empty
        list) or raises, with the exception as the reason. A check whose game crashes or hangs fails
        with "the game crashed" (or "hung"); one that finds its game already stopped, with "not reached"."""
        if callable(condition):
            before = self.stopped_game()
            try:
                outcome = condition()
                passed = outcome is None or bool(outcome)
            except (GameError, GameTimeout) as failure:
                passed = False
                detail = detail or ("not reached" if before is not None else f"the game {_stop_words(failure)}")
            except Exception as error:  # noqa: BLE001 - a student's game may fail in any way
                passed, detail = False, detail or _one_line(error)
        else:
            passed = bool(condition)
        self.checks.append((name, passed, "" if passed else detail))
        return passed

    @property
    def passed(self):
        return sum(1 for _, ok, _ in self.checks if ok)

    @property
    def failures(self):
        return [(name, detail) for name, ok, detail in self.checks if not ok]

    def _stop(self, raised):
        """(result, reason) when a game stopped or the test did not run to its end, else None."""
        failure = self.stopped_game()
        if failure is None and isinstance(raised, (GameError, GameTimeout)):
            failure = raised  # the game failed before its controller was handed to the test
        if failure is not None:
            return _stop_words(failure), f"{_stop_words(failure)} {progress(failure.updates)}: {failure.reason}"
        ended = next((game for game in self.games if game.outcome in ("finished", "exit")), None)
        if isinstance(raised, GameEnded) and ended is not None:
            code = f" with exit code {ended.exit_code}" if ended.outcome == "exit" else ""
            return "ended", f"ended on its own {progress(ended.frame_number)}{code}"
        if raised is not None:
            return "stopped", f"the test stopped: {_one_line(raised)}"
        return None

    def row(self, item, raised):
        stop = self._stop(raised)
        failures = self.failures
        result = stop[0] if stop else ("failed" if failures else "passed")
        return dict(game=self.game or item.name, test=getattr(item, "originalname", item.name), result=result,
                    reason=stop[1] if stop else "", passed=self.passed, checks=[name for name, _, _ in self.checks],
                    failures=[list(f) for f in failures], complete=raised is None,
                    planned=list(planned_checks(getattr(item, "function", None))))


@functools.lru_cache(maxsize=None)
def planned_checks(function):
    """The names a test's source gives its grade.check calls, in order (only the names written as
    plain strings): a game that stops early fails the ones it did not reach."""
    if function is None:
        return ()
    try:
        tree = ast.parse(textwrap.dedent(inspect.getsource(function)))
    except (OSError, TypeError, SyntaxError):
        return ()
    names = []
    for node in ast.walk(tree):
        if (isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute) and node.func.attr == "check"
                and isinstance(node.func.value, ast.Name) and node.func.value.id == "grade" and node.args
                and isinstance(node.args[0], ast.Constant) and isinstance(node.args[0].value, str)):
            names.append((node.lineno, node.col_offset, node.args[0].value))
    return tuple(dict.fromkeys(name for _, _, name in sorted(names)))


@pytest.fixture
def grade(request):
    g = Grade()
    callspec = getattr(request.node, "callspec", None)
    if callspec is not None:
        for value in callspec.params.values():
            if isinstance(value, (str, os.PathLike)) and os.fspath(value).endswith(".py"):
                g.game = game_name(value)
                break
    request.node._vandrel_grade = g
    return g


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    grade = getattr(item, "_vandrel_grade", None)
    if grade is None or report.when != "call" or report.skipped:
        return
    raised = call.excinfo.value if call.excinfo else None
    row = grade.row(item, raised)
    report.user_properties.append((_GRADE_KEY, row))
    if report.passed and (row["failures"] or row["reason"]):
        report.outcome = "failed"
        lines = [f"failed checks of {row['game']}:"]
        lines += [f"  - {name}" + (f": {why}" if why else "") for name, why in row["failures"]]
        failure = grade.stopped_game()
        if failure is not None:
            lines += ["", str(failure)]
        report.longrepr = "\n".join(lines)


def pytest_runtest_logreport(report):
    if report.when != "call":
        return
    for key, value in report.user_properties:
        if key == _GRADE_KEY:
            _ROWS.append(value)


_ROWS = []  # grade rows of this session (under xdist the controller receives every worker's)


def _not_reached(row, rows):
    """The checks a test that stopped early never made: those its source names and those the same
    test made for other games, in that order."""
    if row["complete"]:
        return []
    names = list(row["planned"])
    for other in rows:
        if other["test"] == row["test"]:
            names += [name for name in other["checks"] if name not in names]
    return [name for name in names if name not in row["checks"]]


def game_rows(rows):
    """One row per game (the rows of its tests merged), sorted by name: dicts with game, passed,
    total, result, failures [(check, why)] and reason."""
    games = {}
    for row in rows:
        missing = _not_reached(row, rows)
        game = games.setdefault(row["game"], dict(game=row["game"], passed=0, total=0, result="passed",
                                                  failures=[], reasons=[]))
        game["passed"] += row["passed"]
        game["total"] += len(row["checks"]) + len(missing)
        game["failures"] += [tuple(f) for f in row["failures"]] + [(name, "not reached") for name in missing]
        if RESULTS.index(row["result"]) < RESULTS.index(game["result"]):
            game["result"] = row["result"]
        if missing and game["result"] == "passed":
            game["result"] = "failed"
        if row["reason"] and row["reason"] not in game["reasons"]:
            game["reasons"].append(row["reason"])
    for game in games.values():
        game["reason"] = "; ".join(game.pop("reasons"))
    return [games[name] for name in sorted(games)]


def _failed_words(failures):
    return ", ".join(name + (f" ({why})" if why else "") for name, why in failures)


def row_text(game):
    """The words of a grade row after the score: why the game stopped, which checks failed, which
    it never reached."""
    parts = [game["reason"]] if game["reason"] else []
    failed = [(name, why) for name, why in game["failures"] if why != "not reached"]
    missed = [name for name, why in game["failures"] if why == "not reached"]
    if failed:
        parts.append("failed: " + _failed_words(failed))
    if missed:
        parts.append("not reached: " + ", ".join(missed))
    return "; ".join(parts) or "all checks passed"


def pytest_terminal_summary(terminalreporter, config):
    if not _ROWS:
        return
    games = game_rows(_ROWS)
    width = max(len(g["game"]) for g in games)
    terminalreporter.section("vandrel grades")
    for game in games:
        score = f"{game['passed']}/{game['total']}"
        terminalreporter.write_line(f"{game['game']:<{width}}  {score:>5}  {row_text(game)}")
    path = config.getoption("--vandrel-grades")
    if path:
        with open(path, "w", newline="", encoding="utf-8") as out:
            writer = csv.writer(out)
            writer.writerow(CSV_COLUMNS)
            for game in games:
                writer.writerow([game["game"], game["passed"], game["total"], game["result"],
                                 _failed_words(game["failures"]), game["reason"]])
