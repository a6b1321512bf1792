"""Grades: what passes a check, the rows of games that stopped early, the checks they never reached,
and finding a class's games with their students' names."""
import os
import runpy
import subprocess
import sys

import pytest

from testing_games import write_game
from vandrel.testing import GameEnded, GameError, GamePath, GameTimeout, games_in, start_game
from vandrel.testing.plugin import Grade, game_rows, planned_checks, pytest_make_parametrize_id, row_text


def _raise(error):
    raise error


@pytest.mark.parametrize("condition, passed, detail", [
    (True, True, ""),
    (False, False, ""),
    ([], False, ""),
    (lambda: None, True, ""),                      # a function that asserts in its own way and returns nothing
    (lambda: True, True, ""),
    (lambda: (1, 2), True, ""),
    (lambda: False, False, ""),
    (lambda: 0, False, ""),
    (lambda: [], False, ""),
    (lambda: _raise(ValueError("no bird\nsecond line")), False, "ValueError: no bird"),
    (lambda: _raise(KeyError()), False, "KeyError"),
])
def test_what_passes_a_check(condition, passed, detail):
    grade = Grade("ana")
    assert grade.check("flaps", condition) is passed
    assert grade.checks == [("flaps", passed, detail)]


def test_a_check_whose_game_crashes_says_so_and_later_ones_were_not_reached():
    crash = GameError("ben.py", 12, "ZeroDivisionError: division by zero (ben.py, line 3)")

    class Stopped:
        failure = None

    game = Stopped()
    grade = Grade("ben")
    grade.games.append(game)

    def crashing():
        game.failure = crash
        raise crash

    grade.check("flies", crashing)
    grade.check("lands", lambda: _raise(crash))
    assert grade.failures == [("flies", "the game crashed"), ("lands", "not reached")]
    game.failure = GameTimeout("ben.py", 5, 3)
    assert Grade().check("x", lambda: _raise(game.failure)) is False


def _row(game, test="test_flappy", checks=(), failed=(), result=None, reason="", complete=True, planned=()):
    failures = [[name, why] for name, why in failed]
    passed = len(checks) - len(failures)
    return dict(game=game, test=test, result=result or ("failed" if failures else "passed"), reason=reason,
                passed=passed, checks=list(checks), failures=failures, complete=complete, planned=list(planned))


def test_rows_count_the_checks_a_stopped_game_never_reached():
    rows = [
        _row("ana", checks=["title", "flaps", "scores"]),
        _row("ben", checks=["title"], result="crashed", reason="crashed after 3 updates (last frame shown: 2): X",
             complete=False, planned=["title", "flaps"]),
        # A check made in a loop has no name in the source: other games' rows supply it.
        _row("cleo", checks=["title", "flaps"], failed=[("flaps", "the game hung")], result="hung",
             reason="hung after 9 updates (last frame shown: 8): Y", complete=False, planned=["title", "flaps"]),
        _row("dev", test="test_other", checks=[], result="stopped", reason="the test stopped: KeyError: 'x'",
             complete=False, planned=["sound"]),
    ]
    games = {g["game"]: g for g in game_rows(rows)}
    assert [(g["passed"], g["total"], g["result"]) for g in game_rows(rows)] == [
        (3, 3, "passed"), (1, 3, "crashed"), (1, 3, "hung"), (0, 1, "stopped")]
    assert row_text(games["ana"]) == "all checks passed"
    assert row_text(games["ben"]) == "crashed after 3 updates (last frame shown: 2): X; not reached: flaps, scores"
    assert row_text(games["cleo"]) == ("hung after 9 updates (last frame shown: 8): Y; failed: flaps (the game hung); "
                                       "not reached: scores")
    assert row_text(games["dev"]) == "the test stopped: KeyError: 'x'; not reached: sound"


def test_a_games_rows_from_several_tests_add_up_to_one():
    rows = [_row("ana", checks=["title"]), _row("ana", test="test_sound", checks=["beeps", "music"],
                                                failed=[("music", "")])]
    assert [(g["game"], g["passed"], g["total"], g["result"], row_text(g)) for g in game_rows(rows)] == [
        ("ana", 2, 3, "failed", "failed: music")]


