"""vd.Rect, the tilemap collision helpers and vd.Animation."""
import pytest

import vandrel as vd
from vandrel import _vandrel as native

TILE = 16


@pytest.fixture
def game():
    engine = vd.Vandrel()
    assert engine.open(64, 48, "play") == 0
    native._test_mode(engine, True)
    yield engine
    engine.close()


# ---- Rect --------------------------------------------------------------------------------------

def test_rect_parts_and_moves():
    r = vd.Rect(10, 20.5, 30, 40)
    assert (r.right, r.bottom, r.center) == (40, 60.5, (25, 40.5))
    assert tuple(r.move(-2, 0.5)) == (8, 21, 30, 40)
    assert r.moved_to(1, 2) == vd.Rect(1, 2, 30, 40)
    assert r.centered_at(0, 0) == vd.Rect(-15, -20, 30, 40)
    assert tuple(r) == (10, 20.5, 30, 40) and repr(r) == "Rect(10, 20.5, 30, 40)"


@pytest.mark.parametrize("other, overlaps", [
    (vd.Rect(5, 5, 10, 10), True),
    (vd.Rect(10, 0, 5, 5), False),     # touching on the right edge
    (vd.Rect(0, -5, 10, 5), False),    # touching on the top edge
    (vd.Rect(9.9, 9.9, 1, 1), True),   # corners overlapping by a sliver
    (vd.Rect(2, 2, 1, 1), True),       # inside
    (vd.Rect(-5, -5, 30, 30), True),   # around
])
def test_overlaps(other, overlaps):
    r = vd.Rect(0, 0, 10, 10)
    assert r.overlaps(other) is overlaps and other.overlaps(r) is overlaps


@pytest.mark.parametrize("point, inside", [((0, 0), True), ((9.99, 5), True), ((10, 5), False), ((5, -0.01), False)])
def test_contains(point, inside):
    assert vd.Rect(0, 0, 10, 10).contains(*point) is inside


@pytest.mark.parametrize("rect, clamped", [
    (vd.Rect(-5, 3, 10, 10), (0, 3)),
    (vd.Rect(95, 95, 10, 10), (90, 90)),
    (vd.Rect(50, 50, 10, 10), (50, 50)),
    (vd.Rect(0, 0, 120, 10), (-10, 0)),   # wider than the bounds: centred
])
def test_clamp(rect, clamped):
    assert tuple(rect.clamp(vd.Rect(0, 0, 100, 100)))[:2] == clamped


@pytest.mark.parametrize("args, message", [(("1", 0, 1, 1), "x must be a finite number"),
                                           ((0, 0, float("inf"), 1), "w must be a finite number")])
def test_refused_rects(args, message):
    with pytest.raises(TypeError, match=message):
        vd.Rect(*args)


@pytest.mark.parametrize("call, same_as", [
    (lambda g: g.fill_rect(*vd.Rect(3.4, 5.5, 20, 10.5), "red"), lambda g: g.fill_rect(3, 6, 20, 11, "red")),
    (lambda g: (g.set_clip(*vd.Rect(10, 10, 20, 20)), g.clear("red")),
     lambda g: (g.set_clip(10, 10, 20, 20), g.clear("red"))),
])
def test_a_rect_unpacks_into_drawing_calls(game, call, same_as):
    game.clear("black")
    call(game)
    with_rect = native._frame_bytes(game)[2]
    game.clear_clip()
    game.clear("black")
    same_as(game)
    assert native._frame_bytes(game)[2] == with_rect


def test_a_rect_unpacks_into_the_testing_helpers():
    a = vd.Rect(0, 0, 10, 10)
    assert vd.rect_overlap(*a, *vd.Rect(9.4, 0, 10, 10)) and not vd.rect_overlap(*a, *vd.Rect(9.6, 0, 10, 10))
    assert vd.point_in_rect(9, 9, *a) and not vd.point_in_rect(10, 9, *a)


# Each rectangle call with one rectangle gives what the four-number call gives with its parts
# rounded (halves away from zero), whichever form the rectangle takes.
RECTANGLES = [vd.Rect(3.5, -2.5, 20.4, 10.5), (3.5, -2.5, 20.4, 10.5), [4, -3, 20, 11]]
PARTS = (4, -3, 20, 11)


