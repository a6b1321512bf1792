// Colour-keyed rows: scalar reference loops, SSE2, AVX2 and (for the copy) AVX-512 forms, and the
// choice between them by simd_path(); also the raw run copies and the walk that draws a sprite's
// rows cut into spans (sprite/spans.h), one per path.
//
// The vector forms compare a whole vector of source pixels with the key at once and merge the
// others into the destination through the compare mask, with no branch per pixel or per vector:
// sprite rows change between key and kept pixels at places a branch predictor cannot learn, and a
// mispredicted branch costs more than the store it would save. Every form loads the destination,
// merges in a register and stores whole vectors: no store goes through a mask (see the AVX2 part).
// The blending forms turn key pixels into 0x00000000 first: alpha 0 leaves the destination alone,
// exactly what the rule does for a key pixel, so one blend serves both; whole vectors of alpha 0 or
// 255 skip the blend.
#include "sprite/key_rows.h"

#include <cstring>

#include "draw/blend.h"
#include "util/simd_path.h"

#if defined(__x86_64__) || defined(__i386__)
#define VANDREL_X86 1
#include <immintrin.h>

#include "draw/blend_lanes.h"
#else
#define VANDREL_X86 0
#endif

namespace key_rows_impl {

void copy_scalar(Color* dst, const Color* src, size_t n, Color key, int step) {
    for (size_t k = 0; k < n; ++k) {
        const Color p = *(src + ptrdiff_t(k) * step);
        if (p != key) dst[k] = p;
    }
}

void raw_scalar(Color* dst, const Color* src, size_t n, Color) {
    std::memcpy(dst, src, n * sizeof(Color));
}

namespace {

// Inlined into each path's walker with that path's raw copy, so that a row of a small sprite costs
// a few compares and stores rather than calls. `Kernel`, when given, is the rule's kernel inlined
// into the walk in place of the `kernel` called.
template <void (*Raw)(Color*, const Color*, size_t, Color), RowFn Kernel = nullptr>
__attribute__((always_inline)) inline void walk_spans(const SpanBlock& b, Color key, RowFn kernel) {
    const SpanBlock block = b;  // copied out: the stores below could alias its fields
    Color* dst = block.dst;
    const Color* src = block.src;
    const std::vector<Span>* spans = block.spans;
    const int64_t col = block.col, end = col + int64_t(block.n);
    // The frame rows under a sprite are seldom in the nearer caches, and the kernels load them: a
    // load that misses stalls a short row for longer than its work takes. Asking for the rows a few
    // ahead of time keeps several of those misses in flight at once. A colour-keyed blit's spans are
    // raw ones, which only store: asking for its rows ahead made it slower, not faster.
    constexpr size_t kAhead = 8;
    const ptrdiff_t ahead = ptrdiff_t(kAhead) * block.dst_stride;
    auto prefetch_row = [&](const Color* row) {
        __builtin_prefetch(row, 1);
        __builtin_prefetch(row + block.n - 1, 1);
    };
    const size_t prefetched = block.prefetch ? block.rows : 0;
    for (size_t r = 0; r < kAhead && r < prefetched; ++r) prefetch_row(dst + ptrdiff_t(r) * block.dst_stride);
    for (size_t r = 0; r < block.rows; ++r) {
        if (r + kAhead < prefetched) prefetch_row(dst + ahead);
        for (const Span& span : *spans) {
            if (span.x1 <= col) continue;
            if (span.x0 >= end) break;
            const int64_t from = span.x0 > col ? span.x0 : col, to = span.x1 < end ? span.x1 : end;
            if (span.raw) {
                Raw(dst + (from - col), src + from, size_t(to - from), key);
            } else if constexpr (Kernel != nullptr) {
                Kernel(dst + (from - col), src + from, size_t(to - from), key);
            } else {
                kernel(dst + (from - col), src + from, size_t(to - from), key);
            }
        }
        dst += block.dst_stride;
        src += block.src_stride;
        spans += block.spans_step;
    }
}

}  // namespace

void spans_scalar(const SpanBlock& block, Color key, RowFn kernel) {
    walk_spans<raw_scalar>(block, key, kernel);
}

void spans_alpha_scalar(const SpanBlock& block) {
    spans_scalar(block, 0,
                 [](Color* dst, const Color* src, size_t n, Color) { blend_impl::copy_scalar(dst, src, n); });
}

void blend_scalar(Color* dst, const Color* src, size_t n, Color key, int step) {
    for (size_t k = 0; k < n; ++k) {
        const Color p = *(src + ptrdiff_t(k) * step);
        if (p != key) dst[k] = blend_color(dst[k], p);
    }
}

#if VANDREL_X86

namespace {

// ---- SSE2 ---------------------------------------------------------------------------------------
// Every vector form ends a row the same way: the last, partial vector is worked out first, from the
// destination as it was before the row was touched, and stored after the whole vectors, over pixels
// that already hold the same values. No pixel then goes through a scalar tail, and no pixel is
// worked twice from its own result (which would blend a translucent pixel twice).

// Four source pixels for dst[k..k+3], in destination order.
template <bool Mirrored>
inline __m128i load4(const Color* src, size_t k) {
    if (!Mirrored) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src - k - 3));
    return _mm_shuffle_epi32(s, _MM_SHUFFLE(0, 1, 2, 3));
}

