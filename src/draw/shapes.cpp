// Shape rasterizer: spans, lines, rectangles, circles, ellipses and triangles, drawn into any
// canvas; the engine's shape methods at the end draw them into the framebuffer.
//
// Sections: shared helpers; spans and rectangles; lines; circles and ellipses; triangles; script
// methods.
// Outlines plot single pixels, which are clipped one by one; filled shapes go row by row through a
// span writer that clips each row once and hands the run to the bulk blender. The exact pixel sets
// (rounding, degenerate cases, pixels plotted twice) are relied on by the widgets, so each
// algorithm keeps its arithmetic exactly as written. Coordinates are 64-bit, and
// the few products of two coordinate differences (up to 2^32 each) are formed in 128 bits, so that
// no script input, however far outside the frame, can overflow.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "draw/blend.h"
#include "draw/canvas.h"
#include "engine.h"

using vandrel::Box;
using vandrel::Canvas;

namespace {

using i128 = __int128;

// ---- Shared helpers ----------------------------------------------------------------------------

// Truncating division toward zero of a 128-bit product by a 64-bit divisor; the quotient always
// lies between two coordinates that fit 64 bits.
inline int64_t muldiv(int64_t a, int64_t b, int64_t c) {
    return int64_t(i128(a) * i128(b) / i128(c));
}

// One pixel. Clips and blends. Callers have checked can_draw.
inline void plot(const Canvas& canvas, int64_t x, int64_t y, Color color) {
    if (!canvas.clip.contains(x, y)) return;
    Color& pixel = canvas.at(x, y);
    pixel = blend_color(pixel, color);
}

// One run, both ends included, in either order. Clips and blends. Callers have checked can_draw.
inline void span(const Canvas& canvas, int64_t x1, int64_t x2, int64_t y, Color color) {
    const Box run = Box{std::min(x1, x2), y, std::max(x1, x2) + 1, y + 1}.intersect(canvas.clip);
    if (run.empty()) return;
    blend_fill(canvas.row(y) + run.x0, size_t(run.x1 - run.x0), color);
}

// The rows [first, last] of [lo, hi] that lie inside the clip; empty when first > last. Rows outside
// the clip would draw nothing, so the filled shapes never visit them.
inline void clip_rows(const Box& clip, int64_t lo, int64_t hi, int64_t* first, int64_t* last) {
    *first = std::max(lo, clip.y0);
    *last = std::min(hi, clip.y1 - 1);
}

// Bresenham between two points already inside the clip: every pixel of the walk lies in the box
// spanned by the end points, so it needs no per-pixel clip test. One loop per blending mode.
template <bool Opaque>
void walk_line(const Canvas& canvas, int x, int y, int x_end, int y_end, Color color) {
    const int dx = std::abs(x_end - x), dy = std::abs(y_end - y);
    const int step_x = x < x_end ? 1 : -1, step_y = y < y_end ? 1 : -1;
    int err = dx - dy;
    for (;;) {
        Color& pixel = canvas.at(x, y);
        pixel = Opaque ? color : blend_color(pixel, color);
        if (x == x_end && y == y_end) break;
        const int err2 = 2 * err;
        if (err2 > -dy) {
            err -= dy;
            x += step_x;
        }
        if (err2 < dx) {
            err += dx;
            y += step_y;
        }
    }
}

// Cohen-Sutherland against the inclusive clip box, then the walk. The moved end points are
// truncated, so the clipped line may differ by a pixel from the visible part of the unclipped one.
void line(const Canvas& canvas, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Color color) {
    if (!canvas.can_draw(color)) return;
    const Box& clip = canvas.clip;
    const int64_t xmin = clip.x0, ymin = clip.y0, xmax = clip.x1 - 1, ymax = clip.y1 - 1;
    auto region = [&](int64_t x, int64_t y) {
        int code = x < xmin ? 1 : x > xmax ? 2 : 0;
        return code | (y < ymin ? 4 : y > ymax ? 8 : 0);
    };
    for (;;) {
        int c1 = region(x1, y1), c2 = region(x2, y2);
        if ((c1 | c2) == 0) break;
        if (c1 & c2) return;
        int out = c1 ? c1 : c2;
        int64_t x, y;
        // A bit set in one code only means the two end points differ in that coordinate, so none
        // of these divisions is by zero.
        if (out & 4) {
            x = x1 + muldiv(x2 - x1, ymin - y1, y2 - y1);
            y = ymin;
        } else if (out & 8) {
            x = x1 + muldiv(x2 - x1, ymax - y1, y2 - y1);
            y = ymax;
        } else if (out & 2) {
            y = y1 + muldiv(y2 - y1, xmax - x1, x2 - x1);
            x = xmax;
        } else {
            y = y1 + muldiv(y2 - y1, xmin - x1, x2 - x1);
            x = xmin;
        }
        if (c1) {
            x1 = x;
            y1 = y;
        } else {
            x2 = x;
            y2 = y;
        }
    }
    if ((color >> 24) == 255)
        walk_line<true>(canvas, int(x1), int(y1), int(x2), int(y2), color);
    else
        walk_line<false>(canvas, int(x1), int(y1), int(x2), int(y2), color);
}

// The up to four mirror images (cx +- x, cy +- y), each distinct point once.
void plot_four(const Canvas& canvas, int64_t cx, int64_t cy, int64_t x, int64_t y, Color color) {
    plot(canvas, cx + x, cy + y, color);
    if (x != 0) plot(canvas, cx - x, cy + y, color);
    if (y != 0) {
        plot(canvas, cx + x, cy - y, color);
        if (x != 0) plot(canvas, cx - x, cy - y, color);
    }
}

// The degenerate ellipses shared by the outline and the filled form. True when handled.
bool degenerate_ellipse(const Canvas& canvas, int64_t cx, int64_t cy, int64_t rx, int64_t ry, Color color) {
    if (rx < 0 || ry < 0) return true;
    if (rx == 0 && ry == 0) {
        plot(canvas, cx, cy, color);
        return true;
    }
    if (rx == 0) {
        line(canvas, cx, cy - ry, cx, cy + ry, color);
        return true;
    }
    if (ry == 0) {
        line(canvas, cx - rx, cy, cx + rx, cy, color);
        return true;
    }
    return false;
}

// True when no pixel of an ellipse outline can fall inside the clip, so a large outline that only
// surrounds or misses the frame costs nothing instead of a walk of its whole length. The midpoint
// walks plot within about a pixel of the true curve; scaling the ellipse about its centre by
// 1 -+ gap / min(rx, ry) moves every point of the curve at least `gap` inward or outward, so with a
// 3-pixel gap no plotted pixel lies inside the shrunk copy or outside the grown one. The clip is
// skipped when it lies beyond the bounding box, wholly outside the grown copy or wholly inside the
// shrunk one.
bool outline_misses_clip(const Box& clip, int64_t cx, int64_t cy, int64_t rx, int64_t ry) {
    const int64_t x0 = clip.x0 - cx, x1 = clip.x1 - 1 - cx;
    const int64_t y0 = clip.y0 - cy, y1 = clip.y1 - 1 - cy;
    if (x1 < -rx || x0 > rx || y1 < -ry || y0 > ry) return true;
    const double gap = 3.0, m = double(std::min(rx, ry));
    if (m < 1) return false;
    // Outside: the point of the clip nearest the centre, in coordinates where the grown copy is
    // the unit circle.
    const double grow = 1.0 + gap / m;
    const double nx = double(std::clamp<int64_t>(0, x0, x1)) / (grow * double(rx));
    const double ny = double(std::clamp<int64_t>(0, y0, y1)) / (grow * double(ry));
    if (nx * nx + ny * ny > 1.0 + 1e-9) return true;
    // Inside: the ellipse is convex, so the clip lies inside the shrunk copy when its corners do.
    if (m <= 2 * gap) return false;
    const double shrink = 1.0 - gap / m, sx = shrink * double(rx), sy = shrink * double(ry);
    for (int64_t dx : {x0, x1}) {
        for (int64_t dy : {y0, y1}) {
            const double u = double(dx) / sx, v = double(dy) / sy;
            if (u * u + v * v >= 1.0 - 1e-9) return false;
        }
    }
    return true;
}

}  // namespace

