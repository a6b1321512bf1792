"""Frames a game showed, and checks of them against golden PNG pictures.

Colours are compared on red, green and blue only: the window shows every pixel opaque, so the
alpha byte left in the framebuffer is not part of what a player sees.
"""
import os
import re
import time
from collections import namedtuple

from . import png

Box = namedtuple("Box", "x y w h")
_RUN = re.compile(b"\x01+")

UPDATE_ENV = "VANDREL_UPDATE_GOLDENS"
# When this run of the tests began (seconds since the epoch): failure pictures written since are
# this run's own and stay, older ones are stale. pytest's plugin sets it once for all its workers.
SESSION_ENV = "VANDREL_SESSION_START"
_STARTED = time.time()


def _rgb_of(color):
    """(r, g, b) of 0xAARRGGBB, 0xRRGGBB, or an (r, g, b[, a]) tuple."""
    if isinstance(color, int):
        return (color >> 16) & 255, (color >> 8) & 255, color & 255
    if isinstance(color, (tuple, list)) and len(color) in (3, 4):
        return tuple(int(c) for c in color[:3])
    raise ValueError(f"a colour is 0xAARRGGBB or (r, g, b), got {color!r}")


class Frame:
    """One picture: width x height pixels, with the number of the frame that showed it."""

    def __init__(self, width, height, rgb, number=None):
        if len(rgb) != width * height * 3:
            raise ValueError(f"{width} x {height} needs {width * height * 3} RGB bytes, got {len(rgb)}")
        self.width, self.height, self.rgb, self.number = width, height, bytes(rgb), number

    @classmethod
    def from_bgra(cls, width, height, data, number=None):
        """From the framebuffer's bytes (B, G, R, A per pixel)."""
        rgb = bytearray(width * height * 3)
        rgb[0::3] = data[2::4]
        rgb[1::3] = data[1::4]
        rgb[2::3] = data[0::4]
        return cls(width, height, rgb, number)

    @classmethod
    def load(cls, path):
        width, height, rgb = png.read(path)
        return cls(width, height, rgb)

    def save(self, path):
        png.write(path, self.width, self.height, self.rgb)

    def pixel(self, x, y):
        """0xFFRRGGBB at (x, y); IndexError outside the frame."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel ({x}, {y}) is outside the {self.width} x {self.height} frame")
        i = (y * self.width + x) * 3
        r, g, b = self.rgb[i:i + 3]
        return 0xFF000000 | r << 16 | g << 8 | b

    def crop(self, x, y, w, h):
        """The part (x, y, w, h), cut to the frame."""
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        w, h = max(0, x1 - x0), max(0, y1 - y0)
        rows = [self.rgb[((y0 + row) * self.width + x0) * 3:((y0 + row) * self.width + x0 + w) * 3] for row in range(h)]
        return Frame(w, h, b"".join(rows), self.number)

    def _mask(self, color):
        """One byte per pixel, 1 where the pixel has this colour and 0 elsewhere.

        Each channel is matched with a translation table and the three are joined as big
        integers, so the work per pixel stays in C."""
        n = self.width * self.height
        if n == 0:
            return b""
        joined = -1
        for channel, value in enumerate(_rgb_of(color)):
            table = bytearray(256)
            table[value & 255] = 1
            joined &= int.from_bytes(self.rgb[channel::3].translate(table), "little")
        return joined.to_bytes(n, "little")

    def _runs(self, color):
        """(y, first x, last x) of every horizontal run of this colour, in reading order."""
        width = self.width
        for match in _RUN.finditer(self._mask(color)):
            start, end = match.span()
            while start < end:  # a run of the mask may go on into the next row
                y, x = divmod(start, width)
                stop = min(end, (y + 1) * width)
                yield y, x, x + stop - start - 1
                start = stop

    def count(self, color):
        """How many pixels have this colour."""
        return self._mask(color).count(1)

    def find(self, color):
        """The colour's bounding box: the smallest box around every pixel of this colour, or None
        when there is none."""
        left = top = right = bottom = None
        for y, x0, x1 in self._runs(color):
            if left is None:
                left, top, right = x0, y, x1
            left, right, bottom = min(left, x0), max(right, x1), y
        if left is None:
            return None
        return Box(left, top, right - left + 1, bottom - top + 1)

    def find_all(self, color):
        """A box around each connected patch of this colour (pixels touching at a side or a corner
        belong together), sorted left to right, then top to bottom; [] when there is none."""
        runs = list(self._runs(color))
        parent = list(range(len(runs)))

        def root(i):
            while parent[i] != i:
                parent[i] = parent[parent[i]]
                i = parent[i]
            return i

        # Join each run to the runs of the row above that it touches; both rows are in x order.
        above_start = 0
        for i, (y, x0, x1) in enumerate(runs):
            while above_start < i and runs[above_start][0] < y - 1:
                above_start += 1
            j = above_start
            while j < i and runs[j][0] == y - 1:
                if runs[j][1] <= x1 + 1 and runs[j][2] >= x0 - 1:
                    parent[root(j)] = root(i)
                j += 1
        boxes = {}
        for i, (y, x0, x1) in enumerate(runs):
            r = root(i)
            left, top, right, bottom = boxes.get(r, (x0, y, x1, y))
            boxes[r] = (min(left, x0), min(top, y), max(right, x1), max(bottom, y))
        return sorted(Box(left, top, right - left + 1, bottom - top + 1) for left, top, right, bottom in boxes.values())

    def __eq__(self, other):
        return isinstance(other, Frame) and (self.width, self.height, self.rgb) == (other.width, other.height, other.rgb)

    def __repr__(self):
        return f"<Frame {self.number} {self.width}x{self.height}>"


def difference(actual, expected, tolerance=0):
    """(count, box, diff picture) of the pixels where some channel differs by more than tolerance.

    The diff picture shows matching pixels dimmed to a quarter and differing ones in magenta.
    """
    if (actual.width, actual.height) != (expected.width, expected.height):
        raise ValueError(f"sizes differ: {actual.width} x {actual.height} against {expected.width} x {expected.height}")
    a, e = actual.rgb, expected.rgb
    if a == e:
        return 0, None, None
    diff = bytearray(b // 4 for b in a)
    count = 0
    left = top = right = bottom = None
    width = actual.width
    for index in range(0, len(a), 3):
        if (abs(a[index] - e[index]) > tolerance or abs(a[index + 1] - e[index + 1]) > tolerance
                or abs(a[index + 2] - e[index + 2]) > tolerance):
            count += 1
            diff[index:index + 3] = b"\xff\x00\xff"
            y, x = divmod(index // 3, width)
            if left is None:
                left, right, top, bottom = x, x, y, y
            else:
                left, right, bottom = min(left, x), max(right, x), y
    if count == 0:
        return 0, None, None
    return count, Box(left, top, right - left + 1, bottom - top + 1), Frame(width, actual.height, diff)


class GoldenMismatch(AssertionError):
    """A frame differs from its golden picture (or the golden is missing)."""


def _updating(update):
    if update is not None:
        return update
    return os.environ.get(UPDATE_ENV, "") not in ("", "0")


def _session_start():
    try:
        return float(os.environ[SESSION_ENV])
    except (KeyError, ValueError):
        return _STARTED


def failure_paths(golden, game=None):
    """Where a failed golden check writes the actual frame and the diff picture: NAME.actual.png and
    NAME.diff.png beside the golden, or NAME.GAME.actual.png and NAME.GAME.diff.png for a game."""
    golden = os.fspath(golden)
    stem = golden[:-4] if golden.lower().endswith(".png") else golden
    if game:
        stem += "." + re.sub(r"[^\w-]+", "_", str(game))
    return stem + ".actual.png", stem + ".diff.png"


def check_golden(frame, golden, tolerance=0, max_pixels=0, update=None, game=None):
    """Checks `frame` against the PNG `golden`; raises GoldenMismatch on a difference.

    A pixel differs when one of its channels is more than `tolerance` away; up to `max_pixels`
    differing pixels are allowed. On failure the actual frame and a diff picture are written beside
    the golden (NAME.actual.png, NAME.diff.png; with `game`, NAME.GAME.actual.png and
    NAME.GAME.diff.png, so that the games of a class checked against one golden keep their own) and
    the message gives their paths. A missing golden fails with the path where the actual frame was
    written. A check that passes removes its own failure pictures when they are left from an
    earlier run, never ones written during this run (under pytest: this session, all workers).
    With update=True, or the environment variable VANDREL_UPDATE_GOLDENS=1 (pytest:
    --update-goldens), the frame becomes the golden.
    """
    golden = os.fspath(golden)
    actual_path, diff_path = failure_paths(golden, game)
    if _updating(update):
        os.makedirs(os.path.dirname(os.path.abspath(golden)), exist_ok=True)
        frame.save(golden)
        for stale in (actual_path, diff_path):
            if os.path.exists(stale):
                os.remove(stale)
        return
    if not os.path.exists(golden):
        os.makedirs(os.path.dirname(os.path.abspath(golden)), exist_ok=True)
        frame.save(actual_path)
        raise GoldenMismatch(f"golden picture {golden} is missing; frame {frame.number} was written to "
                             f"{actual_path} (check it, then rename it or run with {UPDATE_ENV}=1)")
    expected = Frame.load(golden)
    if (frame.width, frame.height) != (expected.width, expected.height):
        frame.save(actual_path)
        raise GoldenMismatch(f"frame {frame.number} is {frame.width} x {frame.height} but {golden} is "
                             f"{expected.width} x {expected.height}; actual frame: {actual_path}")
    count, box, diff = difference(frame, expected, tolerance)
    if count > max_pixels:
        frame.save(actual_path)
        diff.save(diff_path)
        raise GoldenMismatch(f"frame {frame.number} differs from {golden} in {count} pixels (allowed {max_pixels}, "
                             f"tolerance {tolerance}) within x {box.x}..{box.x + box.w - 1}, y {box.y}..{box.y + box.h - 1}; "
                             f"actual: {actual_path}, diff: {diff_path}")
    started = _session_start()
    for stale in (actual_path, diff_path):
        try:
            if os.path.getmtime(stale) < started:
                os.remove(stale)
        except FileNotFoundError:
            pass
