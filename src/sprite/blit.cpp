// Sprite drawing. Everything reduces to three blitters over a canvas (sprite/blit.h), each of which
// clips once and treats every source pixel by the sprite pixel rule (colour key skipped,
// SPRITE_ALPHA blended, otherwise stored raw with its alpha byte):
//   1. blit_region: visible ranges computed once, plain rows as one memcpy each, unmirrored rows
//      with a pixel rule by the sprite's spans (sprite/spans.h), mirrored ones through the row
//      kernels;
//   2. blit_scaled: nearest neighbour through a column table;
//   3. blit_rotated: inverse mapping, each row's run of columns that sample inside the source found
//      exactly, the coordinates stepped along it but rounded exactly as if computed from scratch
//      (sprite/rotate_rows.h).
// The script methods at the end pick a blitter and a source region.
#include "sprite/blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "draw/blend.h"
#include "engine.h"
#include "sprite/key_rows.h"
#include "sprite/rotate_rows.h"
#include "sprite/spans.h"

using vandrel::Box;
using vandrel::Canvas;

namespace {

using vandrel::kSpriteAlpha;
using vandrel::kSpriteColorKey;
using vandrel::kSpriteFlipH;
using vandrel::kSpriteFlipV;
using vandrel::kSpritePixelRule;

// Calls f with the colour-key and alpha flags as compile-time constants, so that the per-pixel
// loops carry no branch on flags that are fixed for the whole call.
template <class F>
void with_pixel_rule(int flags, F&& f) {
    using T = std::true_type;
    using N = std::false_type;
    switch (flags & kSpritePixelRule) {
        case 0:
            f(N{}, N{});
            break;
        case kSpriteColorKey:
            f(T{}, N{});
            break;
        case kSpriteAlpha:
            f(N{}, T{});
            break;
        default:
            f(T{}, T{});
            break;
    }
}

// The sprite pixel rule for one destination pixel.
template <bool Key, bool Alpha>
inline void put_pixel(Color* dst, Color p, Color key) {
    if (Key && p == key) return;
    *dst = Alpha ? blend_color(*dst, p) : p;
}

// ---- Region blit rows ---------------------------------------------------------------------------
// Each takes n destination pixels and the source pixel for the first of them; `step` is +1, or -1
// when the row is mirrored.

void copy_row_reversed(Color* dst, const Color* src, size_t n) {
    for (size_t k = 0; k < n; ++k) dst[k] = *(src - k);
}

}  // namespace

// The visible part is where three boxes meet: the requested region on screen, the clip, and the
// screen positions whose source pixel lies inside the sprite (a mirrored region reads column
// sx + sw - 1 - i for offset i, which moves that box).
void vandrel::blit_region(const Canvas& target, const SpriteSlot& sprite, int64_t x, int64_t y, int sx,
                          int sy, int sw, int sh, int flags) {
    if (!target.ready() || sw <= 0 || sh <= 0) return;
    const bool flip_h = flags & kSpriteFlipH, flip_v = flags & kSpriteFlipV;
    const int64_t source_x = flip_h ? x + sx + sw - sprite.width : x - sx;
    const int64_t source_y = flip_v ? y + sy + sh - sprite.height : y - sy;
    const Box visible = Box::of_size(x, y, sw, sh)
                            .intersect(target.clip)
                            .intersect(Box::of_size(source_x, source_y, sprite.width, sprite.height));
    if (visible.empty()) return;
    const int64_t i0 = visible.x0 - x, j0 = visible.y0 - y, j1 = visible.y1 - y;

    const size_t n = size_t(visible.x1 - visible.x0);
    const int step = flip_h ? -1 : 1;
    const int64_t first_col = flip_h ? int64_t(sx) + sw - 1 - i0 : int64_t(sx) + i0;
    const Color key = sprite.color_key;
    const int64_t sprite_width = sprite.width;
    const int64_t first_row = flip_v ? int64_t(sy) + sh - 1 - j0 : int64_t(sy) + j0;

    // The rows below the first lie a fixed distance apart in both images. The row loops walk
    // pointers held in locals: every store a row makes could alias a field read through a reference,
    // which would then be read again for every row.
    Color* dst = target.row(y + j0) + visible.x0;
    const Color* src = sprite.pixels.get() + first_row * sprite_width + first_col;
    const ptrdiff_t dst_stride = ptrdiff_t(target.stride);
    const ptrdiff_t src_stride = flip_v ? -ptrdiff_t(sprite_width) : ptrdiff_t(sprite_width);
    const size_t rows = size_t(j1 - j0);
    const KeyBlock block{dst, dst_stride, src, src_stride, n, rows};

    const int rule = flags & kSpritePixelRule;
    if (rule == 0) {
        for (size_t r = 0; r < rows; ++r, dst += dst_stride, src += src_stride) {
            if (flip_h) {
                copy_row_reversed(dst, src, n);
            } else {
                std::memcpy(dst, src, n * sizeof(Color));
            }
        }
        return;
    }
    // Unmirrored rows go by the sprite's spans: whole runs copied or skipped, the rest by the rule.
    if (!flip_h && draw_spans(sprite, rule, dst, dst_stride, first_row, flip_v ? -1 : 1, rows, first_col, n))
        return;
    switch (rule) {
        case kSpriteColorKey:
            key_copy_block(block, key, step);
            break;
        case kSpriteAlpha:
            // Through the keyed blend with key 0x00000000: that pixel has alpha 0, which the blend
            // leaves alone anyway, so the key changes nothing.
            key_blend_block(block, 0u, step);
            break;
        default:
            key_blend_block(block, key, step);
            break;
    }
}

