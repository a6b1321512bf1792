#!/usr/bin/env python3
"""Writes the typed stubs bindings/_pyselvane.pyi and vandrel/__init__.pyi and the reference
docs/reference.md.

They come from the docstring table bindings/docs.cpp (texts, sections, order) and from the built
modules (signatures as their docstrings give them, constant values, the vandrel package's type
aliases and docstring), so they cannot drift from what `import _pyselvane` and `import vandrel`
really offer. Run after building:

    PYTHONPATH=build /usr/bin/python3 scripts/gen_docs.py          # rewrite the three files
    PYTHONPATH=build /usr/bin/python3 scripts/gen_docs.py --check  # exit 1 if any is stale
"""
import argparse
import difflib
import inspect
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
DOCS_CPP = ROOT / "bindings" / "docs.cpp"
STUB = ROOT / "bindings" / "_pyselvane.pyi"
REFERENCE = ROOT / "docs" / "reference.md"
VANDREL_STUB = ROOT / "vandrel" / "__init__.pyi"

ENTRY = re.compile(r'\{\s*"([^"]+)",\s*R"doc\((.*?)\)doc"\s*\}', re.S)

# What each key code stands for; letters and digits are their own characters.
KEY_NAMES = {
    "KEY_BACK": "Backspace", "KEY_TAB": "Tab", "KEY_ENTER": "Return or keypad Enter",
    "KEY_SHIFT": "left or right Shift", "KEY_CONTROL": "left or right Ctrl", "KEY_ESCAPE": "Escape",
    "KEY_SPACE": "Space", "KEY_LEFT": "Left arrow", "KEY_UP": "Up arrow", "KEY_RIGHT": "Right arrow",
    "KEY_DOWN": "Down arrow", "KEY_SUBTRACT": "keypad -", "KEY_ADD": "keypad +",
}
MESSAGE_BOX_USES = {
    "MESSAGEBOX_OK": "show_message buttons: one OK button",
    "MESSAGEBOX_YESNO": "show_message buttons: Yes and No",
    "MESSAGEBOX_RESULT_OK": "answer of an OK box",
    "MESSAGEBOX_RESULT_YES": "Yes was chosen",
    "MESSAGEBOX_RESULT_NO": "No was chosen, or the box was closed",
}


def read_table(path=DOCS_CPP):
    """[(section title, intro, [(name, docstring), ...]), ...] in the order of docs.cpp."""
    sections = []
    source = path.read_text()
    for name, text in ENTRY.findall(source[source.index("kDocs[] = {"):]):
        if name.startswith("# "):
            sections.append((name[2:], text, []))
        else:
            sections[-1][2].append((name, text))
    return sections


def python_signature(function):
    """A Python function's typed signature line, from its annotations (kept as text by
    `from __future__ import annotations`), in the form the built-ins' lines take."""
    signature = inspect.signature(function)
    parts = []
    for param in signature.parameters.values():
        text = param.name
        if param.annotation is not param.empty and param.name != "self":
            text += f": {param.annotation}"
        if param.default is not param.empty:
            text += f" = {param.default!r}"
        parts.append(text)
    result = signature.return_annotation
    return f"({', '.join(parts)}) -> {'None' if result is signature.empty else result}"


def typed_signatures(obj):
    """The typed signature lines of a built-in ("(self, x: int) -> None"), one per overload, or
    of a Python function: the lines its docstring starts with, or else its annotations."""
    name = obj.__name__
    lines = (obj.__doc__ or "").splitlines()
    found = [re.sub(r"^\d+\. ", "", line)[len(name):] for line in lines
             if re.match(r"^(\d+\. )?" + re.escape(name) + r"\(", line)]
    if not found and inspect.isfunction(obj):
        return [python_signature(obj)]
    return [sig for sig in found if not sig.startswith("(*args, **kwargs)")]


def stub_signature(signature):
    """A pybind11 line as stub syntax: Optional[str] for text that may be None."""
    return signature.replace("str | None", "Optional[str]")


