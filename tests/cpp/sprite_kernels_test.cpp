// The sprite row kernels against the sprite pixel rule applied one pixel at a time. Every
// implementation (scalar, SSE2, AVX2 where the processor has it, and the run-time choice) is forced
// in turn on random rows built from runs, so that whole vectors of key pixels, whole vectors with
// none, and vectors split by a run's edge all occur, forwards and mirrored, at every length and
// alignment of the vector loops' heads and tails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "draw/blend.h"
#include "engine.h"
#include "framebuffer.h"
#include "simd_paths.h"
#include "sprite/blit.h"
#include "sprite/key_rows.h"
#include "sprite/rotate_rows.h"

namespace {

using RowFn = void (*)(Color*, const Color*, size_t, Color, int);

struct RowPath {
    const char* name;
    RowFn fn;
    SimdPath needs;
    bool dispatched;
};

const RowPath kCopyPaths[] = {
    {"scalar", key_rows_impl::copy_scalar, SimdPath::scalar, false},
    {"sse2", key_rows_impl::copy_sse2, SimdPath::sse2, false},
    {"avx2", key_rows_impl::copy_avx2, SimdPath::avx2, false},
    {"avx512", key_rows_impl::copy_avx512, SimdPath::avx512, false},
    {"dispatch", key_copy_row, SimdPath::scalar, true},
};

const RowPath kBlendPaths[] = {
    {"scalar", key_rows_impl::blend_scalar, SimdPath::scalar, false},
    {"sse2", key_rows_impl::blend_sse2, SimdPath::sse2, false},
    {"avx2", key_rows_impl::blend_avx2, SimdPath::avx2, false},
    {"dispatch", key_blend_row, SimdPath::scalar, true},
};

// A pixel whose alpha is 0, 255 or anything between, in equal shares.
Color random_pixel(std::mt19937& rng) {
    const Color rgb = Color(rng()) & 0x00FFFFFFu;
    switch (rng() % 3) {
        case 0:
            return rgb;
        case 1:
            return 0xFF000000u | rgb;
        default:
            return (Color(rng() & 0xFF) << 24) | rgb;
    }
}

// A sprite row of n pixels in runs of 1 to 20: runs of the key, runs of opaque pixels, runs of
// random pixels, and now and then a lone key pixel inside a run.
std::vector<Color> random_row(std::mt19937& rng, size_t n, Color key) {
    std::vector<Color> row;
    row.reserve(n);
    while (row.size() < n) {
        const size_t run = 1 + rng() % 20;
        const int kind = int(rng() % 3);
        for (size_t k = 0; k < run && row.size() < n; ++k) {
            Color p = kind == 0 ? key : kind == 1 ? (0xFF000000u | rng()) : random_pixel(rng);
            if (rng() % 16 == 0) p = key;
            row.push_back(p);
        }
    }
    return row;
}

// Keys an author might pick (opaque magenta, fully transparent black) and random ones, including
// keys with alpha 0 and partial alpha, which the blending kernels must still compare in full.
Color random_key(std::mt19937& rng) {
    switch (rng() % 4) {
        case 0:
            return 0xFFFF00FFu;
        case 1:
            return 0x00000000u;
        default:
            return random_pixel(rng);
    }
}

// Runs `path` on random rows and compares every destination pixel, and the guard pixels around the
// row, with the rule applied pixel by pixel. The source row is allocated at its exact size, so that
// an address sanitizer build also catches a kernel reading past either end.
void check_random_rows(const RowPath& path, const char* label, bool blend, uint32_t seed) {
    std::mt19937 rng(seed);
    constexpr size_t kGuard = 9;
    for (int round = 0; round < 4000; ++round) {
        const size_t n = rng() % 4 == 0 ? rng() % 12 : rng() % 160;
        const int step = rng() % 2 ? 1 : -1;
        const Color key = random_key(rng);
        const std::vector<Color> src = random_row(rng, n, key);
        std::vector<Color> dst(n + 2 * kGuard);
        for (Color& p : dst) p = Color(rng());
        std::vector<Color> want = dst;
        for (size_t k = 0; k < n; ++k) {
            const Color p = step > 0 ? src[k] : src[n - 1 - k];
            Color& d = want[kGuard + k];
            if (p != key) d = blend ? blend_color(d, p) : p;
        }
        const Color* first = n == 0 ? nullptr : step > 0 ? src.data() : src.data() + (n - 1);
        path.fn(dst.data() + kGuard, first, n, key, step);
        for (size_t i = 0; i < dst.size(); ++i) {
            ASSERT_EQ(dst[i], want[i])
                << label << (blend ? " blend" : " copy") << " round " << round << " n " << n << " step "
                << step << " key " << std::hex << key << " at " << std::dec << (int64_t(i) - int64_t(kGuard));
        }
    }
}

}  // namespace

