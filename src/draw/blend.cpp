// Bulk blending: scalar reference loops, SSE2 and AVX2 forms, and the run-time choice between them.
// The vector arithmetic, exact division by 255 included, is in draw/blend_lanes.h.
#include "blend.h"

#include <algorithm>

#include "util/simd_path.h"

#if defined(__x86_64__) || defined(__i386__)
#define VANDREL_X86 1
#include <immintrin.h>

#include "draw/blend_lanes.h"
#else
#define VANDREL_X86 0
#endif

namespace blend_impl {

void fill_scalar(Color* dst, size_t n, Color src) {
    uint32_t a = src >> 24;
    if (a == 0) return;
    if (a == 255) {
        std::fill_n(dst, n, src);
        return;
    }
    for (size_t i = 0; i < n; ++i) dst[i] = blend_color(dst[i], src);
}

void fill_rows_scalar(Color* dst, size_t stride, size_t n, size_t rows, Color src) {
    for (size_t r = 0; r < rows; ++r, dst += stride) fill_scalar(dst, n, src);
}

void copy_scalar(Color* dst, const Color* src, size_t n) {
    for (size_t i = 0; i < n; ++i) dst[i] = blend_color(dst[i], src[i]);
}

#if VANDREL_X86

namespace {

// Source channels premultiplied by alpha, laid out as two pixels of 16-bit lanes (B, G, R, A).
inline void split_source(Color src, short* lanes) {
    uint32_t a = src >> 24;
    lanes[0] = static_cast<short>((src & 0xFF) * a);
    lanes[1] = static_cast<short>(((src >> 8) & 0xFF) * a);
    lanes[2] = static_cast<short>(((src >> 16) & 0xFF) * a);
    lanes[3] = 0;
}

using blend_lanes::div255_avx2;
using blend_lanes::div255_sse2;

// One colour over runs of pixels. A run's last partial vector is blended from the pixels as they
// were before the run was touched and stored after the whole vectors, overlapping the last of them:
// the overlapped pixels receive the same values twice, and no pixel goes through a scalar tail.
struct FillSse2 {
    __m128i sa, ia;
    explicit FillSse2(Color src) {
        short l[4];
        split_source(src, l);
        sa = _mm_set_epi16(l[3], l[2], l[1], l[0], l[3], l[2], l[1], l[0]);
        ia = _mm_set1_epi16(static_cast<short>(255 - (src >> 24)));
    }
    __m128i operator()(__m128i d) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ia), sa);
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ia), sa);
        return _mm_or_si128(_mm_packus_epi16(div255_sse2(lo), div255_sse2(hi)),
                            _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    }
};

// n >= 4.
inline void fill_run_sse2(const FillSse2& blend, Color* dst, size_t n) {
    auto at = [&](size_t i) { return reinterpret_cast<__m128i*>(dst + i); };
    const __m128i last = blend(_mm_loadu_si128(at(n - 4)));
    size_t i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(at(i), blend(_mm_loadu_si128(at(i))));
    if (i < n) _mm_storeu_si128(at(n - 4), last);
}

struct FillAvx2 {
    __m256i sa, ia;
    __attribute__((target("avx2"))) explicit FillAvx2(Color src) {
        short l[4];
        split_source(src, l);
        sa = _mm256_set_epi16(l[3], l[2], l[1], l[0], l[3], l[2], l[1], l[0], l[3], l[2], l[1], l[0], l[3],
                              l[2], l[1], l[0]);
        ia = _mm256_set1_epi16(static_cast<short>(255 - (src >> 24)));
    }
    __attribute__((target("avx2"))) __m256i operator()(__m256i d) const {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), ia), sa);
        const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), ia), sa);
        return _mm256_or_si256(_mm256_packus_epi16(div255_avx2(lo), div255_avx2(hi)),
                               _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    }
};

