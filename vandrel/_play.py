"""Rectangles, collisions with a tilemap and sprite-sheet animations: the parts of a second game
that every platformer and top-down game writes by hand otherwise.

Sections: Rect; collisions with the map; Animation.
"""
from __future__ import annotations

import contextlib
import math
from collections.abc import Iterable, Iterator
from typing import TYPE_CHECKING, NamedTuple

if TYPE_CHECKING:
    from vandrel import Vandrel

# Positions within this distance of a tile's edge count as on the edge, so that a rectangle
# stopped against a wall (whose position is a sum of floats) is not taken to overlap it.
_EDGE = 1e-7


def _number(value, what):
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        raise TypeError(f"{what} must be a finite number, got {value!r} (a {type(value).__name__})")
    return float(value)


# ---- Rect --------------------------------------------------------------------------------------

class Rect:
    """A rectangle with float corners: x, y is the top-left corner, w and h the size.

    It covers the points from x up to (not including) x + w, and from y up to y + h, so two
    rectangles side by side touch without overlapping, as rect_overlap has it. The rectangle calls
    take a Rect in place of x, y, w, h: v.fill_rect(r, "red"), v.draw_rect(r, "white"),
    v.set_clip(r), vd.rect_overlap(a, b), vd.point_in_rect(px, py, r); the floats are rounded like
    any coordinate. It also unpacks as x, y, w, h, for any other call: v.draw_line(*r, "red").

    Example: player = vd.Rect(20, 40, 12, 16); player = player.move(2, 0); v.fill_rect(player, "red")
    """

    __slots__ = ("x", "y", "w", "h")
    x: float
    y: float
    w: float
    h: float

    def __init__(self, x: float | int, y: float | int, w: float | int, h: float | int) -> None:
        self.x, self.y = _number(x, "x"), _number(y, "y")
        self.w, self.h = _number(w, "w"), _number(h, "h")

    @property
    def right(self) -> float:
        """x + w: the first column to the right of the rectangle."""
        return self.x + self.w

    @property
    def bottom(self) -> float:
        """y + h: the first row below the rectangle."""
        return self.y + self.h

    @property
    def center(self) -> tuple[float, float]:
        """The middle point (x + w / 2, y + h / 2)."""
        return (self.x + self.w / 2, self.y + self.h / 2)

    def move(self, dx: float | int, dy: float | int) -> Rect:
        """Return a copy moved by (dx, dy).

        Example: r = r.move(0, 3)"""
        return Rect(self.x + _number(dx, "dx"), self.y + _number(dy, "dy"), self.w, self.h)

    def moved_to(self, x: float | int, y: float | int) -> Rect:
        """Return a copy with its top-left corner at (x, y).

        Example: r = r.moved_to(0, 0)"""
        return Rect(x, y, self.w, self.h)

    def centered_at(self, x: float | int, y: float | int) -> Rect:
        """Return a copy with its middle at (x, y).

        Example: r = r.centered_at(160, 120)"""
        return Rect(_number(x, "x") - self.w / 2, _number(y, "y") - self.h / 2, self.w, self.h)

    def overlaps(self, other: Rect) -> bool:
        """Return True when the two rectangles share some area; touching edges do not count.

        Example: if player.overlaps(coin): score += 1"""
        other = _rect(other, "other")
        return (self.x < other.x + other.w and other.x < self.x + self.w and
                self.y < other.y + other.h and other.y < self.y + self.h)

    def contains(self, px: float | int, py: float | int) -> bool:
        """Return True when the point (px, py) lies inside: x <= px < x + w and y <= py < y + h.

        Example: if button.contains(*v.get_world_mouse()): ..."""
        px, py = _number(px, "px"), _number(py, "py")
        return self.x <= px < self.x + self.w and self.y <= py < self.y + self.h

    def clamp(self, bounds: Rect) -> Rect:
        """Return a copy moved the least that puts it inside bounds (centred on bounds when it is
        wider or taller).

        Example: camera_view = camera_view.clamp(vd.Rect(0, 0, level_width, level_height))"""
        bounds = _rect(bounds, "bounds")

        def inside(pos, size, low, length):
            if size > length:
                return low + (length - size) / 2
            return min(max(pos, low), low + length - size)

        return Rect(inside(self.x, self.w, bounds.x, bounds.w), inside(self.y, self.h, bounds.y, bounds.h),
                    self.w, self.h)

    def __iter__(self) -> Iterator[float]:
        return iter((self.x, self.y, self.w, self.h))

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Rect) and tuple(self) == tuple(other)

    def __repr__(self) -> str:
        return f"Rect({self.x:g}, {self.y:g}, {self.w:g}, {self.h:g})"


def _rect(value, what):
    if isinstance(value, Rect):
        return value
    raise TypeError(f"{what} must be a vd.Rect, got {value!r} (a {type(value).__name__})")


# ---- Collisions with the map ---------------------------------------------------------------------

@contextlib.contextmanager
def _usage(usage):
    """Refusals of the arguments name the method and end with its usage, as the engine's do."""
    try:
        yield
    except (TypeError, ValueError) as error:
        raise type(error)(f"{usage.split('(')[0]}(): {error}; usage: {usage}") from None


