"""The API fuzzer's own housekeeping: each seed's fixture folder goes when the seed passes and stays,
named in the report, when it fails."""
import os
import subprocess
import sys

import _pyselvane as vd

FUZZER = os.path.join(os.path.dirname(__file__), os.pardir, "fuzz", "api_fuzz.py")


def run_fuzzer(tmp_path, *extra):
    temp = tmp_path / "tmp"
    temp.mkdir()
    here = os.path.dirname(os.path.abspath(vd.__file__))
    env = dict(os.environ, TMPDIR=str(temp), PYTHONPATH=here)
    done = subprocess.run([sys.executable, FUZZER, "--seconds", "120", "--out", str(tmp_path / "logs"), *extra],
                          env=env, capture_output=True, text=True, timeout=300)
    return done, sorted(p.name for p in temp.iterdir())


def test_passing_seeds_leave_no_fixture_folders(tmp_path):
    done, left = run_fuzzer(tmp_path, "--max-calls", "400", "--calls-per-child", "200")
    assert done.returncode == 0, done.stdout + done.stderr
    assert "seeds 1..2" in done.stdout
    assert left == []


def test_a_failing_seed_keeps_its_folder_and_says_where(tmp_path):
    # A negative processor-time allowance fails seed 1 at once: its first call, or (on a loaded
    # machine) the child before that call, as the parent watches it.
    done, left = run_fuzzer(tmp_path, "--max-calls", "50", "--call-limit", "-1")
    assert done.returncode == 1
    assert "FAILED (slow) at seed 1" in done.stdout
    kept = [line.rpartition(": ")[2] for line in done.stdout.splitlines() if "kept: " in line]
    assert len(kept) == 1 and os.path.isdir(kept[0])
    assert left == [os.path.basename(kept[0])] and left[0].startswith("vandrel_api_fuzz_seed1_")
