// blend_color on whole vectors of pixels, shared by the bulk blenders (blend.cpp) and the
// colour-keyed sprite rows (sprite/key_rows.cpp), so that the one rule has one vector form per
// width. Only for x86 translation units; the AVX2 forms only for code that has checked
// simd_path_supported(SimdPath::avx2).
//
// Each 8-bit channel is widened to 16 bits, s*a + d*(255-a) formed (at most 65025, so it fits an
// unsigned 16-bit lane) and divided by 255 exactly: for every v below 65536,
// v / 255 == (v * 0x8081) >> 23, which is one unsigned high multiply and a shift by 7.
#pragma once

#include <immintrin.h>

#include <cstddef>

#include "core/constants.h"

namespace blend_lanes {

// v / 255 for every unsigned 16-bit lane.
inline __m128i div255_sse2(__m128i v) {
    return _mm_srli_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

__attribute__((target("avx2"))) inline __m256i div255_avx2(__m256i v) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(v, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Four source pixels over four destination pixels, each by its own alpha. Alpha 255 needs no
// special case (s*255/255 == s and the alpha byte is forced to 255), but alpha 0 must leave the
// destination whole, alpha byte included, so those pixels are restored through a mask.
inline __m128i over_sse2(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    const __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF);
    const __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF);
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(slo, alo),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, alo)));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(shi, ahi),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, ahi)));
    const __m128i out = _mm_or_si128(_mm_packus_epi16(div255_sse2(lo), div255_sse2(hi)), opaque);
    const __m128i keep = _mm_cmpeq_epi32(_mm_and_si128(s, opaque), zero);
    return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out));
}

// The same for eight pixels.
__attribute__((target("avx2"))) inline __m256i over_avx2(__m256i d, __m256i s) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xFF), 0xFF);
    const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xFF), 0xFF);
    const __m256i lo =
        _mm256_add_epi16(_mm256_mullo_epi16(slo, alo),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(full, alo)));
    const __m256i hi =
        _mm256_add_epi16(_mm256_mullo_epi16(shi, ahi),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(full, ahi)));
    const __m256i out = _mm256_or_si256(_mm256_packus_epi16(div255_avx2(lo), div255_avx2(hi)), opaque);
    const __m256i keep = _mm256_cmpeq_epi32(_mm256_and_si256(s, opaque), zero);
    return _mm256_blendv_epi8(out, d, keep);
}

// Per-pixel alpha over a run of n >= 4 (SSE2) or n >= 8 (AVX2) pixels. A last, partial vector is
// blended from the destination as it was before the run was touched and stored last, over pixels
// that already hold the same values; dst and src do not overlap, so those values are the same. A
// run of whole vectors has none to work out.
inline void over_run_sse2(Color* dst, const Color* src, size_t n) {
    auto out = [&](size_t i) { return reinterpret_cast<__m128i*>(dst + i); };
    auto in = [&](size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)); };
    auto whole = [&](size_t end) {
        for (size_t i = 0; i + 4 <= end; i += 4)
            _mm_storeu_si128(out(i), over_sse2(_mm_loadu_si128(out(i)), in(i)));
    };
    if (n % 4 == 0) {  // the common case of a sprite's kernel spans, cut a vector wide
        whole(n);
        return;
    }
    const __m128i last = over_sse2(_mm_loadu_si128(out(n - 4)), in(n - 4));
    whole(n);
    _mm_storeu_si128(out(n - 4), last);
}

__attribute__((target("avx2"))) inline void over_run_avx2(Color* dst, const Color* src, size_t n) {
    auto out = [&](size_t i) { return reinterpret_cast<__m256i*>(dst + i); };
    auto in = [&](size_t i) { return reinterpret_cast<const __m256i*>(src + i); };
    auto whole = [&](size_t end) __attribute__((target("avx2"))) {
        for (size_t i = 0; i + 8 <= end; i += 8)
            _mm256_storeu_si256(out(i), over_avx2(_mm256_loadu_si256(out(i)), _mm256_loadu_si256(in(i))));
    };
    if (n % 8 == 0) {
        whole(n);
        return;
    }
    const __m256i last = over_avx2(_mm256_loadu_si256(out(n - 8)), _mm256_loadu_si256(in(n - 8)));
    whole(n);
    _mm256_storeu_si256(out(n - 8), last);
}

}  // namespace blend_lanes