// n >= 8.
__attribute__((target("avx2"))) inline void fill_run_avx2(const FillAvx2& blend, Color* dst, size_t n) {
    auto at = [&](size_t i) { return reinterpret_cast<__m256i*>(dst + i); };
    const __m256i last = blend(_mm256_loadu_si256(at(n - 8)));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) _mm256_storeu_si256(at(i), blend(_mm256_loadu_si256(at(i))));
    if (i < n) _mm256_storeu_si256(at(n - 8), last);
}

// Sixteen pixels at a time: the AVX2 form on twice the width. The byte unpacks and the pack work
// within each 128-bit lane, as in the narrower forms, so every lane holds the same arithmetic.
struct FillAvx512 {
    __m512i sa, ia;
    __attribute__((target("avx512f,avx512bw"))) explicit FillAvx512(Color src) {
        short l[4];
        split_source(src, l);
        const uint64_t lanes = uint64_t(uint16_t(l[0])) | uint64_t(uint16_t(l[1])) << 16 |
                               uint64_t(uint16_t(l[2])) << 32 | uint64_t(uint16_t(l[3])) << 48;
        sa = _mm512_set1_epi64(static_cast<long long>(lanes));
        ia = _mm512_set1_epi16(static_cast<short>(255 - (src >> 24)));
    }
    __attribute__((target("avx512f,avx512bw"))) __m512i operator()(__m512i d) const {
        const __m512i zero = _mm512_setzero_si512();
        const __m512i divisor = _mm512_set1_epi16(static_cast<short>(0x8081));
        const __m512i lo = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(d, zero), ia), sa);
        const __m512i hi = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(d, zero), ia), sa);
        const __m512i lo255 = _mm512_srli_epi16(_mm512_mulhi_epu16(lo, divisor), 7);
        const __m512i hi255 = _mm512_srli_epi16(_mm512_mulhi_epu16(hi, divisor), 7);
        return _mm512_or_si512(_mm512_packus_epi16(lo255, hi255),
                               _mm512_set1_epi32(static_cast<int>(0xFF000000u)));
    }
};

// n >= 16.
__attribute__((target("avx512f,avx512bw"))) inline void fill_run_avx512(const FillAvx512& blend, Color* dst,
                                                                        size_t n) {
    const __m512i last = blend(_mm512_loadu_si512(dst + n - 16));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) _mm512_storeu_si512(dst + i, blend(_mm512_loadu_si512(dst + i)));
    if (i < n) _mm512_storeu_si512(dst + n - 16, last);
}

}  // namespace

void fill_rows_sse2(Color* dst, size_t stride, size_t n, size_t rows, Color src) {
    const uint32_t a = src >> 24;
    if (a == 0 || a == 255 || n < 4) {
        fill_rows_scalar(dst, stride, n, rows, src);
        return;
    }
    const FillSse2 blend(src);
    for (size_t r = 0; r < rows; ++r, dst += stride) fill_run_sse2(blend, dst, n);
}

__attribute__((target("avx2"))) void fill_rows_avx2(Color* dst, size_t stride, size_t n, size_t rows,
                                                    Color src) {
    const uint32_t a = src >> 24;
    if (a == 0 || a == 255 || n < 8) {
        fill_rows_sse2(dst, stride, n, rows, src);
        return;
    }
    const FillAvx2 blend(src);
    for (size_t r = 0; r < rows; ++r, dst += stride) fill_run_avx2(blend, dst, n);
}

__attribute__((target("avx512f,avx512bw"))) void fill_rows_avx512(Color* dst, size_t stride, size_t n,
                                                                  size_t rows, Color src) {
    const uint32_t a = src >> 24;
    if (a == 0 || a == 255 || n < 16) {
        fill_rows_avx2(dst, stride, n, rows, src);
        return;
    }
    const FillAvx512 blend(src);
    for (size_t r = 0; r < rows; ++r, dst += stride) fill_run_avx512(blend, dst, n);
}

void fill_sse2(Color* dst, size_t n, Color src) {
    fill_rows_sse2(dst, 0, n, 1, src);
}

void fill_avx512(Color* dst, size_t n, Color src) {
    fill_rows_avx512(dst, 0, n, 1, src);
}