// ---- Spans and rectangles ----------------------------------------------------------------------

// An opaque colour is a plain fill.
void Canvas::fill_span(int64_t x1, int64_t x2, int64_t y, Color color) const {
    if (can_draw(color)) span(*this, x1, x2, y, color);
}

// Top and bottom spans, then the side columns between them. A rectangle one pixel high or wide
// blends its coinciding pixels twice.
void Canvas::draw_rect(int64_t x, int64_t y, int64_t w, int64_t h, Color color) const {
    if (w <= 0 || h <= 0 || !can_draw(color)) return;
    const int64_t right = x + w - 1, bottom = y + h - 1;
    span(*this, x, right, y, color);
    span(*this, x, right, bottom, color);
    int64_t first, last;
    clip_rows(clip, y + 1, bottom - 1, &first, &last);
    for (int64_t row_y = first; row_y <= last; ++row_y) {
        plot(*this, x, row_y, color);
        plot(*this, right, row_y, color);
    }
}

void Canvas::fill_rect(int64_t x, int64_t y, int64_t w, int64_t h, Color color) const {
    if (w <= 0 || h <= 0 || !can_draw(color)) return;
    const Box box = Box::of_size(x, y, w, h).intersect(clip);
    if (box.empty()) return;
    const size_t count = size_t(box.x1 - box.x0);
    Color* first = row(box.y0) + box.x0;
    if ((color >> 24) == 255) {
        store_fill_rows(first, stride, count, size_t(box.y1 - box.y0), color);
        return;
    }
    // Full-width rectangles are one contiguous block: one long run keeps the vector loop busy.
    if (count == stride) {
        blend_fill(first, count * size_t(box.y1 - box.y0), color);
        return;
    }
    blend_fill_rows(first, stride, count, size_t(box.y1 - box.y0), color);
}

