"""The hot methods take a direct path when every argument has the exact type the engine declares,
and leave every other call to the general binding. Both paths must be indistinguishable: the same
pixels, the same results, the same errors."""
import inspect

import pytest

import _pyselvane as core
import vandrel

W, H = 64, 48
RED, GREEN, HALF_BLUE = 0xFFFF0000, 0xFF00FF00, 0x800000FF

# name, positional arguments (a sprite id is put in place of "S")
DRAWS = [
    ("set_pixel", (5, 6, RED)),
    ("set_pixel", (5, 6, HALF_BLUE)),
    ("set_pixel", (W - 1, H - 1, RED)),
    ("draw_line", (-10, 3, 70, 40, GREEN)),
    ("draw_rect", (2, 3, 30, 20, HALF_BLUE)),
    ("fill_rect", (-5, 10, 40, 50, HALF_BLUE)),
    ("draw_circle", (30, 20, 15, RED)),
    ("fill_circle", (60, 40, 12, HALF_BLUE)),
    ("fill_ellipse", (30, 20, 25, 6, GREEN)),
    ("fill_triangle", (0, 0, 63, 10, 20, 47, HALF_BLUE)),
    ("draw_text", (1, 1, "Hi é!", RED)),
    ("draw_sprite", ("S", 10, 12)),
    ("draw_sprite_ex", ("S", 50, 40, 3)),
    ("draw_sprite_scaled", ("S", 3, 4, 20, 9)),
    ("draw_sprite_scaled", ("S", 3, 4, 20, 9, 1)),
    ("draw_sprite_rotated", ("S", 30, 20, 33.5)),
    ("draw_sprite_rotated", ("S", 30, 20, 33.5, 2)),
    ("draw_sprite_frame", ("S", 7, 8, 4, 4, 1)),
]


def scene(module):
    engine = module.Vandrel()
    assert engine.open(W, H, "direct") == 0
    sprite = engine.create_sprite(8, 8)
    for i in range(64):
        engine.set_sprite_pixel(sprite, i % 8, i // 8, 0xFF000000 | (i * 0x030507))
    engine.set_sprite_pixel(sprite, 0, 0, 0xFFFF00FF)  # the default colour key
    return engine, sprite


def frame(engine):
    return [engine.get_pixel(x=x, y=y) for y in range(H) for x in range(W)]


def keyword_call(method, args):
    """The same call with its last argument given by keyword, which the direct path never takes."""
    # vandrel's parameter names are the core's; its rectangle calls have a second form, which
    # leaves their signature as (*args, **kwargs).
    names = list(inspect.signature(getattr(core.Vandrel, method.__name__)).parameters)[1:]
    *front, last = args
    return method(*front, **{names[len(front)]: last})


@pytest.mark.parametrize("module", [core, vandrel], ids=["core", "vandrel"])
@pytest.mark.parametrize("name, args", DRAWS, ids=[f"{n}{len(a)}" for n, a in DRAWS])
def test_direct_and_general_paths_draw_the_same(module, name, args):
    direct, sprite_a = scene(module)
    general, sprite_b = scene(module)
    getattr(direct, name)(*[sprite_a if a == "S" else a for a in args])
    keyword_call(getattr(general, name), [sprite_b if a == "S" else a for a in args])
    assert frame(direct) == frame(general)
    assert frame(direct) != frame(scene(module)[0])


@pytest.mark.parametrize("module", [core, vandrel], ids=["core", "vandrel"])
def test_results_match_the_general_path(module):
    engine, _ = scene(module)
    engine.set_pixel(3, 4, 0xFFFFFFFF)
    assert engine.get_pixel(3, 4) == engine.get_pixel(x=3, y=4) == 0xFFFFFFFF
    assert engine.get_pixel(-3, 4) == 0
    assert (engine.get_width(), engine.get_height()) == (W, H)
    assert engine.is_key_down(core.KEY_SPACE) is False
    assert engine.is_mouse_down(core.MOUSE_LEFT) is False


class IntSub(int):
    pass


# Arguments the direct path declines: the general binding decides, as it always did.
@pytest.mark.parametrize("args", [
    (True, 6, RED),            # a bool where an int goes
    (IntSub(5), 6, RED),       # an int subclass
    (5, 6, IntSub(RED)),
])
def test_declined_but_valid_arguments_still_draw(args):
    engine, _ = scene(core)
    reference, _ = scene(core)
    engine.set_pixel(*args)
    reference.set_pixel(int(args[0]), int(args[1]), int(args[2]))
    assert frame(engine) == frame(reference)


@pytest.mark.parametrize("args", [
    (1.5, 6, RED),
    (2 ** 31, 6, RED),
    (5, 6, -1),
    (5, 6, 2 ** 32),
    (5, 6),
    (5, 6, RED, 1),
    (None, 6, RED),
])
def test_core_refusals_keep_the_binding_message(args):
    engine, _ = scene(core)
    with pytest.raises(TypeError, match="incompatible function arguments"):
        engine.set_pixel(*args)


def test_core_rotation_angle_given_as_int_uses_the_general_path():
    engine, sprite = scene(core)
    reference, sprite_b = scene(core)
    engine.draw_sprite_rotated(sprite, 30, 20, 90)
    reference.draw_sprite_rotated(sprite_b, 30, 20, 90.0)
    assert frame(engine) == frame(reference)


@pytest.mark.parametrize("call, error, text", [
    (lambda e, s: e.set_pixel(1, 2, 3), RuntimeError, "call open"),
    (lambda e, s: e.draw_sprite(s + 99, 1, 2), ValueError, "names no sprite"),
    (lambda e, s: e.fill_circle(1, 2, 3, 1.5), (TypeError, ValueError), "color"),
])
def test_vandrel_checks_still_run(call, error, text):
    engine, sprite = scene(vandrel)
    if text == "call open":
        engine = vandrel.Vandrel()
    with pytest.raises(error, match=text):
        call(engine, sprite)


def test_vandrel_closed_engine_raises():
    engine, _ = scene(vandrel)
    engine.close()
    with pytest.raises(RuntimeError, match="closed"):
        engine.set_pixel(1, 2, RED)


def test_subclass_without_init_is_refused_not_crashed():
    class Lazy(core.Vandrel):
        def __init__(self):
            pass

    with pytest.raises(TypeError):
        Lazy().set_pixel(1, 2, RED)


def test_subclass_draws_through_the_direct_path():
    class Game(core.Vandrel):
        pass

    engine = Game()
    assert engine.open(W, H, "sub") == 0
    engine.set_pixel(1, 2, RED)
    assert engine.get_pixel(1, 2) == RED


@pytest.mark.parametrize("module", [core, vandrel], ids=["core", "vandrel"])
def test_bound_signature_leaves_out_self(module):
    assert str(inspect.signature(module.Vandrel().set_pixel)) == "(x, y, color)"
    assert str(inspect.signature(module.Vandrel.set_pixel)) == "(self, /, x, y, color)"
