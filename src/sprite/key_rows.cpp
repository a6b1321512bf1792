// Colour-keyed rows: scalar reference loops, SSE2, AVX2 and (for the copy) AVX-512 forms, and the
// run-time choice.
//
// The vector forms compare a whole vector of source pixels with the key at once and store the
// others through the compare mask, with no branch per pixel or per vector: sprite rows change
// between key and kept pixels at places a branch predictor cannot learn, and a mispredicted branch
// costs more than the store it would save. The AVX2 and AVX-512 copies store through a mask, so
// they never read the destination (a read of a frame line that has left the cache stalls; a store
// does not); SSE2 has no such store and merges source and destination instead. The blending forms turn
// key pixels into 0x00000000 first: alpha 0 leaves the destination alone, exactly what the rule
// does for a key pixel, so one blend serves both; whole vectors of alpha 0 or 255 skip the blend.
#include "sprite/key_rows.h"

#include <atomic>

#include "draw/blend.h"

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

void blend_scalar(Color* dst, const Color* src, size_t n, Color key, int step) {
    for (size_t k = 0; k < n; ++k) {
        const Color p = *(src + ptrdiff_t(k) * step);
        if (p != key) dst[k] = blend_color(dst[k], p);
    }
}

#if VANDREL_X86

namespace {

// ---- SSE2 ---------------------------------------------------------------------------------------

// Four source pixels for dst[k..k+3], in destination order.
template <bool Mirrored>
inline __m128i load4(const Color* src, size_t k) {
    if (!Mirrored) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src - k - 3));
    return _mm_shuffle_epi32(s, _MM_SHUFFLE(0, 1, 2, 3));
}

template <bool Mirrored>
void copy_sse2_dir(Color* dst, const Color* src, size_t n, Color key) {
    const __m128i vkey = _mm_set1_epi32(static_cast<int>(key));
    size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i s = load4<Mirrored>(src, k);
        const __m128i is_key = _mm_cmpeq_epi32(s, vkey);
        __m128i* out = reinterpret_cast<__m128i*>(dst + k);
        const __m128i d = _mm_loadu_si128(out);
        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(is_key, d), _mm_andnot_si128(is_key, s)));
    }
    if (k < n) copy_scalar(dst + k, Mirrored ? src - k : src + k, n - k, key, Mirrored ? -1 : 1);
}

template <bool Mirrored>
void blend_sse2_dir(Color* dst, const Color* src, size_t n, Color key) {
    const __m128i vkey = _mm_set1_epi32(static_cast<int>(key));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i raw = load4<Mirrored>(src, k);
        const __m128i s = _mm_andnot_si128(_mm_cmpeq_epi32(raw, vkey), raw);
        const __m128i alpha = _mm_and_si128(s, opaque);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;
        __m128i* out = reinterpret_cast<__m128i*>(dst + k);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xFFFF) {
            _mm_storeu_si128(out, s);
            continue;
        }
        _mm_storeu_si128(out, blend_lanes::over_sse2(_mm_loadu_si128(out), s));
    }
    if (k < n) blend_scalar(dst + k, Mirrored ? src - k : src + k, n - k, key, Mirrored ? -1 : 1);
}

// ---- AVX2 ---------------------------------------------------------------------------------------

template <bool Mirrored>
__attribute__((target("avx2"))) inline __m256i load8(const Color* src, size_t k) {
    if (!Mirrored) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src - k - 7));
    return _mm256_permutevar8x32_epi32(s, _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

template <bool Mirrored>
__attribute__((target("avx2"))) void copy_avx2_dir(Color* dst, const Color* src, size_t n, Color key) {
    const __m256i vkey = _mm256_set1_epi32(static_cast<int>(key));
    const __m256i all = _mm256_set1_epi32(-1);
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i s = load8<Mirrored>(src, k);
        const __m256i is_key = _mm256_cmpeq_epi32(s, vkey);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + k), _mm256_xor_si256(is_key, all), s);
    }
    if (k < n) copy_sse2_dir<Mirrored>(dst + k, Mirrored ? src - k : src + k, n - k, key);
}

