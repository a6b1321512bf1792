// Shape rasterizer: spans, lines, rectangles, circles, ellipses and triangles.
//
// Sections: spans and rectangles; lines; circles and ellipses; triangles.
// Outlines plot through blend_pixel, which clips per pixel; filled shapes go row by row through
// fill_span, which clips each row once and hands the run to the bulk blender. The exact pixel sets
// (rounding, degenerate cases, pixels plotted twice) are relied on by the widgets, so each
// algorithm keeps its arithmetic exactly as written, 64-bit where products can overflow.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "blend.h"
#include "engine.h"

// ---- Spans and rectangles ----------------------------------------------------------------------

// One horizontal run on row y. Both ends included, in either order. Clips to ClipRect and blends
// (an opaque colour is a plain fill).
void Vandrel::fill_span(int x1, int x2, int y, Color color) {
    if (!framebuffer || clip.w <= 0 || clip.h <= 0) return;
    if (y < clip.y || y - clip.y >= clip.h) return;
    int64_t lo = std::max<int64_t>(std::min(x1, x2), clip.x);
    int64_t hi = std::min<int64_t>(std::max(x1, x2), int64_t(clip.x) + clip.w - 1);
    if (lo > hi) return;
    blend_fill(framebuffer.get() + size_t(y) * size_t(width) + size_t(lo), size_t(hi - lo + 1), color);
}
