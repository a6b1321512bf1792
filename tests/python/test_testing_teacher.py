"""The teacher's example of docs/testing.md, run as written on a class of Flappy games.

The class is the teacher's solution (grading/flappy.py) and variants of it a class would hand in:
one that crashes inside a check, one that hangs, one that writes a save file, two whose title
screen does not match the golden picture; one folder per student with a main.py, and one
student with a single file. pytest runs the example in parallel (-n 2) from the folder above the
test file, as a teacher would, twice: every row must read right, the same both times.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
GRADING = pathlib.Path(__file__).resolve().parent / "grading"
SOLUTION = (GRADING / "flappy.py").read_text(encoding="utf-8")

SAVE_ON_GAME_OVER = ("            v.play_beep(200, 200)\n",
                     "            v.play_beep(200, 200)\n"
                     "            vd.save_int('flappy.sav', 'best', max(score, vd.load_int('flappy.sav', 'best')))\n")
SHOW_BEST = ('        v.draw_text(72, 200, "SPACE: FLY", vd.COLOR_WHITE)\n',
             '        v.draw_text(72, 200, "SPACE: FLY", vd.COLOR_WHITE)\n'
             '        if vd.has_save_key("flappy.sav", "best"):\n'
             '            v.draw_text(84, 220, "BEST %d" % vd.load_int("flappy.sav", "best"), vd.COLOR_WHITE)\n')
WAIT_FOR_RELEASE = ("    if scene == TITLE and flap:\n",
                    "    if scene == TITLE and flap:\n"
                    "        while v.is_key_down(vd.KEY_SPACE):  # waits for the key to come up, without update()\n"
                    "            pass\n")

# student: (file in the class folder, changes to the solution)
STUDENTS = {
    "ana": ("ana/main.py", []),
    "ben": ("ben/main.py", [("v.play_beep(990, 60)", 'v.play_wav("speedup.wav")')]),
    "cleo": ("cleo/main.py", [WAIT_FOR_RELEASE]),
    "dev": ("dev/main.py", [SAVE_ON_GAME_OVER, SHOW_BEST]),
    "eli": ("eli/main.py", [('"FLAPPY"', '"FLAPPY BIRD"')]),
    "fay": ("fay.py", [("vd.COLOR_SKY_BLUE", "vd.COLOR_BLUE")]),
}


def line_of(source, text):
    return source.splitlines().index(next(line for line in source.splitlines() if text in line)) + 1


def variant(changes):
    source = SOLUTION
    for old, new in changes:
        assert old in source, old
        source = source.replace(old, new, 1)
    return source


def expected_rows():
    """The row of each student, as patterns."""
    ben, cleo = variant(STUDENTS["ben"][1]), variant(STUDENTS["cleo"][1])
    stuck = "|".join(str(line_of(cleo, text)) for text in ("while v.is_key_down", "            pass"))
    golden = (r"failed: title screen \(GoldenMismatch: frame 2 differs from course/flappy_title\.png in \d+ pixels "
              r"\(allowed 40, tolerance 16\) within x \d+\.\.\d+, y \d+\.\.\d+; "
              r"actual: course/flappy_title\.{0}\.actual\.png, diff: course/flappy_title\.{0}\.diff\.png\)$")
    return {
        "ana": r"5/5  all checks passed$",
        "ben": (r"3/5  crashed after (\d+) updates \(last frame shown: (\d+)\): FileNotFoundError: play_wav\(\): there "
                r"is no file 'speedup\.wav'; the current folder is '[^']*' "
                rf"\(course/flappy_class/ben/main\.py, line {line_of(ben, 'speedup.wav')}\); "
                r"failed: scores when passing a pipe \(the game crashed\); not reached: stops on the ground$"),
        "cleo": (r"1/5  hung after 3 updates \(last frame shown: 2\): it ran 5 s without calling update\(\), "
                 rf"stuck at course/flappy_class/cleo/main\.py, line ({stuck}); "
                 r"not reached: flaps up, falls, scores when passing a pipe, stops on the ground$"),
        "dev": r"5/5  all checks passed$",
        "eli": r"4/5  " + golden.format("eli"),
        "fay": r"4/5  " + golden.format("fay"),
    }


def teacher_example():
    text = (ROOT / "docs" / "testing.md").read_text(encoding="utf-8")
    match = re.search(r"<!-- teacher-example[^>]*-->\s*```python\n(.*?)```", text, re.S)
    assert match, "docs/testing.md lost its teacher example"
    return match.group(1)


def make_class(course):
    classroom = course / "flappy_class"
    for name, (path, changes) in STUDENTS.items():
        (classroom / path).parent.mkdir(parents=True, exist_ok=True)
        (classroom / path).write_text(variant(changes), encoding="utf-8")
    shutil.copy(GRADING / "flappy_title.png", course / "flappy_title.png")
    (course / "conftest.py").write_text('pytest_plugins = ["vandrel.testing.plugin"]\n')
    (course / "test_flappy.py").write_text(teacher_example(), encoding="utf-8")


def files_of(folder):
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


def grade_class(where):
    """Runs the teacher's command from the folder above the course; (output, grade rows by game)."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([os.path.abspath(p) for p in env.get("PYTHONPATH", "").split(os.pathsep) if p]
                                        + [str(ROOT)])
    run = subprocess.run([sys.executable, "-m", "pytest", "-n", "2", "-p", "no:cacheprovider", "course/test_flappy.py",
                          "--vandrel-grades", "grades.csv"],
                         cwd=where, env=env, capture_output=True, text=True, timeout=600)
    out = run.stdout
    assert run.returncode == 1, out + run.stderr          # four of the six games fail
    assert "4 failed, 2 passed" in out, out
    lines = out[out.index("vandrel grades"):].splitlines()[1:1 + len(STUDENTS)]
    rows = {}
    for line in lines:
        name, rest = line.split(None, 1)
        rows[name] = rest
    return out, rows