void fill_avx2(Color* dst, size_t n, Color src) {
    fill_rows_avx2(dst, 0, n, 1, src);
}

// Per-pixel alpha, four or eight pixels at a time (blend_lanes::over_run_*).
void copy_sse2(Color* dst, const Color* src, size_t n) {
    if (n < 4) {
        copy_scalar(dst, src, n);
        return;
    }
    blend_lanes::over_run_sse2(dst, src, n);
}

__attribute__((target("avx2"))) void copy_avx2(Color* dst, const Color* src, size_t n) {
    if (n < 8) {
        copy_sse2(dst, src, n);
        return;
    }
    blend_lanes::over_run_avx2(dst, src, n);
}

#else  // not x86: the scalar loops stand in for the vector forms.

void fill_rows_sse2(Color* dst, size_t stride, size_t n, size_t rows, Color src) {
    fill_rows_scalar(dst, stride, n, rows, src);
}
void fill_rows_avx2(Color* dst, size_t stride, size_t n, size_t rows, Color src) {
    fill_rows_scalar(dst, stride, n, rows, src);
}
void fill_sse2(Color* dst, size_t n, Color src) {
    fill_scalar(dst, n, src);
}
void fill_avx2(Color* dst, size_t n, Color src) {
    fill_scalar(dst, n, src);
}
void fill_rows_avx512(Color* dst, size_t stride, size_t n, size_t rows, Color src) {
    fill_rows_scalar(dst, stride, n, rows, src);
}
void fill_avx512(Color* dst, size_t n, Color src) {
    fill_scalar(dst, n, src);
}
void copy_sse2(Color* dst, const Color* src, size_t n) {
    copy_scalar(dst, src, n);
}
void copy_avx2(Color* dst, const Color* src, size_t n) {
    copy_scalar(dst, src, n);
}

#endif

}  // namespace blend_impl

namespace {

// The kernels of each path, indexed by SimdPath.
using FillRowsFn = void (*)(Color*, size_t, size_t, size_t, Color);
using CopyFn = void (*)(Color*, const Color*, size_t);
constexpr FillRowsFn kFillRows[] = {blend_impl::fill_rows_scalar, blend_impl::fill_rows_sse2,
                                    blend_impl::fill_rows_avx2, blend_impl::fill_rows_avx512};
constexpr CopyFn kCopies[] = {blend_impl::copy_scalar, blend_impl::copy_sse2, blend_impl::copy_avx2,
                              blend_impl::copy_avx2};

}  // namespace

void store_fill(Color* dst, size_t n, Color color) {
#if defined(__x86_64__)
    constexpr size_t kStringStoreMin = 256;  // below this the string store's start-up costs more
    if (n >= kStringStoreMin) {
        if (reinterpret_cast<uintptr_t>(dst) % 8 != 0) {
            *dst++ = color;
            --n;
        }
        const uint64_t pair = uint64_t(color) << 32 | color;
        size_t pairs = n / 2;
        asm volatile("rep stosq" : "+D"(dst), "+c"(pairs) : "a"(pair) : "memory");
        if (n % 2 != 0) *dst = color;  // the string store left dst just past the pairs
        return;
    }
#endif
    std::fill_n(dst, n, color);
}

void store_fill_rows(Color* dst, size_t stride, size_t n, size_t rows, Color color) {
    if (n == stride) {
        store_fill(dst, n * rows, color);
        return;
    }
    for (size_t r = 0; r < rows; ++r, dst += stride) store_fill(dst, n, color);
}

void blend_fill(Color* dst, size_t n, Color src) {
    blend_fill_rows(dst, 0, n, 1, src);
}

void blend_fill_rows(Color* dst, size_t stride, size_t n, size_t rows, Color src) {
    const uint32_t a = src >> 24;
    if (a == 0 || n == 0) return;
    if (a == 255) {
        store_fill_rows(dst, stride, n, rows, src);
        return;
    }
    kFillRows[int(simd_path())](dst, stride, n, rows, src);
}

void blend_copy(Color* dst, const Color* src, size_t n) {
    kCopies[int(simd_path())](dst, src, n);
}