TEST(KeyRows, CopyKeepsEveryNonKeyPixelOnEveryPath) {
    for_each_path(kCopyPaths,
                  [](const RowPath& path, const char* label) { check_random_rows(path, label, false, 31); });
}

TEST(KeyRows, BlendMatchesBlendColorOnEveryPath) {
    for_each_path(kBlendPaths,
                  [](const RowPath& path, const char* label) { check_random_rows(path, label, true, 32); });
}

// Every alpha against every destination channel value, in vectors that mix kept and key pixels:
// the blend inside the keyed kernels is the full rule, not only its common cases.
TEST(KeyRows, BlendIsExactForEveryAlphaAndChannel) {
    const Color key = 0xFF00FF00u;
    std::vector<Color> src(256), base(256);
    for (uint32_t d = 0; d < 256; ++d)
        base[d] = ((d * 37u) & 0xFF) << 24 | d << 16 | (255 - d) << 8 | (d ^ 0x5A);
    for_each_path(kBlendPaths, [&](const RowPath& path, const char* label) {
        for (uint32_t a = 0; a < 256; ++a) {
            for (uint32_t i = 0; i < 256; ++i) {
                const uint32_t s = (i * 101u + a) & 0xFF;
                src[i] = (i % 5 == 2) ? key : (a << 24 | s << 16 | (255 - s) << 8 | ((s * 7u) & 0xFF));
            }
            std::vector<Color> got = base;
            path.fn(got.data(), src.data(), got.size(), key, 1);
            for (size_t i = 0; i < got.size(); ++i) {
                const Color want = src[i] == key ? base[i] : blend_color(base[i], src[i]);
                ASSERT_EQ(got[i], want) << label << " alpha " << a << " at " << i;
            }
        }
    });
}

// ---- Blocks of rows -----------------------------------------------------------------------------

