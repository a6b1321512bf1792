"""vandrel explains itself with its own types: typed signature lines in help(), a stub that type
checkers read, and type aliases a script can use in its own annotations."""
import inspect
import pathlib
import re
import subprocess
import sys
import textwrap
import typing

import pytest

import _pyselvane as core
import vandrel as vd
from signature_text import RECT_FORMS, split_params

ROOT = pathlib.Path(__file__).resolve().parents[2]
TYPED_LINE = re.compile(r"^(?:\d+\. )?(\w+)\((.*)\) -> (.*)$", re.MULTILINE)


def typed_lines(function):
    """[(parameters, result), ...] of each typed signature line in a docstring, self left out."""
    lines = []
    for name, params, result in TYPED_LINE.findall(function.__doc__ or ""):
        if name != function.__name__ or params.endswith("*args, **kwargs"):
            continue
        parts = [part for part in split_params(params) if part not in ("self", "/")]
        lines.append(([tuple(part.split(" = ")[0].split(": ", 1)) for part in parts], result))
    return lines


def public_callables(namespace):
    return [name for name in dir(namespace) if not name.startswith("_") and callable(getattr(namespace, name))
            and not isinstance(getattr(namespace, name), type)]


@pytest.mark.parametrize("function, line", [
    (vd.Vandrel.fill_circle,
     "fill_circle(self, cx: float | int, cy: float | int, r: float | int, color: ColorLike) -> None"),
    (vd.Vandrel.clear, "clear(self, color: ColorLike = 0xFF000000) -> None"),
    (vd.Vandrel.show_message,
     "show_message(self, text: str | None, title: str | None = None, buttons: float | int = 0) -> int"),
    (vd.Vandrel.color_picker, "color_picker(self, x: float | int, y: float | int, colors: Sequence[ColorLike], "
                              "selected_index: float | int) -> tuple[bool, int]"),
    (vd.Vandrel.text_input, "text_input(self, x: float | int, y: float | int, w: float | int, buffer: str | None, "
                            "focused: bool) -> tuple[bool, str, bool]"),
    (vd.Vandrel.get_delta_time, "get_delta_time(self) -> float"),
    (vd.Vandrel.close, "close(self) -> None"),
    (vd.COLOR_GET_A, "COLOR_GET_A(color: ColorLike, /) -> int"),
    (vd.rgba, "rgba(r: float | int, g: float | int, b: float | int, a: float | int = 255) -> int"),
    (vd.load_float,
     "load_float(filename: str | None, key: str | None, default_value: float | int = 0.0) -> float"),
])
def test_help_shows_the_wide_types(function, line):
    assert function.__doc__.splitlines()[0] == line


def test_overloads_show_one_typed_line_each_then_the_text():
    lines = vd.Vandrel.draw_text_font.__doc__.split("\n")
    assert lines[:3] == [
        "draw_text_font(self, x: float | int, y: float | int, text: str | None, color: ColorLike, "
        "font_name: str | None, font_size: float | int) -> None",
        "draw_text_font(self, x: float | int, y: float | int, text: str | None, color: ColorLike, "
        "font_size: float | int) -> None",
        ""]
    assert lines[3].startswith("Draw text in a TrueType font")


@pytest.mark.parametrize("obj, expected", [
    (vd.Vandrel.fill_circle, "(self, /, cx, cy, r, color)"),
    (vd.Vandrel().fill_circle, "(cx, cy, r, color)"),
    (vd.Vandrel.close, "(self, /)"),
    (vd.Vandrel.clear, "(self, /, color=4278190080)"),
    (vd.Vandrel.draw_text_font, "(self, /, *args, **kwargs)"),  # two overloads: the stub has both
    (vd.COLOR_GET_A, "(color, /)"),
    (vd.rgba, "(r, g, b, a=255)"),
])
def test_inspect_signature(obj, expected):
    assert str(inspect.signature(obj)) == expected


# The core's type of a parameter and the type vandrel shows for it; colours are the parameters
# named so, which the core types as plain int.
WIDENED = {"int": "float | int", "float": "float | int", "bool": "bool", "str | None": "str | None",
           "Sequence[str]": "Sequence[str]", "Sequence[int]": "Sequence[ColorLike]"}
PAIRS = [(name, getattr(vd, name), getattr(core, name)) for name in public_callables(core)]
PAIRS += [(f"Vandrel.{name}", getattr(vd.Vandrel, name), getattr(core.Vandrel, name))
          for name in public_callables(core.Vandrel)]


@pytest.mark.parametrize("name, ours, theirs", PAIRS, ids=[name for name, _, _ in PAIRS])
def test_typed_lines_are_the_cores_with_wide_types(name, ours, theirs):
    expected = []
    for params, result in typed_lines(theirs):
        widened = []
        for param, kind in params:
            colour = "color" in param and kind in ("int", "Sequence[int]")
            if param in ("key", "button") and kind == "int":  # codes or names such as "space", "left"
                widened.append((param, "int | str"))
                continue
            widened.append((param, ("Sequence[ColorLike]" if kind.startswith("Sequence") else "ColorLike")
                            if colour else WIDENED[kind]))
        expected.append((widened, result))
    assert expected, f"the core's {name} has no typed line"
    if name in RECT_FORMS:
        params, result = RECT_FORMS[name]
        expected.append(([param[:2] for param in params], result))
    assert typed_lines(ours) == expected