// ---- Lines -------------------------------------------------------------------------------------

// Clipped once before walking.
void Canvas::draw_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Color color) const {
    line(*this, x1, y1, x2, y2, color);
}

// ---- Circles and ellipses ----------------------------------------------------------------------

namespace {

// The midpoint circle's y at step x, without walking there. The walk keeps the invariant
// d = (x + 1)^2 + y^2 - y - r^2 and so picks the largest y with y (y - 1) < r^2 - x^2, for as long
// as every earlier step had y >= x + 2 (a step then drops y by at most one). Valid for 0 <= x < r.
int64_t circle_y(int64_t r, int64_t x) {
    const i128 n = i128(r) * r - i128(x) * x;
    i128 y = i128(std::sqrt(double(n))) + 1;
    while (y * (y - 1) >= n) --y;
    while ((y + 1) * y < n) ++y;
    return int64_t(y);
}

// True when the walk can be started at step x from the closed form above.
bool circle_can_start_at(int64_t r, int64_t x) {
    return x == 0 || (x < r && circle_y(r, x - 1) >= x + 1);
}

}  // namespace

// Midpoint circle. Clips and blends; every outline pixel is plotted exactly once. A pixel inside
// the clip comes from a step whose x lies within the clip's columns or rows as seen from the
// centre, so only those steps are walked: a huge circle crossing the frame costs its visible part.
void Canvas::draw_circle(int64_t cx, int64_t cy, int64_t r, Color color) const {
    if (r < 0 || !can_draw(color) || outline_misses_clip(clip, cx, cy, r, r)) return;
    // The steps that can reach the clip: x within its columns (cx + x or cx - x) or rows.
    struct Window {
        int64_t lo, hi;
    } windows[4];
    int count = 0;
    auto add = [&](int64_t lo, int64_t hi) {
        lo = std::max<int64_t>(lo, 0);
        if (lo <= hi) windows[count++] = {lo, hi};
    };
    const int64_t left = clip.x0, right = clip.x1 - 1;
    const int64_t top = clip.y0, bottom = clip.y1 - 1;
    add(left - cx, right - cx);
    add(cx - right, cx - left);
    add(top - cy, bottom - cy);
    add(cy - bottom, cy - top);
    for (int i = 1; i < count; ++i) {  // by their first step; four at most
        for (int j = i; j > 0 && windows[j].lo < windows[j - 1].lo; --j)
            std::swap(windows[j], windows[j - 1]);
    }

    int64_t x = 0, y = r, d = 1 - r;
    for (int k = 0; k < count && x <= y; ++k) {
        if (x < windows[k].lo) {
            // Jump to the window, or as near it as the closed form allows (only the last few steps
            // before the diagonal are out of its reach).
            int64_t lo = x, hi = std::min(windows[k].lo, r);
            while (lo < hi) {
                const int64_t mid = lo + (hi - lo + 1) / 2;
                if (circle_can_start_at(r, mid))
                    lo = mid;
                else
                    hi = mid - 1;
            }
            if (lo > x) {
                x = lo;
                y = circle_y(r, x);
                d = int64_t((i128(x) + 1) * (x + 1) + i128(y) * y - y - i128(r) * r);
            }
        }
        for (; x <= y && x <= windows[k].hi; ++x) {
            if (x == 0) {
                // The axis points: four, or the centre alone for r = 0.
                plot_four(*this, cx, cy, 0, y, color);
                if (y != 0) {
                    plot(*this, cx + y, cy, color);
                    plot(*this, cx - y, cy, color);
                }
            } else if (x == y) {
                plot_four(*this, cx, cy, x, y, color);
            } else {
                plot_four(*this, cx, cy, x, y, color);
                plot_four(*this, cx, cy, y, x, color);
            }
            if (d < 0) {
                d += 2 * x + 3;
            } else {
                d += 2 * (x - y) + 5;
                --y;
            }
        }
    }
}