class Hits(NamedTuple):
    """Which sides of a rectangle met a solid tile in move_rect: `hits.bottom` means it landed."""
    left: bool
    right: bool
    top: bool
    bottom: bool


def _cells(low, high, tile):
    """The tile indices [first, last] that the span [low, high) covers."""
    return math.floor((low + _EDGE) / tile), math.ceil((high - _EDGE) / tile) - 1


def _solid_set(solid):
    if isinstance(solid, int) and not isinstance(solid, bool):
        return {solid}
    try:
        ids = set(solid)
    except TypeError:
        raise TypeError(f"solid must be a tile id or a list of tile ids, got {solid!r}") from None
    if not all(isinstance(i, int) and not isinstance(i, bool) for i in ids):
        raise TypeError(f"solid must hold whole-number tile ids, got {sorted(ids, key=repr)!r}")
    return ids


def tiles_touching(self: Vandrel, map_id: int, rect: Rect) -> list[tuple[int, int]]:
    """Return the (col, row) of every tile of tilemap map_id that rect overlaps, row by row.

    rect is in the map's pixels with the map drawn at (0, 0); tiles it only touches along an edge
    are not included, and neither are places outside the map. Look at what is there with
    get_tile(map_id, col, row).

    Example: for col, row in v.tiles_touching(level, player): ..."""
    with _usage("tiles_touching(map_id, rect)"):
        rect = _rect(rect, "rect")
    tile = self.get_tile_size(map_id)
    cols, rows = self.get_tilemap_cols(map_id), self.get_tilemap_rows(map_id)
    first_col, last_col = _cells(rect.x, rect.right, tile)
    first_row, last_row = _cells(rect.y, rect.bottom, tile)
    return [(col, row) for row in range(max(first_row, 0), min(last_row, rows - 1) + 1)
            for col in range(max(first_col, 0), min(last_col, cols - 1) + 1)]


def _move_along(is_solid, tile, pos, size, delta, lines, cross_low, cross_high):
    """One axis of move_rect: (the new position, whether its low side (left or top) met a wall,
    whether its high side (right or bottom) did).

    The span [pos, pos + size) moves by delta along lines 0 .. lines - 1 of the map while it covers
    [cross_low, cross_high) across them; is_solid(line, other) looks at one tile. Every line the
    move enters is looked at in order, and only lines inside the map can stop it, so a fast
    rectangle neither passes through a thin wall nor costs anything far outside the map."""
    first, last = _cells(pos, pos + size, tile)
    low_other, high_other = _cells(cross_low, cross_high, tile)
    across = range(low_other, high_other + 1)
    if delta > 0:
        entered = range(max(last + 1, 0), min(_cells(pos, pos + size + delta, tile)[1], lines - 1) + 1)
    else:
        entered = range(min(first - 1, lines - 1), max(_cells(pos + delta, pos + size, tile)[0], 0) - 1, -1)
    for line in entered:
        if any(is_solid(line, other) for other in across):
            return (line * tile - size, False, True) if delta > 0 else ((line + 1) * tile, True, False)
    return pos + delta, False, False


def move_rect(self: Vandrel, map_id: int, rect: Rect, dx: float | int, dy: float | int,
              solid: Iterable[int] | int) -> tuple[Rect, Hits]:
    """Move rect by (dx, dy) through tilemap map_id, stopping at tiles whose id is in solid.

    Returns (the moved Rect, Hits(left, right, top, bottom)), where each hit says that side was
    stopped by a wall. It moves along x first, then along y, and looks at every tile on the way, so
    a fast rectangle never passes through a thin wall; a stopped side ends exactly against the
    wall. Tiles the rectangle already overlaps do not stop it, so it can walk out of one. Outside
    the map nothing is solid (keep the player inside with Rect.clamp). The map is taken as drawn at
    (0, 0), in its own pixels.

    Example:
        player, hits = v.move_rect(level, player, speed_x, speed_y, solid={1, 2})
        if hits.bottom: speed_y = 0  # standing on the ground"""
    with _usage("move_rect(map_id, rect, dx, dy, solid)"):
        rect = _rect(rect, "rect")
        dx, dy = _number(dx, "dx"), _number(dy, "dy")
        if rect.w <= 0 or rect.h <= 0:
            raise ValueError(f"rect must have a positive size, got {rect!r}")
        solid = _solid_set(solid)
    tile = self.get_tile_size(map_id)
    cols, rows = self.get_tilemap_cols(map_id), self.get_tilemap_rows(map_id)

    def is_solid(col, row):
        return 0 <= col < cols and 0 <= row < rows and self.get_tile(map_id, col, row) in solid

    x, y = rect.x, rect.y
    left = right = top = bottom = False
    if dx:
        x, left, right = _move_along(is_solid, tile, x, rect.w, dx, cols, y, y + rect.h)
    if dy:
        y, top, bottom = _move_along(lambda row, col: is_solid(col, row), tile, y, rect.h, dy, rows, x, x + rect.w)
    return Rect(x, y, rect.w, rect.h), Hits(left, right, top, bottom)