namespace {

using BlockFn = void (*)(const KeyBlock&, Color, int);

struct BlockPath {
    const char* name;
    BlockFn fn;
    SimdPath needs;
    bool dispatched;
};

const BlockPath kCopyBlockPaths[] = {
    {"scalar", key_rows_impl::copy_scalar_block, SimdPath::scalar, false},
    {"sse2", key_rows_impl::copy_sse2_block, SimdPath::sse2, false},
    {"avx2", key_rows_impl::copy_avx2_block, SimdPath::avx2, false},
    {"avx512", key_rows_impl::copy_avx512_block, SimdPath::avx512, false},
    {"dispatch", key_copy_block, SimdPath::scalar, true},
};

const BlockPath kBlendBlockPaths[] = {
    {"scalar", key_rows_impl::blend_scalar_block, SimdPath::scalar, false},
    {"sse2", key_rows_impl::blend_sse2_block, SimdPath::sse2, false},
    {"avx2", key_rows_impl::blend_avx2_block, SimdPath::avx2, false},
    {"dispatch", key_blend_block, SimdPath::scalar, true},
};

// Random sprites drawn as blocks into a larger frame, mirrored either way or both: each block row
// must follow the rule pixel by pixel from its own source row, and nothing outside the block may
// change (the row strides and a mirrored block's negative source stride are where a block form
// can go wrong where the row form cannot).
void check_random_blocks(const BlockPath& path, const char* label, bool blend, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int round = 0; round < 1500; ++round) {
        const size_t width = 1 + rng() % 80, height = 1 + rng() % 12;
        const Color key = random_key(rng);
        std::vector<Color> sprite;
        for (size_t r = 0; r < height; ++r) {
            const std::vector<Color> row = random_row(rng, width, key);
            sprite.insert(sprite.end(), row.begin(), row.end());
        }
        const size_t n = 1 + rng() % width, rows = 1 + rng() % height;
        const size_t col = rng() % (width - n + 1), top = rng() % (height - rows + 1);
        const bool flip_h = rng() % 2, flip_v = rng() % 2;
        const size_t stride = n + rng() % 20, off = rng() % 8;
        std::vector<Color> frame(off + stride * rows + 16);
        for (Color& p : frame) p = Color(rng());
        std::vector<Color> want = frame;
        for (size_t r = 0; r < rows; ++r) {
            const size_t src_row = flip_v ? top + rows - 1 - r : top + r;
            for (size_t k = 0; k < n; ++k) {
                const Color p = sprite[src_row * width + (flip_h ? col + n - 1 - k : col + k)];
                Color& d = want[off + r * stride + k];
                if (p != key) d = blend ? blend_color(d, p) : p;
            }
        }
        const size_t first_row = flip_v ? top + rows - 1 : top;
        const KeyBlock block{frame.data() + off,
                             ptrdiff_t(stride),
                             sprite.data() + first_row * width + (flip_h ? col + n - 1 : col),
                             flip_v ? -ptrdiff_t(width) : ptrdiff_t(width),
                             n,
                             rows};
        path.fn(block, key, flip_h ? -1 : 1);
        ASSERT_EQ(frame, want) << label << (blend ? " blend" : " copy") << " round " << round << " n " << n
                               << " rows " << rows << " flip " << flip_h << flip_v;
    }
}

}  // namespace

TEST(KeyBlocks, EveryPathFollowsTheRuleRowByRow) {
    for_each_path(kCopyBlockPaths, [](const BlockPath& path, const char* label) {
        check_random_blocks(path, label, false, 42);
    });
    for_each_path(kBlendBlockPaths, [](const BlockPath& path, const char* label) {
        check_random_blocks(path, label, true, 41);
    });
}

// ---- Rotated rows -------------------------------------------------------------------------------

