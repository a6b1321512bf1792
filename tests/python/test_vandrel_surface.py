"""The vandrel package offers everything of the core under the same names, argument names and
defaults, and a working core script does the same thing through it."""
import ast
import inspect
import re

import pytest

import _pyselvane as core
import vandrel as vd
from signature_text import RECT_FORMS, split_params

REQUIRED = "<no default>"
CORE_SIGNATURE = re.compile(r"^(?:\d+\. )?(\w+)\((.*)\) -> ", re.MULTILINE)


def core_signatures(function):
    """Each overload of a core function as a list of (name, default or REQUIRED), self left out."""
    overloads = []
    for name, params in CORE_SIGNATURE.findall(function.__doc__):
        if params == "*args, **kwargs":
            continue
        entries = []
        for param in split_params(params):
            if param in ("/", "self") or param.startswith("self:"):
                continue
            head, _, default = param.partition(" = ")
            entries.append((head.split(":")[0], ast.literal_eval(default) if default else REQUIRED))
        overloads.append(entries)
    return overloads


def vandrel_signatures(function):
    """The same for a vandrel function: its text signature, or its typed line per overload."""
    signature = inspect.signature(function)
    if any(p.kind is p.VAR_POSITIONAL for p in signature.parameters.values()):
        return core_signatures(function)
    return [[(p.name, REQUIRED if p.default is p.empty else p.default)
             for p in signature.parameters.values() if p.name != "self"]]


def core_description(function):
    """A core docstring without its signature lines: the first overload's text when overloaded."""
    text = function.__doc__
    if text.startswith("Overloaded function."):
        text = text.split("\n\n1. ", 1)[1].split("\n\n2. ", 1)[0]
    return text.partition("\n")[2].strip()


def public(namespace):
    return sorted(name for name in dir(namespace) if not name.startswith("_"))


def test_every_constant_has_the_core_value():
    constants = [name for name in public(core) if isinstance(getattr(core, name), int)]
    assert len(constants) == 95
    assert {name: getattr(vd, name) for name in constants} == {name: getattr(core, name) for name in constants}


def added_forms(name):
    """The overloads vandrel adds after the core's: a rectangle call's form with one rectangle."""
    if name not in RECT_FORMS:
        return []
    return [[(param[0], param[2] if len(param) > 2 else REQUIRED) for param in RECT_FORMS[name][0]]]


@pytest.mark.parametrize("name", [n for n in public(core) if callable(getattr(core, n)) and n != "Vandrel"])
def test_function_has_the_core_parameters(name):
    assert vandrel_signatures(getattr(vd, name)) == core_signatures(getattr(core, name)) + added_forms(name)


@pytest.mark.parametrize("name", public(core.Vandrel))
def test_method_has_the_core_parameters(name):
    assert vandrel_signatures(getattr(vd.Vandrel, name)) == (core_signatures(getattr(core.Vandrel, name)) +
                                                              added_forms(f"Vandrel.{name}"))



def test_package_exports_what_it_documents():
    assert set(public(core)) - {"Vandrel"} <= set(vd.__all__)
    assert {"rgb", "rgba", "Vandrel"} <= set(vd.__all__)
    assert all(hasattr(vd, name) for name in vd.__all__)


# ---- the same behaviour --------------------------------------------------------------------
# Each scene is a list of (method, args) run on a fresh 64 x 48 window of both modules; the frames
# and every result must agree.