@pytest.fixture(scope="module")
def graded(tmp_path_factory):
    where = tmp_path_factory.mktemp("teacher")
    course = where / "course"
    make_class(course)
    stale = course / "flappy_title.ana.actual.png"     # left over from a run before this one
    stale.write_bytes(b"stale")
    os.utime(stale, (0, 0))
    handed_in = files_of(course / "flappy_class")
    first = grade_class(where)
    pictures = {p.name for p in course.glob("*.png")}
    csv_text = (where / "grades.csv").read_text(encoding="utf-8")
    second = grade_class(where)
    return dict(course=course, handed_in=handed_in, first=first, second=second, pictures=pictures, csv=csv_text)


@pytest.mark.parametrize("student", sorted(STUDENTS))
def test_every_row_reads_right(graded, student):
    out, rows = graded["first"]
    assert re.match(expected_rows()[student], rows[student]), out


def test_rows_are_in_order_and_the_reasons_are_in_the_report(graded):
    out, rows = graded["first"]
    assert list(rows) == sorted(STUDENTS)
    assert "FAILED course/test_flappy.py::test_flappy[ben]" in out   # the ids are the students' names
    assert 'v.play_wav("speedup.wav")' in out                       # ben's traceback is in pytest's report
    ben = re.match(expected_rows()["ben"], rows["ben"])
    assert int(ben.group(1)) == int(ben.group(2)) + 1


def test_failure_pictures_are_named_per_game_and_survive(graded):
    expected = {"flappy_title.png"} | {f"flappy_title.{name}.{kind}.png" for name in ("eli", "fay")
                                       for kind in ("actual", "diff")}
    assert graded["pictures"] == expected        # and ana's stale picture was cleared by her passing check


def test_the_class_folder_is_left_as_handed_in_and_a_second_run_grades_the_same(graded):
    # dev's game writes flappy.sav, which would show its best score on the next title screen.
    assert files_of(graded["course"] / "flappy_class") == graded["handed_in"]
    mask = re.compile(r"the current folder is '[^']*'")
    first, second = (({name: mask.sub("", row) for name, row in run[1].items()}) for run in (graded["first"],
                                                                                             graded["second"]))
    assert first == second


def test_csv_holds_the_same_rows(graded):
    lines = graded["csv"].splitlines()
    assert lines[0] == "game,passed,total,result,failed checks,stopped by"
    results = {line.split(",")[0]: line.split(",")[1:4] for line in lines[1:]}
    assert results == {"ana": ["5", "5", "passed"], "ben": ["3", "5", "crashed"], "cleo": ["1", "5", "hung"],
                       "dev": ["5", "5", "passed"], "eli": ["4", "5", "failed"], "fay": ["4", "5", "failed"]}


def test_update_goldens_option_then_a_change_that_shows(tmp_path):
    # The workflow of the page: make the golden from a solution, grade, see a changed game fail.
    game = tmp_path / "flappy_class" / "solution.py"
    game.parent.mkdir()
    game.write_text(SOLUTION, encoding="utf-8")
    (tmp_path / "conftest.py").write_text('pytest_plugins = ["vandrel.testing.plugin"]\n')
    (tmp_path / "test_title.py").write_text(
        "def test_title(vandrel_game):\n"
        "    game = vandrel_game('flappy_class/solution.py')\n"
        "    game.step(2)\n"
        "    game.check_golden('goldens/title.png')\n")
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([os.path.abspath(p) for p in env.get("PYTHONPATH", "").split(os.pathsep) if p]
                                        + [str(ROOT)])

    def pytest_run(*options):
        return subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", *options],
                              cwd=tmp_path, env=env, capture_output=True, text=True, timeout=300)

    missing = pytest_run()
    assert missing.returncode == 1 and "goldens/title.solution.actual.png" in missing.stdout
    assert pytest_run("--update-goldens").returncode == 0
    assert (tmp_path / "goldens" / "title.png").exists()
    assert not (tmp_path / "goldens" / "title.solution.actual.png").exists()
    assert pytest_run().returncode == 0
    game.write_text(game.read_text().replace('"FLAPPY"', '"FL4PPY"'))
    changed = pytest_run()
    assert changed.returncode == 1
    assert "goldens/title.solution.diff.png" in changed.stdout
    assert re.search(r"differs from .*title.png in \d+ pixels", changed.stdout)
