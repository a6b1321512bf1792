"""Shared fixtures: the module, and a fresh engine with a small window under the dummy driver."""
import os

os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
# A message box on a real display would wait for a click; these tests run without one.
os.environ.pop("DISPLAY", None)

import pytest

import _pyselvane as vd


@pytest.fixture
def v():
    """An engine without a window."""
    yield vd.Vandrel()


@pytest.fixture
def game():
    """A vandrel game with an open 64 x 48 window, closed afterwards."""
    import vandrel

    engine = vandrel.Vandrel()
    assert engine.open(64, 48, "test") == 0
    yield engine
    engine.close()


@pytest.fixture
def win():
    """An engine with an open 64 x 48 window (framebuffer all zero)."""
    engine = vd.Vandrel()
    assert engine.open(64, 48, "test") == 0
    yield engine
