// The rotated blit's row kernels: the exact run of columns that sample inside the source, and the
// fixed-point walk along it.
#include "sprite/rotate_rows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "util/simd_path.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Smallest X in [lo, hi] at which `holds` is true, for a predicate that is false and then true
// along [lo, hi) (hi when it never holds there). It starts at `guess` and gallops outwards, so a
// guess on the boundary costs two evaluations and a poor one a few more.
template <class P>
int64_t first_where(int64_t lo, int64_t hi, int64_t guess, P holds) {
    if (lo >= hi) return hi;
    const int64_t g = std::min(std::max(guess, lo), hi - 1);
    int64_t yes, no;  // holds(yes), or yes == hi; !holds(no), or no == lo - 1
    if (holds(g)) {
        yes = g;
        for (int64_t step = 1;; step *= 2) {
            if (yes - lo < step) {
                no = lo - 1;
                break;
            }
            if (!holds(yes - step)) {
                no = yes - step;
                break;
            }
            yes -= step;
        }
    } else {
        no = g;
        for (int64_t step = 1;; step *= 2) {
            if (hi - 1 - no < step) {
                yes = hi;
                break;
            }
            if (holds(no + step)) {
                yes = no + step;
                break;
            }
            no += step;
        }
    }
    while (yes - no > 1) {
        const int64_t mid = no + (yes - no) / 2;
        (holds(mid) ? yes : no) = mid;
    }
    return yes;
}

// Crossings estimated in floating point decide a boundary without evaluating the formula when the
// estimate lies at least kSure of a pixel from a whole column and the coordinate moves at least
// kSteep per column. The estimate's error (below 2^-18 of a pixel while the terms of the formula
// stay below 2^22, as `moderate` checks) and the formula's own rounding (below 2^-28) are then far
// too small to move the sample across the rounding boundary; other rows search exactly.
constexpr double kSure = 1.0 / 256;
constexpr double kSteep = 1.0 / 1024;
constexpr double kTerm = 4194304.0;  // 2^22

// Narrows [*first, *last) to the columns whose rounded coordinate round(f(X)) lies in [b0, b1),
// where f = offset + slope * (X - cx) computed as the formula computes it. Every boundary is the
// first column past a crossing, where the predicate below turns true and stays true.
template <class F>
void axis_span(F f, double slope, double offset, int64_t cx, bool moderate, int64_t b0, int64_t b1,
               int64_t* first, int64_t* last) {
    const int64_t lo = *first, hi = *last;
    if (lo >= hi) return;
    auto at = [&](int64_t X) { return round_half_away(f(X)); };
    if (slope == 0.0) {  // constant along the row
        const int64_t k = at(lo);
        if (k < b0 || k >= b1) *last = *first;
        return;
    }
    const bool sure_slope = moderate && std::fabs(slope) >= kSteep;
    const double inv = 1.0 / slope;
    auto boundary = [&](int64_t b, int64_t from, auto past) {
        const double t = double(cx) + ((double(b) - 0.5) - offset) * inv;
        if (sure_slope) {
            if (t <= double(from) - 1) return from;
            if (t >= double(hi) + 1) return hi;
            const double g = std::ceil(t);
            if (g - t >= kSure && g - t <= 1 - kSure) return std::min(std::max(int64_t(g), from), hi);
        }
        int64_t guess = hi;
        if (t < double(hi)) guess = t > double(from) ? int64_t(std::ceil(t)) : from;
        return first_where(from, hi, guess, past);
    };
    int64_t start, end;
    if (slope > 0) {
        start = boundary(b0, lo, [&](int64_t X) { return at(X) >= b0; });
        end = boundary(b1, start, [&](int64_t X) { return at(X) >= b1; });
    } else {
        start = boundary(b1, lo, [&](int64_t X) { return at(X) < b1; });
        end = boundary(b0, start, [&](int64_t X) { return at(X) < b0; });
    }
    *first = start;
    *last = std::max(start, end);
}

