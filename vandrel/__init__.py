"""Vandrel for beginners: small 2D games in a window, with errors that say what to fix.

    import vandrel as vd

    v = vd.Vandrel()
    v.open(640, 480, "My game")
    while not v.is_closed():
        v.clear("black")
        v.fill_circle(320, 240, 40, "sky_blue")
        v.update()
        v.wait_frame(60)

Everything of the core module ``_pyselvane`` is here under the same names, argument names and
defaults. On top of that, whole-number arguments also take floats (rounded, halves away from
zero), colours also take ``(r, g, b)``, ``(r, g, b, a)``, names such as ``"red"`` and strings
such as ``"#ff8800"``, and mistakes raise errors that name the method and the argument.

Types: ``float | int`` marks a number argument; ``ColorLike`` a colour, which is an int
0xAARRGGBB, a tuple or list of 3 or 4 parts from 0 to 255, a colour name (a ``COLOR_*`` constant's
name in lower case, such as ``"sky_blue"``) or ``"#rrggbb"`` / ``"#rrggbbaa"``; ``RectLike`` a
rectangle, a ``vd.Rect`` or a tuple or list ``(x, y, w, h)``, which the rectangle calls take in
place of their four numbers. All are exported for your own annotations:
``def draw_ball(v: vd.Vandrel, x: vd.Number, color: vd.ColorLike)``.

Errors: a wrong argument raises TypeError (wrong kind of value) or ValueError (right kind, wrong
value: NaN, a part above 255, an unknown colour name, an id that names no sprite or tilemap),
naming the method, the argument, what it got and what it needs. A missing file raises
FileNotFoundError naming the file and the current folder, and a file that cannot be read
ValueError. ``open`` raises RuntimeError with the reason instead of returning a code, and drawing,
input or ``update`` before ``open`` raise RuntimeError. ``rgb`` and ``rgba`` refuse parts outside
0 to 255, where the core's ``COLOR_RGB`` cuts them to 8 bits.

Closing: ``close()`` closes the window and releases everything, as dropping the object does; later
calls raise RuntimeError. ``with vd.Vandrel() as v:`` closes it at the end of the block. When a
script raises while its window is open, the window stays and shows the error until it is closed.
"""
import pkgutil
import sys

# Run from the source tree, this folder comes first on sys.path while the compiled _vandrel sits
# in the build's copy of the package: let the package span both.
__path__ = pkgutil.extend_path(__path__, __name__)

import _pyselvane as _core  # noqa: E402

from vandrel import _crash, _hints, _vandrel  # noqa: E402
from vandrel._vandrel import (  # noqa: E402
    COLOR_ARGB,
    COLOR_GET_A,
    COLOR_GET_B,
    COLOR_GET_G,
    COLOR_GET_R,
    COLOR_RGB,
    Vandrel,
    circle_overlap,
    delete_save,
    delete_save_key,
    distance,
    has_save_key,
    load_float,
    load_int,
    load_string,
    point_in_rect,
    random,
    rect_overlap,
    rgb,
    rgba,
    save_float,
    save_int,
    save_string,
)

from vandrel._play import Animation, Hits, Rect, move_rect, tiles_touching  # noqa: E402

# The types the stub and the docstrings name, for scripts' own annotations. A colour's parts may be
# floats (they are rounded like every whole number); a list stands for any list of parts.
Number = float | int
ColorLike = int | str | tuple[float, float, float] | tuple[float, float, float, float] | list[int] | list[float]
# A rectangle given as one argument: fill_rect(player, "red"), set_clip(v.get_clip()).
RectLike = Rect | tuple[float | int, float | int, float | int, float | int] | list[float | int]

# The constants (colours, keys, mouse buttons, message boxes, sprite flags) are the core's own.
_CONSTANTS = {name: value for name, value in vars(_core).items() if name.isupper() and isinstance(value, int)}
# The gamepad buttons and axes are the package's own.
_CONSTANTS.update((name, value) for name, value in vars(_vandrel).items() if name.startswith("PAD_"))
globals().update(_CONSTANTS)

__all__ = sorted(
    [
        "Vandrel",
        "Rect",
        "Hits",
        "Animation",
        "ColorLike",
        "RectLike",
        "Number",
        "COLOR_RGB",
        "COLOR_ARGB",
        "COLOR_GET_A",
        "COLOR_GET_R",
        "COLOR_GET_G",
        "COLOR_GET_B",
        "rgb",
        "rgba",
        "save_int",
        "save_float",
        "save_string",
        "load_int",
        "load_float",
        "load_string",
        "has_save_key",
        "delete_save_key",
        "delete_save",
        "random",
        "rect_overlap",
        "circle_overlap",
        "point_in_rect",
        "distance",
        "TiledError",
    ]
    + list(_CONSTANTS)
)


def _exit(self, exc_type, exc, tb):
    """Closes the window when the with block ends; after an error the crash screen closes it."""
    if exc_type is None or not _crash.keep_for_crash_screen(self, exc_type):
        self.close()
    return False


Vandrel.__exit__ = _exit
Vandrel.tiles_touching = tiles_touching
Vandrel.move_rect = move_rect

from vandrel import tiled  # noqa: E402
from vandrel.tiled import TiledError  # noqa: E402

Vandrel.load_tiled = tiled.load_tiled
_crash.install()
_hints.install()


def __getattr__(name):
    # `vd.update()` where `v.update()` was meant says so.
    raise _hints.module_attribute_error(sys.modules[__name__], name)