def own_text(obj):
    """A docstring without the signature lines in front of it."""
    if isinstance(obj, (type, property)):
        return inspect.getdoc(obj) or ""
    signature = re.compile(r"^(\d+\. )?" + re.escape(obj.__name__) + r"\(")
    # Docstrings of the package's Python functions are indented like their code.
    text = inspect.cleandoc(obj.__doc__ or "")
    return "\n".join(line for line in text.splitlines() if not signature.match(line)).strip()


def docstring_literal(text, indent):
    body = "\n".join((indent + line if line else "") for line in text.split("\n"))[len(indent):]
    prefix = 'r"""' if "\\" in text else '"""'
    return f'{indent}{prefix}{body}"""'


def constants(module):
    return [(name, value) for name, value in vars(module).items()
            if name.isupper() and isinstance(value, int) and not callable(value)]


def stub_lines(module, names, text_of, class_tail=()):
    """The constants of `module`, then the classes and functions among `names` (a module's vars),
    each with its typed signatures and the docstring `text_of(name, obj)` gives. `class_tail` lines
    close each class."""
    out = []
    for name, value in constants(module):
        out.append(f"{name}: int  # 0x{value:08X}" if name.startswith("COLOR") else f"{name}: int  # {value}")
    out.append("")

    def function(name, obj, indent):
        signatures = typed_signatures(obj)
        for sig in signatures:
            if len(signatures) > 1:
                out.append(f"{indent}@overload")
            out.append(f"{indent}def {name}{stub_signature(sig)}:")
            out.append(docstring_literal(text_of(name, obj), indent + "    "))

    for name, obj in names.items():
        if name.startswith("_"):
            continue
        if isinstance(obj, type):
            out += ["", f"class {name}:", docstring_literal(text_of(name, obj), "    "),
                    "    def __init__(self) -> None: ..."]
            for method in vars(obj):
                if not method.startswith("_"):
                    function(method, getattr(obj, method), "    ")
            out += list(class_tail) + [""]
        elif callable(obj):
            function(name, obj, "")
    return out


def render_stub(module, sections):
    docs = {name: text for _, _, entries in sections for name, text in entries}
    out = ['"""' + docs["_pyselvane"] + '"""',
           "# Generated by scripts/gen_docs.py from bindings/docs.cpp and the built module; do not edit.",
           "from collections.abc import Sequence",
           "from typing import Optional, overload", ""]
    out += stub_lines(module, vars(module), lambda name, obj: docs[name])
    return "\n".join(out).rstrip() + "\n"


def first_line(text):
    return text.split("\n\n")[0].replace("\n", " ")


def anchor(title):
    return re.sub(r"[^a-z0-9 -]", "", title.lower()).replace(" ", "-")


def section_tables(title, module, entries):
    """The tables a section carries before its entries: colours, flags, keys, message boxes, widgets."""
    values = dict(constants(module))
    out = []
    if title == "Module and colours":
        out += ["| Colour constant | Value |", "|---|---|"]
        out += [f"| `{n}` | `0x{v:08X}` |" for n, v in values.items() if n.startswith("COLOR")]
        out.append("")
    elif title == "Sprites":
        out += ["| Flag | Value |", "|---|---|"]
        out += [f"| `{n}` | {v} |" for n, v in values.items() if n.startswith("SPRITE_")]
        out.append("")
    elif title == "Scenes and message boxes":
        out += ["| Constant | Value | Use |", "|---|---|---|"]
        out += [f"| `{n}` | {v} | {MESSAGE_BOX_USES[n]} |" for n, v in values.items()
                if n.startswith("MESSAGEBOX_")]
        out.append("")
    elif title == "Keyboard and mouse":
        out += ["| Key constant | Code | Key |", "|---|---|---|"]
        for n, v in sorted(((n, v) for n, v in values.items() if n.startswith("KEY_")), key=lambda kv: kv[1]):
            key = KEY_NAMES.get(n) or (f"F{n[5:]}" if re.fullmatch(r"KEY_F\d+", n) else n[4:])
            out.append(f"| `{n}` | {v} | {key} |")
        out += ["", "| Mouse constant | Value |", "|---|---|"]
        out += [f"| `{n}` | {v} |" for n, v in values.items() if n.startswith("MOUSE_")]
        out.append("")
    elif title == "Widgets":
        out += ["| Widget | Result | What the result holds |", "|---|---|---|"]
        for name, text in entries:
            result = typed_signatures(getattr(module.Vandrel, name))[0].rsplit(" -> ", 1)[1]
            if result != "None":
                meaning = re.search(r"return (\([^)]*\))", first_line(text))
                what = f"`{meaning.group(1)}`" if meaning else "True in the frame of a click"
                out.append(f"| `{name}` | `{result}` | {what} |")
        out.append("")
    return out


