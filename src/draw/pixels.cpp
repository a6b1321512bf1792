// Framebuffer pixels: single pixels, the clip rectangle, clear, and BMP screenshots.
//
// Every writer here tolerates a missing framebuffer (before open or after a failed one). The clip
// rectangle is either inside the frame with a positive size or all zero; keeping that invariant
// in set_clip is what lets the other writers trust it without re-checking the frame bounds.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "blend.h"
#include "engine.h"

// One pixel. Clips to ClipRect and blends.
void Vandrel::blend_pixel(int x, int y, Color color) {
    if (!framebuffer || (color >> 24) == 0) return;
    // Subtractions after the lower-bound tests cannot overflow: x >= clip.x >= 0.
    if (x < clip.x || y < clip.y || x - clip.x >= clip.w || y - clip.y >= clip.h) return;
    Color& p = framebuffer[size_t(y) * size_t(width) + size_t(x)];
    p = blend_color(p, color);
}

void Vandrel::set_pixel(int x, int y, Color color) {
    blend_pixel(x, y, color);
}

// Ignores the clip: reading is not drawing.
Color Vandrel::get_pixel(int x, int y) const {
    if (!framebuffer || x < 0 || y < 0 || x >= width || y >= height) return 0;
    return framebuffer[size_t(y) * size_t(width) + size_t(x)];
}

void Vandrel::set_clip(int x, int y, int w, int h) {
    clip = Rect{};
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0) return;
    int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(width, int64_t(x) + w);
    if (x0 >= x1) return;
    int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(height, int64_t(y) + h);
    if (y0 >= y1) return;
    clip = Rect{int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
}

void Vandrel::clear_clip() {
    clip = (width > 0 && height > 0) ? Rect{0, 0, width, height} : Rect{};
}

void Vandrel::get_clip(int* x, int* y, int* w, int* h) const {
    if (x) *x = clip.x;
    if (y) *y = clip.y;
    if (w) *w = clip.w;
    if (h) *h = clip.h;
}

// Fills the clip rectangle, alpha included, without blending. The first row is filled and then
// copied down, which runs at memcpy speed instead of a per-pixel store loop per row.
void Vandrel::clear(Color color) {
    if (!framebuffer || clip.w <= 0 || clip.h <= 0) return;
    const size_t stride = size_t(width);
    Color* first = framebuffer.get() + size_t(clip.y) * stride + size_t(clip.x);
    std::fill_n(first, size_t(clip.w), color);
    const size_t bytes = size_t(clip.w) * sizeof(Color);
    Color* row = first;
    for (int32_t r = 1; r < clip.h; ++r) {
        row += stride;
        std::memcpy(row, first, bytes);
    }
}

namespace {

void put_u16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void put_u32(unsigned char* p, uint32_t v) {
    put_u16(p, v);
    put_u16(p + 2, v >> 16);
}

}  // namespace

// Uncompressed 24-bit BMP, rows bottom-up and padded to 4 bytes. Ignores the clip. Failures are
// silent; a write that fails part-way leaves the partial file behind.
void Vandrel::screenshot(const char* filename) {
    if (!filename || !framebuffer || width < 1 || height < 1) return;
    SDL_RWops* file = SDL_RWFromFile(filename, "wb");
    if (!file) return;

    const uint32_t row_bytes = (3u * uint32_t(width) + 3u) & ~3u;
    const uint32_t image_bytes = row_bytes * uint32_t(height);

    unsigned char file_header[14] = {'B', 'M'};
    put_u32(file_header + 2, image_bytes + 54);
    put_u32(file_header + 10, 54);
    unsigned char info_header[40] = {};
    put_u32(info_header + 0, 40);
    put_u32(info_header + 4, uint32_t(width));
    put_u32(info_header + 8, uint32_t(height));
    put_u16(info_header + 12, 1);
    put_u16(info_header + 14, 24);
    put_u32(info_header + 20, image_bytes);
    if (SDL_RWwrite(file, file_header, sizeof file_header, 1) != 1 ||
        SDL_RWwrite(file, info_header, sizeof info_header, 1) != 1) {
        SDL_RWclose(file);
        return;
    }

    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[row_bytes]);
    if (!row) {
        SDL_RWclose(file);
        return;
    }
    for (int32_t y = height - 1; y >= 0; --y) {
        std::memset(row.get(), 0, row_bytes);
        const Color* src = framebuffer.get() + size_t(y) * size_t(width);
        unsigned char* out = row.get();
        for (int32_t x = 0; x < width; ++x, out += 3) {
            out[0] = static_cast<unsigned char>(src[x]);
            out[1] = static_cast<unsigned char>(src[x] >> 8);
            out[2] = static_cast<unsigned char>(src[x] >> 16);
        }
        if (SDL_RWwrite(file, row.get(), row_bytes, 1) != 1) break;
    }
    row.reset();
    SDL_RWclose(file);
}
