// The sprite row kernels against the sprite pixel rule applied one pixel at a time. Every
// implementation (scalar, SSE2, AVX2 where the processor has it, and the run-time choice) is forced
// in turn on random rows built from runs, so that whole vectors of key pixels, whole vectors with
// none, and vectors split by a run's edge all occur, forwards and mirrored, at every length and
// alignment of the vector loops' heads and tails.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "draw/blend.h"
#include "sprite/key_rows.h"

namespace {

using RowFn = void (*)(Color*, const Color*, size_t, Color, int);

struct RowPath {
    const char* name;
    RowFn fn;
    bool needs_avx2;
};

const RowPath kCopyPaths[] = {
    {"scalar", key_rows_impl::copy_scalar, false},
    {"sse2", key_rows_impl::copy_sse2, false},
    {"avx2", key_rows_impl::copy_avx2, true},
    {"dispatch", key_copy_row, false},
};

const RowPath kBlendPaths[] = {
    {"scalar", key_rows_impl::blend_scalar, false},
    {"sse2", key_rows_impl::blend_sse2, false},
    {"avx2", key_rows_impl::blend_avx2, true},
    {"dispatch", key_blend_row, false},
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
void check_random_rows(const RowPath& path, bool blend, uint32_t seed) {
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
            ASSERT_EQ(dst[i], want[i]) << path.name << (blend ? " blend" : " copy") << " round " << round
                                       << " n " << n << " step " << step << " key " << std::hex << key
                                       << " at " << std::dec << (int64_t(i) - int64_t(kGuard));
        }
    }
}

}  // namespace

TEST(KeyRows, CopyKeepsEveryNonKeyPixelOnEveryPath) {
    const bool avx2 = blend_impl::blend_has_avx2();
    for (const RowPath& path : kCopyPaths) {
        if (path.needs_avx2 && !avx2) continue;
        SCOPED_TRACE(path.name);
        check_random_rows(path, false, 31);
    }
}

TEST(KeyRows, BlendMatchesBlendColorOnEveryPath) {
    const bool avx2 = blend_impl::blend_has_avx2();
    for (const RowPath& path : kBlendPaths) {
        if (path.needs_avx2 && !avx2) continue;
        SCOPED_TRACE(path.name);
        check_random_rows(path, true, 32);
    }
}

// Every alpha against every destination channel value, in vectors that mix kept and key pixels:
// the blend inside the keyed kernels is the full rule, not only its common cases.
TEST(KeyRows, BlendIsExactForEveryAlphaAndChannel) {
    const bool avx2 = blend_impl::blend_has_avx2();
    const Color key = 0xFF00FF00u;
    std::vector<Color> src(256), base(256);
    for (uint32_t d = 0; d < 256; ++d) base[d] = ((d * 37u) & 0xFF) << 24 | d << 16 | (255 - d) << 8 | (d ^ 0x5A);
    for (const RowPath& path : kBlendPaths) {
        if (path.needs_avx2 && !avx2) continue;
        for (uint32_t a = 0; a < 256; ++a) {
            for (uint32_t i = 0; i < 256; ++i) {
                const uint32_t s = (i * 101u + a) & 0xFF;
                src[i] = (i % 5 == 2) ? key : (a << 24 | s << 16 | (255 - s) << 8 | ((s * 7u) & 0xFF));
            }
            std::vector<Color> got = base;
            path.fn(got.data(), src.data(), got.size(), key, 1);
            for (size_t i = 0; i < got.size(); ++i) {
                const Color want = src[i] == key ? base[i] : blend_color(base[i], src[i]);
                ASSERT_EQ(got[i], want) << path.name << " alpha " << a << " at " << i;
            }
        }
    }
}
