"""Random and geometry helpers from Python."""
import pytest

import _pyselvane as vd

INT_MIN, INT_MAX = -2**31, 2**31 - 1


def test_random_bounds_either_order():
    assert vd.random(5, 5) == 5
    seen = {vd.random(10, 1) for _ in range(2000)}
    assert seen == set(range(1, 11))
    assert {vd.random(min_val=-1, max_val=1) for _ in range(300)} == {-1, 0, 1}


@pytest.mark.parametrize("lo,hi", [(INT_MIN, INT_MAX), (INT_MAX, INT_MIN), (-1, INT_MAX), (INT_MIN, 0)])
def test_random_full_width_ranges(lo, hi):
    a, b = min(lo, hi), max(lo, hi)
    values = [vd.random(lo, hi) for _ in range(400)]
    assert all(a <= v <= b for v in values)
    mid = (a + b) // 2
    assert 100 < sum(v > mid for v in values) < 300


def test_random_refuses_out_of_range_ints():
    with pytest.raises(TypeError):
        vd.random(0, 2**31)


@pytest.mark.parametrize("args,expected", [
    ((0, 0, 3, 4), 5.0), ((3, 4, 0, 0), 5.0), ((0, 0, 1, 1), 1.4142135381698608), ((2, 2, 2, 2), 0.0),
])
def test_distance(args, expected):
    assert vd.distance(*args) == expected


@pytest.mark.parametrize("args,expected", [
    ((0, 0, 10, 10, 10, 0, 10, 10), False),
    ((0, 0, 10, 10, 9, 0, 10, 10), True),
    ((0, 0, 10, 10, 0, 10, 10, 10), False),
    ((0, 0, 10, 10, 3, 3, 2, 2), True),
    ((0, 0, 0, 0, 0, 0, 5, 5), False),
])
def test_rect_overlap(args, expected):
    assert vd.rect_overlap(*args) is expected


@pytest.mark.parametrize("args,expected", [
    ((0, 0, 5, 10, 0, 5), True), ((0, 0, 5, 11, 0, 5), False), ((0, 0, 5, 6, 8, 5), True),
    ((0, 0, 5, 7, 8, 5), False), ((INT_MIN, INT_MIN, 1, INT_MAX, INT_MAX, 1), False),
])
def test_circle_overlap(args, expected):
    assert vd.circle_overlap(*args) is expected


@pytest.mark.parametrize("args,expected", [
    ((10, 5, 0, 0, 10, 10), False), ((0, 0, 0, 0, 10, 10), True), ((9, 9, 0, 0, 10, 10), True),
    ((5, 10, 0, 0, 10, 10), False),
])
def test_point_in_rect(args, expected):
    assert vd.point_in_rect(*args) is expected


def test_keyword_names():
    assert vd.rect_overlap(x1=0, y1=0, w1=2, h1=2, x2=1, y2=1, w2=2, h2=2)
    assert vd.circle_overlap(cx1=0, cy1=0, r1=1, cx2=2, cy2=0, r2=1)
    assert vd.point_in_rect(px=1, py=1, x=0, y=0, w=2, h=2)
    assert vd.distance(x1=0, y1=0, x2=0, y2=2) == 2.0


def test_free_functions_in_index_order():
    names = [n for n in vars(vd) if n in {
        "save_int", "save_float", "save_string", "load_int", "load_float", "load_string", "has_save_key",
        "delete_save_key", "delete_save", "random", "rect_overlap", "circle_overlap", "point_in_rect",
        "distance"}]
    assert names == ["save_int", "save_float", "save_string", "load_int", "load_float", "load_string",
                     "has_save_key", "delete_save_key", "delete_save", "random", "rect_overlap",
                     "circle_overlap", "point_in_rect", "distance"]
