// A drawing target: a block of pixels, its row stride and the box that drawing may touch. Every
// writer of the library (spans, lines, shapes, glyphs, surface composites, tile copies and the
// sprite blitters) draws into a Canvas, so the same code draws into the engine's framebuffer, a
// sprite's pixels or a plain test buffer, and the clip rule lives in one place: Box::intersect.
//
// Coordinates are 64-bit. Widgets and grid helpers place their parts by sums of script-sized
// positions and sizes (x + w - 1, y + i * cell_size, ...) that need not fit in int32; every pixel
// that could be drawn lies inside the clip, so no coordinate is ever narrowed before that test.
// Radii and sizes are expected within int32; positions may lie anywhere a sum of a few int32
// values reaches.
//
// Free of SDL and of the engine: tests include it alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/constants.h"

namespace vandrel {

// A half-open box [x0, x1) x [y0, y1). Empty when it has no pixel.
struct Box {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    static Box of_size(int64_t x, int64_t y, int64_t w, int64_t h) { return Box{x, y, x + w, y + h}; }
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool contains(int64_t x, int64_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    // The one clip rule: the pixels that lie in both boxes.
    Box intersect(const Box& other) const {
        return Box{std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1),
                   std::min(y1, other.y1)};
    }
};

// A vertex of a polygon, in whole pixels.
struct Point {
    int32_t x = 0, y = 0;
};

// Pixels, stride and clip. The clip must lie inside the buffer; an empty clip, or no pixels,
// makes every writer a no-op. Writers blend by blend_color (src/draw/blend.h) unless they say
// otherwise. A Canvas does not own its pixels and is cheap to copy.
struct Canvas {
    Color* pixels = nullptr;  // row 0 at the top
    size_t stride = 0;        // pixels from one row to the next
    Box clip;                 // where drawing may land

    // A canvas over a whole width x height buffer.
    static Canvas whole(Color* pixels, int64_t width, int64_t height) {
        return Canvas{pixels, size_t(width), Box::of_size(0, 0, width, height)};
    }

    bool ready() const { return pixels != nullptr && !clip.empty(); }
    // False when nothing a drawing call could do would show: no pixels, an empty clip or alpha 0.
    // Outlines check it first so that hidden calls do not walk their outline at all.
    bool can_draw(Color color) const { return ready() && (color >> 24) != 0; }
    // Only for coordinates inside the clip. Signed offsets: a shifted canvas (seen_from) has
    // coordinates below zero inside its clip.
    Color* row(int64_t y) const { return pixels + ptrdiff_t(y) * ptrdiff_t(stride); }
    Color& at(int64_t x, int64_t y) const { return row(y)[ptrdiff_t(x)]; }

    // The same pixels and clip in coordinates moved by (dx, dy): drawing at (x, y) into the
    // result lands where drawing at (x - dx, y - dy) lands here, pixel for pixel, since every
    // writer's arithmetic depends only on differences between its coordinates and the clip's. The
    // base is moved as an address: only coordinates inside the moved clip are ever turned into
    // pointers, and those lie in the buffer. |dx| and |dy| up to 2^30 keep clipped coordinates
    // within 32 bits, which some writers narrow to.
    Canvas seen_from(int64_t dx, int64_t dy) const {
        const intptr_t shift = intptr_t(dy * int64_t(stride) + dx) * intptr_t(sizeof(Color));
        return Canvas{reinterpret_cast<Color*>(reinterpret_cast<intptr_t>(pixels) - shift), stride,
                      Box{clip.x0 + dx, clip.y0 + dy, clip.x1 + dx, clip.y1 + dy}};
    }

    // ---- Pixels and images (src/draw/pixels.cpp) ---------------------------------------------
    // One pixel. Clips and blends.
    void blend_point(int64_t x, int64_t y, Color color) const;
    // Every pixel of the clip set to color, alpha included, unblended.
    void fill_clip(Color color) const;
    // A w x h image whose rows lie src_stride pixels apart, top-left corner at (x, y). Clips;
    // blend_image blends each pixel by its own alpha, copy_image stores the pixels raw.
    void blend_image(const Color* src, size_t src_stride, int64_t w, int64_t h, int64_t x, int64_t y) const;
    void copy_image(const Color* src, size_t src_stride, int64_t w, int64_t h, int64_t x, int64_t y) const;

    // ---- Shapes (src/draw/shapes.cpp) --------------------------------------------------------
    // All clip and blend. "Both ends included" where two end points are given.
    void fill_span(int64_t x1, int64_t x2, int64_t y, Color color) const;           // in either order
    void fill_rect(int64_t x, int64_t y, int64_t w, int64_t h, Color color) const;  // right, bottom excluded
    void draw_rect(int64_t x, int64_t y, int64_t w, int64_t h, Color color) const;
    void draw_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Color color) const;
    void draw_circle(int64_t cx, int64_t cy, int64_t r, Color color) const;
    void draw_ellipse(int64_t cx, int64_t cy, int64_t rx, int64_t ry, Color color) const;
    void fill_ellipse(int64_t cx, int64_t cy, int64_t rx, int64_t ry, Color color) const;
    void draw_triangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3,
                       Color color) const;
    void fill_triangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3,
                       Color color) const;

    // ---- Polygons (src/draw/polygon.cpp) -----------------------------------------------------
    // Closed: the last point joins the first. Both clip and blend, and write each pixel once, so
    // translucent colours show no darker corners or crossings.
    void draw_polygon(const Point* points, size_t count, Color color) const;
    void fill_polygon(const Point* points, size_t count, Color color) const;

    // ---- Built-in bitmap font (src/draw/bitmap_font.cpp) -------------------------------------
    // Top-left of the first 8 x 8 cell at (x, y); set glyph bits only, no background.
    void draw_text(int64_t x, int64_t y, const char* text, Color color) const;
    // Cells of w x h pixels: cell row i shows font row map_y[i] (h entries), cell column j font
    // column map_x[j] (w entries); lines h + h / 4 apart.
    void draw_text_scaled(int64_t x, int64_t y, const char* text, Color color, int w, int h,
                          const int32_t* map_x, const int32_t* map_y) const;
};

}  // namespace vandrel
