"""The teacher's example of docs/testing.md, run as written on a class of four Pong games.

The class is the gallery's Pong and three students' variants of it: one whose paddle does not
move, one that raises once play starts and one that hangs once play starts. The example is run
by pytest in parallel (-n 2), as a teacher would, and must end with one grade row per game.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
PONG = ROOT / "examples" / "10_pong.py"
GOLDEN = pathlib.Path(__file__).resolve().parent / "goldens" / "pong_title.png"


def teacher_example():
    text = (ROOT / "docs" / "testing.md").read_text(encoding="utf-8")
    match = re.search(r"<!-- teacher-example[^>]*-->\s*```python\n(.*?)```", text, re.S)
    assert match, "docs/testing.md lost its teacher example"
    return match.group(1)


def variant(source, old, new):
    assert old in source, old
    return source.replace(old, new, 1)


def test_teacher_grades_a_class_in_parallel(tmp_path):
    pong = PONG.read_text(encoding="utf-8")
    students = {
        "ana": pong,
        "ben": variant(pong, "player_y -= 6", "player_y -= 0"),
        "cleo": variant(pong, "ball_x += speed_x\n", "ball_x += speed_x // 0\n"),
        "dev": variant(pong, "v.set_scene(PLAY)", "while True: pass"),
    }
    (tmp_path / "pong_class").mkdir()
    for name, source in students.items():
        (tmp_path / "pong_class" / f"{name}.py").write_text(source, encoding="utf-8")
    shutil.copy(GOLDEN, tmp_path / "pong_title.png")
    (tmp_path / "conftest.py").write_text('pytest_plugins = ["vandrel.testing.plugin"]\n')
    (tmp_path / "test_pong.py").write_text(teacher_example(), encoding="utf-8")

    env = dict(os.environ)
    paths = [os.path.abspath(p) for p in env.get("PYTHONPATH", "").split(os.pathsep) if p] + [str(ROOT)]
    env["PYTHONPATH"] = os.pathsep.join(paths)
    run = subprocess.run([sys.executable, "-m", "pytest", "-n", "2", "-p", "no:cacheprovider", "test_pong.py",
                          "--vandrel-grades", "grades.csv"],
                         cwd=tmp_path, env=env, capture_output=True, text=True, timeout=600)
    out = run.stdout
    assert run.returncode == 1, out + run.stderr          # three of the four games fail
    rows = out[out.index("vandrel grades"):].splitlines()[1:5]
    assert re.match(r"ana\s+4/4\s+all checks passed$", rows[0]), out
    assert re.match(r"ben\s+3/4\s+paddle moves$", rows[1]), out
    assert re.match(r"cleo\s+1/1\s+stopped: .*cleo\.py raised on frame \d+:$", rows[2]), out
    assert re.match(r"dev\s+1/1\s+stopped: .*dev\.py ran 10 s without calling update\(\)", rows[3]), out
    assert "ZeroDivisionError" in out                      # cleo's traceback is in the report
    assert "3 failed, 1 passed" in out
    csv_rows = (tmp_path / "grades.csv").read_text().splitlines()
    assert csv_rows[0] == "game,passed,total,failed checks,stopped by" and len(csv_rows) == 5
    assert not (tmp_path / "pong_title.actual.png").exists()  # every title screen matched


def test_update_goldens_option_then_a_change_that_shows(tmp_path):
    # The workflow of the page: make the golden from a solution, grade, see a changed game fail.
    game = tmp_path / "pong_class" / "solution.py"
    game.parent.mkdir()
    game.write_text(PONG.read_text(encoding="utf-8"), encoding="utf-8")
    (tmp_path / "conftest.py").write_text('pytest_plugins = ["vandrel.testing.plugin"]\n')
    (tmp_path / "test_title.py").write_text(
        "def test_title(vandrel_game):\n"
        "    game = vandrel_game('pong_class/solution.py')\n"
        "    game.step(2)\n"
        "    game.check_golden('goldens/title.png')\n")
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([os.path.abspath(p) for p in env.get("PYTHONPATH", "").split(os.pathsep) if p]
                                        + [str(ROOT)])

    def pytest(*options):
        return subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", *options],
                              cwd=tmp_path, env=env, capture_output=True, text=True, timeout=300)

    missing = pytest()
    assert missing.returncode == 1 and "goldens/title.actual.png" in missing.stdout
    assert pytest("--update-goldens").returncode == 0
    assert (tmp_path / "goldens" / "title.png").exists() and not (tmp_path / "goldens" / "title.actual.png").exists()
    assert pytest().returncode == 0
    game.write_text(game.read_text().replace('"PONG"', '"P0NG"'))
    changed = pytest()
    assert changed.returncode == 1
    assert "goldens/title.diff.png" in changed.stdout and re.search(r"differs from .*title.png in \d+ pixels", changed.stdout)