inline __m128i* out4(Color* dst, size_t k) {
    return reinterpret_cast<__m128i*>(dst + k);
}

// The keyed copy of four pixels: source where it is not the key, destination where it is.
inline __m128i keep4(__m128i d, __m128i s, __m128i vkey) {
    const __m128i is_key = _mm_cmpeq_epi32(s, vkey);
    return _mm_or_si128(_mm_and_si128(is_key, d), _mm_andnot_si128(is_key, s));
}

template <bool Mirrored>
void copy_sse2_dir(Color* dst, const Color* src, size_t n, Color key) {
    if (n < 4) {
        copy_scalar(dst, src, n, key, Mirrored ? -1 : 1);
        return;
    }
    const __m128i vkey = _mm_set1_epi32(static_cast<int>(key));
    const __m128i last = keep4(_mm_loadu_si128(out4(dst, n - 4)), load4<Mirrored>(src, n - 4), vkey);
    size_t k = 0;
    for (; k + 4 <= n; k += 4)
        _mm_storeu_si128(out4(dst, k), keep4(_mm_loadu_si128(out4(dst, k)), load4<Mirrored>(src, k), vkey));
    if (k < n) _mm_storeu_si128(out4(dst, n - 4), last);
}

// Four source pixels with the key pixels turned into 0x00000000, which the blend leaves alone.
template <bool Mirrored>
inline __m128i unkeyed4(const Color* src, size_t k, __m128i vkey) {
    const __m128i raw = load4<Mirrored>(src, k);
    return _mm_andnot_si128(_mm_cmpeq_epi32(raw, vkey), raw);
}

template <bool Mirrored>
void blend_sse2_dir(Color* dst, const Color* src, size_t n, Color key) {
    if (n < 4) {
        blend_scalar(dst, src, n, key, Mirrored ? -1 : 1);
        return;
    }
    const __m128i vkey = _mm_set1_epi32(static_cast<int>(key));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    const __m128i last =
        blend_lanes::over_sse2(_mm_loadu_si128(out4(dst, n - 4)), unkeyed4<Mirrored>(src, n - 4, vkey));
    size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i s = unkeyed4<Mirrored>(src, k, vkey);
        const __m128i alpha = _mm_and_si128(s, opaque);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xFFFF) {
            _mm_storeu_si128(out4(dst, k), s);
            continue;
        }
        _mm_storeu_si128(out4(dst, k), blend_lanes::over_sse2(_mm_loadu_si128(out4(dst, k)), s));
    }
    if (k < n) _mm_storeu_si128(out4(dst, n - 4), last);
}

// ---- AVX2 ---------------------------------------------------------------------------------------
// The copy loads the destination and merges it with a byte blend before a plain store. The masked
// store (vpmaskmovd) would spare that load, but it is microcoded on AMD processors and there costs
// about three times as much as load, blend and store together.

