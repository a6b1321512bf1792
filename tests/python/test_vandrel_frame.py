"""vandrel's wait_frame lets the game's other Python threads run while it sleeps; the core's holds
the interpreter lock for the whole call, as every core call does."""
import threading
import time

import pytest

import _pyselvane
import vandrel


def progress_inside_one_wait(module):
    """The times at which another thread got to run during one 0.5 s wait_frame, relative to
    the wait's start, and how long the wait took."""
    v = module.Vandrel()
    v.open(32, 24, "frame")
    v.wait_frame(2)  # starts the schedule; the next call waits half a second
    stamps, stop = [], threading.Event()

    def work():
        while not stop.is_set():
            stamps.append(time.perf_counter())
            time.sleep(0.005)

    worker = threading.Thread(target=work)
    worker.start()
    time.sleep(0.05)
    start = time.perf_counter()
    v.wait_frame(2)
    took = time.perf_counter() - start
    stop.set()
    worker.join()
    return [s - start for s in stamps], took


def test_vandrel_wait_frame_lets_other_threads_run_while_it_sleeps(monkeypatch):
    monkeypatch.delenv("VANDREL_MAX_FRAMES", raising=False)
    stamps, took = progress_inside_one_wait(vandrel)
    assert took > 0.3
    # The other thread ran all through the wait, not only around its ends.
    inside = [s for s in stamps if 0.1 < s < took - 0.1]
    assert len(inside) >= 5


@pytest.mark.parametrize("fps", [0, -5, 1000])
def test_vandrel_wait_frame_still_paces(monkeypatch, fps):
    monkeypatch.delenv("VANDREL_MAX_FRAMES", raising=False)
    v = vandrel.Vandrel()
    v.open(32, 24, "frame")
    period = 1 / (fps if fps >= 1 else 60)
    v.wait_frame(fps)
    start = time.perf_counter()
    for _ in range(5):
        v.wait_frame(fps)
    assert time.perf_counter() - start >= 5 * period * 0.9


def test_core_wait_frame_keeps_the_lock():
    stamps, took = progress_inside_one_wait(_pyselvane)
    assert took > 0.3
    assert [s for s in stamps if 0.1 < s < took - 0.1] == []
