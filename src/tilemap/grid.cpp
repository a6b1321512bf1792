// The grid helpers: a ruled grid and one filled cell, drawn with the shape rasterizer.
#include <algorithm>

#include "engine.h"

namespace {

// Grid coordinates are formed in 64 bits. A coordinate beyond the 32-bit range lies far outside
// any frame, so pinning it to the range leaves an axis-aligned line or a cell rectangle exactly
// as visible (that is, not at all) as it was.
int pin(int64_t v) {
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// A ruled grid of rows x cols cells through draw_line: rows + 1 horizontal lines, then cols + 1
// vertical ones. Clips and blends as draw_line does.
void Vandrel::draw_grid(int x, int y, int rows, int cols, int cell_size, Color color) {
    const int64_t cs = cell_size;
    const int64_t right = x + int64_t(cols) * cs, bottom = y + int64_t(rows) * cs;
    if (rows >= 0) {
        for (int64_t i = 0; i <= rows; ++i) draw_line(x, pin(y + i * cs), pin(right), pin(y + i * cs), color);
    }
    if (cols >= 0) {
        for (int64_t j = 0; j <= cols; ++j)
            draw_line(pin(x + j * cs), y, pin(x + j * cs), pin(bottom), color);
    }
}

// Fills the inside of one grid cell, leaving its top and left grid lines alone (the right and
// bottom lines belong to the neighbouring cells). Clips and blends as fill_rect does.
void Vandrel::fill_cell(int grid_x, int grid_y, int row, int col, int cell_size, Color color) {
    fill_rect(pin(grid_x + int64_t(col) * cell_size + 1), pin(grid_y + int64_t(row) * cell_size + 1),
              pin(int64_t(cell_size) - 1), pin(int64_t(cell_size) - 1), color);
}