def test_planned_checks_are_the_named_checks_of_the_source_in_order():
    def graded(grade, other):
        grade.check("title screen", True)
        for name in ("a", "b"):
            grade.check(name, True)                       # not a plain string: not planned
        if other:
            grade.check("flaps", lambda: True, "why")
        other.check("not the grade", True)
        grade.check("title screen", True)                 # twice, counted once

    assert planned_checks(graded) == ("title screen", "flaps")
    assert planned_checks(None) == ()


def test_a_game_that_ended_before_the_test_was_done(tmp_path):
    script = tmp_path / "short.py"
    script.write_text("import vandrel as vd\nv = vd.Vandrel()\nv.open(8, 8, 's')\nfor _ in range(3):\n    v.update()\n")
    with start_game(script) as game:
        grade = Grade("short")
        grade.games.append(game)
        game.step(5)
        with pytest.raises(GameEnded) as ended:
            game.step(1)

        class Item:
            name = originalname = "test_short"
            function = None

        row = grade.row(Item(), ended.value)
    assert (row["result"], row["reason"], row["complete"]) == (
        "ended", "ended on its own after 3 updates (last frame shown: 2)", False)


def test_games_in_lists_scripts_and_folders_with_the_students_names(tmp_path):
    course = tmp_path / "course" / "class"
    for name in ("ana.py", "_helper.py", "test_ana.py", "notes.txt", "ben/main.py", "ben/sprites.py",
                 "cleo/readme.txt", "Dev/main.py"):
        (course / name).parent.mkdir(parents=True, exist_ok=True)
        (course / name).write_text("")
    games = games_in(course)
    assert [(g.student, os.path.relpath(g, course)) for g in games] == [
        ("Dev", "Dev/main.py"), ("ana", "ana.py"), ("ben", "ben/main.py")]
    assert all(isinstance(g, GamePath) for g in games)
    assert [pytest_make_parametrize_id(None, g, "game") for g in games] == ["Dev", "ana", "ben"]
    assert pytest_make_parametrize_id(None, str(games[1]), "game") is None


@pytest.mark.parametrize("folder, found", [("class", ["ana"]), ("no_class", None)])
def test_games_in_finds_a_relative_folder_beside_the_calling_file(tmp_path, monkeypatch, folder, found):
    course = tmp_path / "course"
    (course / "class").mkdir(parents=True)
    write_game(course / "class", "echo", "ana.py")
    lister = course / "lister.py"
    lister.write_text(f"from vandrel.testing import games_in\nGAMES = games_in({folder!r})\n")
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    monkeypatch.chdir(elsewhere)
    if found:
        assert [g.student for g in runpy.run_path(str(lister))["GAMES"]] == found
    else:
        with pytest.raises(FileNotFoundError, match=f"no_class not found in {course}, .*{elsewhere}"):
            runpy.run_path(str(lister))


def test_test_ids_are_the_students_names_from_any_folder(tmp_path):
    course = tmp_path / "course"
    for name in ("ana/main.py", "ben/main.py", "cleo.py"):
        (course / "class" / name).parent.mkdir(parents=True, exist_ok=True)
        (course / "class" / name).write_text("")
    (course / "conftest.py").write_text('pytest_plugins = ["vandrel.testing.plugin"]\n')
    (course / "test_class.py").write_text("import pytest\nfrom vandrel.testing import games_in\n\n\n"
                                          "@pytest.mark.parametrize('game', games_in('class'))\n"
                                          "def test_game(game):\n    pass\n")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    run = subprocess.run([sys.executable, "-m", "pytest", "--collect-only", "-q", "-p", "no:cacheprovider",
                          "course/test_class.py"], cwd=tmp_path, env=env, capture_output=True, text=True, timeout=120)
    assert [line for line in run.stdout.splitlines() if "::" in line] == [
        f"course/test_class.py::test_game[{name}]" for name in ("ana", "ben", "cleo")], run.stdout + run.stderr