template <bool Mirrored>
__attribute__((target("avx2"))) inline __m256i load8(const Color* src, size_t k) {
    if (!Mirrored) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src - k - 7));
    return _mm256_permutevar8x32_epi32(s, _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

inline __m256i* out8(Color* dst, size_t k) {
    return reinterpret_cast<__m256i*>(dst + k);
}

__attribute__((target("avx2"))) inline __m256i keep8(__m256i d, __m256i s, __m256i vkey) {
    return _mm256_blendv_epi8(s, d, _mm256_cmpeq_epi32(s, vkey));
}

template <bool Mirrored>
__attribute__((target("avx2"))) void copy_avx2_dir(Color* dst, const Color* src, size_t n, Color key) {
    if (n < 8) {
        copy_sse2_dir<Mirrored>(dst, src, n, key);
        return;
    }
    const __m256i vkey = _mm256_set1_epi32(static_cast<int>(key));
    const __m256i last = keep8(_mm256_loadu_si256(out8(dst, n - 8)), load8<Mirrored>(src, n - 8), vkey);
    size_t k = 0;
    for (; k + 8 <= n; k += 8)
        _mm256_storeu_si256(out8(dst, k),
                            keep8(_mm256_loadu_si256(out8(dst, k)), load8<Mirrored>(src, k), vkey));
    if (k < n) _mm256_storeu_si256(out8(dst, n - 8), last);
}

template <bool Mirrored>
__attribute__((target("avx2"))) inline __m256i unkeyed8(const Color* src, size_t k, __m256i vkey) {
    const __m256i raw = load8<Mirrored>(src, k);
    return _mm256_andnot_si256(_mm256_cmpeq_epi32(raw, vkey), raw);
}

template <bool Mirrored>
__attribute__((target("avx2"))) void blend_avx2_dir(Color* dst, const Color* src, size_t n, Color key) {
    if (n < 8) {
        blend_sse2_dir<Mirrored>(dst, src, n, key);
        return;
    }
    const __m256i vkey = _mm256_set1_epi32(static_cast<int>(key));
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i last =
        blend_lanes::over_avx2(_mm256_loadu_si256(out8(dst, n - 8)), unkeyed8<Mirrored>(src, n - 8, vkey));
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i s = unkeyed8<Mirrored>(src, k, vkey);
        const __m256i alpha = _mm256_and_si256(s, opaque);
        if (_mm256_testz_si256(alpha, alpha)) continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, opaque)) == -1) {
            _mm256_storeu_si256(out8(dst, k), s);
            continue;
        }
        _mm256_storeu_si256(out8(dst, k), blend_lanes::over_avx2(_mm256_loadu_si256(out8(dst, k)), s));
    }
    if (k < n) _mm256_storeu_si256(out8(dst, n - 8), last);
}

// ---- AVX-512 ------------------------------------------------------------------------------------
// Sixteen pixels per step, merged with the destination under the compare's mask register and stored
// whole: on some processors a store through a mask is slow, a merge in a register never is. The
// row's end goes through the AVX2 form.

template <bool Mirrored>
__attribute__((target("avx512f"))) inline __m512i load16(const Color* src, size_t k) {
    if (!Mirrored) return _mm512_loadu_si512(src + k);
    const __m512i reverse = _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    // The zero-masking form, with every lane kept: GCC's plain form reads an undefined register.
    return _mm512_maskz_permutexvar_epi32(0xFFFF, reverse, _mm512_loadu_si512(src - k - 15));
}

template <bool Mirrored>
__attribute__((target("avx512f"))) void copy_avx512_dir(Color* dst, const Color* src, size_t n, Color key) {
    const __m512i vkey = _mm512_set1_epi32(static_cast<int>(key));
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m512i s = load16<Mirrored>(src, k);
        const __m512i d = _mm512_loadu_si512(dst + k);
        _mm512_storeu_si512(dst + k, _mm512_mask_blend_epi32(_mm512_cmpneq_epi32_mask(s, vkey), d, s));
    }
    if (k < n) copy_avx2_dir<Mirrored>(dst + k, Mirrored ? src - k : src + k, n - k, key);
}

