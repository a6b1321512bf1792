// The blending rule and its vector forms: every (source channel, destination channel, alpha)
// combination goes through the scalar rule and through each vector path, and the results must be
// bit-identical.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "draw/blend.h"
#include "simd_paths.h"

namespace {

struct FillPath {
    const char* name;
    void (*fn)(Color*, size_t, Color);
    SimdPath needs;
    bool dispatched;
};

struct CopyPath {
    const char* name;
    void (*fn)(Color*, const Color*, size_t);
    SimdPath needs;
    bool dispatched;
};

const FillPath kFillPaths[] = {
    {"scalar", blend_impl::fill_scalar, SimdPath::scalar, false},
    {"sse2", blend_impl::fill_sse2, SimdPath::sse2, false},
    {"avx2", blend_impl::fill_avx2, SimdPath::avx2, false},
    {"avx512", blend_impl::fill_avx512, SimdPath::avx512, false},
    {"dispatch", blend_fill, SimdPath::scalar, true},
};

const CopyPath kCopyPaths[] = {
    {"scalar", blend_impl::copy_scalar, SimdPath::scalar, false},
    {"sse2", blend_impl::copy_sse2, SimdPath::sse2, false},
    {"avx2", blend_impl::copy_avx2, SimdPath::avx2, false},
    {"dispatch", blend_copy, SimdPath::scalar, true},
};

// The rule written out once more, independently of blend_color, so that a fault in blend_color
// cannot hide behind the vector paths agreeing with it.
Color reference(Color dst, Color src) {
    uint32_t a = src >> 24;
    if (a == 0) return dst;
    if (a == 255) return src;
    Color out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a)) / 255) << shift;
    }
    return out;
}

// 256 destination pixels holding every channel value d in red, 255 - d in green and a scrambled
// value in blue; the alpha bytes vary so that a path which leaks dst alpha is caught. 259 pixels
// in all, so the vector loops also run their scalar tails.
std::vector<Color> destination_row() {
    std::vector<Color> row(259);
    for (uint32_t i = 0; i < row.size(); ++i) {
        uint32_t d = i & 0xFF;
        row[i] = ((i * 37u) & 0xFF) << 24 | d << 16 | (255 - d) << 8 | ((d * 73u + 11u) & 0xFF);
    }
    return row;
}

}  // namespace

TEST(BlendColor, WorkedExamples) {
    EXPECT_EQ(blend_color(0xFF336699u, 0x80FF8040u), 0xFF99736Cu);
    EXPECT_EQ(blend_color(0x12345678u, 0x00FFFFFFu), 0x12345678u);  // alpha 0: untouched
    EXPECT_EQ(blend_color(0x12345678u, 0xFF010203u), 0xFF010203u);  // alpha 255: stored as is
    EXPECT_EQ(blend_color(0x00000000u, 0xFE000000u) >> 24, 0xFFu);  // alpha 254: opaque result
    EXPECT_EQ(blend_color(0x00FFFFFFu, 0x01000000u), 0xFFFEFEFEu);  // truncation: 254.0039 -> 254
}

TEST(BlendColor, MatchesIndependentReferenceExhaustively) {
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t s = 0; s < 256; ++s)
            for (uint32_t d = 0; d < 256; ++d) {
                Color src = a << 24 | s << 16 | d << 8 | s;
                Color dst = 0x40000000u | d << 16 | s << 8 | d;
                ASSERT_EQ(blend_color(dst, src), reference(dst, src)) << a << " " << s << " " << d;
            }
}

// Every alpha, every source channel value, every destination channel value, through every path.
TEST(BlendFill, AllPathsBitIdenticalForEveryCombination) {
    const std::vector<Color> base = destination_row();
    for_each_path(kFillPaths, [&](const FillPath& path, const char* label) {
        std::vector<Color> got(base.size());
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t s = 0; s < 256; ++s) {
                Color src = a << 24 | s << 16 | ((s * 5u) & 0xFF) << 8 | (255 - s);
                got = base;
                path.fn(got.data(), got.size(), src);
                for (size_t i = 0; i < base.size(); ++i)
                    ASSERT_EQ(got[i], reference(base[i], src))
                        << label << " alpha " << a << " src " << std::hex << src << " dst " << base[i];
            }
    });
}

