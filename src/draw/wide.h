// Drawing at 64-bit coordinates. The engine's drawing methods are these entry points called with
// int32 arguments; the widgets and the grid helpers call them directly, because they place their
// parts by sums of script-sized positions and sizes (x + w - 1, y + i * cell_size, ...) that need
// not fit in int32. Every pixel that could be drawn lies inside the clip, so no coordinate is ever
// narrowed. Radii and sizes are expected within int32; positions may lie anywhere a sum of a few
// int32 values reaches.
#pragma once

#include <cstdint>

#include "engine.h"

namespace wide {

void fill_span(Vandrel& e, int64_t x1, int64_t x2, int64_t y, Color color);
void fill_rect(Vandrel& e, int64_t x, int64_t y, int64_t w, int64_t h, Color color);
void draw_rect(Vandrel& e, int64_t x, int64_t y, int64_t w, int64_t h, Color color);
void draw_line(Vandrel& e, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Color color);
void draw_circle(Vandrel& e, int64_t cx, int64_t cy, int64_t r, Color color);
void fill_ellipse(Vandrel& e, int64_t cx, int64_t cy, int64_t rx, int64_t ry, Color color);
void fill_triangle(Vandrel& e, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3,
                   Color color);
void draw_text(Vandrel& e, int64_t x, int64_t y, const char* text, Color color);

}  // namespace wide