def entry_lines(module, name, text, level):
    """One name of `module` (a function, the class, or a method of it) under its typed signatures."""
    cls = module.Vandrel
    obj = getattr(module, name, None) or getattr(cls, name)
    if isinstance(obj, type):
        return [f"{level} `{name}()`", "", text, ""]
    owner = "v." if obj is getattr(cls, name, None) else "vd."
    out = []
    for sig in typed_signatures(obj):
        shown = sig.replace("(self, ", "(").replace("(self)", "()")
        out.append(f"{level} `{owner}{name}{shown}`")
    return out + ["", text, ""]


def render_core_part(module, sections, level="##"):
    """The sections of the core module, each with its tables and entries under exact types."""
    out = []
    for title, intro, entries in sections:
        out += [f"{level} {title}", "", intro, ""] + section_tables(title, module, entries)
        for name, text in entries:
            if name != "_pyselvane":
                out += entry_lines(module, name, text, level + "#")
    return out


def render_reference(module, sections):
    out = ["# Vandrel reference", "",
           "Everything the module `_pyselvane` offers, grouped by subject. The same texts are the",
           "docstrings that `help()` and editors show. Generated by `scripts/gen_docs.py`; do not edit.", ""]
    out += [f"- [{title}](#{anchor(title)})" for title, _, _ in sections] + [""]
    return "\n".join(out + render_core_part(module, sections)).rstrip() + "\n"


# The names only vandrel has, by the section of the reference they belong to.
VANDREL_SECTIONS = {
    "rgb": "Module and colours", "rgba": "Module and colours", "close": "The engine object",
    "get_text_width": "Bitmap text", "get_text_height": "Bitmap text", "get_text_width_scale": "Bitmap text",
    "get_text_height_scale": "Bitmap text", "load_tiled": "Tilemaps and grid",
    "set_music_volume": "Sound and music", "get_music_volume": "Sound and music",
    "pause_music": "Sound and music", "resume_music": "Sound and music", "is_music_paused": "Sound and music",
    "draw_polygon": "Shapes", "fill_polygon": "Shapes", "camera": "Pixels and clipping",
    "get_camera": "Pixels and clipping", "get_world_mouse": "Keyboard and mouse",
    "tiles_touching": "Tilemaps and grid", "move_rect": "Tilemaps and grid",
    "get_pad_count": "Keyboard and mouse", "is_pad_connected": "Keyboard and mouse",
    "get_pad_name": "Keyboard and mouse", "is_pad_down": "Keyboard and mouse", "is_pad_pressed": "Keyboard and mouse",
    "is_pad_released": "Keyboard and mouse", "get_pad_axis": "Keyboard and mouse",
    "set_pad_dead_zone": "Keyboard and mouse", "get_pad_dead_zone": "Keyboard and mouse",
}