RED, GREEN, HALF_BLUE = 0xFFFF0000, 0xFF00FF00, 0x800000FF
SCENES = {
    "shapes": [("clear", (0xFF101010,)), ("draw_line", (0, 0, 63, 47, RED)), ("fill_rect", (5, 5, 20, 10, GREEN)),
               ("draw_rect", (30, 2, 30, 20, HALF_BLUE)), ("fill_circle", (40, 30, 9, HALF_BLUE)),
               ("draw_circle", (10, 35, 8, RED)), ("fill_ellipse", (50, 10, 12, 5, GREEN)),
               ("draw_ellipse", (20, 20, 15, 7, RED)), ("fill_triangle", (0, 47, 30, 25, 63, 47, HALF_BLUE)),
               ("draw_triangle", (3, 3, 60, 8, 30, 44, GREEN)), ("set_pixel", (-1, 5, RED)), ("get_pixel", (40, 30))],
    "clip and text": [("set_clip", (4, 4, 40, 30)), ("get_clip", ()), ("clear", ()), ("draw_text", (0, 0, "Hi!\nyo", GREEN)),
                      ("draw_number", (10, 20, -42, RED)), ("draw_text_scale", (0, 10, "AB", RED, 16, 12)),
                      ("draw_printf", (20, 30, GREEN, "x=1")), ("clear_clip", ()), ("get_clip_w", ())],
    "sprites": [("create_sprite", (8, 8)), ("set_sprite_pixel", (0, 1, 1, RED)), ("set_sprite_pixel", (0, 2, 1, HALF_BLUE)),
                ("set_sprite_color_key", (0, 0)), ("draw_sprite", (0, 3, 3)), ("draw_sprite_ex", (0, 20, 3, 4 | 8)),
                ("draw_sprite_scaled", (0, 30, 20, 24, 16)), ("draw_sprite_rotated", (0, 50, 30, 33.5)),
                ("draw_sprite_frame", (0, 0, 30, 4, 4, 1, 1)), ("get_sprite_pixel", (0, 2, 1)),
                ("get_sprite_width", (0,))],
    "tilemap": [("create_sprite", (16, 8)), ("set_sprite_pixel", (0, 9, 1, RED)), ("create_tilemap", (5, 4, 8, 0)),
                ("fill_tile_rect", (0, 1, 1, 3, 2, 1)), ("set_tile", (0, 0, 0, 0)), ("draw_tilemap", (0, 2, 3)),
                ("get_tile_at_pixel", (0, 12, 12)), ("world_to_tile_col", (0, -1)), ("draw_grid", (0, 0, 3, 3, 10, GREEN)),
                ("fill_cell", (0, 0, 1, 2, 10, RED))],
    "widgets": [("button", (2, 2, 40, 14, "OK", GREEN)), ("checkbox", (2, 20, "on", True)),
                ("slider", (2, 32, 50, 5, 0, 10)), ("progress_bar", (2, 40, 50, 6, 3, 10, RED)),
                ("dropdown", (10, 10, 40, ["a", "b"], 1, True)), ("list_box", (0, 0, 60, 40, ["x", "y", "z"], 2, 0)),
                ("color_picker", (0, 0, [RED, GREEN], 1)), ("text_input", (0, 30, 60, "abc", False)),
                ("tab_panel", (0, 0, 64, 48, ["one", "two"], 1)), ("menu", (0, 0, ["File"], False))],
}


def run_scene(module, scene):
    game = module.Vandrel()
    assert game.open(64, 48, "same") == 0
    results = [getattr(game, method)(*args) for method, args in scene]
    frame = [game.get_pixel(x, y) for y in range(48) for x in range(64)]
    return results, frame


@pytest.mark.parametrize("scene", SCENES.values(), ids=SCENES.keys())
def test_core_calls_do_the_same_through_vandrel(scene):
    core_results, core_frame = run_scene(core, scene)
    results, frame = run_scene(vd, scene)
    assert results == core_results
    assert frame == core_frame
    assert len(set(core_frame)) > 1  # the scene drew something


def test_module_functions_do_the_same(tmp_path):
    path = str(tmp_path / "save.txt")
    for module in (core, vd):
        assert module.save_int(path, "n", 7) and module.save_string(path, "s", "héllo")
    assert vd.load_int(path, "n") == core.load_int(path, "n") == 7
    assert vd.load_string(path, "s") == "héllo"
    assert vd.load_float(path, "missing", 2.5) == 2.5
    assert vd.COLOR_RGB(300, -1, 0) == core.COLOR_RGB(300, -1, 0) == 0xFF2CFF00
    assert vd.COLOR_ARGB(1, 2, 3, 4) == core.COLOR_ARGB(1, 2, 3, 4)
    assert [f(vd.COLOR_ORANGE) for f in (vd.COLOR_GET_A, vd.COLOR_GET_R, vd.COLOR_GET_G, vd.COLOR_GET_B)] == [255, 255, 136, 0]
    assert vd.distance(0, 0, 3, 4) == core.distance(0, 0, 3, 4) == 5.0
    assert vd.rect_overlap(0, 0, 2, 2, 1, 1, 2, 2) and not vd.point_in_rect(2, 0, 0, 0, 2, 2)
    assert vd.circle_overlap(0, 0, 1, 2, 0, 1)


@pytest.mark.parametrize("name", [n for n in public(core) if callable(getattr(core, n)) and n != "Vandrel"])
def test_function_keeps_the_core_description(name):
    assert core_description(getattr(core, name)) in (getattr(vd, name).__doc__ or "")


@pytest.mark.parametrize("name", public(core.Vandrel))
def test_method_keeps_the_core_description(name):
    assert core_description(getattr(core.Vandrel, name)) in (getattr(vd.Vandrel, name).__doc__ or "")