namespace {

// The rotated blit's sample of column X in row Y, written out from the formula once more.
void sample_of(const InverseMap& m, int64_t X, int64_t Y, int64_t* iu, int64_t* iv) {
    const double V = double(X - m.cx), Q = double(Y - m.cy);
    const double u = m.c * V + m.s * Q + m.ku, v = m.c * Q - m.s * V + m.kv;
    *iu = int64_t(u >= 0 ? u + 0.5 : u - 0.5);
    *iv = int64_t(v >= 0 ? v + 0.5 : v - 0.5);
}

// Turns that put samples on rounding boundaries or make a coordinate nearly constant along a row
// (quarter turns and their neighbours), and arbitrary ones.
double tricky_angle(std::mt19937& rng) {
    switch (rng() % 5) {
        case 0:
            return 90.0 * int(rng() % 4);
        case 1:
            return 90.0 * int(rng() % 4) + (int(rng() % 3) - 1) * 1e-9;
        case 2:
            return 45.0 * int(rng() % 8) + (int(rng() % 3) - 1) * 0.03;
        case 3:
            return std::nextafter(90.0 * int(rng() % 4) + 1e-300, rng() % 2 ? 1e9 : -1e9);
        default:
            return std::uniform_real_distribution<double>(0.0, 360.0)(rng);
    }
}

struct GatherPath {
    const char* name;
    void (*fn)(const InverseMap&, int64_t, int64_t, size_t, const Color*, int64_t, int64_t, int64_t, Color*);
    SimdPath needs;
    bool dispatched;
};

const GatherPath kGatherPaths[] = {
    {"exact", gather_row_exact, SimdPath::scalar, false},
    {"scalar", rotate_rows_impl::gather_scalar, SimdPath::scalar, false},
    {"avx2", rotate_rows_impl::gather_avx2, SimdPath::avx2, false},
    {"dispatch", gather_row, SimdPath::scalar, true},
};

struct RotatedCase {
    InverseMap map;
    SampleBox box;
    int64_t Y, x0, x1;
};

// A sprite of side up to 300 turned about a centre near the row, or (one case in eight) a region
// far from its centre or far outside its sprite, where the terms of the formula are large.
RotatedCase random_case(std::mt19937& rng) {
    RotatedCase rc;
    const double r = tricky_angle(rng) * 0.017453292519943295;
    const int64_t sw = 1 + rng() % 300, sh = 1 + rng() % 300;
    rc.map = InverseMap{std::cos(r),
                        std::sin(r),
                        (sw - 1) * 0.5,
                        (sh - 1) * 0.5,
                        int64_t(rng() % 400) - 50,
                        int64_t(rng() % 400) - 50};
    rc.box = SampleBox{int64_t(rng() % (sw + 2)) - 1, 0, int64_t(rng() % (sh + 2)) - 1, 0};
    rc.box.u1 = rc.box.u0 + int64_t(rng() % (sw + 2));
    rc.box.v1 = rc.box.v0 + int64_t(rng() % (sh + 2));
    rc.Y = rc.map.cy + int64_t(rng() % 500) - 250;
    rc.x0 = rc.map.cx + int64_t(rng() % 600) - 400;
    rc.x1 = rc.x0 + int64_t(rng() % 700);
    if (rng() % 8 == 0) {
        const int64_t far = int64_t(1) << (20 + rng() % 12);
        if (rng() % 2) {
            rc.map.cx += far;  // the centre far to the right of the row
        } else {
            rc.map.ku += double(far);  // a region reaching far outside its sprite
            rc.box.u0 += far;
            rc.box.u1 += far;
        }
    }
    return rc;
}

}  // namespace

// The run row_span returns is exactly the set of columns whose sample lies in the box.
TEST(RotatedRows, RowSpanIsExactlyTheColumnsSamplingInside) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 20000; ++round) {
        const RotatedCase rc = random_case(rng);
        int64_t first, last;
        row_span(rc.map, rc.Y, rc.x0, rc.x1, rc.box, &first, &last);
        ASSERT_LE(first, last);
        for (int64_t X = rc.x0; X < rc.x1; ++X) {
            int64_t iu, iv;
            sample_of(rc.map, X, rc.Y, &iu, &iv);
            const bool inside = iu >= rc.box.u0 && iu < rc.box.u1 && iv >= rc.box.v0 && iv < rc.box.v1;
            ASSERT_EQ(inside, X >= first && X < last)
                << "round " << round << " X " << X << " span " << first << ".." << last << " c " << rc.map.c
                << " s " << rc.map.s;
        }
    }
}

// Every form of the stepped walk returns the formula's sample at every column of the run, mirrored
// or not, over runs long enough to be reseeded several times.
TEST(RotatedRows, GatherMatchesTheFormulaAlongEveryRun) {
    std::mt19937 rng(77);
    for (int round = 0; round < 6000; ++round) {
        RotatedCase rc = random_case(rng);
        if (round % 10 == 0) rc.x1 = rc.x0 + 1500;  // long rows of a large, gently turned sprite
        const int64_t w = std::max<int64_t>(1, rc.box.u1 - rc.box.u0),
                      h = std::max<int64_t>(1, rc.box.v1 - rc.box.v0);
        std::vector<Color> pixels(size_t(w * h));
        for (Color& p : pixels) p = Color(rng());
        // The box's corner is pixel 0 or, mirrored, the far corner.
        const bool mirror = rng() % 2;
        const int64_t du = mirror ? -1 : 1, dv = mirror ? -w : w;
        const int64_t base = mirror ? (w * h - 1) + rc.box.u0 + rc.box.v0 * w : -rc.box.u0 - rc.box.v0 * w;
        int64_t first, last;
        row_span(rc.map, rc.Y, rc.x0, rc.x1, rc.box, &first, &last);
        const size_t n = size_t(last - first);
        std::vector<Color> want(n);
        for (size_t k = 0; k < n; ++k) {
            int64_t iu, iv;
            sample_of(rc.map, first + int64_t(k), rc.Y, &iu, &iv);
            want[k] = pixels[size_t(base + iu * du + iv * dv)];
        }
        for_each_path(kGatherPaths, [&](const GatherPath& path, const char* label) {
            std::vector<Color> got(n);
            path.fn(rc.map, rc.Y, first, n, pixels.data(), base, du, dv, got.data());
            ASSERT_EQ(got, want) << label << " round " << round;
        });
    }
}