# What each type in vandrel's signatures accepts; a type missing here stops the generator.
VANDREL_TYPES = {
    "float | int": "an int, or a float: whole-number arguments round it to the nearest whole number, "
                   "halves away from zero; NaN and infinities raise ValueError",
    "ColorLike": "a colour: an int 0xAARRGGBB, `(r, g, b)` or `(r, g, b, a)` as a tuple or list of parts "
                 "0 to 255, a name such as `\"sky_blue\"` or `\"#rrggbb\"` / `\"#rrggbbaa\"`",
    "bool": "True or False; None and numbers count by their truth value",
    "str | None": "text; None stands for no text where the core allows it",
    "Sequence[str]": "a list or tuple of str",
    "Sequence[ColorLike]": "a list or tuple of colours, each a ColorLike",
    "RectLike": "a rectangle: a `vd.Rect`, or a tuple or list `(x, y, w, h)` of whole numbers or floats rounded "
                "like any whole number; it stands for the four numbers of the call's other form",
    "Rect": "a `vd.Rect`",
    "int": "a whole number",
    "Iterable[int] | int": "a tile id, or a set, list or tuple of them",
    "Vandrel": "the game object",
    "Sequence[tuple[float | int, float | int]]": "a list or tuple of points, each a pair `(x, y)` (tuple or list) "
                                                  "of whole numbers or floats rounded like any whole number",
    "str | os.PathLike[str]": "a file name, as text or a `pathlib.Path`",
    "int | str": "a key or mouse button: its code (a `KEY_*` or `MOUSE_*` constant), or its name in any "
                 "case with or without the prefix: `\"space\"`, `\"a\"`, `\"f1\"`, `\"escape\"`, "
                 "`\"left\"`, `\"KEY_UP\"`",
}


def parameter_types(signature):
    """The types of a typed signature line's parameters ("(self, x: float | int) -> None")."""
    params = signature[1:signature.rindex(") -> ")]
    types, depth, current = [], 0, ""
    for char in params + ",":
        depth += char in "[("
        depth -= char in "])"
        if char == "," and depth == 0:
            if ": " in current:
                types.append(current.split(": ", 1)[1].split(" = ")[0].strip())
            current = ""
        else:
            current += char
    return types


def vandrel_callables(package):
    """(name, object, owner) of every public function and method of the package, in module order."""
    found = []
    for name, obj in vars(package._vandrel).items():
        if name.startswith("_"):
            continue
        if isinstance(obj, type):
            found += [(method, getattr(obj, method), "v.") for method in vars(obj) if not method.startswith("_")]
        elif callable(obj):
            found.append((name, obj, "vd."))
    return found


def python_classes(package):
    """The classes the package defines in Python (vd.Rect, ...), in the order of __all__."""
    return [getattr(package, name) for name in package.__all__
            if isinstance(getattr(package, name), type) and getattr(package, name).__module__.startswith("vandrel._")
            and getattr(package, name).__module__ != "vandrel._vandrel"]


def python_members(cls):
    """(name, member) of a Python class's documented members: __init__, then the public ones."""
    return [(name, member) for name, member in vars(cls).items()
            if (name == "__init__" or not name.startswith("_")) and (inspect.isfunction(member) or
                                                                      isinstance(member, property))]


def python_class_stub(cls):
    if hasattr(cls, "_fields"):  # a NamedTuple
        out = ["", f"class {cls.__name__}(NamedTuple):", docstring_literal(inspect.getdoc(cls), "    ")]
        # Postponed annotations reach a NamedTuple's fields as forward references to their text.
        return out + [f"    {field}: {getattr(kind, '__forward_arg__', kind)}"
                      for field, kind in cls.__annotations__.items()]
    out = ["", f"class {cls.__name__}:", docstring_literal(inspect.getdoc(cls), "    ")]
    out += [f"    {field}: {kind}" for field, kind in vars(cls).get("__annotations__", {}).items()]
    for name, member in python_members(cls):
        if isinstance(member, property):
            result = inspect.signature(member.fget).return_annotation
            out += ["    @property", f"    def {name}(self) -> {result}:"]
        else:
            out.append(f"    def {name}{stub_signature(python_signature(member))}:")
        out.append(docstring_literal(own_text(member) or "...", "        ") if own_text(member) else "        ...")
    if "__iter__" in vars(cls):
        out.append(f"    def __iter__(self) -> {inspect.signature(cls.__iter__).return_annotation}: ...")
    return out


