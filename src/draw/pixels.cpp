// Pixels: the canvas's single-pixel, clip-fill and image writers; the framebuffer's clip
// rectangle, clear and BMP screenshots.
//
// Every writer here tolerates a missing framebuffer (before open or after a failed one). The clip
// rectangle is either inside the frame with a positive size or all zero; keeping that invariant
// in set_clip is what lets the canvas trust it without re-checking the frame bounds.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "draw/blend.h"
#include "draw/canvas.h"
#include "engine.h"
#include "platform/platform.h"
#include "util/file_replace.h"

// ---- Writers over any canvas ------------------------------------------------------------------

void vandrel::Canvas::blend_point(int64_t x, int64_t y, Color color) const {
    if (!pixels || (color >> 24) == 0 || !clip.contains(x, y)) return;
    Color& pixel = at(x, y);
    pixel = blend_color(pixel, color);
}

// The first row is filled and then copied down, which runs at memcpy speed instead of a per-pixel
// store loop per row.
void vandrel::Canvas::fill_clip(Color color) const {
    if (!ready()) return;
    store_fill_rows(row(clip.y0) + clip.x0, stride, size_t(clip.x1 - clip.x0), size_t(clip.y1 - clip.y0),
                    color);
}

namespace {

// Calls put(dst, src, n) for each visible row of a w x h image placed at (x, y).
template <class Put>
void each_image_row(const vandrel::Canvas& canvas, const Color* src, size_t src_stride, int64_t w, int64_t h,
                    int64_t x, int64_t y, Put put) {
    if (!canvas.ready() || w <= 0 || h <= 0) return;
    const vandrel::Box visible = vandrel::Box::of_size(x, y, w, h).intersect(canvas.clip);
    if (visible.empty()) return;
    const size_t count = size_t(visible.x1 - visible.x0);
    const Color* from = src + size_t(visible.y0 - y) * src_stride + size_t(visible.x0 - x);
    for (int64_t row = visible.y0; row < visible.y1; ++row, from += src_stride) {
        put(canvas.row(row) + visible.x0, from, count);
    }
}

}  // namespace

void vandrel::Canvas::blend_image(const Color* src, size_t src_stride, int64_t w, int64_t h, int64_t x,
                                  int64_t y) const {
    each_image_row(*this, src, src_stride, w, h, x, y,
                   [](Color* dst, const Color* from, size_t count) { blend_copy(dst, from, count); });
}

void vandrel::Canvas::copy_image(const Color* src, size_t src_stride, int64_t w, int64_t h, int64_t x,
                                 int64_t y) const {
    each_image_row(*this, src, src_stride, w, h, x, y, [](Color* dst, const Color* from, size_t count) {
        std::memcpy(dst, from, count * sizeof(Color));
    });
}

// ---- Script methods ----------------------------------------------------------------------------

// One pixel. Clips to ClipRect and blends.
void Vandrel::blend_pixel(int x, int y, Color color) {
    canvas().blend_point(x, y, color);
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
    if (w <= 0 || h <= 0) return;
    const vandrel::Box frame = vandrel::Box::of_size(0, 0, width, height);
    const vandrel::Box box = vandrel::Box::of_size(x, y, w, h).intersect(frame);
    if (box.empty()) return;
    clip = Rect{int32_t(box.x0), int32_t(box.y0), int32_t(box.x1 - box.x0), int32_t(box.y1 - box.y0)};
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

// Fills the clip rectangle, alpha included, without blending.
void Vandrel::clear(Color color) {
    canvas().fill_clip(color);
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

void Vandrel::screenshot(const char* filename) {
    (void)write_screenshot(filename);
}

// Uncompressed 24-bit BMP, rows bottom-up and padded to 4 bytes. Ignores the clip. The file is
// written through a replacement (util/file_replace.h): a full disk or a kill leaves the old file.
int Vandrel::write_screenshot(const char* filename) {
    if (!filename || !framebuffer || width < 1 || height < 1) return EINVAL;
    FileReplacement file(filename);
    if (!file.ok()) return file.error();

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
    file.write(file_header, sizeof file_header);
    file.write(info_header, sizeof info_header);

    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[row_bytes]);
    if (!row) return ENOMEM;
    for (int32_t y = height - 1; y >= 0 && file.ok(); --y) {
        std::memset(row.get(), 0, row_bytes);
        const Color* src = framebuffer.get() + size_t(y) * size_t(width);
        unsigned char* out = row.get();
        for (int32_t x = 0; x < width; ++x, out += 3) {
            out[0] = static_cast<unsigned char>(src[x]);
            out[1] = static_cast<unsigned char>(src[x] >> 8);
            out[2] = static_cast<unsigned char>(src[x] >> 16);
        }
        file.write(row.get(), row_bytes);
    }
    if (!file.commit()) return file.error();
    vandrel::platform::offer_file(filename);
    return 0;
}
