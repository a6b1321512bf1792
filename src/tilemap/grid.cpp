// The grid helpers: a ruled grid and one filled cell, drawn with the shape rasterizer.
#include <algorithm>

#include "draw/canvas.h"
#include "engine.h"
#include "util/util.h"

namespace {

// Grid coordinates are formed in 64 bits and drawn through the canvas's 64-bit writers, so a grid
// reaching past the 32-bit range is drawn exactly where it lies.
int64_t ceil_div(int64_t a, int64_t b) {
    return -floor_div(-a, b);
}

// A pixel blended again and again with one colour settles within 256 blends: each channel moves
// toward the source by at least one step or not at all, and the alpha is 255 after the first.
// More coinciding lines than this change nothing.
constexpr int64_t kBlendsToSettle = 256;

// The indexes i in 0..count whose line start + i * step lies in [lo, hi]: an axis-aligned line
// elsewhere draws nothing, so a huge grid costs only its visible lines. A step of 0 puts every
// line in the same place; as many of those are drawn as can still change a pixel.
void visible_lines(int64_t start, int64_t step, int64_t count, int64_t lo, int64_t hi, int64_t* first,
                   int64_t* last) {
    if (step == 0) {
        const bool inside = start >= lo && start <= hi;
        *first = 0;
        *last = inside ? std::min(count, kBlendsToSettle) : -1;
        return;
    }
    if (step < 0) {  // mirror so the step is positive
        start = -start;
        step = -step;
        std::swap(lo, hi);
        lo = -lo;
        hi = -hi;
    }
    *first = std::max<int64_t>(0, ceil_div(lo - start, step));
    *last = std::min<int64_t>(count, floor_div(hi - start, step));
}

}  // namespace

// A ruled grid of rows x cols cells through draw_line: rows + 1 horizontal lines, then cols + 1
// vertical ones. Clips and blends as draw_line does.
void Vandrel::draw_grid(int x, int y, int rows, int cols, int cell_size, Color color) {
    const int64_t cs = cell_size;
    const int64_t right = x + int64_t(cols) * cs, bottom = y + int64_t(rows) * cs;
    const vandrel::Canvas target = canvas();
    if (target.clip.empty()) return;
    int64_t first, last;
    if (rows >= 0) {
        visible_lines(y, cs, rows, target.clip.y0, target.clip.y1 - 1, &first, &last);
        for (int64_t i = first; i <= last; ++i) target.draw_line(x, y + i * cs, right, y + i * cs, color);
    }
    if (cols >= 0) {
        visible_lines(x, cs, cols, target.clip.x0, target.clip.x1 - 1, &first, &last);
        for (int64_t j = first; j <= last; ++j) target.draw_line(x + j * cs, y, x + j * cs, bottom, color);
    }
}

// Fills the inside of one grid cell, leaving its top and left grid lines alone (the right and
// bottom lines belong to the neighbouring cells). Clips and blends as fill_rect does.
void Vandrel::fill_cell(int grid_x, int grid_y, int row, int col, int cell_size, Color color) {
    canvas().fill_rect(grid_x + int64_t(col) * cell_size + 1, grid_y + int64_t(row) * cell_size + 1,
                       int64_t(cell_size) - 1, int64_t(cell_size) - 1, color);
}
