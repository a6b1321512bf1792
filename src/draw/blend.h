// The one alpha-blending rule that every drawing path shares, and its bulk forms.
//
// blend_color is the reference: per colour channel (s*a + d*(255-a)) / 255 with truncating integer
// division, result alpha 255. blend_fill and blend_copy apply it to runs of pixels through the
// vector path that simd_path() names (util/simd_path.h) and give exactly the same bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/constants.h"

// Drawing src over dst. Alpha 0 gives dst unchanged, alpha 255 gives src bit for bit; any other
// alpha mixes the colour channels and yields an opaque pixel whatever dst's alpha was.
inline Color blend_color(Color dst, Color src) {
    uint32_t a = src >> 24;
    if (a == 0) return dst;
    if (a == 255) return src;
    uint32_t ia = 255 - a;
    uint32_t r = (((src >> 16) & 0xFF) * a + ((dst >> 16) & 0xFF) * ia) / 255;
    uint32_t g = (((src >> 8) & 0xFF) * a + ((dst >> 8) & 0xFF) * ia) / 255;
    uint32_t b = ((src & 0xFF) * a + (dst & 0xFF) * ia) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Stores one colour, unblended, over n consecutive pixels. Long runs go through the processor's
// string store, which on current x86 processors writes whole cache lines without reading them first
// and so fills a large frame about a quarter faster than a vector loop; short runs take the loop.
void store_fill(Color* dst, size_t n, Color color);

// store_fill over `rows` runs of n pixels, each `stride` pixels after the one before; one run when
// the rows are contiguous.
void store_fill_rows(Color* dst, size_t stride, size_t n, size_t rows, Color color);

// Blends one colour over n consecutive pixels. Alpha 0 touches nothing, alpha 255 is a plain fill.
void blend_fill(Color* dst, size_t n, Color src);

// blend_fill over `rows` runs of n pixels, each `stride` pixels after the one before: a small
// rectangle in one call, with the vector constants set up once rather than once per row.
void blend_fill_rows(Color* dst, size_t stride, size_t n, size_t rows, Color src);

// Blends n source pixels, each with its own alpha, over dst: alpha 0 pixels are skipped, alpha 255
// pixels are stored as they are. dst and src must not overlap.
void blend_copy(Color* dst, const Color* src, size_t n);

// The individual implementations behind the dispatchers, exposed so that tests can hold each one
// against the scalar rule and benchmarks can time them. The AVX2 forms may only be called when
// simd_path_supported(SimdPath::avx2) is true, the AVX-512 forms when it is for SimdPath::avx512.
namespace blend_impl {
void fill_scalar(Color* dst, size_t n, Color src);
void fill_sse2(Color* dst, size_t n, Color src);
void fill_avx2(Color* dst, size_t n, Color src);
void fill_rows_scalar(Color* dst, size_t stride, size_t n, size_t rows, Color src);
void fill_rows_sse2(Color* dst, size_t stride, size_t n, size_t rows, Color src);
void fill_rows_avx2(Color* dst, size_t stride, size_t n, size_t rows, Color src);
void fill_avx512(Color* dst, size_t n, Color src);
void fill_rows_avx512(Color* dst, size_t stride, size_t n, size_t rows, Color src);
void copy_scalar(Color* dst, const Color* src, size_t n);
void copy_sse2(Color* dst, const Color* src, size_t n);
void copy_avx2(Color* dst, const Color* src, size_t n);
}  // namespace blend_impl
