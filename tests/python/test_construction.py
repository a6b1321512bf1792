"""Engine objects made without their __init__ (Vandrel.__new__ called directly, a subclass's own
__new__) are whole engines in both modules, while a subclass whose __init__ skips Vandrel's is
still refused. Each case runs in a child interpreter, since the fault was a crash."""
import os
import subprocess
import sys
import textwrap

import pytest

import _pyselvane

MODULES = ["_pyselvane", "vandrel"]

CASES = {
    "queried": ("o = M.Vandrel.__new__(M.Vandrel)\nprint(o.get_width(), o.is_closed(), o.get_master_volume())",
                "0 False 1000"),
    "opened and played": ("o = M.Vandrel.__new__(M.Vandrel)\nprint(o.open(64, 48, 'x'), o.get_width())\n"
                          "print(o.play_beep(440, 10) >= 1)\no.update()\ndel o",
                          "0 64\nTrue"),
    "opened twice": ("o = M.Vandrel.__new__(M.Vandrel)\no.open(32, 32, 'a')\no.open(48, 40, 'b')\n"
                     "print(o.get_height())", "40"),
    "subclass made by __new__": ("class Game(M.Vandrel):\n    pass\n"
                                 "g = Game.__new__(Game)\nprint(g.get_width(), g.open(20, 10, 'g'), g.get_width())",
                                 "0 0 20"),
    "subclass skipping Vandrel.__init__ is refused": ("class Game(M.Vandrel):\n    def __init__(self):\n"
                                                      "        pass\n"
                                                      "try:\n    Game()\nexcept TypeError as e:\n"
                                                      "    print('TypeError', '__init__' in str(e))",
                                                      "TypeError True"),
    "subclass __new__ with arguments": ("class Game(M.Vandrel):\n    def __new__(cls, level):\n"
                                        "        return super().__new__(cls)\n"
                                        "    def __init__(self, level):\n        super().__init__()\n"
                                        "        self.level = level\n"
                                        "g = Game(3)\nprint(g.level, g.get_width())", "3 0"),
    "refuses a foreign type": ("try:\n    M.Vandrel.__new__(int)\nexcept TypeError as e:\n"
                               "    print('TypeError', 'subclass' in str(e))", "TypeError True"),
    "keeps refusing arguments": ("try:\n    M.Vandrel(5)\nexcept TypeError:\n    print('TypeError')",
                                 "TypeError"),
}


def run(module, code):
    here = os.path.dirname(os.path.abspath(_pyselvane.__file__))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", PYTHONPATH=here)
    env.pop("DISPLAY", None)
    source = f"import {module} as M\n" + textwrap.dedent(code)
    return subprocess.run([sys.executable, "-c", source], env=env, capture_output=True, text=True, timeout=60)


@pytest.mark.parametrize("module", MODULES)
@pytest.mark.parametrize("case", sorted(CASES))
def test_engine_made_without_init_is_a_whole_engine(module, case):
    code, expected = CASES[case]
    done = run(module, code)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == expected


def test_vandrel_close_of_an_engine_made_by_new():
    done = run("vandrel", "o = M.Vandrel.__new__(M.Vandrel)\no.close()\ntry:\n    o.get_width()\n"
                          "except RuntimeError:\n    print('closed')")
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "closed"