template <bool Mirrored>
__attribute__((target("avx2"))) void blend_avx2_dir(Color* dst, const Color* src, size_t n, Color key) {
    const __m256i vkey = _mm256_set1_epi32(static_cast<int>(key));
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i raw = load8<Mirrored>(src, k);
        const __m256i s = _mm256_andnot_si256(_mm256_cmpeq_epi32(raw, vkey), raw);
        const __m256i alpha = _mm256_and_si256(s, opaque);
        if (_mm256_testz_si256(alpha, alpha)) continue;
        __m256i* out = reinterpret_cast<__m256i*>(dst + k);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, opaque)) == -1) {
            _mm256_storeu_si256(out, s);
            continue;
        }
        _mm256_storeu_si256(out, blend_lanes::over_avx2(_mm256_loadu_si256(out), s));
    }
    if (k < n) blend_sse2_dir<Mirrored>(dst + k, Mirrored ? src - k : src + k, n - k, key);
}

// ---- AVX-512 ------------------------------------------------------------------------------------
// Sixteen pixels per step, kept pixels stored under the compare's mask register; the row's last
// partial step loads and stores under a mask too, so no pixel goes through a scalar tail.

template <bool Mirrored>
__attribute__((target("avx512f"))) inline __m512i load16(const Color* src, size_t k, __mmask16 lanes) {
    if (!Mirrored) return _mm512_maskz_loadu_epi32(lanes, src + k);
    // Pixels src[-k] .. src[-k - 15] sit reversed at src - k - 15; a partial step needs the top lanes.
    const __m512i reverse = _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __mmask16 top = __mmask16(~0u << (16 - __builtin_popcount(lanes)));
    return _mm512_maskz_permutexvar_epi32(0xFFFF, reverse, _mm512_maskz_loadu_epi32(top, src - k - 15));
}

template <bool Mirrored>
__attribute__((target("avx512f"))) void copy_avx512_dir(Color* dst, const Color* src, size_t n, Color key) {
    const __m512i vkey = _mm512_set1_epi32(static_cast<int>(key));
    for (size_t k = 0; k < n; k += 16) {
        const __mmask16 lanes = n - k >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - k)) - 1);
        const __m512i s = load16<Mirrored>(src, k, lanes);
        _mm512_mask_storeu_epi32(dst + k, _mm512_mask_cmpneq_epi32_mask(lanes, s, vkey), s);
    }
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

}  // namespace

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

bool has_avx512() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    return has;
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

bool has_avx512() {
    return false;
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

using BlockFn = void (*)(const KeyBlock&, Color, int);

// Sprites are small, so the choice of implementation must cost no more than an indirect jump per
// blit: each pointer starts at a resolver that stores the choice and then passes the block on.
// Racing resolvers store the same value.
void resolve_copy(const KeyBlock& block, Color key, int step);
void resolve_blend(const KeyBlock& block, Color key, int step);
std::atomic<BlockFn> copy_fn{resolve_copy};
std::atomic<BlockFn> blend_fn{resolve_blend};

void resolve_copy(const KeyBlock& block, Color key, int step) {
    const BlockFn fn = key_rows_impl::has_avx512()    ? key_rows_impl::copy_avx512_block
                       : blend_impl::blend_has_avx2() ? key_rows_impl::copy_avx2_block
                                                      : key_rows_impl::copy_sse2_block;
    copy_fn.store(fn, std::memory_order_relaxed);
    fn(block, key, step);
}

void resolve_blend(const KeyBlock& block, Color key, int step) {
    const BlockFn fn =
        blend_impl::blend_has_avx2() ? key_rows_impl::blend_avx2_block : key_rows_impl::blend_sse2_block;
    blend_fn.store(fn, std::memory_order_relaxed);
    fn(block, key, step);
}

}  // namespace

void key_copy_block(const KeyBlock& block, Color key, int step) {
    copy_fn.load(std::memory_order_relaxed)(block, key, step);
}

void key_blend_block(const KeyBlock& block, Color key, int step) {
    blend_fn.load(std::memory_order_relaxed)(block, key, step);
}

void key_copy_row(Color* dst, const Color* src, size_t n, Color key, int step) {
    key_copy_block(KeyBlock{dst, 0, src, 0, n, 1}, key, step);
}

void key_blend_row(Color* dst, const Color* src, size_t n, Color key, int step) {
    key_blend_block(KeyBlock{dst, 0, src, 0, n, 1}, key, step);
}