// ---- Scaled blit --------------------------------------------------------------------------------

// Nearest neighbour from (sx, sy, sw, sh) to (x, y, w, h). Clips to ClipRect; every pixel follows
// the sprite pixel rule (no raw-row shortcut, since source columns repeat or skip).
void vandrel::blit_scaled(const Canvas& target, const SpriteSlot& sprite, int x, int y, int sx, int sy,
                          int sw, int sh, int w, int h, int flags) {
    if (!target.ready() || sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
    const bool flip_h = flags & kSpriteFlipH, flip_v = flags & kSpriteFlipV;
    const Box visible = Box::of_size(x, y, w, h).intersect(target.clip);
    if (visible.empty()) return;
    const int64_t x0 = visible.x0, x1 = visible.x1, y0 = visible.y0, y1 = visible.y1;

    // Source column of every visible destination column. Source columns move monotonically with
    // the destination, so those inside the sprite form one contiguous run [k0, k1).
    const size_t n = size_t(x1 - x0);
    // The table is kept between calls (a game scales many sprites a frame); n is at most the clip's
    // width, so it stays small.
    thread_local std::vector<int32_t> columns;
    try {
        if (columns.size() < n) columns.resize(n);
    } catch (const std::bad_alloc&) {
        return;
    }
    size_t k0 = n, k1 = 0;
    for (size_t k = 0; k < n; ++k) {
        const int64_t p = (x0 + int64_t(k) - x) * sw / w;
        const int64_t col = flip_h ? int64_t(sx) + sw - p - 1 : int64_t(sx) + p;
        if (col < 0 || col >= sprite.width) continue;
        columns[k] = int32_t(col);
        k0 = std::min(k0, k);
        k1 = k + 1;
    }
    if (k0 >= k1) return;

    const Color key = sprite.color_key;
    const int32_t* column = columns.data();
    with_pixel_rule(flags, [&](auto key_on, auto alpha_on) {
        constexpr bool kRaw = !decltype(key_on)::value && !decltype(alpha_on)::value;
        int64_t last_row = -1;
        const Color* last_dst = nullptr;
        for (int64_t dst_y = y0; dst_y < y1; ++dst_y) {
            const int64_t q = int64_t(sh) * (dst_y - y) / h;
            const int64_t row = flip_v ? int64_t(sy) + sh - q - 1 : int64_t(sy) + q;
            if (row < 0 || row >= sprite.height) continue;
            Color* dst = target.row(dst_y) + x0;
            if constexpr (kRaw) {
                // Enlarged, neighbouring rows sample the same source row: stored raw, they are equal.
                if (row == last_row) {
                    std::memcpy(dst + k0, last_dst + k0, (k1 - k0) * sizeof(Color));
                    continue;
                }
                last_row = row;
                last_dst = dst;
            }
            const Color* src = sprite.pixels.get() + row * sprite.width;
            for (size_t k = k0; k < k1; ++k) {
                put_pixel<decltype(key_on)::value, decltype(alpha_on)::value>(dst + k, src[column[k]], key);
            }
        }
    });
}

// ---- Rotated blit -------------------------------------------------------------------------------

// Inverse mapping with nearest-neighbour sampling: destination pixel (X, Y) samples the source at
// u = c V + s Q + (sw - 1) / 2, v = c Q - s V + (sh - 1) / 2 with V = X - cx, Q = Y - cy, rounded
// half away from zero. A positive angle turns clockwise on screen (y points down). Clips to
// ClipRect; every pixel follows the sprite pixel rule.
void vandrel::blit_rotated(const Canvas& target, const SpriteSlot& sprite, int cx, int cy, int sx, int sy,
                           int sw, int sh, double angle_deg, int flags) {
    if (!target.ready() || sw < 1 || sh < 1) return;
    double angle = std::fmod(angle_deg, 360.0);
    if (std::isnan(angle)) return;  // NaN or infinite angle
    if (angle < 0) angle += 360.0;
    if (angle == 0.0) {
        blit_region(target, sprite, int64_t(cx) - sw / 2, int64_t(cy) - sh / 2, sx, sy, sw, sh, flags);
        return;
    }
    const double radians = angle * 0.017453292519943295;
    const double s = std::sin(radians), c = std::cos(radians);
    const double hw = sw * 0.5, hh = sh * 0.5;

    const double xs[4] = {-hw * c - hh * s, hw * c - hh * s, hw * c + hh * s, -hw * c + hh * s};
    const double ys[4] = {-hw * s - hh * c, hw * s - hh * c, hw * s + hh * c, -hw * s + hh * c};
    const double min_x = *std::min_element(xs, xs + 4), max_x = *std::max_element(xs, xs + 4);
    const double min_y = *std::min_element(ys, ys + 4), max_y = *std::max_element(ys, ys + 4);
    const Box turned{int64_t(std::floor(cx + min_x)), int64_t(std::floor(cy + min_y)),
                     int64_t(std::ceil(cx + max_x)), int64_t(std::ceil(cy + max_y))};
    const Box visible = turned.intersect(target.clip);
    if (visible.empty()) return;
    const int64_t x0 = visible.x0, x1 = visible.x1, y0 = visible.y0, y1 = visible.y1;

    // The samples that land inside both the region and the sprite: the region's sides, narrowed to
    // the sprite's pixels when the region sticks out of it (mirrored regions read from their far side).
    const bool flip_h = flags & kSpriteFlipH, flip_v = flags & kSpriteFlipV;
    const int64_t sp_w = sprite.width, sp_h = sprite.height;
    const int64_t col0 = flip_h ? int64_t(sx) + sw - 1 : sx, row0 = flip_v ? int64_t(sy) + sh - 1 : sy;
    const int64_t du = flip_h ? -1 : 1, dv = flip_v ? -sp_w : sp_w;
    SampleBox box;
    box.u0 = std::max<int64_t>(0, flip_h ? col0 - (sp_w - 1) : -col0);
    box.u1 = std::min<int64_t>(sw, flip_h ? col0 + 1 : sp_w - col0);
    box.v0 = std::max<int64_t>(0, flip_v ? row0 - (sp_h - 1) : -row0);
    box.v1 = std::min<int64_t>(sh, flip_v ? row0 + 1 : sp_h - row0);
    const InverseMap map{c, s, (sw - 1) * 0.5, (sh - 1) * 0.5, cx, cy};
    const int64_t base = row0 * sp_w + col0;
    const Color key = sprite.color_key;
    const int rule = flags & kSpritePixelRule;

    Color staged[256];
    for (int64_t dst_y = y0; dst_y < y1; ++dst_y) {
        int64_t first, last;
        row_span(map, dst_y, x0, x1, box, &first, &last);
        Color* dst = target.row(dst_y);
        for (int64_t dst_x = first; dst_x < last;) {
            const size_t n = size_t(std::min<int64_t>(last - dst_x, 256));
            // Raw copies land straight in the frame; the other rules read the samples from a row.
            Color* out = rule == 0 ? dst + dst_x : staged;
            gather_row(map, dst_y, dst_x, n, sprite.pixels.get(), base, du, dv, out);
            if (rule == kSpriteColorKey) key_copy_row(dst + dst_x, staged, n, key, 1);
            if (rule == kSpriteAlpha) blend_copy(dst + dst_x, staged, n);
            if (rule == kSpritePixelRule) key_blend_row(dst + dst_x, staged, n, key, 1);
            dst_x += int64_t(n);
        }
    }
}

// ---- Script methods -----------------------------------------------------------------------------
// Each picks a blitter and a source region and draws into the framebuffer inside ClipRect.

void Vandrel::draw_region_scaled(int id, int x, int y, int sx, int sy, int sw, int sh, int w, int h,
                                 int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    if (sprite) vandrel::blit_scaled(canvas(), *sprite, x, y, sx, sy, sw, sh, w, h, flags);
}

void Vandrel::draw_region_rotated(int id, int cx, int cy, int sx, int sy, int sw, int sh, double angle_deg,
                                  int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    if (sprite) vandrel::blit_rotated(canvas(), *sprite, cx, cy, sx, sy, sw, sh, angle_deg, flags);
}

void Vandrel::draw_sprite_region_ex(int id, int x, int y, int sx, int sy, int sw, int sh, int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    if (sprite) vandrel::blit_region(canvas(), *sprite, x, y, sx, sy, sw, sh, flags);
}

void Vandrel::draw_sprite(int id, int x, int y) {
    draw_sprite_ex(id, x, y, 0);
}

void Vandrel::draw_sprite_ex(int id, int x, int y, int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    if (sprite) vandrel::blit_region(canvas(), *sprite, x, y, 0, 0, sprite->width, sprite->height, flags);
}

void Vandrel::draw_sprite_region(int id, int x, int y, int sx, int sy, int sw, int sh) {
    draw_sprite_region_ex(id, x, y, sx, sy, sw, sh, 0);
}

void Vandrel::draw_sprite_scaled(int id, int x, int y, int w, int h, int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    if (!sprite) return;
    if (w == sprite->width && h == sprite->height) {
        vandrel::blit_region(canvas(), *sprite, x, y, 0, 0, sprite->width, sprite->height, flags);
    } else {
        draw_region_scaled(id, x, y, 0, 0, sprite->width, sprite->height, w, h, flags);
    }
}

void Vandrel::draw_sprite_rotated(int id, int cx, int cy, double angle_deg, int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    if (sprite) draw_region_rotated(id, cx, cy, 0, 0, sprite->width, sprite->height, angle_deg, flags);
}

namespace {

// Top-left corner of frame `index` of a sheet cut into frame_w x frame_h cells, row by row; a
// partial cell at the right or bottom edge is not a frame. False when there is no such frame.
bool frame_origin(const SpriteSlot* sprite, int frame_w, int frame_h, int index, int* fx, int* fy) {
    if (!sprite || frame_w <= 0 || frame_h <= 0 || index < 0) return false;
    const int cols = sprite->width / frame_w, rows = sprite->height / frame_h;
    if (cols < 1 || rows < 1 || int64_t(index) >= int64_t(cols) * rows) return false;
    *fx = frame_w * (index % cols);
    *fy = frame_h * (index / cols);
    return true;
}

}  // namespace

void Vandrel::draw_sprite_frame(int id, int x, int y, int frame_w, int frame_h, int frame_index, int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    int fx, fy;
    if (!frame_origin(sprite, frame_w, frame_h, frame_index, &fx, &fy)) return;
    vandrel::blit_region(canvas(), *sprite, x, y, fx, fy, frame_w, frame_h, flags);
}

void Vandrel::draw_sprite_frame_scaled(int id, int x, int y, int frame_w, int frame_h, int frame_index, int w,
                                       int h, int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    int fx, fy;
    if (!frame_origin(sprite, frame_w, frame_h, frame_index, &fx, &fy) || w <= 0 || h <= 0) return;
    if (w == frame_w && h == frame_h) {
        vandrel::blit_region(canvas(), *sprite, x, y, fx, fy, frame_w, frame_h, flags);
    } else {
        draw_region_scaled(id, x, y, fx, fy, frame_w, frame_h, w, h, flags);
    }
}

void Vandrel::draw_sprite_frame_rotated(int id, int cx, int cy, int frame_w, int frame_h, int frame_index,
                                        double angle_deg, int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    int fx, fy;
    if (!frame_origin(sprite, frame_w, frame_h, frame_index, &fx, &fy)) return;
    draw_region_rotated(id, cx, cy, fx, fy, frame_w, frame_h, angle_deg, flags);
}