def rect_like(package):
    """RectLike as the package names it: its Rect is vd.Rect, which Python shows by its module."""
    return repr(package.RectLike).replace(f"{package.Rect.__module__}.", "")


def render_vandrel_stub(package):
    out = [docstring_literal(package.__doc__.strip("\n"), ""),
           "# Generated by scripts/gen_docs.py from the built vandrel package; do not edit.",
           "import os",
           "from collections.abc import Iterable, Iterator, Sequence",
           "from types import TracebackType",
           "from typing import NamedTuple, Optional, TypeAlias, overload", "",
           "from vandrel import tiled",
           "from vandrel.tiled import TiledError as TiledError", "",
           f"Number: TypeAlias = {package.Number!r}",
           f"ColorLike: TypeAlias = {package.ColorLike!r}",
           f"RectLike: TypeAlias = {rect_like(package)}", ""]
    engine = package._vandrel.Vandrel
    out += stub_lines(package, vars(package._vandrel),
                      lambda name, obj: obj.__doc__ if isinstance(obj, type) else own_text(obj),
                      ["    def __enter__(self) -> Vandrel: ...",
                       "    def __exit__(self, exc_type: type[BaseException] | None, exc: BaseException | None,",
                       "                 tb: TracebackType | None) -> bool:",
                       docstring_literal(engine.__exit__.__doc__, "        ")])
    for cls in python_classes(package):
        out += python_class_stub(cls)
    return "\n".join(out).rstrip() + "\n"