// ---- Sprites drawn by spans -----------------------------------------------------------------------

namespace {

// A sprite row in runs of 1 to 40 pixels of one kind each: the key, fully transparent pixels of any
// colour, opaque ones, translucent ones, or a mix; the stretches a cut skips, copies or blends.
std::vector<Color> stretchy_row(std::mt19937& rng, size_t n, Color key) {
    std::vector<Color> row;
    while (row.size() < n) {
        const size_t run = 1 + rng() % 40;
        const int kind = int(rng() % 5);
        for (size_t k = 0; k < run && row.size() < n; ++k) {
            const Color rgb = Color(rng()) & 0x00FFFFFFu;
            const Color partial = (1 + rng() % 254) << 24 | rgb;
            const Color p = kind == 0   ? key
                            : kind == 1 ? rgb
                            : kind == 2 ? 0xFF000000u | rgb
                            : kind == 3 ? partial
                                        : random_pixel(rng);
            row.push_back(p);
        }
    }
    return row;
}

struct OwnSprite {
    SpriteSlot slot;
    OwnSprite(int w, int h, Color key, const std::vector<Color>& pixels) {
        slot.width = w;
        slot.height = h;
        slot.pixels.reset(static_cast<Color*>(std::malloc(pixels.size() * sizeof(Color))));
        std::copy(pixels.begin(), pixels.end(), slot.pixels.get());
        slot.color_key = key;
        slot.in_use = true;
    }
};

// The region blit written out pixel by pixel from the sprite pixel rule.
void reference_blit(std::vector<Color>& frame, size_t stride, const vandrel::Box& clip, const SpriteSlot& s,
                    int64_t x, int64_t y, int sx, int sy, int sw, int sh, int flags) {
    for (int j = 0; j < sh; ++j) {
        for (int i = 0; i < sw; ++i) {
            const int64_t X = x + i, Y = y + j;
            const int64_t col = (flags & vandrel::kSpriteFlipH) ? int64_t(sx) + sw - 1 - i : int64_t(sx) + i;
            const int64_t row = (flags & vandrel::kSpriteFlipV) ? int64_t(sy) + sh - 1 - j : int64_t(sy) + j;
            if (!clip.contains(X, Y) || col < 0 || col >= s.width || row < 0 || row >= s.height) continue;
            const Color p = s.pixels[size_t(row * s.width + col)];
            if ((flags & vandrel::kSpriteColorKey) && p == s.color_key) continue;
            Color& d = frame[size_t(Y) * stride + size_t(X)];
            d = (flags & vandrel::kSpriteAlpha) ? blend_color(d, p) : p;
        }
    }
}

}  // namespace