// ---- Blocks of rows -------------------------------------------------------------------------------
// A whole blit in one call: the kernel is chosen and its constants set up once per block, not once
// per row, which matters for small sprites (a 64 x 64 sprite is 64 rows of a few vector steps).

template <bool Mirrored>
void copy_sse2_rows(const KeyBlock& b, Color key) {
    // Copied out of the block: the kernel's stores could alias it, so its fields would otherwise be
    // read again for every row.
    const KeyBlock block = b;
    Color* dst = block.dst;
    const Color* src = block.src;
    for (size_t r = 0; r < block.rows; ++r, dst += block.dst_stride, src += block.src_stride)
        copy_sse2_dir<Mirrored>(dst, src, block.n, key);
}

template <bool Mirrored>
void blend_sse2_rows(const KeyBlock& b, Color key) {
    const KeyBlock block = b;
    Color* dst = block.dst;
    const Color* src = block.src;
    for (size_t r = 0; r < block.rows; ++r, dst += block.dst_stride, src += block.src_stride)
        blend_sse2_dir<Mirrored>(dst, src, block.n, key);
}

template <bool Mirrored>
__attribute__((target("avx2"))) void copy_avx2_rows(const KeyBlock& b, Color key) {
    const KeyBlock block = b;
    Color* dst = block.dst;
    const Color* src = block.src;
    for (size_t r = 0; r < block.rows; ++r, dst += block.dst_stride, src += block.src_stride)
        copy_avx2_dir<Mirrored>(dst, src, block.n, key);
}

template <bool Mirrored>
__attribute__((target("avx2"))) void blend_avx2_rows(const KeyBlock& b, Color key) {
    const KeyBlock block = b;
    Color* dst = block.dst;
    const Color* src = block.src;
    for (size_t r = 0; r < block.rows; ++r, dst += block.dst_stride, src += block.src_stride)
        blend_avx2_dir<Mirrored>(dst, src, block.n, key);
}

template <bool Mirrored>
__attribute__((target("avx512f"))) void copy_avx512_rows(const KeyBlock& b, Color key) {
    const KeyBlock block = b;
    Color* dst = block.dst;
    const Color* src = block.src;
    for (size_t r = 0; r < block.rows; ++r, dst += block.dst_stride, src += block.src_stride)
        copy_avx512_dir<Mirrored>(dst, src, block.n, key);
}

// One row as a block.
inline KeyBlock one_row(Color* dst, const Color* src, size_t n) {
    return KeyBlock{dst, 0, src, 0, n, 1};
}

// Short runs copied in whole vectors, the last one overlapping the one before: a call to memcpy
// costs more than the copy itself at the lengths a sprite row's runs have.
inline void raw_run_sse2(Color* dst, const Color* src, size_t n, Color) {
    if (n < 4) {  // pairs of pixels, the second overlapping the first for three
        if (n >= 2) {
            std::memcpy(dst, src, 2 * sizeof(Color));
            std::memcpy(dst + n - 2, src + n - 2, 2 * sizeof(Color));
        } else if (n == 1) {
            *dst = *src;
        }
        return;
    }
    const __m128i last = load4<false>(src, n - 4);
    for (size_t k = 0; k + 4 <= n; k += 4) _mm_storeu_si128(out4(dst, k), load4<false>(src, k));
    _mm_storeu_si128(out4(dst, n - 4), last);
}

__attribute__((target("avx2"))) inline void raw_run_avx2(Color* dst, const Color* src, size_t n, Color key) {
    if (n < 8) {
        raw_run_sse2(dst, src, n, key);
        return;
    }
    const __m256i last = load8<false>(src, n - 8);
    for (size_t k = 0; k + 8 <= n; k += 8) _mm256_storeu_si256(out8(dst, k), load8<false>(src, k));
    _mm256_storeu_si256(out8(dst, n - 8), last);
}

}  // namespace

void raw_sse2(Color* dst, const Color* src, size_t n, Color key) {
    raw_run_sse2(dst, src, n, key);
}

__attribute__((target("avx2"))) void raw_avx2(Color* dst, const Color* src, size_t n, Color key) {
    raw_run_avx2(dst, src, n, key);
}

void spans_sse2(const SpanBlock& block, Color key, RowFn kernel) {
    walk_spans<raw_run_sse2>(block, key, kernel);
}

