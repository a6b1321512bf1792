// Row kernels for colour-keyed sprite rows, independent of how a blitter clips or walks its source.
//
// Each takes n destination pixels and a pointer to the source pixel for dst[0]; `step` is +1 for a
// plain row and -1 for a mirrored one (dst[k] then takes src[-k]). Both follow the sprite pixel rule
// bit for bit: a source pixel equal to `key` leaves its destination pixel alone, any other pixel is
// stored raw (key_copy_row) or blended by blend_color (key_blend_row). The rows must not overlap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine.h"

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

// The implementations behind the two dispatchers, exposed so that tests can hold each one against
// the scalar rule. The AVX2 forms may only be called when blend_impl::blend_has_avx2() is true, the
// AVX-512 form only when has_avx512() is. Where the processor has AVX-512, colour-keyed copies use
// it: its mask registers store just the kept pixels at full speed.
namespace key_rows_impl {
bool has_avx512();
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