# ---- Animation ---------------------------------------------------------------------------------

# Times are sums of frame periods in floats; this much is allowed so that a frame due exactly at
# a time shows at that time.
_TIME_SLACK = 1e-9


class Animation:
    """Frames of a sprite sheet shown one after the other, timed by the game's clock (get_time).

    The sheet is cut into frame_w x frame_h frames numbered from 0, left to right and then row by
    row, as draw_sprite_frame numbers them. frames lists the ones to show, in order (all of them
    when None); each shows for 1 / fps seconds, or for its own time when durations gives seconds
    per entry of frames. With loop=False the last frame stays once it is reached and done() turns
    True. flags (SPRITE_FLIP_H and the others) are the default for draw. The clock starts at the
    first draw or frame call, or at restart; since it is the game's clock, a test run under
    vandrel.testing shows the same frames on the same frame numbers every time.

    Example:
        walk = vd.Animation(sheet, 16, 16, frames=[0, 1, 2, 1], fps=8)
        walk.draw(v, x, y, vd.SPRITE_FLIP_H if facing_left else 0)"""

    def __init__(self, sprite: int, frame_w: int, frame_h: int, frames: Iterable[int] | None = None,
                 fps: float | int = 10, durations: Iterable[float] | None = None, loop: bool = True,
                 flags: int = 0) -> None:
        for value, what in ((frame_w, "frame_w"), (frame_h, "frame_h")):
            if isinstance(value, bool) or not isinstance(value, int) or value < 1:
                raise ValueError(f"Animation(): {what} must be a whole number of pixels, at least 1, got {value!r}")
        self.sprite, self.frame_w, self.frame_h = sprite, frame_w, frame_h
        self.frames = None if frames is None else [int(f) for f in frames]
        if self.frames is not None and (not self.frames or min(self.frames) < 0):
            raise ValueError(f"Animation(): frames must list frame numbers from 0, got {frames!r}")
        if durations is None:
            fps = _number(fps, "fps")
            if fps <= 0:
                raise ValueError(f"Animation(): fps must be above 0, got {fps!r}")
            self.durations = None
        else:
            self.durations = [_number(d, "each duration") for d in durations]
            if not self.durations or min(self.durations) <= 0:
                raise ValueError(f"Animation(): durations must be seconds above 0, got {durations!r}")
            if self.frames is not None and len(self.durations) != len(self.frames):
                raise ValueError(f"Animation(): {len(self.durations)} durations for {len(self.frames)} frames")
        self.fps, self.loop, self.flags = fps, bool(loop), flags
        self.start: float | None = None  # the game's time when the animation started

    def restart(self, v: Vandrel) -> None:
        """Start again from the first frame, now.

        Example: if v.is_key_pressed(vd.KEY_SPACE): attack.restart(v)"""
        self.start = v.get_time()

    def _sequence(self, v: Vandrel):
        if self.frames is not None:
            return self.frames
        count = (v.get_sprite_width(self.sprite) // self.frame_w) * (v.get_sprite_height(self.sprite) // self.frame_h)
        return list(range(max(count, 1)))

    def _position(self, v: Vandrel):
        """(index into the sequence, whether a once-only animation has reached its end)."""
        now = v.get_time()
        if self.start is None:
            self.start = now
        elapsed = now - self.start + _TIME_SLACK
        count = len(self.frames) if self.frames is not None else len(self._sequence(v))
        if self.durations is None:
            step = math.floor(elapsed * self.fps)
        else:
            total = sum(self.durations)
            cycles = math.floor(elapsed / total) if self.loop else 0
            left = elapsed - cycles * total
            step = cycles * count
            for duration in self.durations:
                if left < duration:
                    break
                left -= duration
                step += 1
        if self.loop:
            return step % count, False
        return min(step, count - 1), step >= count - 1

    def frame(self, v: Vandrel) -> int:
        """Return the number of the sheet's frame that shows now.

        Example: if walk.frame(v) == 2: v.play_wav("step.wav")"""
        index, _ = self._position(v)
        return self._sequence(v)[index]

    def done(self, v: Vandrel) -> bool:
        """Return True once an animation made with loop=False shows its last frame; always False for a loop.

        Example: if explosion.done(v): explosions.remove(explosion)"""
        return self._position(v)[1]

    def draw(self, v: Vandrel, x: float | int, y: float | int, flags: int | None = None) -> None:
        """Draw the frame that shows now with its top-left corner at (x, y); flags default to the
        animation's own.

        Example: walk.draw(v, player.x, player.y)"""
        v.draw_sprite_frame(self.sprite, x, y, self.frame_w, self.frame_h, self.frame(v),
                            self.flags if flags is None else flags)

    def __repr__(self) -> str:
        timing = f"durations={self.durations!r}" if self.durations is not None else f"fps={self.fps:g}"
        return (f"Animation(sprite={self.sprite}, frame_w={self.frame_w}, frame_h={self.frame_h}, "
                f"frames={self.frames!r}, {timing}, loop={self.loop})")