// The common case in a few operations: all four crossings estimated far enough from a column to
// be trusted, so the run is where they say. False, touching nothing, when one is not.
bool quick_span(const InverseMap& m, double Q, int64_t x0, int64_t x1, const SampleBox& box, int64_t* first,
                int64_t* last) {
    if (!(std::fabs(m.c) >= kSteep && std::fabs(m.s) >= kSteep)) return false;
    const double off_u = m.s * Q + m.ku, off_v = m.c * Q + m.kv;
    const double inv_u = 1.0 / m.c, inv_v = -1.0 / m.s;
    const double cx = double(m.cx), lo = double(x0), hi = double(x1);
    bool trusted = true;
    // The first column past the crossing of `level`, within [x0, x1].
    auto past = [&](double level, double offset, double inv) {
        const double t = cx + (level - offset) * inv;
        if (t <= lo - 1) return lo;
        if (t >= hi + 1) return hi;
        double g = double(int64_t(t));  // ceil(t), which lies within [x0 - 1, x1 + 1]
        if (g < t) g += 1;
        trusted &= g - t >= kSure && g - t <= 1 - kSure;
        return std::min(std::max(g, lo), hi);
    };
    const double u0 = past(double(box.u0) - 0.5, off_u, inv_u), u1 = past(double(box.u1) - 0.5, off_u, inv_u);
    const double v0 = past(double(box.v0) - 0.5, off_v, inv_v), v1 = past(double(box.v1) - 0.5, off_v, inv_v);
    if (!trusted) return false;
    // Along a rising coordinate the run starts past the lower level and ends past the upper one;
    // along a falling coordinate the other way round.
    const double start = std::max(m.c > 0 ? u0 : u1, -m.s > 0 ? v0 : v1);
    const double end = std::min(m.c > 0 ? u1 : u0, -m.s > 0 ? v1 : v0);
    *first = int64_t(start);
    *last = end > start ? int64_t(end) : *first;
    return true;
}

}  // namespace

void row_span(const InverseMap& m, int64_t Y, int64_t x0, int64_t x1, const SampleBox& box, int64_t* first,
              int64_t* last) {
    *first = x0;
    *last = std::max(x0, x1);
    if (box.u0 >= box.u1 || box.v0 >= box.v1) {
        *last = *first;
        return;
    }
    const double Q = double(Y - m.cy);
    const bool moderate = std::fabs(Q) < kTerm && std::fabs(double(x0 - m.cx)) < kTerm &&
                          std::fabs(double(x1 - m.cx)) < kTerm && std::fabs(m.ku) < kTerm &&
                          std::fabs(m.kv) < kTerm;
    if (moderate && quick_span(m, Q, x0, x1, box, first, last)) return;
    axis_span([&](int64_t X) { return map_u(m, X, Y); }, m.c, m.s * Q + m.ku, m.cx, moderate, box.u0, box.u1,
              first, last);
    axis_span([&](int64_t X) { return map_v(m, X, Y); }, -m.s, m.c * Q + m.kv, m.cx, moderate, box.v0, box.v1,
              first, last);
}

void gather_row_exact(const InverseMap& m, int64_t Y, int64_t first, size_t n, const Color* pixels,
                      int64_t base, int64_t du, int64_t dv, Color* out) {
    for (size_t k = 0; k < n; ++k) {
        const int64_t X = first + int64_t(k);
        const int64_t iu = round_half_away(map_u(m, X, Y)), iv = round_half_away(map_v(m, X, Y));
        out[k] = pixels[base + iu * du + iv * dv];
    }
}

namespace {

// Coordinates in 32.32 fixed point. A step's rounding error is below 2^-32 of a pixel, and the
// walk is seeded afresh from the formula every kSeedEvery pixels, so the stepped coordinate stays
// within about 2^-24 of the exact value of the formula. The formula's own rounding stays below 2^-28 while
// its terms (V, Q below 2^22, u, v below 2^23) are moderate, so a stepped coordinate at least kNear
// (2^-20) from a rounding boundary rounds as the formula does. Only a sprite placed absurdly far
// from its centre or a region far outside its sprite has larger terms; those rows take the exact
// path.
constexpr double kOne = 4294967296.0;  // 2^32
constexpr int64_t kHalf = int64_t(1) << 31;
constexpr uint32_t kNear = 1u << 12;
constexpr size_t kSeedEvery = 256;
constexpr double kFixedLimit = 8388608.0;  // 2^23
constexpr int64_t kTermLimit = int64_t(1) << 22;

// Whether a fixed-point coordinate (already offset by a half) lies within kNear of a rounding
// boundary, where the stepped value cannot be trusted to round as the formula does.
inline bool near_boundary(int64_t f) {
    return uint32_t(uint32_t(f) + kNear) < 2 * kNear;
}

}  // namespace

