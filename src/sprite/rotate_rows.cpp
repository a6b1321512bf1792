// The rotated blit's row kernels: the exact run of columns that sample inside the source, and the
// fixed-point walk along it.
#include "sprite/rotate_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
void axis_span(F f, double slope, double offset, int64_t cx, bool moderate, int64_t b0, int64_t b1, int64_t* first,
               int64_t* last) {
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
                          std::fabs(double(x1 - m.cx)) < kTerm && std::fabs(m.ku) < kTerm && std::fabs(m.kv) < kTerm;
    axis_span([&](int64_t X) { return map_u(m, X, Y); }, m.c, m.s * Q + m.ku, m.cx, moderate, box.u0, box.u1, first,
              last);
    axis_span([&](int64_t X) { return map_v(m, X, Y); }, -m.s, m.c * Q + m.kv, m.cx, moderate, box.v0, box.v1, first,
              last);
}

void gather_row_exact(const InverseMap& m, int64_t Y, int64_t first, size_t n, const Color* pixels, int64_t base,
                      int64_t du, int64_t dv, Color* out) {
    for (size_t k = 0; k < n; ++k) {
        const int64_t X = first + int64_t(k);
        const int64_t iu = round_half_away(map_u(m, X, Y)), iv = round_half_away(map_v(m, X, Y));
        out[k] = pixels[base + iu * du + iv * dv];
    }
}

namespace {

// Coordinates in 32.32 fixed point. A step's rounding error is at most 2^-33 of a pixel, and the
// walk is seeded afresh from the formula every kSeedEvery pixels, so the stepped coordinate stays
// within 2^-24 of the exact value of the formula. The formula's own rounding stays below 2^-28 while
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

void gather_row(const InverseMap& m, int64_t Y, int64_t first, size_t n, const Color* pixels, int64_t base,
                int64_t du, int64_t dv, Color* out) {
    const int64_t step_u = std::llround(m.c * kOne), step_v = std::llround(-m.s * kOne);
    for (size_t done = 0; done < n;) {
        const size_t count = std::min(n - done, kSeedEvery);
        const int64_t X0 = first + int64_t(done);
        const double u = map_u(m, X0, Y), v = map_v(m, X0, Y);
        const bool moderate = std::fabs(u) < kFixedLimit && std::fabs(v) < kFixedLimit &&
                              std::llabs(X0 - m.cx) < kTermLimit && std::llabs(Y - m.cy) < kTermLimit;
        if (!moderate) {
            gather_row_exact(m, Y, X0, count, pixels, base, du, dv, out + done);
            done += count;
            continue;
        }
        // floor(value + 1/2) equals rounding half away from zero everywhere but at exact halves,
        // which near_boundary sends to the formula.
        int64_t fu = int64_t(u * kOne) + kHalf, fv = int64_t(v * kOne) + kHalf;
        Color* dst = out + done;
        for (size_t k = 0; k < count; ++k, fu += step_u, fv += step_v) {
            int64_t iu = fu >> 32, iv = fv >> 32;
            if (near_boundary(fu)) iu = round_half_away(map_u(m, X0 + int64_t(k), Y));
            if (near_boundary(fv)) iv = round_half_away(map_v(m, X0 + int64_t(k), Y));
            dst[k] = pixels[base + iu * du + iv * dv];
        }
        done += count;
    }
}