// Random sprites of stretches drawn with each pixel rule, whole or by regions, clipped on any side,
// mirrored either way, each twice (the second time from the spans the first one cut), on every path.
TEST(SpriteSpans, BlitsFollowTheRulePixelByPixelOnEveryPath) {
    constexpr int kRules[] = {vandrel::kSpriteColorKey, vandrel::kSpriteAlpha, vandrel::kSpritePixelRule};
    for (const SimdPath path : kAllSimdPaths) {
        if (!runs_here(path, "sprite spans")) continue;
        const ForcedSimdPath forced(path);
        SCOPED_TRACE(simd_path_name(path));
        std::mt19937 rng(5150);
        for (int round = 0; round < 400; ++round) {
            const int w = 1 + int(rng() % 90), h = 1 + int(rng() % 20);
            const Color key = random_key(rng);
            std::vector<Color> pixels;
            for (int r = 0; r < h; ++r) {
                const std::vector<Color> row = stretchy_row(rng, size_t(w), key);
                pixels.insert(pixels.end(), row.begin(), row.end());
            }
            const OwnSprite sprite(w, h, key, pixels);
            const int64_t fw = 120, fh = 40;
            std::vector<Color> frame(size_t(fw * fh));
            const vandrel::Box clip{int64_t(rng() % 10), int64_t(rng() % 5), fw - int64_t(rng() % 10),
                                    fh - int64_t(rng() % 5)};
            const vandrel::Canvas canvas{frame.data(), size_t(fw), clip};
            for (int draw = 0; draw < 6; ++draw) {
                const int flags = kRules[rng() % 3] | int(rng() % 4);  // flip bits 1 and 2
                const bool whole = draw % 2 == 0;
                const int sx = whole ? 0 : int(rng() % w) - 2, sy = whole ? 0 : int(rng() % h) - 2;
                const int sw = whole ? w : 1 + int(rng() % w), sh = whole ? h : 1 + int(rng() % h);
                const int64_t x = int64_t(rng() % (fw + 20)) - 20, y = int64_t(rng() % (fh + 10)) - 10;
                for (Color& p : frame) p = Color(rng());
                for (int twice = 0; twice < 2; ++twice) {
                    std::vector<Color> want = frame;
                    reference_blit(want, size_t(fw), clip, sprite.slot, x, y, sx, sy, sw, sh, flags);
                    vandrel::blit_region(canvas, sprite.slot, x, y, sx, sy, sw, sh, flags);
                    ASSERT_EQ(frame, want) << "round " << round << " draw " << draw << " flags " << flags
                                           << " region " << sx << "," << sy << " " << sw << "x" << sh
                                           << " at " << x << "," << y << " time " << twice;
                }
            }
        }
    }
}

namespace {

class SpanEngineTest : public ::testing::Test {
protected:
    Vandrel e;
    void SetUp() override { attach_framebuffer(e, 48, 32); }

    // Draws sprite `id` at (3, 2) with `flags` on a frame of one colour and compares every pixel with
    // the rule applied to the sprite's present pixels and key.
    void expect_drawn_by_the_rule(int id, int flags, const char* what) {
        std::fill_n(e.framebuffer.get(), 48 * 32, 0xFF102030u);
        std::vector<Color> want(e.framebuffer.get(), e.framebuffer.get() + 48 * 32);
        const SpriteSlot& slot = e.sprites[size_t(id)];
        reference_blit(want, 48, vandrel::Box{0, 0, 48, 32}, slot, 3, 2, 0, 0, slot.width, slot.height,
                       flags);
        e.draw_sprite_ex(id, 3, 2, flags);
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(e.framebuffer[i], want[i]) << what << " at (" << i % 48 << ", " << i / 48 << ")";
    }
};

}  // namespace

