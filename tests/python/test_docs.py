"""The module explains itself: a docstring for every public name, signatures that inspect and an
editor can read, and a committed stub and reference that match the built module."""
import importlib.util
import inspect
import os
import pathlib
import sys

import pytest

import _pyselvane as vd

ROOT = pathlib.Path(__file__).resolve().parents[2]


def _generator():
    spec = importlib.util.spec_from_file_location("gen_docs", ROOT / "scripts" / "gen_docs.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def _public_callables():
    names = [(name, obj) for name, obj in vars(vd).items() if not name.startswith("_") and callable(obj)]
    names += [(f"Vandrel.{name}", getattr(vd.Vandrel, name)) for name in vars(vd.Vandrel)
              if not name.startswith("_")]
    return names


PUBLIC = _public_callables()


def _own_text(obj):
    """The docstring without the signature lines pybind11 puts in front of it."""
    name = obj.__name__
    lines = [line for line in (obj.__doc__ or "").splitlines()
             if not line.lstrip("0123456789. ").startswith(name + "(") and line != "Overloaded function."]
    return "\n".join(lines).strip()


def test_every_public_name_is_checked():
    # 6 colour functions, the class, its 127 methods and 14 free functions.
    assert len(PUBLIC) == 6 + 1 + 127 + 14


@pytest.mark.parametrize("name, obj", PUBLIC, ids=[name for name, _ in PUBLIC])
def test_public_name_has_a_sentence(name, obj):
    text = _own_text(obj) if not isinstance(obj, type) else obj.__doc__
    assert text, f"{name} has no docstring"
    first = text.split("\n\n")[0]
    assert first[0].isupper() and len(first.split()) >= 3, f"{name}: {first!r} is not a sentence"


def test_module_and_colour_function_texts_are_the_documented_ones():
    assert vd.__doc__ == "Python bindings for Vandrel - a beginner-friendly game development library"
    assert _own_text(vd.COLOR_RGB) == "Create RGB color"
    assert _own_text(vd.COLOR_GET_B) == "Get blue component"


@pytest.mark.parametrize("obj, expected", [
    (vd.Vandrel().fill_circle, "(cx, cy, r, color)"),
    (vd.Vandrel.fill_circle, "(self, /, cx, cy, r, color)"),
    (vd.Vandrel().clear, "(color=4278190080)"),
    (vd.Vandrel().show_message, "(text, title=None, buttons=0)"),
    (vd.Vandrel().play_music, "(filename, loop=True)"),
    (vd.Vandrel().draw_text_font, "(*args, **kwargs)"),   # two overloads: the stub has both
    (vd.COLOR_GET_A, "(color, /)"),
    (vd.load_string, "(filename, key, default_value='')"),
    (vd.Vandrel, "()"),
])
def test_inspect_signature(obj, expected):
    assert str(inspect.signature(obj)) == expected


@pytest.mark.parametrize("method, line", [
    ("clear", "clear(self, color: int = 0xFF000000) -> None"),
    ("aspect_lock", "aspect_lock(self, lock: bool, color: int = 0xFF000000) -> None"),
    ("checkbox", "checkbox(self, x: int, y: int, text: str | None, checked: bool) -> tuple[bool, bool]"),
    ("dropdown", "dropdown(self, x: int, y: int, w: int, items: Sequence[str], selected_index: int, "
                 "open: bool) -> tuple[bool, int, bool]"),
    ("draw_sprite_rotated", "draw_sprite_rotated(self, id: int, cx: int, cy: int, angle_deg: float, "
                            "flags: int = 0) -> None"),
])
def test_help_shows_plain_types_and_hex_colours(method, line):
    assert getattr(vd.Vandrel, method).__doc__.splitlines()[0] == line


def test_stubs_and_reference_are_up_to_date():
    """Fails after a binding or a docstring changed without running scripts/gen_docs.py."""
    import vandrel

    files = _generator().outputs(vd, vandrel)
    assert ROOT / "vandrel" / "__init__.pyi" in files
    for path, text in files.items():
        assert path.read_text() == text, f"{path.relative_to(ROOT)} is stale: run scripts/gen_docs.py"


def test_stub_and_marker_sit_next_to_the_module():
    folder = pathlib.Path(vd.__file__).parent
    stub = (ROOT / "bindings" / "_pyselvane.pyi").read_text()
    assert (folder / "_pyselvane.pyi").read_text() == stub
    assert (folder / "_pyselvane-stubs" / "__init__.pyi").read_text() == stub
    assert (folder / "py.typed").exists()


def test_editor_completion_shows_signature_and_docstring():
    jedi = pytest.importorskip("jedi")
    source = "import _pyselvane as vd\nv = vd.Vandrel()\nv.fill_ci"
    folder = str(pathlib.Path(vd.__file__).parent)
    project = jedi.Project(ROOT, sys_path=[folder] + sys.path)
    script = jedi.Script(source, project=project, environment=jedi.InterpreterEnvironment())
    completion = next(c for c in script.complete(3, len("v.fill_ci")) if c.name == "fill_circle")
    signature = completion.get_signatures()[0].to_string()
    assert signature == "fill_circle(cx: int, cy: int, r: int, color: int) -> None"
    assert "Fill a circle of radius r pixels" in completion.docstring()
    # The call tip inside the parentheses names the parameter being typed.
    call = jedi.Script(source[:-len("fill_ci")] + "fill_circle(10, ", project=project,
                       environment=jedi.InterpreterEnvironment())
    tip = call.get_signatures(3, len("v.fill_circle(10, "))[0]
    assert tip.params[tip.index].name == "cy"