__attribute__((target("avx2"))) void spans_avx2(const SpanBlock& block, Color key, RowFn kernel) {
    walk_spans<raw_run_avx2>(block, key, kernel);
}

namespace {

// The translucent rule's kernel, inlined into its walk: a translucent sprite's rows are mostly a
// raw middle between two short kernel spans, and a call for each of those costs about what its
// blend does. Spans are cut at least a vector wide where the row allows.
inline void over_run_sse2(Color* dst, const Color* src, size_t n, Color) {
    if (n < 4) {
        blend_impl::copy_scalar(dst, src, n);
        return;
    }
    blend_lanes::over_run_sse2(dst, src, n);
}

__attribute__((target("avx2"))) inline void over_run_avx2(Color* dst, const Color* src, size_t n, Color) {
    if (n < 8) {
        blend_impl::copy_sse2(dst, src, n);
        return;
    }
    blend_lanes::over_run_avx2(dst, src, n);
}

}  // namespace

void spans_alpha_sse2(const SpanBlock& block) {
    walk_spans<raw_run_sse2, over_run_sse2>(block, 0, nullptr);
}

__attribute__((target("avx2"))) void spans_alpha_avx2(const SpanBlock& block) {
    walk_spans<raw_run_avx2, over_run_avx2>(block, 0, nullptr);
}

void copy_sse2(Color* dst, const Color* src, size_t n, Color key, int step) {
    copy_sse2_block(one_row(dst, src, n), key, step);
}

void copy_sse2_block(const KeyBlock& block, Color key, int step) {
    step < 0 ? copy_sse2_rows<true>(block, key) : copy_sse2_rows<false>(block, key);
}

void copy_avx2(Color* dst, const Color* src, size_t n, Color key, int step) {
    copy_avx2_block(one_row(dst, src, n), key, step);
}

void copy_avx2_block(const KeyBlock& block, Color key, int step) {
    step < 0 ? copy_avx2_rows<true>(block, key) : copy_avx2_rows<false>(block, key);
}

void copy_avx512(Color* dst, const Color* src, size_t n, Color key, int step) {
    copy_avx512_block(one_row(dst, src, n), key, step);
}

void copy_avx512_block(const KeyBlock& block, Color key, int step) {
    step < 0 ? copy_avx512_rows<true>(block, key) : copy_avx512_rows<false>(block, key);
}

void blend_sse2(Color* dst, const Color* src, size_t n, Color key, int step) {
    blend_sse2_block(one_row(dst, src, n), key, step);
}

void blend_sse2_block(const KeyBlock& block, Color key, int step) {
    step < 0 ? blend_sse2_rows<true>(block, key) : blend_sse2_rows<false>(block, key);
}

void blend_avx2(Color* dst, const Color* src, size_t n, Color key, int step) {
    blend_avx2_block(one_row(dst, src, n), key, step);
}

void blend_avx2_block(const KeyBlock& block, Color key, int step) {
    step < 0 ? blend_avx2_rows<true>(block, key) : blend_avx2_rows<false>(block, key);
}

#else  // not x86: the scalar loops stand in for the vector forms.