// Spans are cut when a sprite is first drawn; every change of its pixels or its key afterwards must
// show in the next draw, under each rule that cuts spans.
TEST_F(SpanEngineTest, ChangesAfterADrawShowInTheNextDraw) {
    constexpr int kRules[] = {vandrel::kSpriteColorKey, vandrel::kSpriteAlpha, vandrel::kSpritePixelRule};
    for (const int flags : kRules) {
        SCOPED_TRACE(flags);
        const int id = e.create_sprite(30, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 30; ++x)
                e.set_sprite_pixel(id, x, y,
                                   x < 10 || x >= 20 ? 0xFFFF00FFu : 0xFF000000u | Color(x * 8 + y));
        expect_drawn_by_the_rule(id, flags, "first draw");
        // A key pixel in the middle of a kept stretch, a kept one in a key stretch, and translucent
        // and transparent pixels inside opaque stretches.
        e.set_sprite_pixel(id, 15, 1, 0xFFFF00FFu);
        e.set_sprite_pixel(id, 4, 2, 0xFF336699u);
        e.set_sprite_pixel(id, 12, 3, 0x80FFFFFFu);
        e.set_sprite_pixel(id, 13, 4, 0x00FFFFFFu);
        expect_drawn_by_the_rule(id, flags, "pixels set after a draw");
        // A row made one kept stretch, longer than any the first draw cut: its cut is made again
        // whole, not patched.
        for (int x = 0; x < 30; ++x) e.set_sprite_pixel(id, x, 5, 0xFF000000u | Color(x * 5));
        expect_drawn_by_the_rule(id, flags, "a longer stretch set after a draw");
        e.set_sprite_color_key(id, 0xFF000000u | Color(11 * 8 + 0));
        expect_drawn_by_the_rule(id, flags, "key changed after a draw");
        // A freed slot taken again by a sprite of the same size, whose block may reuse the address.
        e.free_sprite(id);
        ASSERT_EQ(e.create_sprite(30, 6), id);
        expect_drawn_by_the_rule(id, flags, "fresh sprite in a freed slot");
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 30; ++x) e.set_sprite_pixel(id, x, y, x % 3 ? 0xFF00FF00u : 0x40FF0000u);
        expect_drawn_by_the_rule(id, flags, "new sprite in a freed slot");
        e.free_sprite(id);
    }
}

// A frame of every kind of drawing that goes through a vector kernel (translucent and opaque fills,
// shapes, bitmap text, sprites under each rule, mirrored, scaled and turned) comes out the same,
// bit for bit, whichever path draws it: the scalar path's frame is the reference.
TEST_F(SpanEngineTest, AFrameOfEveryKernelIsTheSameOnEveryPath) {
    attach_framebuffer(e, 160, 120);
    std::mt19937 rng(404);
    std::vector<int> sprites;
    for (int s = 0; s < 3; ++s) {
        const int w = 5 + int(rng() % 40), h = 5 + int(rng() % 30);
        const int id = e.create_sprite(w, h);
        for (int y = 0; y < h; ++y) {
            const std::vector<Color> row = stretchy_row(rng, size_t(w), vandrel::kDefaultColorKey);
            for (int x = 0; x < w; ++x) e.set_sprite_pixel(id, x, y, row[size_t(x)]);
        }
        sprites.push_back(id);
    }
    auto scene = [&] {
        std::mt19937 r(7);
        e.clear(0xFF203040u);
        for (int k = 0; k < 12; ++k) {
            const int x = int(r() % 170) - 10, y = int(r() % 130) - 10;
            e.fill_rect(x, y, 1 + int(r() % 60), 1 + int(r() % 40), Color(r()) | 0x01000000u);
            e.fill_circle(x, y, int(r() % 20), Color(r()));
            e.draw_text(x, y, "Kernels 0123", Color(r()) | (k % 2 ? 0xFF000000u : 0u));
            const int id = sprites[size_t(k % 3)];
            const int flags = int(r() % 16);
            e.draw_sprite_ex(id, x, y, flags);
            e.draw_sprite_scaled(id, y, x, 1 + int(r() % 50), 1 + int(r() % 50), flags);
            e.draw_sprite_rotated(id, x, y, double(r() % 3600) / 10.0, flags);
        }
        return std::vector<Color>(e.framebuffer.get(), e.framebuffer.get() + 160 * 120);
    };
    std::vector<Color> reference;
    {
        const ForcedSimdPath forced(SimdPath::scalar);
        reference = scene();
    }
    for (const SimdPath path : kAllSimdPaths) {
        if (path == SimdPath::scalar || !runs_here(path, "the frame of every kernel")) continue;
        const ForcedSimdPath forced(path);
        ASSERT_EQ(scene(), reference) << simd_path_name(path);
    }
}