TEST(BlendCopy, AllPathsBitIdenticalForEveryCombination) {
    const std::vector<Color> base = destination_row();
    for_each_path(kCopyPaths, [&](const CopyPath& path, const char* label) {
        std::vector<Color> src(base.size()), got(base.size());
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t s = 0; s < 256; ++s) {
                // Alpha a in most pixels, with alpha 0 and 255 mixed in so that the skip mask is
                // exercised inside a vector, not only in whole vectors.
                for (size_t i = 0; i < src.size(); ++i) {
                    uint32_t pa = (i % 7 == 3) ? 0 : (i % 11 == 5) ? 255 : a;
                    src[i] = pa << 24 | s << 16 | ((s + i) & 0xFF) << 8 | ((s ^ i) & 0xFF);
                }
                got = base;
                path.fn(got.data(), src.data(), got.size());
                for (size_t i = 0; i < base.size(); ++i)
                    ASSERT_EQ(got[i], reference(base[i], src[i]))
                        << label << " src " << std::hex << src[i] << " dst " << base[i];
            }
    });
}

// Random lengths and offsets: the head, body and tail of each vector loop, at odd alignments.
TEST(BlendCopy, RandomRunsAtOddOffsets) {
    std::mt19937 rng(1234);
    std::vector<Color> dst(300), src(300), want(300);
    for (int round = 0; round < 2000; ++round) {
        for (auto& p : dst) p = rng();
        for (auto& p : src) p = rng();
        size_t off = rng() % 16, n = rng() % 280;
        for (size_t i = 0; i < dst.size(); ++i)
            want[i] = (i >= off && i < off + n) ? reference(dst[i], src[i]) : dst[i];
        for_each_path(kCopyPaths, [&](const CopyPath& path, const char* label) {
            std::vector<Color> got = dst;
            path.fn(got.data() + off, src.data() + off, n);
            ASSERT_EQ(got, want) << label << " off " << off << " n " << n;
        });
        Color one = src[0];
        for (size_t i = 0; i < dst.size(); ++i)
            want[i] = (i >= off && i < off + n) ? reference(dst[i], one) : dst[i];
        for_each_path(kFillPaths, [&](const FillPath& path, const char* label) {
            std::vector<Color> got = dst;
            path.fn(got.data() + off, n, one);
            ASSERT_EQ(got, want) << label << " off " << off << " n " << n;
        });
    }
}

// Blocks of rows, as a translucent rectangle draws them: every row of the block blended exactly
// once (a vector tail stored over pixels already blended would blend them twice), the pixels
// between the rows and around the block left alone. Widths cover the scalar, four-wide and
// eight-wide cases and their overlapping tails.
TEST(BlendFillRows, RandomBlocksMatchTheRuleRowByRow) {
    using RowsFn = void (*)(Color*, size_t, size_t, size_t, Color);
    struct RowsPath {
        const char* name;
        RowsFn fn;
        SimdPath needs;
        bool dispatched;
    };
    const RowsPath paths[] = {
        {"scalar", blend_impl::fill_rows_scalar, SimdPath::scalar, false},
        {"sse2", blend_impl::fill_rows_sse2, SimdPath::sse2, false},
        {"avx2", blend_impl::fill_rows_avx2, SimdPath::avx2, false},
        {"avx512", blend_impl::fill_rows_avx512, SimdPath::avx512, false},
        {"dispatch", blend_fill_rows, SimdPath::scalar, true},
    };
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; ++round) {
        const size_t n = rng() % 4 == 0 ? rng() % 10 : rng() % 70;
        const size_t stride = n + rng() % 9;  // 0 to 8 untouched pixels between rows
        const size_t rows = 1 + rng() % 6, off = rng() % 8;
        const uint32_t alpha = rng() % 5 == 0 ? (rng() % 2 ? 0u : 255u) : rng() & 0xFF;
        const Color src = alpha << 24 | (Color(rng()) & 0x00FFFFFFu);
        std::vector<Color> base(off + stride * rows + n + 8);
        for (Color& p : base) p = Color(rng());
        std::vector<Color> want = base;
        for (size_t r = 0; r < rows; ++r)
            for (size_t k = 0; k < n; ++k)
                want[off + r * stride + k] = reference(base[off + r * stride + k], src);
        for_each_path(paths, [&](const RowsPath& path, const char* label) {
            std::vector<Color> got = base;
            path.fn(got.data() + off, stride, n, rows, src);
            ASSERT_EQ(got, want) << label << " n " << n << " stride " << stride << " rows " << rows
                                 << " alpha " << alpha;
        });
    }
}