@pytest.mark.parametrize("rect", RECTANGLES, ids=["Rect", "tuple", "list"])
@pytest.mark.parametrize("call", [
    lambda g, s, r: g.fill_rect(*r, (255, 0, 0, 128)),
    lambda g, s, r: g.draw_rect(*r, "yellow"),
    lambda g, s, r: (g.set_clip(*r), g.fill_circle(10, 4, 9, "red")),
    lambda g, s, r: g.draw_sprite_scaled(s, *r, vd.SPRITE_FLIP_H),
    lambda g, s, r: g.button(*r, "Go", "green"),
    lambda g, s, r: g.toggle_button(*r, "On", True, "green"),
    lambda g, s, r: g.image_button(*r, s, "gray"),
    lambda g, s, r: g.progress_bar(*r, 3, 7, "red"),
    lambda g, s, r: g.label(*r, "Hi", "white", "black"),
    lambda g, s, r: g.list_box(*r, ["one", "two"], 1, 0),
    lambda g, s, r: g.tab_panel(*r, ["a", "b"], 0),
], ids=["fill_rect", "draw_rect", "set_clip", "draw_sprite_scaled", "button", "toggle_button",
        "image_button", "progress_bar", "label", "list_box", "tab_panel"])
def test_calls_take_one_rectangle(game, rect, call):
    sprite = game.create_sprite(4, 4)
    for x in range(2):
        for y in range(4):
            game.set_sprite_pixel(sprite, x, y, "white")
    game.clear("blue")
    blank = native._frame_bytes(game)[2]
    answer = call(game, sprite, PARTS)
    by_parts = native._frame_bytes(game)[2]
    game.clear_clip()
    game.clear("blue")
    assert call(game, sprite, [rect]) == answer
    assert native._frame_bytes(game)[2] == by_parts != blank


@pytest.mark.parametrize("rect", RECTANGLES, ids=["Rect", "tuple", "list"])
def test_the_tests_take_one_rectangle(rect):
    for other in [(0, 0, 4, 4), (0, 0, 5, 4), (23, 7, 1, 1), (24, 7, 1, 1), (10, -10, 1, 7), (10, -10, 1, 8)]:
        assert vd.rect_overlap(rect, other) == vd.rect_overlap(*PARTS, *other), other
        assert vd.rect_overlap(other, rect) == vd.rect_overlap(*other, *PARTS), other
    for point in [(4, -3), (3, -3), (23, 7), (24, 7), (23, 8), (10.4, 0)]:
        assert vd.point_in_rect(*point, rect) == vd.point_in_rect(*point, *PARTS), point


def test_the_clip_goes_back_as_one_rectangle(game):
    game.set_clip(5, 6, 30, 20)
    saved = game.get_clip()
    game.set_clip(vd.Rect(0, 0, 8, 8))
    assert game.get_clip() == (0, 0, 8, 8)
    game.set_clip(saved)
    assert game.get_clip() == (5, 6, 30, 20)


@pytest.mark.parametrize("call, error, message", [
    (lambda g: g.fill_rect((1, 2, 3), "red"), TypeError,
     r"fill_rect\(\): argument 'rect' must be a vd.Rect or four numbers \(x, y, w, h\) in a tuple or list, "
     r"got \(1, 2, 3\) .*; usage: fill_rect\(rect, color\)"),
    (lambda g: g.draw_rect((1, 2, 3, "wide"), "red"), TypeError, r"argument 'rect' part h must be a number"),
    (lambda g: g.set_clip([1, 2, float("nan"), 4]), ValueError, r"argument 'rect' part w"),
    (lambda g: g.fill_rect(vd.Rect(1, 2, 3, 4)), TypeError, r"missing argument 'color'; usage: fill_rect\(rect"),
    (lambda g: g.fill_rect(vd.Rect(1, 2, 3, 4), "no colour"), ValueError, r"argument 'color'"),
    (lambda g: vd.rect_overlap((0, 0, 1, 1)), TypeError, r"missing argument 'rect2'"),
    (lambda g: vd.point_in_rect(1, 2, "rect"), TypeError, r"argument 'rect' must be a vd.Rect"),
    (lambda g: g.image_button((0, 0, 8, 8), 999, "gray"), ValueError, r"argument 'sprite_id' is 999, which names no"),
    (lambda g: g.draw_sprite_scaled(999, vd.Rect(0, 0, 8, 8)), ValueError, r"argument 'id' is 999, which names no"),
    # A call of numbers is the four-number form, explained as the core's is.
    (lambda g: g.fill_rect(1, 2), TypeError, r"missing argument 'w'; usage: fill_rect\(x, y, w, h, color\)"),
    (lambda g: g.set_clip(5), TypeError, r"missing argument 'y'; usage: set_clip\(x, y, w, h\)"),
    (lambda g: vd.rect_overlap(1, 2), TypeError, r"missing argument 'w1'"),
    (lambda g: vd.point_in_rect(1, 2, 3), TypeError, r"missing argument 'y'"),
])
def test_refused_rectangles(game, call, error, message):
    with pytest.raises(error, match=message):
        call(game)


