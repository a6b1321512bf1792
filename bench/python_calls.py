"""Cost of one method call from Python, in nanoseconds, next to pybind11 functions that do nothing.

The pybind11 no-ops move with the pybind11 version, so every row is also given as a ratio to a call
of a CPython built-in (`abs(-1)`), which does not: that ratio compares runs of different builds on a
shared, noisy machine. Run with the build folder on PYTHONPATH (scripts/bench.sh does).
"""
import os
import timeit

os.environ.setdefault("SDL_VIDEODRIVER", "dummy")

import _pyselvane as vd
import _vandrel_bench_noop as noop


def per_call_ns(stmt, number=200_000, repeat=5):
    return min(timeit.repeat(stmt, number=number, repeat=repeat)) / number * 1e9


def main():
    v = vd.Vandrel()
    v.open(320, 240, "bench")
    builtin = per_call_ns(lambda: abs(-1))
    base0 = per_call_ns(noop.noop)
    base3 = per_call_ns(lambda: noop.noop3(10, 20, 0xFFFF0000))
    width = per_call_ns(v.get_width)
    rows = [("CPython abs(-1)", builtin), ("pybind11 no-op, no arguments", base0), ("get_width()", width),
            ("pybind11 no-op, (int, int, Color)", base3)]
    if hasattr(v, "set_pixel"):
        rows.append(("set_pixel(10, 20, color)", per_call_ns(lambda: v.set_pixel(10, 20, 0xFFFF0000))))
    for name, ns in rows:
        print(f"{name:40s} {ns:8.1f} ns/call {ns / builtin:8.2f} x abs(-1)")
    print(f"{'get_width() / no-op':40s} {width / base0:8.2f}")
    if hasattr(v, "set_pixel"):
        print(f"{'set_pixel() / 3-argument no-op':40s} {rows[-1][1] / base3:8.2f}")


if __name__ == "__main__":
    main()
