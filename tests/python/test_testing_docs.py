"""docs/testing.md says what the toolkit does: each detail a teacher relies on is on the page, and
the toolkit behaves as the page says."""
import inspect
import pathlib
import re
import textwrap

import pytest

from testing_games import write_game
from vandrel.testing import DEFAULT_FRAMES, DEFAULT_TIMEOUT, Plan, progress, replay, run_game, start_game
from vandrel.testing.plan import expand
from vandrel.testing.plugin import CSV_COLUMNS, RESULTS, Grade

DOCS = pathlib.Path(__file__).resolve().parents[2] / "docs" / "testing.md"


def _flat(text):
    return " ".join(text.split())


PAGE = _flat(DOCS.read_text(encoding="utf-8"))


def _defaults(function, name):
    return inspect.signature(function).parameters[name].default


def timeout_default(tmp_path):
    assert DEFAULT_TIMEOUT == 60
    for function in (run_game, start_game, replay):
        assert _defaults(function, "timeout") == 60


def frames_default(tmp_path):
    assert DEFAULT_FRAMES == 600 and run_game(write_game(tmp_path, "stubborn")).frames == 600


def csv_columns(tmp_path):
    assert ",".join(CSV_COLUMNS) == "game,passed,total,result,failed checks,stopped by"


def result_words(tmp_path):
    assert set(RESULTS) == {"passed", "failed", "crashed", "hung", "ended", "stopped"}


def sound_fields(tmp_path):
    beep, wav = run_game(write_game(tmp_path, "sounds"), Plan().tap(3, "ENTER"), frames=8).sounds[::-1]
    assert (beep.kind, beep.frequency, beep.duration, beep.file) == ("beep", 880, 20, None)
    assert (wav.kind, wav.frequency, wav.duration, wav.file) == ("wav", None, None, "blip.wav")


def drag_release(tmp_path):
    events = expand("drag", (0, 0, 9, 9, 3), 5)
    assert events[0] == (5, ("move", 0, 0)) and events[1] == (5, ("button", 0, True))
    assert [f for f, e in events if e[0] == "move"][1:] == [6, 7, 8]
    assert events[-1] == (9, ("button", 0, False))          # f + steps + 1


def time_of_frame(tmp_path):
    script = tmp_path / "clock60.py"
    script.write_text(textwrap.dedent("""
        import vandrel as vd
        v = vd.Vandrel()
        v.open(8, 8, "clock")
        while not v.is_closed():
            v.update()
            print(repr(v.get_time()))
            v.wait_frame(60)
    """))
    times = [float(t) for t in run_game(script, frames=120).stdout.split()]
    assert len(times) == 120
    assert all(t == pytest.approx((f + 1) / 60, abs=1e-12) for f, t in enumerate(times))


def tap_on_the_last_frame(tmp_path):
    Plan().tap(8, "A").events(10)
    with pytest.raises(ValueError, match="frame 10 is past the end"):
        Plan().tap(9, "A").events(10)


def check_returning_false(tmp_path):
    grade = Grade()
    assert [grade.check(str(v), lambda v=v: v) for v in (False, 0, [], None, True)] == [False] * 3 + [True] * 2


def progress_words(tmp_path):
    assert progress(181) == "after 181 updates (last frame shown: 180)"
    assert progress(3) == "after 3 updates (last frame shown: 2)"
    assert progress(1) == "after 1 update (last frame shown: 0)"
    assert progress(0) == "before its first update (no frame shown yet)"


def recording_header(tmp_path):
    plan = Plan.loads("# vandrel input recording: frames 312 seed 0\n0 move 120 80\n14 down UP\n")
    assert (plan.frames, plan.seed) == (312, 0)


# outcome: a game of testing_games that ends that way
OUTCOME_GAMES = {"finished": "echo", "limit": "stubborn", "error": "crash", "timeout": "hang", "exit": "exits",
                 "crash": "dies"}


def six_outcomes(tmp_path):
    listed = re.findall(r'\| `"(\w+)"` \|', PAGE)
    assert listed == list(OUTCOME_GAMES)
    for outcome, game in OUTCOME_GAMES.items():
        result = run_game(write_game(tmp_path, game), frames=10, timeout=1.5)
        assert result.outcome == outcome and result.ok is (outcome in ("finished", "limit")), outcome


# (what the page says, the behaviour it describes)
DOCUMENTED = [
    ("`timeout` (60 s by default)", timeout_default),
    ("(600 by default, ten seconds at 60 frames per second)", frames_default),
    ("with the columns `game,passed,total,result,failed checks,stopped by`", csv_columns),
    ("`result` is one word (`passed`, `failed`, `crashed`, `hung`, `ended` or `stopped`)", result_words),
    ("for a `\"beep\"`, `frequency` in Hz and `duration` in milliseconds, and `file` is `None`; for a `\"wav\"` or "
     "`\"music\"`, `file` is the name the game gave, and `frequency` and `duration` are `None`", sound_fields),
    ("presses on frame `f`, moves on frames `f + 1` to `f + steps` and releases on frame `f + steps + 1`",
     drag_release),
    ("A game at a steady 60 frames per second sees `get_time() == (f + 1) / 60`", time_of_frame),
    ("a tap on the last frame is refused, as its release would come one frame after the end", tap_on_the_last_frame),
    ("fails when it returns a false value (`False`, `0`, an empty list) or raises", check_returning_false),
    ("`crashed after 181 updates (last frame shown: 180)`, `hung after 3 updates (last frame shown: 2)`, or "
     "`before its first update (no frame shown yet)`", progress_words),
    ("# vandrel input recording: frames 312 seed 0", recording_header),
    ("`result.outcome` tells how it ended, one of six", six_outcomes),
]


@pytest.mark.parametrize("text, behaviour", DOCUMENTED, ids=[b.__name__ for _, b in DOCUMENTED])
def test_the_page_says_it_and_the_toolkit_does_it(text, behaviour, tmp_path):
    assert _flat(text) in PAGE
    behaviour(tmp_path)