def render_vandrel_reference(package, core, sections):
    """docs/reference.md: the vandrel package first, with the types help() shows, then the core."""
    engine = package._vandrel
    out = ["# Vandrel reference", "",
           "Everything `import vandrel as vd` offers, grouped by subject, with the types `help()` shows. The",
           "same texts are the docstrings that `help()` and editors show. The exact core module `_pyselvane`",
           "follows in [its own part](#the-core-module-_pyselvane). When something goes wrong, see",
           "[Common mistakes](common-mistakes.md). Generated by `scripts/gen_docs.py`; do not edit.", ""]
    titles = ["The vandrel package", "Types in signatures"] + [title for title, _, _ in sections]
    out += [f"- [{title}](#{anchor(title)})" for title in titles]
    out += ["- [Where vandrel behaves differently](#where-vandrel-behaves-differently)",
            "- [The core module `_pyselvane`](#the-core-module-_pyselvane)", ""]
    out += ["## The vandrel package", "", package.__doc__.split("\n\n")[0], ""]
    # The package docstring after its first line: indented paragraphs are one example.
    code = []
    for paragraph in package.__doc__.strip().split("\n\n")[1:]:
        lines = paragraph.split("\n")
        if all(line.startswith("    ") for line in lines):
            code += [line[4:] for line in lines] + [""]
            continue
        if code:
            out += ["```python"] + code[:-1] + ["```", ""]
            code = []
        out += [paragraph.replace("``", "`"), ""]
    out += ["## Types in signatures", "", "```python",
            f"Number = {package.Number!r}", f"ColorLike = {package.ColorLike!r}",
            f"RectLike = {rect_like(package)}", "```", "",
            "| Type | Accepts |", "|---|---|"]
    used = {t for _, obj, _ in vandrel_callables(package) for sig in typed_signatures(obj)
            for t in parameter_types(sig)}
    unknown = used - set(VANDREL_TYPES)
    if unknown:
        raise KeyError(f"describe these parameter types in VANDREL_TYPES: {sorted(unknown)}")
    # A table cell needs its pipes escaped, even inside a code span.
    out += [f"| `{t}` | {meaning} |".replace(" | int`", " \\| int`").replace(" | str`", " \\| str`")
            .replace(" | os.PathLike", " \\| os.PathLike")
            .replace(" | None`", " \\| None`")
            for t, meaning in VANDREL_TYPES.items() if t in used]
    out.append("")
    own = [(name, obj, owner) for name, obj, owner in vandrel_callables(package)
           if getattr(core.Vandrel if owner == "v." else core, name, None) is None]
    unplaced = [name for name, _, _ in own if name not in VANDREL_SECTIONS]
    if unplaced:
        raise KeyError(f"give these vandrel names a section in VANDREL_SECTIONS: {unplaced}")
    for title, intro, entries in sections:
        out += [f"## {title}", "", intro.replace("import _pyselvane as vd", "import vandrel as vd"), ""]
        out += section_tables(title, core, entries)
        names = [name for name, _ in entries if name != "_pyselvane"]
        names += [name for name, _, _ in own if VANDREL_SECTIONS[name] == title]
        for name in names:
            obj = getattr(engine, name, None) or getattr(engine.Vandrel, name)
            out += entry_lines(engine, name, obj.__doc__ if isinstance(obj, type) else own_text(obj), "###")
    out += ["## Where vandrel behaves differently", ""]
    for name, obj, owner in vandrel_callables(package):
        notes = [p.replace("\n", " ") for p in own_text(obj).split("\n\n") if p.startswith("In vandrel,")]
        out += [f"- `{owner}{name}`: {note[len('In vandrel, '):]}" for note in notes]
    out += ["", "## Rectangles and animations", ""]
    for cls in python_classes(package):
        if hasattr(cls, "_fields"):
            out += [f"### `vd.{cls.__name__}({', '.join(cls._fields)})`", "", inspect.getdoc(cls), ""]
            continue
        out += [f"### `vd.{cls.__name__}{python_signature(cls.__init__).replace('(self, ', '(')[:-len(' -> None')]}`", "",
                inspect.getdoc(cls), ""]
        for name, member in python_members(cls):
            if name == "__init__":
                continue
            shown = name if isinstance(member, property) else name + python_signature(member).replace("(self, ", "(").replace("(self)", "()")
            out += [f"#### `{cls.__name__}.{shown}`", "", own_text(member), ""]
    out += ["### `with vd.Vandrel() as v:`", "", package.Vandrel.__exit__.__doc__, ""]
    out += ["## The core module `_pyselvane`", "",
            "`import _pyselvane` is the exact core: the same names with plain `int`, `float` and `str`",
            "arguments, no colour names or tuples, and results instead of exceptions. Its docstrings, in the",
            "same order:", ""]
    out += render_core_part(core, sections, "###")
    return "\n".join(out).rstrip() + "\n"


def outputs(module, package=None):
    """The generated files and their texts; the vandrel files when its package is given."""
    sections = read_table()
    reference = render_reference(module, sections)
    if package is None:
        return {STUB: render_stub(module, sections), REFERENCE: reference}
    reference = render_vandrel_reference(package, module, sections)
    return {STUB: render_stub(module, sections), VANDREL_STUB: render_vandrel_stub(package),
            REFERENCE: reference}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="only report whether the files are current")
    args = parser.parse_args()
    import _pyselvane
    import vandrel
    stale = 0
    for path, text in outputs(_pyselvane, vandrel).items():
        old = path.read_text() if path.exists() else ""
        if old == text:
            continue
        if args.check:
            stale += 1
            sys.stdout.writelines(difflib.unified_diff(old.splitlines(True), text.splitlines(True),
                                                       str(path), "generated", n=1))
        else:
            path.parent.mkdir(exist_ok=True)
            path.write_text(text)
            print(f"wrote {path.relative_to(ROOT)}")
    if stale:
        print(f"\n{stale} file(s) out of date: run scripts/gen_docs.py after building.")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