namespace {

// The double nearest an integer step term. Converting through int64_t gives the same value as
// converting the 128-bit integer (both round to nearest, ties to even), but is one instruction
// instead of a library call; it matters because the walk converts a term at every step.
inline double term_to_double(i128 v) {
    if (v >= i128(INT64_MIN) && v <= i128(INT64_MAX)) return double(int64_t(v));
    return double(v);
}

}  // namespace

// Midpoint ellipse: integer step terms, double decision values. Clips and blends; no point of one
// step is plotted twice. The decision values are doubles summed step by step, and for radii whose
// terms pass 2^53 their rounding depends on every earlier step, so no step can be skipped: the
// walk costs rx + ry steps (tens of seconds for radii near 2^31), even for a huge ellipse that
// only crosses the frame.
void Canvas::draw_ellipse(int64_t cx, int64_t cy, int64_t rx, int64_t ry, Color color) const {
    if (!can_draw(color)) return;
    if (degenerate_ellipse(*this, cx, cy, rx, ry, color)) return;
    if (outline_misses_clip(clip, cx, cy, rx, ry)) return;
    // Step terms grow to 2 * rx^2 * ry, beyond 64 bits for radii above about a million.
    const i128 A = i128(rx) * rx, B = i128(ry) * ry;
    int64_t x = 0, y = ry;
    i128 px = 0, py = 2 * A * ry;
    // Integer terms are summed exactly and converted once, as the step terms are.
    double d1 = double(B - i128(ry) * A) + 0.25 * double(A);
    for (;;) {
        plot_four(*this, cx, cy, x, y, color);
        ++x;
        px += 2 * B;
        if (d1 < 0) {
            d1 += term_to_double(px + B);
        } else {
            --y;
            py -= 2 * A;
            d1 += term_to_double(px + B - py);
        }
        if (px >= py) break;
    }
    double d2 = double(B) * (x + 0.5) * (x + 0.5) + double(A * (i128(y - 1) * (y - 1))) - double(A * B);
    while (y >= 0) {
        plot_four(*this, cx, cy, x, y, color);
        --y;
        py -= 2 * A;
        if (d2 > 0) {
            d2 += term_to_double(A - py);
        } else {
            ++x;
            px += 2 * B;
            d2 += term_to_double(px - py + A);
        }
    }
}

