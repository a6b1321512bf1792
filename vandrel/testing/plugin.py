"""pytest plugin of vandrel.testing. Turn it on in conftest.py:

    pytest_plugins = ["vandrel.testing.plugin"]

Fixtures:
    vandrel_game   a function that starts a game script and hands back its GameController,
                   seeded from the test's id; every game it started is stopped after the test
    vandrel_seed   the seed derived from the test's id
    grade          notes named checks of one game without stopping at the first failure; the
                   test fails if any check failed, and the run ends with one row per game

Options:
    --update-goldens       accept the frames checked as the new golden pictures
    --vandrel-grades=CSV   also write the grade rows to a CSV file
"""
import csv
import os

import pytest

from .frame import UPDATE_ENV
from .runner import DEFAULT_TIMEOUT, GameController, seed_for

_GRADE_KEY = "vandrel_grade"


def pytest_addoption(parser):
    group = parser.getgroup("vandrel")
    group.addoption("--update-goldens", action="store_true", default=False,
                    help="write the frames that golden checks compare as the new golden pictures")
    group.addoption("--vandrel-grades", metavar="CSV", default=None, help="write one row per graded game to CSV")


def pytest_configure(config):
    if config.getoption("--update-goldens", default=False):
        os.environ[UPDATE_ENV] = "1"


def game_name(script):
    """A game's name in the grade rows: the file's name, or the folder's for a main.py."""
    path = os.path.abspath(os.fspath(script))
    if os.path.basename(path) == "main.py":
        return os.path.basename(os.path.dirname(path))
    return os.path.splitext(os.path.basename(path))[0]


def _resolve(script, request):
    script = os.fspath(script)
    if os.path.isabs(script) or os.path.exists(script):
        return script
    beside_test = os.path.join(os.path.dirname(str(request.node.fspath)), script)
    return beside_test if os.path.exists(beside_test) else script


@pytest.fixture
def vandrel_seed(request):
    """The seed of this test: the same in every run, different from test to test."""
    return seed_for(request.node.nodeid)


@pytest.fixture
def vandrel_game(request, vandrel_seed):
    """start(script, seed=None, timeout=60, args=(), cwd=None) -> GameController.

    A relative script path is taken from the working folder, or else from the test file's folder.
    """
    started = []

    def start(script, seed=None, timeout=DEFAULT_TIMEOUT, args=(), cwd=None, env=None):
        controller = GameController(_resolve(script, request), seed=vandrel_seed if seed is None else seed,
                                    timeout=timeout, args=args, cwd=cwd, env=env)
        started.append(controller)
        grade = getattr(request.node, "_vandrel_grade", None)
        if grade is not None and grade.game is None:
            grade.game = game_name(script)
        return controller

    yield start
    for controller in started:
        controller.close()


class Grade:
    """Named checks of one game. check() never raises, so every check runs."""

    def __init__(self, game=None):
        self.game = game
        self.checks = []  # (name, passed, detail)

    def check(self, name, condition, detail=""):
        """Notes whether `condition` holds. A callable is called: it passes when it returns a true
        value (or None) without raising; an exception fails the check with its message."""
        if callable(condition):
            try:
                outcome = condition()
                passed = outcome is None or bool(outcome)
            except Exception as error:  # noqa: BLE001 - a student's game may fail in any way
                passed, detail = False, detail or f"{type(error).__name__}: {str(error).splitlines()[0] if str(error) else ''}"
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
    if grade is None or report.when != "call":
        return
    crashed = report.failed
    detail = ""
    if crashed:
        detail = str(call.excinfo.value).splitlines()[0] if call.excinfo and str(call.excinfo.value) else "test raised"
    row = dict(game=grade.game or item.name, passed=grade.passed, total=len(grade.checks),
               failures=[f"{name}" + (f" ({why})" if why else "") for name, why in grade.failures],
               crashed=detail)
    report.user_properties.append((_GRADE_KEY, row))
    if grade.failures and report.passed:
        report.outcome = "failed"
        report.longrepr = "failed checks of " + row["game"] + ":\n" + "\n".join(
            f"  - {name}" + (f": {why}" if why else "") for name, why in grade.failures)


def pytest_runtest_logreport(report):
    if report.when != "call":
        return
    for key, value in report.user_properties:
        if key == _GRADE_KEY:
            _ROWS.append(value)


_ROWS = []  # grade rows of this session (under xdist the controller receives every worker's)


def pytest_terminal_summary(terminalreporter, config):
    if not _ROWS:
        return
    rows = sorted(_ROWS, key=lambda r: r["game"])
    width = max(len(r["game"]) for r in rows)
    terminalreporter.section("vandrel grades")
    for row in rows:
        score = f"{row['passed']}/{row['total']}"
        notes = "; ".join(row["failures"])
        if row["crashed"]:
            notes = (notes + "; " if notes else "") + "stopped: " + row["crashed"]
        terminalreporter.write_line(f"{row['game']:<{width}}  {score:>5}  {notes or 'all checks passed'}")
    path = config.getoption("--vandrel-grades")
    if path:
        with open(path, "w", newline="", encoding="utf-8") as out:
            writer = csv.writer(out)
            writer.writerow(["game", "passed", "total", "failed checks", "stopped by"])
            for row in rows:
                writer.writerow([row["game"], row["passed"], row["total"], "; ".join(row["failures"]), row["crashed"]])