void raw_sse2(Color* dst, const Color* src, size_t n, Color key) {
    raw_scalar(dst, src, n, key);
}
void raw_avx2(Color* dst, const Color* src, size_t n, Color key) {
    raw_scalar(dst, src, n, key);
}
void spans_sse2(const SpanBlock& block, Color key, RowFn kernel) {
    spans_scalar(block, key, kernel);
}
void spans_avx2(const SpanBlock& block, Color key, RowFn kernel) {
    spans_scalar(block, key, kernel);
}
void spans_alpha_sse2(const SpanBlock& block) {
    spans_alpha_scalar(block);
}
void spans_alpha_avx2(const SpanBlock& block) {
    spans_alpha_scalar(block);
}
void copy_avx512(Color* dst, const Color* src, size_t n, Color key, int step) {
    copy_scalar(dst, src, n, key, step);
}
void copy_sse2(Color* dst, const Color* src, size_t n, Color key, int step) {
    copy_scalar(dst, src, n, key, step);
}
void copy_avx2(Color* dst, const Color* src, size_t n, Color key, int step) {
    copy_scalar(dst, src, n, key, step);
}
void blend_sse2(Color* dst, const Color* src, size_t n, Color key, int step) {
    blend_scalar(dst, src, n, key, step);
}
void blend_avx2(Color* dst, const Color* src, size_t n, Color key, int step) {
    blend_scalar(dst, src, n, key, step);
}
void copy_avx512_block(const KeyBlock& block, Color key, int step) {
    copy_scalar_block(block, key, step);
}
void copy_sse2_block(const KeyBlock& block, Color key, int step) {
    copy_scalar_block(block, key, step);
}
void copy_avx2_block(const KeyBlock& block, Color key, int step) {
    copy_scalar_block(block, key, step);
}
void blend_sse2_block(const KeyBlock& block, Color key, int step) {
    blend_scalar_block(block, key, step);
}
void blend_avx2_block(const KeyBlock& block, Color key, int step) {
    blend_scalar_block(block, key, step);
}

#endif

void copy_scalar_block(const KeyBlock& block, Color key, int step) {
    for (size_t r = 0; r < block.rows; ++r)
        copy_scalar(block.dst + ptrdiff_t(r) * block.dst_stride, block.src + ptrdiff_t(r) * block.src_stride,
                    block.n, key, step);
}

void blend_scalar_block(const KeyBlock& block, Color key, int step) {
    for (size_t r = 0; r < block.rows; ++r)
        blend_scalar(block.dst + ptrdiff_t(r) * block.dst_stride, block.src + ptrdiff_t(r) * block.src_stride,
                     block.n, key, step);
}

}  // namespace key_rows_impl

namespace {

// The kernels of each path, indexed by SimdPath.
using BlockFn = void (*)(const KeyBlock&, Color, int);
using namespace key_rows_impl;
constexpr BlockFn kCopyBlocks[] = {copy_scalar_block, copy_sse2_block, copy_avx2_block, copy_avx512_block};
constexpr BlockFn kBlendBlocks[] = {blend_scalar_block, blend_sse2_block, blend_avx2_block, blend_avx2_block};

}  // namespace

void key_copy_block(const KeyBlock& block, Color key, int step) {
    kCopyBlocks[int(simd_path())](block, key, step);
}

void key_blend_block(const KeyBlock& block, Color key, int step) {
    kBlendBlocks[int(simd_path())](block, key, step);
}

namespace {

template <void (*Copy)(Color*, const Color*, size_t)>
void blend_ignoring_key(Color* dst, const Color* src, size_t n, Color) {
    Copy(dst, src, n);
}

template <void (*Row)(Color*, const Color*, size_t, Color, int)>
void forward(Color* dst, const Color* src, size_t n, Color key) {
    Row(dst, src, n, key, 1);
}

const RowKernels kRowKernels[] = {
    {raw_scalar, forward<copy_scalar>, blend_ignoring_key<blend_impl::copy_scalar>, forward<blend_scalar>,
     spans_scalar, spans_alpha_scalar},
    {raw_sse2, forward<copy_sse2>, blend_ignoring_key<blend_impl::copy_sse2>, forward<blend_sse2>, spans_sse2,
     spans_alpha_sse2},
    {raw_avx2, forward<copy_avx2>, blend_ignoring_key<blend_impl::copy_avx2>, forward<blend_avx2>, spans_avx2,
     spans_alpha_avx2},
    {raw_avx2, forward<copy_avx512>, blend_ignoring_key<blend_impl::copy_avx2>, forward<blend_avx2>,
     spans_avx2, spans_alpha_avx2},
};

}  // namespace

const RowKernels& row_kernels(SimdPath path) {
    return kRowKernels[int(path)];
}

void key_copy_row(Color* dst, const Color* src, size_t n, Color key, int step) {
    key_copy_block(KeyBlock{dst, 0, src, 0, n, 1}, key, step);
}

void key_blend_row(Color* dst, const Color* src, size_t n, Color key, int step) {
    key_blend_block(KeyBlock{dst, 0, src, 0, n, 1}, key, step);
}