namespace {

// The half width of the row dy rows from the centre of an ellipse with radii rx, ry (ry2 = ry^2),
// rounded from the ellipse equation. Depends on dy only through dy^2, so rows above and below the
// centre share it.
inline int64_t ellipse_half_width(int64_t dy, int64_t rx, double ry2) {
    double t = 1.0 - double(dy) * double(dy) / ry2;
    if (t < 0) t = 0;
    return int64_t(std::sqrt(t) * rx + 0.5);
}

// The half widths of the last filled ellipse of moderate size on this thread, by distance from
// its centre row. Scripts fill many ellipses of one size (bullets, particles, dots), and the
// division and square root per row cost more than filling a small row.
constexpr int64_t kMaxCachedRadius = 1024;
struct HalfWidths {
    int64_t rx = -1, ry = -1;  // the radii the table holds, -1 while empty
    int32_t half[kMaxCachedRadius + 1];
};
thread_local HalfWidths last_half_widths;

// The table for (rx, ry), both at most kMaxCachedRadius, filled by the same rule as the uncached
// rows so that both give the same pixels.
const int32_t* half_widths(int64_t rx, int64_t ry) {
    HalfWidths& table = last_half_widths;
    if (table.rx != rx || table.ry != ry) {
        const double ry2 = double(ry) * double(ry);
        for (int64_t dy = 0; dy <= ry; ++dy) table.half[dy] = int32_t(ellipse_half_width(dy, rx, ry2));
        table.rx = rx;
        table.ry = ry;
    }
    return table.half;
}

// Rows [first, last] of the ellipse, each span cut to the clip's columns; one loop per blending mode.
template <bool Opaque, class Half>
void fill_ellipse_rows(const Canvas& canvas, int64_t cx, int64_t cy, int64_t first, int64_t last,
                       Half&& half_of, Color color) {
    const int64_t left = canvas.clip.x0, right = canvas.clip.x1;
    for (int64_t row = first; row <= last; ++row) {
        const int64_t half = half_of(row - cy);
        const int64_t x0 = std::max(cx - half, left), x1 = std::min(cx + half + 1, right);
        if (x0 >= x1) continue;
        Color* run = canvas.row(row) + x0;
        if (Opaque)
            std::fill_n(run, size_t(x1 - x0), color);
        else
            blend_fill(run, size_t(x1 - x0), color);
    }
}

}  // namespace

// One span per row, half width rounded from the ellipse equation. Clips and blends each pixel once.
void Canvas::fill_ellipse(int64_t cx, int64_t cy, int64_t rx, int64_t ry, Color color) const {
    if (!can_draw(color)) return;
    if (degenerate_ellipse(*this, cx, cy, rx, ry, color)) return;
    int64_t first, last;
    clip_rows(clip, cy - ry, cy + ry, &first, &last);
    if (first > last) return;
    const bool opaque = (color >> 24) == 255;
    if (rx <= kMaxCachedRadius && ry <= kMaxCachedRadius) {
        const int32_t* table = half_widths(rx, ry);
        auto half_of = [table](int64_t dy) { return int64_t(table[dy < 0 ? -dy : dy]); };
        if (opaque)
            fill_ellipse_rows<true>(*this, cx, cy, first, last, half_of, color);
        else
            fill_ellipse_rows<false>(*this, cx, cy, first, last, half_of, color);
        return;
    }
    const double ry2 = double(ry) * double(ry);
    auto half_of = [rx, ry2](int64_t dy) { return ellipse_half_width(dy, rx, ry2); };
    if (opaque)
        fill_ellipse_rows<true>(*this, cx, cy, first, last, half_of, color);
    else
        fill_ellipse_rows<false>(*this, cx, cy, first, last, half_of, color);
}

