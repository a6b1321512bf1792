// Sprite drawing. Everything reduces to three blitters, each of which clips to ClipRect and treats
// every source pixel by the sprite pixel rule (colour key skipped, SPRITE_ALPHA blended, otherwise
// stored raw with its alpha byte):
//   1. the region blit (draw_sprite_region_ex): visible ranges computed once, row loops picked per
//      flag set, plain rows as one memcpy each;
//   2. the scaled blit (draw_region_scaled): nearest neighbour through a column table;
//   3. the rotated blit (draw_region_rotated): inverse mapping, source coordinates stepped per pixel
//      but rounded exactly as if computed from scratch.
// The script methods at the end pick a blitter and a source region.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "draw/blend.h"
#include "engine.h"
#include "sprite/key_rows.h"

namespace {

constexpr int kFlipH = 1, kFlipV = 2, kColorKey = 4, kAlpha = 8;

// Calls f with the colour-key and alpha flags as compile-time constants, so that the per-pixel
// loops carry no branch on flags that are fixed for the whole call.
template <class F>
void with_pixel_rule(int flags, F&& f) {
    using T = std::true_type;
    using N = std::false_type;
    switch (flags & (kColorKey | kAlpha)) {
        case 0:
            f(N{}, N{});
            break;
        case kColorKey:
            f(T{}, N{});
            break;
        case kAlpha:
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

// Visible offsets [lo, hi) within a requested run of `len` pixels that starts at screen position
// `at` and at source position `from`: inside the clip run [clip_lo, clip_hi) on screen and inside
// [0, extent) in the source, where a mirrored run reads from + len - 1 - i.
void visible_offsets(int64_t at, int64_t from, int64_t len, int64_t clip_lo, int64_t clip_hi, int64_t extent,
                     bool mirrored, int64_t* lo, int64_t* hi) {
    *lo = std::max<int64_t>(0, clip_lo - at);
    *hi = std::min<int64_t>(len, clip_hi - at);
    if (!mirrored) {
        *lo = std::max(*lo, -from);
        *hi = std::min(*hi, extent - from);
    } else {
        *lo = std::max(*lo, from + len - extent);
        *hi = std::min(*hi, from + len);
    }
}

// The region blit with a 64-bit destination, so that callers may pass positions computed from
// centres without overflow. Clips to ClipRect; blends only with SPRITE_ALPHA.
void region_blit(Vandrel& e, const SpriteSlot& sprite, int64_t x, int64_t y, int sx, int sy, int sw, int sh,
                 int flags) {
    if (!e.framebuffer || sw <= 0 || sh <= 0 || e.clip.w < 1 || e.clip.h < 1) return;
    const bool flip_h = flags & kFlipH, flip_v = flags & kFlipV;
    int64_t i0, i1, j0, j1;
    visible_offsets(x, sx, sw, e.clip.x, int64_t(e.clip.x) + e.clip.w, sprite.width, flip_h, &i0, &i1);
    visible_offsets(y, sy, sh, e.clip.y, int64_t(e.clip.y) + e.clip.h, sprite.height, flip_v, &j0, &j1);
    if (i0 >= i1 || j0 >= j1) return;

    const size_t n = size_t(i1 - i0);
    const int step = flip_h ? -1 : 1;
    const int64_t first_col = flip_h ? int64_t(sx) + sw - 1 - i0 : int64_t(sx) + i0;
    const Color key = sprite.color_key;
    const int64_t fb_w = e.width, sp_w = sprite.width;
    auto dst_row = [&](int64_t j) { return e.framebuffer.get() + (y + j) * fb_w + (x + i0); };
    auto src_row = [&](int64_t j) {
        const int64_t row = flip_v ? int64_t(sy) + sh - 1 - j : int64_t(sy) + j;
        return sprite.pixels.get() + row * sp_w + first_col;
    };

    switch (flags & (kColorKey | kAlpha)) {
        case 0:
            for (int64_t j = j0; j < j1; ++j) {
                if (flip_h) {
                    copy_row_reversed(dst_row(j), src_row(j), n);
                } else {
                    std::memcpy(dst_row(j), src_row(j), n * sizeof(Color));
                }
            }
            break;
        case kColorKey:
            for (int64_t j = j0; j < j1; ++j) key_copy_row(dst_row(j), src_row(j), n, key, step);
            break;
        case kAlpha:
            // A mirrored row goes through the keyed blend with key 0x00000000: that pixel has
            // alpha 0, which the blend leaves alone anyway, so the key changes nothing.
            for (int64_t j = j0; j < j1; ++j) {
                if (flip_h) {
                    key_blend_row(dst_row(j), src_row(j), n, 0u, step);
                } else {
                    blend_copy(dst_row(j), src_row(j), n);
                }
            }
            break;
        default:
            for (int64_t j = j0; j < j1; ++j) key_blend_row(dst_row(j), src_row(j), n, key, step);
            break;
    }
}

// Rounds half away from zero: add 0.5 when the value is >= 0, subtract it otherwise, truncate.
inline int64_t round_half_away(double v) {
    return int64_t(v >= 0.0 ? v + 0.5 : v - 0.5);
}

// The rotated blit's source coordinates are stepped by adding cos and -sin per pixel, which drifts
// from the value computed from scratch by far less than kNearHalf over any row. Only where the
// stepped value lies that close to a rounding boundary (a half-integer) can the two round
// differently, and those rare pixels are recomputed from scratch.
constexpr double kNearHalf = 1e-5;
// Added so that truncation floors: the coordinates stay far below 2^21 in magnitude.
constexpr double kBias = 4194304.0;  // 2^22

// Rounds the stepped value v; answers false when it is too close to a boundary to trust.
inline bool round_stepped(double v, int64_t* out) {
    const double t = v + (kBias + 0.5);
    const int64_t n = int64_t(t);
    const double f = t - double(n);
    if (f < kNearHalf || f > 1.0 - kNearHalf) return false;
    *out = n - int64_t(kBias);  // floor(v + 0.5), which equals half-away rounding off a boundary
    return true;
}

// Narrows the columns [lo, hi) of a row to those where slope * (X - cx) + offset can round into
// [0, extent), widened by two pixels so that rounding inside the narrowed span stays exact.
// Nearly flat slopes leave the range alone.
inline void narrow_row(double slope, double offset, int extent, double cx, double* lo, double* hi) {
    if (std::fabs(slope) < 1e-6) return;
    double a = (-0.5 - offset) / slope + cx, b = (extent - 0.5 - offset) / slope + cx;
    if (a > b) std::swap(a, b);
    *lo = std::max(*lo, std::floor(a) - 2.0);
    *hi = std::min(*hi, std::ceil(b) + 2.0);
}

}  // namespace

// ---- Region blit --------------------------------------------------------------------------------

void Vandrel::draw_sprite_region_ex(int id, int x, int y, int sx, int sy, int sw, int sh, int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    if (!sprite) return;
    region_blit(*this, *sprite, x, y, sx, sy, sw, sh, flags);
}

// ---- Scaled blit --------------------------------------------------------------------------------

// Nearest neighbour from (sx, sy, sw, sh) to (x, y, w, h). Clips to ClipRect; every pixel follows
// the sprite pixel rule (no raw-row shortcut, since source columns repeat or skip).
void Vandrel::draw_region_scaled(int id, int x, int y, int sx, int sy, int sw, int sh, int w, int h,
                                 int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    if (!sprite || !framebuffer || sw <= 0 || sh <= 0 || w <= 0 || h <= 0 || clip.w < 1 || clip.h < 1) return;
    const bool flip_h = flags & kFlipH, flip_v = flags & kFlipV;
    const int64_t x0 = std::max<int64_t>(x, clip.x),
                  x1 = std::min<int64_t>(int64_t(x) + w, int64_t(clip.x) + clip.w);
    const int64_t y0 = std::max<int64_t>(y, clip.y),
                  y1 = std::min<int64_t>(int64_t(y) + h, int64_t(clip.y) + clip.h);
    if (x0 >= x1 || y0 >= y1) return;

    // Source column of every visible destination column. Source columns move monotonically with
    // the destination, so those inside the sprite form one contiguous run [k0, k1).
    const size_t n = size_t(x1 - x0);
    std::unique_ptr<int32_t[]> columns(new (std::nothrow) int32_t[n]);
    if (!columns) return;
    size_t k0 = n, k1 = 0;
    for (size_t k = 0; k < n; ++k) {
        const int64_t p = (x0 + int64_t(k) - x) * sw / w;
        const int64_t col = flip_h ? int64_t(sx) + sw - p - 1 : int64_t(sx) + p;
        if (col < 0 || col >= sprite->width) continue;
        columns[k] = int32_t(col);
        k0 = std::min(k0, k);
        k1 = k + 1;
    }
    if (k0 >= k1) return;

    const Color key = sprite->color_key;
    with_pixel_rule(flags, [&](auto key_on, auto alpha_on) {
        for (int64_t Y = y0; Y < y1; ++Y) {
            const int64_t q = int64_t(sh) * (Y - y) / h;
            const int64_t row = flip_v ? int64_t(sy) + sh - q - 1 : int64_t(sy) + q;
            if (row < 0 || row >= sprite->height) continue;
            const Color* src = sprite->pixels.get() + row * sprite->width;
            Color* dst = framebuffer.get() + Y * width + x0;
            for (size_t k = k0; k < k1; ++k) {
                put_pixel<decltype(key_on)::value, decltype(alpha_on)::value>(dst + k, src[columns[k]], key);
            }
        }
    });
}

// ---- Rotated blit -------------------------------------------------------------------------------

// Inverse mapping with nearest-neighbour sampling: destination pixel (X, Y) samples the source at
// u = c V + s Q + (sw - 1) / 2, v = c Q - s V + (sh - 1) / 2 with V = X - cx, Q = Y - cy, rounded
// half away from zero. A positive angle turns clockwise on screen (y points down). Clips to
// ClipRect; every pixel follows the sprite pixel rule.
void Vandrel::draw_region_rotated(int id, int cx, int cy, int sx, int sy, int sw, int sh, double angle_deg,
                                  int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    if (!sprite || !framebuffer || sw < 1 || sh < 1 || clip.w < 1 || clip.h < 1) return;
    double a = std::fmod(angle_deg, 360.0);
    if (std::isnan(a)) return;  // NaN or infinite angle
    if (a < 0) a += 360.0;
    if (a == 0.0) {
        region_blit(*this, *sprite, int64_t(cx) - sw / 2, int64_t(cy) - sh / 2, sx, sy, sw, sh, flags);
        return;
    }
    const double r = a * 0.017453292519943295;
    const double s = std::sin(r), c = std::cos(r);
    const double hw = sw * 0.5, hh = sh * 0.5;

    const double xs[4] = {-hw * c - hh * s, hw * c - hh * s, hw * c + hh * s, -hw * c + hh * s};
    const double ys[4] = {-hw * s - hh * c, hw * s - hh * c, hw * s + hh * c, -hw * s + hh * c};
    const double min_x = *std::min_element(xs, xs + 4), max_x = *std::max_element(xs, xs + 4);
    const double min_y = *std::min_element(ys, ys + 4), max_y = *std::max_element(ys, ys + 4);
    const int64_t x0 = std::max<int64_t>(int64_t(std::floor(cx + min_x)), clip.x);
    const int64_t x1 = std::min<int64_t>(int64_t(std::ceil(cx + max_x)), int64_t(clip.x) + clip.w);
    const int64_t y0 = std::max<int64_t>(int64_t(std::floor(cy + min_y)), clip.y);
    const int64_t y1 = std::min<int64_t>(int64_t(std::ceil(cy + max_y)), int64_t(clip.y) + clip.h);
    if (x0 >= x1 || y0 >= y1) return;

    const double ku = (sw - 1) * 0.5, kv = (sh - 1) * 0.5;
    // The formula from scratch, used to seed each row and at rounding boundaries.
    auto exact_u = [&](double V, double Q) { return c * V + s * Q + ku; };
    auto exact_v = [&](double V, double Q) { return c * Q - s * V + kv; };
    const bool flip_h = flags & kFlipH, flip_v = flags & kFlipV;
    const Color key = sprite->color_key;

    with_pixel_rule(flags, [&](auto key_on, auto alpha_on) {
        for (int64_t Y = y0; Y < y1; ++Y) {
            const double Q = double(Y - cy);
            // Most of the box lies outside the turned rectangle; narrow the row to the columns
            // where u and v can round into the source, with a margin, and test exactly within.
            double lo = double(x0), hi = double(x1);
            narrow_row(c, s * Q + ku, sw, double(cx), &lo, &hi);
            narrow_row(-s, c * Q + kv, sh, double(cx), &lo, &hi);
            if (lo >= hi) continue;
            const int64_t row_x0 = int64_t(lo), row_x1 = int64_t(hi);
            double u = exact_u(double(row_x0 - cx), Q);
            double v = exact_v(double(row_x0 - cx), Q);
            Color* dst = framebuffer.get() + Y * width;
            for (int64_t X = row_x0; X < row_x1; ++X, u += c, v -= s) {
                int64_t iu, iv;
                if (!round_stepped(u, &iu)) iu = round_half_away(exact_u(double(X - cx), Q));
                if (!round_stepped(v, &iv)) iv = round_half_away(exact_v(double(X - cx), Q));
                if (iu < 0 || iu >= sw || iv < 0 || iv >= sh) continue;
                const int64_t col = flip_h ? int64_t(sx) + sw - 1 - iu : int64_t(sx) + iu;
                const int64_t row = flip_v ? int64_t(sy) + sh - 1 - iv : int64_t(sy) + iv;
                if (col < 0 || col >= sprite->width || row < 0 || row >= sprite->height) continue;
                put_pixel<decltype(key_on)::value, decltype(alpha_on)::value>(
                    dst + X, sprite->pixels[size_t(row * sprite->width + col)], key);
            }
        }
    });
}

// ---- Script methods -----------------------------------------------------------------------------

void Vandrel::draw_sprite(int id, int x, int y) {
    draw_sprite_ex(id, x, y, 0);
}

void Vandrel::draw_sprite_ex(int id, int x, int y, int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    if (sprite) region_blit(*this, *sprite, x, y, 0, 0, sprite->width, sprite->height, flags);
}

void Vandrel::draw_sprite_region(int id, int x, int y, int sx, int sy, int sw, int sh) {
    draw_sprite_region_ex(id, x, y, sx, sy, sw, sh, 0);
}

void Vandrel::draw_sprite_scaled(int id, int x, int y, int w, int h, int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    if (!sprite) return;
    if (w == sprite->width && h == sprite->height) {
        region_blit(*this, *sprite, x, y, 0, 0, sprite->width, sprite->height, flags);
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
    region_blit(*this, *sprite, x, y, fx, fy, frame_w, frame_h, flags);
}

void Vandrel::draw_sprite_frame_scaled(int id, int x, int y, int frame_w, int frame_h, int frame_index, int w,
                                       int h, int flags) {
    const SpriteSlot* sprite = live_sprite(id);
    int fx, fy;
    if (!frame_origin(sprite, frame_w, frame_h, frame_index, &fx, &fy) || w <= 0 || h <= 0) return;
    if (w == frame_w && h == frame_h) {
        region_blit(*this, *sprite, x, y, fx, fy, frame_w, frame_h, flags);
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