namespace {

// One row's walk: what stays fixed while the coordinates step.
struct Walk {
    const InverseMap& m;
    int64_t Y;
    const Color* pixels;
    int64_t base, du, dv;
    int64_t step_u, step_v;  // per column, 32.32
};

// Columns X0 + from .. X0 + count - 1, whose fixed-point coordinates (offset by a half) at X0 are
// fu and fv.
inline void walk_scalar(const Walk& w, int64_t X0, size_t from, size_t count, int64_t fu, int64_t fv,
                        Color* dst) {
    fu += int64_t(from) * w.step_u;
    fv += int64_t(from) * w.step_v;
    for (size_t k = from; k < count; ++k, fu += w.step_u, fv += w.step_v) {
        int64_t iu = fu >> 32, iv = fv >> 32;
        if (near_boundary(fu)) iu = round_half_away(map_u(w.m, X0 + int64_t(k), w.Y));
        if (near_boundary(fv)) iv = round_half_away(map_v(w.m, X0 + int64_t(k), w.Y));
        dst[k] = w.pixels[w.base + iu * w.du + iv * w.dv];
    }
}

#if defined(__x86_64__) || defined(__i386__)

// Eight columns at a time: the coordinates of columns 0-3 and 4-7 of a group sit in two vectors of
// 64-bit lanes each; their fraction words (low halves) are tested for nearness to a boundary, and
// their whole parts (high halves) make 32-bit indices for one gather. Indices stay below 2^28 (a
// sprite has at most 16384 x 16384 pixels), so 32-bit arithmetic that wraps in between still ends
// on the right index. A group with any pixel near a boundary goes through the scalar walk.
__attribute__((target("avx2"))) void walk_avx2(const Walk& w, int64_t X0, size_t count, int64_t fu,
                                               int64_t fv, Color* dst) {
    const int64_t su = w.step_u, sv = w.step_v;
    __m256i ua = _mm256_setr_epi64x(fu, fu + su, fu + 2 * su, fu + 3 * su);
    __m256i ub = _mm256_add_epi64(ua, _mm256_set1_epi64x(4 * su));
    __m256i va = _mm256_setr_epi64x(fv, fv + sv, fv + 2 * sv, fv + 3 * sv);
    __m256i vb = _mm256_add_epi64(va, _mm256_set1_epi64x(4 * sv));
    const __m256i step8u = _mm256_set1_epi64x(8 * su), step8v = _mm256_set1_epi64x(8 * sv);
    const __m256i near_add = _mm256_set1_epi32(int32_t(kNear));
    const __m256i sign = _mm256_set1_epi32(INT32_MIN);
    const __m256i near_bound = _mm256_set1_epi32(int32_t((2 * kNear) ^ 0x80000000u));
    const __m256i vbase = _mm256_set1_epi32(int32_t(uint32_t(uint64_t(w.base))));
    const __m256i vdu = _mm256_set1_epi32(int32_t(w.du)), vdv = _mm256_set1_epi32(int32_t(w.dv));
    const int* pixels = reinterpret_cast<const int*>(w.pixels);
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256 a_u = _mm256_castsi256_ps(ua), b_u = _mm256_castsi256_ps(ub);
        const __m256 a_v = _mm256_castsi256_ps(va), b_v = _mm256_castsi256_ps(vb);
        // Low and high halves of columns 0 1 4 5 2 3 6 7 (the shuffle works within 128-bit lanes).
        const __m256i frac_u = _mm256_castps_si256(_mm256_shuffle_ps(a_u, b_u, 0x88));
        const __m256i frac_v = _mm256_castps_si256(_mm256_shuffle_ps(a_v, b_v, 0x88));
        // (uint32)(fraction + kNear) < 2 kNear, as a signed compare with the sign bits flipped.
        const __m256i close_u = _mm256_xor_si256(_mm256_add_epi32(frac_u, near_add), sign);
        const __m256i close_v = _mm256_xor_si256(_mm256_add_epi32(frac_v, near_add), sign);
        const __m256i close =
            _mm256_or_si256(_mm256_cmpgt_epi32(near_bound, close_u), _mm256_cmpgt_epi32(near_bound, close_v));
        if (!_mm256_testz_si256(close, close)) {
            walk_scalar(w, X0, k, k + 8, fu, fv, dst);
        } else {
            const __m256i iu = _mm256_castps_si256(_mm256_shuffle_ps(a_u, b_u, 0xDD));
            const __m256i iv = _mm256_castps_si256(_mm256_shuffle_ps(a_v, b_v, 0xDD));
            __m256i idx = _mm256_add_epi32(
                vbase, _mm256_add_epi32(_mm256_mullo_epi32(iu, vdu), _mm256_mullo_epi32(iv, vdv)));
            idx = _mm256_permute4x64_epi64(idx, 0xD8);  // back to columns 0 .. 7
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), _mm256_i32gather_epi32(pixels, idx, 4));
        }
        ua = _mm256_add_epi64(ua, step8u);
        ub = _mm256_add_epi64(ub, step8u);
        va = _mm256_add_epi64(va, step8v);
        vb = _mm256_add_epi64(vb, step8v);
    }
    walk_scalar(w, X0, k, count, fu, fv, dst);
}