# ---- Collisions with the map ---------------------------------------------------------------

@pytest.fixture
def level(game):
    """10 x 8 tiles of 16 pixels: a floor (row 7), a thin wall (column 5, rows 0..6, id 2), a
    block at (8, 3), a ceiling tile at (1, 0) and a coin (id 3, not solid) at (2, 5)."""
    tiles = game.create_sprite(64, 16)
    level = game.create_tilemap(10, 8, TILE, tiles)
    game.fill_tile_rect(level, 0, 7, 10, 1, 1)
    game.fill_tile_rect(level, 5, 0, 1, 7, 2)
    game.set_tile(level, 8, 3, 1)
    game.set_tile(level, 1, 0, 1)
    game.set_tile(level, 2, 5, 3)
    return level


MOVES = [
    # name, (x, y) of a 10 x 10 rect, (dx, dy), where it ends, sides hit (left, right, top, bottom)
    ("free", (20, 20), (3, 2), (23, 22), ()),
    ("lands on the floor", (20, 100), (0, 30), (20, 102), ("bottom",)),
    ("walks into the wall", (60, 40), (30, 0), (70, 40), ("right",)),
    ("from the other side", (100, 40), (-30, 0), (96, 40), ("left",)),
    ("a fast move does not tunnel through the wall", (10, 40), (1000, 0), (70, 40), ("right",)),
    ("nor back through it", (150, 20), (-5000, 0), (96, 20), ("left",)),
    ("a fast fall does not tunnel through the floor", (20, 0), (0, 5000), (20, 102), ("bottom",)),
    ("head against the ceiling", (20, 40), (0, -100), (20, 16), ("top",)),
    ("touching the wall, pushing", (70, 40), (5, 0), (70, 40), ("right",)),
    ("touching the wall, leaving", (70, 40), (-5, 0), (65, 40), ()),
    ("standing, walking on", (20, 102), (5, 1), (25, 102), ("bottom",)),
    ("corner: x passes above the block, then y lands on it", (110, 30), (20, 20), (130, 38), ("bottom",)),
    ("corner: x hits the block's side first", (110, 45), (20, 20), (118, 65), ("right",)),
    ("both walls at once", (70, 100), (8, 8), (70, 102), ("right", "bottom")),
    ("inside a solid tile, walking out", (82, 40), (5, 0), (87, 40), ()),
    ("a coin is not solid", (28, 70), (10, 10), (38, 80), ()),
    ("outside the map nothing is solid", (-100, -100), (-50, 300), (-150, 200), ()),
    ("a fast diagonal stops at the block, then on the floor", (100, 45), (1000, 1000), (118, 102), ("right", "bottom")),
]


@pytest.mark.parametrize("name, start, move, end, sides", MOVES, ids=[m[0] for m in MOVES])
def test_move_rect(game, level, name, start, move, end, sides):
    moved, hits = game.move_rect(level, vd.Rect(*start, 10, 10), *move, solid={1, 2})
    assert (moved.x, moved.y) == end
    assert {side for side in ("left", "right", "top", "bottom") if getattr(hits, side)} == set(sides)


def test_small_steps_stop_exactly_at_the_wall(game, level):
    r, hits = vd.Rect(60, 40, 10, 10), None
    for _ in range(100):
        r, hits = game.move_rect(level, r, 0.3, 0, 2)
    assert r.x == 70 and hits.right
    r, hits = game.move_rect(level, r, 0.3, 0, 2)
    assert r.x == 70, "once stopped it stays stopped"