// ---- Triangles ---------------------------------------------------------------------------------

// Three lines, 1-2, 2-3, 3-1. Clips and blends; shared corners are blended twice.
void Canvas::draw_triangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3,
                           Color color) const {
    line(*this, x1, y1, x2, y2, color);
    line(*this, x2, y2, x3, y3, color);
    line(*this, x3, y3, x1, y1, color);
}

// Scanline fill between the long edge (top to bottom) and the two short edges. Clips and blends;
// each pixel is written once.
void Canvas::fill_triangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3,
                           Color color) const {
    if (!can_draw(color)) return;
    struct Point {
        int64_t x, y;
    } v[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
    // A stable sort by y of three vertices, by swaps: std::stable_sort would allocate a buffer.
    if (v[1].y < v[0].y) std::swap(v[0], v[1]);
    if (v[2].y < v[1].y) std::swap(v[1], v[2]);
    if (v[1].y < v[0].y) std::swap(v[0], v[1]);
    const int64_t tx = v[0].x, ty = v[0].y, mx = v[1].x, my = v[1].y, bx = v[2].x, by = v[2].y;
    if (ty == by) {
        span(*this, std::min({tx, mx, bx}), std::max({tx, mx, bx}), ty, color);
        return;
    }
    int64_t first, last;
    clip_rows(clip, ty, by, &first, &last);
    for (int64_t y = first; y <= last; ++y) {
        const int64_t xl = tx + muldiv(bx - tx, y - ty, by - ty);
        int64_t xs;
        if (y < my)
            xs = tx + muldiv(y - ty, mx - tx, my - ty);
        else
            xs = by == my ? mx : mx + muldiv(bx - mx, y - my, by - my);
        span(*this, xs, xl, y, color);
    }
}

// ---- Script methods ----------------------------------------------------------------------------
// The engine's shapes are the canvas's, drawn into the framebuffer inside ClipRect.

void Vandrel::fill_span(int x1, int x2, int y, Color color) {
    canvas().fill_span(x1, x2, y, color);
}

void Vandrel::draw_line(int x1, int y1, int x2, int y2, Color color) {
    canvas().draw_line(x1, y1, x2, y2, color);
}

void Vandrel::draw_rect(int x, int y, int w, int h, Color color) {
    canvas().draw_rect(x, y, w, h, color);
}

void Vandrel::fill_rect(int x, int y, int w, int h, Color color) {
    canvas().fill_rect(x, y, w, h, color);
}

void Vandrel::draw_circle(int cx, int cy, int r, Color color) {
    canvas().draw_circle(cx, cy, r, color);
}

void Vandrel::fill_circle(int cx, int cy, int r, Color color) {
    canvas().fill_ellipse(cx, cy, r, r, color);
}

void Vandrel::draw_ellipse(int cx, int cy, int rx, int ry, Color color) {
    canvas().draw_ellipse(cx, cy, rx, ry, color);
}

void Vandrel::fill_ellipse(int cx, int cy, int rx, int ry, Color color) {
    canvas().fill_ellipse(cx, cy, rx, ry, color);
}

void Vandrel::draw_triangle(int x1, int y1, int x2, int y2, int x3, int y3, Color color) {
    canvas().draw_triangle(x1, y1, x2, y2, x3, y3, color);
}

void Vandrel::fill_triangle(int x1, int y1, int x2, int y2, int x3, int y3, Color color) {
    canvas().fill_triangle(x1, y1, x2, y2, x3, y3, color);
}