#else

void walk_avx2(const Walk& w, int64_t X0, size_t count, int64_t fu, int64_t fv, Color* dst) {
    walk_scalar(w, X0, 0, count, fu, fv, dst);
}

#endif

template <bool Vector>
void gather(const InverseMap& m, int64_t Y, int64_t first, size_t n, const Color* pixels, int64_t base,
            int64_t du, int64_t dv, Color* out) {
    const Walk w{m, Y, pixels, base, du, dv, int64_t(m.c * kOne), int64_t(-m.s * kOne)};
    for (size_t done = 0; done < n;) {
        const size_t count = std::min(n - done, kSeedEvery);
        const int64_t X0 = first + int64_t(done);
        const double u = map_u(m, X0, Y), v = map_v(m, X0, Y);
        const bool moderate = std::fabs(u) < kFixedLimit && std::fabs(v) < kFixedLimit &&
                              std::llabs(X0 - m.cx) < kTermLimit && std::llabs(Y - m.cy) < kTermLimit;
        if (!moderate) {
            gather_row_exact(m, Y, X0, count, pixels, base, du, dv, out + done);
        } else {
            // floor(value + 1/2) equals rounding half away from zero everywhere but at exact
            // halves, which near_boundary sends to the formula.
            const int64_t fu = int64_t(u * kOne) + kHalf, fv = int64_t(v * kOne) + kHalf;
            if (Vector) {
                walk_avx2(w, X0, count, fu, fv, out + done);
            } else {
                walk_scalar(w, X0, 0, count, fu, fv, out + done);
            }
        }
        done += count;
    }
}

}  // namespace

namespace rotate_rows_impl {

void gather_scalar(const InverseMap& m, int64_t Y, int64_t first, size_t n, const Color* pixels, int64_t base,
                   int64_t du, int64_t dv, Color* out) {
    gather<false>(m, Y, first, n, pixels, base, du, dv, out);
}

void gather_avx2(const InverseMap& m, int64_t Y, int64_t first, size_t n, const Color* pixels, int64_t base,
                 int64_t du, int64_t dv, Color* out) {
    gather<true>(m, Y, first, n, pixels, base, du, dv, out);
}

}  // namespace rotate_rows_impl

void gather_row(const InverseMap& m, int64_t Y, int64_t first, size_t n, const Color* pixels, int64_t base,
                int64_t du, int64_t dv, Color* out) {
    if (simd_path() >= SimdPath::avx2) {
        rotate_rows_impl::gather_avx2(m, Y, first, n, pixels, base, du, dv, out);
    } else {
        rotate_rows_impl::gather_scalar(m, Y, first, n, pixels, base, du, dv, out);
    }
}
