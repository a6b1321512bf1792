// Row kernels for colour-keyed sprite rows, independent of how a blitter clips or walks its source.
//
// Each takes n destination pixels and a pointer to the source pixel for dst[0]; `step` is +1 for a
// plain row and -1 for a mirrored one (dst[k] then takes src[-k]). Both follow the sprite pixel rule
// bit for bit: a source pixel equal to `key` leaves its destination pixel alone, any other pixel is
// stored raw (key_copy_row) or blended by blend_color (key_blend_row). The rows must not overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine.h"
#include "util/simd_path.h"

void key_copy_row(Color* dst, const Color* src, size_t n, Color key, int step);
void key_blend_row(Color* dst, const Color* src, size_t n, Color key, int step);

// `rows` rows of n pixels, each treated as above: row r writes dst + r * dst_stride from
// src + r * src_stride (src_stride is negative for a block mirrored top to bottom). A whole blit
// in one call, so that the kernel is picked and set up once per sprite rather than once per row.
struct KeyBlock {
    Color* dst;
    ptrdiff_t dst_stride;
    const Color* src;
    ptrdiff_t src_stride;
    size_t n;
    size_t rows;
};
void key_copy_block(const KeyBlock& block, Color key, int step);
void key_blend_block(const KeyBlock& block, Color key, int step);

// A stretch [x0, x1) of one sprite row (sides are at most 16384), either stored raw or handed to
// the row kernel of the pixel rule; sprite/spans.h cuts rows into them.
struct Span {
    uint16_t x0, x1;
    bool raw;
};

// Rows of spans to draw: destination row r starts at dst + r * dst_stride and shows columns
// [col, col + n) of the sprite row at src + r * src_stride, which is cut into spans[r * spans_step].
struct SpanBlock {
    Color* dst;
    ptrdiff_t dst_stride;
    const Color* src;  // column 0 of the first sprite row
    ptrdiff_t src_stride;
    const std::vector<Span>* spans;
    ptrdiff_t spans_step;
    size_t rows;
    int64_t col;
    size_t n;
    bool prefetch;  // whether the kernel spans load enough of the rows to ask for them ahead
};

// The forward row kernels of one path, for a caller that picks the path once and then draws many
// short rows (the span walk). Each takes n pixels; dst and src do not overlap.
using RowFn = void (*)(Color* dst, const Color* src, size_t n, Color key);
struct RowKernels {
    RowFn copy;       // raw; the key is unused
    RowFn key_copy;   // as key_copy_row
    RowFn blend;      // as blend_copy; the key is unused
    RowFn key_blend;  // as key_blend_row
    // The block's raw spans copied, its other spans handed to `kernel`.
    void (*spans)(const SpanBlock& block, Color key, RowFn kernel);
    // The same with the translucent rule's kernel (blend) inlined.
    void (*spans_alpha)(const SpanBlock& block);
};
const RowKernels& row_kernels(SimdPath path);

// The implementations behind the two dispatchers, exposed so that tests can hold each one against
// the scalar rule. The AVX2 forms may only be called when simd_path_supported(SimdPath::avx2) is
// true, the AVX-512 form only when it is for SimdPath::avx512.
namespace key_rows_impl {
void raw_scalar(Color* dst, const Color* src, size_t n, Color key);
void raw_sse2(Color* dst, const Color* src, size_t n, Color key);
void raw_avx2(Color* dst, const Color* src, size_t n, Color key);
void spans_scalar(const SpanBlock& block, Color key, RowFn kernel);
void spans_sse2(const SpanBlock& block, Color key, RowFn kernel);
void spans_avx2(const SpanBlock& block, Color key, RowFn kernel);
void spans_alpha_scalar(const SpanBlock& block);
void spans_alpha_sse2(const SpanBlock& block);
void spans_alpha_avx2(const SpanBlock& block);
void copy_scalar(Color* dst, const Color* src, size_t n, Color key, int step);
void copy_sse2(Color* dst, const Color* src, size_t n, Color key, int step);
void copy_avx2(Color* dst, const Color* src, size_t n, Color key, int step);
void copy_avx512(Color* dst, const Color* src, size_t n, Color key, int step);
void blend_scalar(Color* dst, const Color* src, size_t n, Color key, int step);
void blend_sse2(Color* dst, const Color* src, size_t n, Color key, int step);
void blend_avx2(Color* dst, const Color* src, size_t n, Color key, int step);
void copy_scalar_block(const KeyBlock& block, Color key, int step);
void copy_sse2_block(const KeyBlock& block, Color key, int step);
void copy_avx2_block(const KeyBlock& block, Color key, int step);
void copy_avx512_block(const KeyBlock& block, Color key, int step);
void blend_scalar_block(const KeyBlock& block, Color key, int step);
void blend_sse2_block(const KeyBlock& block, Color key, int step);
void blend_avx2_block(const KeyBlock& block, Color key, int step);
}  // namespace key_rows_impl