// The string store writes pairs of pixels from an 8-byte boundary: every length either side of its
// threshold, both alignments and odd tails must fill exactly [0, n) and leave the guards alone.
TEST(StoreFill, ExactRunsAtEveryLengthAndAlignment) {
    constexpr Color kGuard = 0x12345678u, kColor = 0xFFA0B0C0u;
    for (size_t offset : {0u, 1u, 2u, 3u}) {
        for (size_t n : {0u, 1u, 2u, 3u, 255u, 256u, 257u, 258u, 511u, 1000u, 1920u, 4097u}) {
            std::vector<Color> buffer(n + 16, kGuard);
            store_fill(buffer.data() + offset, n, kColor);
            for (size_t k = 0; k < buffer.size(); ++k) {
                const bool inside = k >= offset && k < offset + n;
                ASSERT_EQ(buffer[k], inside ? kColor : kGuard)
                    << "offset " << offset << " n " << n << " at " << k;
            }
        }
    }
}

TEST(StoreFill, RowsOfAWiderBufferAndContiguousBlocks) {
    constexpr Color kGuard = 0x0u, kColor = 0xFF102030u;
    struct Case {
        size_t stride, n, rows, x;
    } cases[] = {{600, 300, 4, 7}, {600, 600, 5, 0}, {40, 10, 3, 1}, {1920, 1919, 3, 1}};
    for (const Case& c : cases) {
        std::vector<Color> buffer(c.stride * (c.rows + 2), kGuard);
        store_fill_rows(buffer.data() + c.stride + c.x, c.stride, c.n, c.rows, kColor);
        for (size_t k = 0; k < buffer.size(); ++k) {
            const size_t row = k / c.stride, col = k % c.stride;
            const bool inside = row >= 1 && row <= c.rows && col >= c.x && col < c.x + c.n;
            ASSERT_EQ(buffer[k], inside ? kColor : kGuard) << "stride " << c.stride << " at " << k;
        }
    }
}

// ---- The choice of path -----------------------------------------------------------------------

TEST(SimdPathChoice, NamesParseExactly) {
    const struct {
        const char* text;
        bool parses;
        SimdPath path;
    } cases[] = {
        {"scalar", true, SimdPath::scalar}, {"sse2", true, SimdPath::sse2},
        {"avx2", true, SimdPath::avx2},     {"avx512", true, SimdPath::avx512},
        {"AVX2", false, SimdPath::sse2},    {"avx", false, SimdPath::sse2},
        {"", false, SimdPath::sse2},        {"avx2 ", false, SimdPath::sse2},
        {nullptr, false, SimdPath::sse2},
    };
    for (const auto& c : cases) {
        SimdPath got = SimdPath::sse2;  // left alone when the text is not a name
        EXPECT_EQ(simd_parse_path(c.text, &got), c.parses) << (c.text ? c.text : "null");
        EXPECT_EQ(got, c.path) << (c.text ? c.text : "null");
        if (c.parses) {
            EXPECT_STREQ(simd_path_name(c.path), c.text);
        }
    }
}

// The cap lowers the path to itself and never raises it above the processor's; the environment's
// value is the cap until a program sets another, and a value that names no path caps nothing.
TEST(SimdPathChoice, CapsFromTheEnvironmentAndFromCalls) {
    const SimdPath best = simd_processor_path();
    for (const SimdPath cap : kAllSimdPaths) {
        const ForcedSimdPath forced(cap);
        EXPECT_EQ(simd_path(), cap < best ? cap : best) << simd_path_name(cap);
    }
    const char* saved = std::getenv("VANDREL_SIMD");
    const std::string kept = saved ? saved : "";
    const struct {
        const char* value;
        SimdPath cap;
    } cases[] = {{"scalar", SimdPath::scalar},
                 {"sse2", SimdPath::sse2},
                 {"avx2", SimdPath::avx2},
                 {"avx512", SimdPath::avx512},
                 {"fastest", SimdPath::avx512}};
    for (const auto& c : cases) {
        setenv("VANDREL_SIMD", c.value, 1);
        simd_reset_cap();
        EXPECT_EQ(simd_path(), c.cap < best ? c.cap : best) << c.value;
    }
    unsetenv("VANDREL_SIMD");
    simd_reset_cap();
    EXPECT_EQ(simd_path(), best);
    if (saved) setenv("VANDREL_SIMD", kept.c_str(), 1);
    simd_reset_cap();
}