# One value of each form that ColorLike names, all the colour 0xFF112233.
SAMPLES = {int: 0xFF112233, str: "#112233", tuple: (17.0, 34, 51, 255), list: [17, 34, 51]}


@pytest.mark.parametrize("form", typing.get_args(vd.ColorLike), ids=str)
def test_every_colour_form_the_alias_names_is_accepted(form):
    origin = typing.get_origin(form) or form
    sample = SAMPLES[origin]
    if origin in (tuple, list) and typing.get_args(form)[0] is float:
        sample = origin(float(part) for part in sample)
    if origin is tuple:
        sample = sample[:len(typing.get_args(form))]
    assert vd.COLOR_GET_R(sample) == 0x11 and vd.COLOR_GET_B(sample) == 0x33


def test_aliases_are_exported():
    assert {"ColorLike", "Number"} <= set(vd.__all__)
    assert typing.get_args(vd.Number) == (float, int)


def test_stub_and_marker_travel_with_the_package():
    folder = pathlib.Path(vd._vandrel.__file__).parent
    assert (folder / "__init__.pyi").read_text() == (ROOT / "vandrel" / "__init__.pyi").read_text()
    assert (folder / "py.typed").exists()


def run_mypy(tmp_path, source):
    script = tmp_path / "game.py"
    script.write_text(textwrap.dedent(source))
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--no-incremental", "--strict", "--python-version", "3.11", str(script)],
        cwd=tmp_path, env={"MYPYPATH": str(ROOT), "PATH": "/usr/bin:/bin"},
        capture_output=True, text=True, timeout=300)
    return result.returncode, result.stdout


def test_mypy_accepts_a_beginners_game(tmp_path):
    pytest.importorskip("mypy")
    code, output = run_mypy(tmp_path, """\
        import vandrel as vd

        W, H = 320, 240


        def ball(v: vd.Vandrel, x: vd.Number, y: float, color: vd.ColorLike) -> None:
            v.fill_circle(x, y, W / 40, color)


        with vd.Vandrel() as v:
            v.open(W, H, "Pong")
            x, y, dx = W / 2, H / 2, 1.5
            paddle: vd.ColorLike = (255, 255, 255)
            while not v.is_closed():
                v.clear("black")
                ball(v, x, y, "sky_blue")
                v.fill_rect(10, y - 20, 8, 40, paddle)
                v.draw_line(0, 0, W, H, [255, 0, 0])
                v.draw_text(10, 10, "Score", vd.rgb(255, 200, 0))
                changed, slot = v.color_picker(10, 200, ["red", (0, 255, 0), 0xFF0000FF], 0)
                if v.is_key_down(vd.KEY_UP):
                    y -= 2.5
                x += dx
                v.update()
                v.wait_frame(60)
        """)
    assert code == 0, output


def test_mypy_rejects_obvious_misuse(tmp_path):
    pytest.importorskip("mypy")
    misuses = {  # line: what mypy must say about it
        4: 'Argument 1 to "fill_circle" of "Vandrel" has incompatible type "str"',
        5: 'Argument 4 to "fill_circle" of "Vandrel" has incompatible type "float"',
        6: 'Missing positional argument "color" in call to "set_pixel" of "Vandrel"',
        7: '"Vandrel" has no attribute "fill_cirle"',
        8: 'Incompatible types in assignment (expression has type "int", variable has type "str")',
        9: 'Argument 3 to "draw_text" of "Vandrel" has incompatible type "int"',
    }
    code, output = run_mypy(tmp_path, """\
        import vandrel as vd

        v = vd.Vandrel()
        v.fill_circle("320", 240, 40, "red")
        v.fill_circle(320, 240, 40, 0.5)
        v.set_pixel(1, 2)
        v.fill_cirle(320, 240, 40, "red")
        title: str = v.get_width()
        v.draw_text(10, 10, 42, "white")
        """)
    assert code == 1
    for line, message in misuses.items():
        assert any(row.startswith(f"game.py:{line}: error: {message}") for row in output.splitlines()), output
    assert output.count(": error: ") == len(misuses), output


def test_editor_completion_reads_the_stub():
    jedi = pytest.importorskip("jedi")
    source = "import vandrel as vd\nv = vd.Vandrel()\nv.fill_ci"
    folder = str(pathlib.Path(vd._vandrel.__file__).parent.parent)
    project = jedi.Project(ROOT, sys_path=[folder] + sys.path)
    script = jedi.Script(source, project=project, environment=jedi.InterpreterEnvironment())
    completion = next(c for c in script.complete(3, len("v.fill_ci")) if c.name == "fill_circle")
    assert completion.get_signatures()[0].to_string() == (
        "fill_circle(cx: float | int, cy: float | int, r: float | int, color: ColorLike) -> None")
    assert "Fill a circle of radius r pixels" in completion.docstring()