@pytest.mark.parametrize("rect, tiles", [
    (vd.Rect(0, 0, 16, 16), [(0, 0)]),
    (vd.Rect(8, 8, 16, 16), [(0, 0), (1, 0), (0, 1), (1, 1)]),
    (vd.Rect(16, 16, 16, 0.5), [(1, 1)]),
    (vd.Rect(-20, -20, 30, 30), [(0, 0)]),
    (vd.Rect(150, 120, 40, 40), [(9, 7)]),
    (vd.Rect(200, 0, 5, 5), []),
])
def test_tiles_touching(game, level, rect, tiles):
    assert game.tiles_touching(level, rect) == tiles


@pytest.mark.parametrize("call, error, message", [
    (lambda g, m: g.move_rect(m, (0, 0, 1, 1), 1, 0, 1), TypeError, "rect must be a vd.Rect"),
    (lambda g, m: g.move_rect(m, vd.Rect(0, 0, 0, 5), 1, 0, 1), ValueError, "positive size"),
    (lambda g, m: g.move_rect(m, vd.Rect(0, 0, 5, 5), 1, 0, "wall"), TypeError, "whole-number tile ids"),
    (lambda g, m: g.move_rect(m + 1, vd.Rect(0, 0, 5, 5), 1, 0, 1), ValueError, "map"),
])
def test_refused_collision_arguments(game, level, call, error, message):
    with pytest.raises(error, match=message):
        call(game, level)


# ---- Animation -----------------------------------------------------------------------------

@pytest.fixture
def sheet(game):
    """Four 8 x 8 frames in a row, frame k filled with the colour (k * 60, 0, 0)."""
    sprite = game.create_sprite(32, 8)
    for k in range(4):
        for y in range(8):
            for x in range(8):
                game.set_sprite_pixel(sprite, 8 * k + x, y, vd.rgb(k * 60, 0, 0))
    return sprite


def shown(game, animation, frames):
    """The frame shown at each of `frames` updates at 60 per second, read back from the picture."""
    seen = []
    for _ in range(frames):
        animation.draw(game, 0, 0)
        seen.append(vd.COLOR_GET_R(game.get_pixel(3, 3)) // 60)
        game.update()
        game.wait_frame(60)
    return seen


def test_frames_per_second_under_exact_time(game, sheet):
    walk = vd.Animation(sheet, 8, 8, fps=8)  # a frame every 7.5 updates
    assert shown(game, walk, 40) == [(n * 8 // 60) % 4 for n in range(40)]


def test_frame_list_and_durations(game, sheet):
    blink = vd.Animation(sheet, 8, 8, frames=[3, 1, 2], durations=[0.1, 0.05, 0.2])  # 6, 3 and 12 updates
    assert shown(game, blink, 30) == [3] * 6 + [1] * 3 + [2] * 12 + [3] * 6 + [1] * 3


@pytest.mark.parametrize("timing", [{"fps": 20}, {"durations": [0.05, 0.05, 0.05]}])
def test_once_stays_on_the_last_frame(game, sheet, timing):
    boom = vd.Animation(sheet, 8, 8, frames=[0, 1, 2], loop=False, **timing)  # 3 updates a frame
    done = []
    for _ in range(12):
        done.append(boom.done(game))
        game.update()
        game.wait_frame(60)
    assert boom.frame(game) == 2
    assert done == [False] * 6 + [True] * 6


def test_restart_and_flags(game, sheet):
    walk = vd.Animation(sheet, 8, 8, fps=60, flags=vd.SPRITE_FLIP_H)
    for _ in range(3):
        game.update()
    assert walk.frame(game) == 0  # its clock starts at the first question
    game.update()
    assert walk.frame(game) == 1
    walk.restart(game)
    assert walk.frame(game) == 0
    game.clear("black")
    walk.draw(game, 0, 0)
    flipped = native._frame_bytes(game)[2]
    game.clear("black")
    game.draw_sprite_frame(sheet, 0, 0, 8, 8, 0, vd.SPRITE_FLIP_H)
    assert native._frame_bytes(game)[2] == flipped


@pytest.mark.parametrize("kwargs, message", [
    ({"frame_w": 0}, "frame_w must be a whole number of pixels"),
    ({"fps": 0}, "fps must be above 0"),
    ({"frames": []}, "frames must list frame numbers"),
    ({"durations": [0.1, 0]}, "durations must be seconds above 0"),
    ({"frames": [0, 1], "durations": [0.1]}, "1 durations for 2 frames"),
])
def test_refused_animations(kwargs, message):
    args = {"sprite": 0, "frame_w": 8, "frame_h": 8, **kwargs}
    with pytest.raises(ValueError, match=message):
        vd.Animation(**args)
