// Row kernels for the rotated blit, independent of how it clips or applies the pixel rule.
//
// Destination pixel (X, Y) samples the source at
//   u = c V + s Q + ku,  v = c Q - s V + kv,  with V = X - cx, Q = Y - cy,
// each rounded half away from zero. Along a row, each rounded coordinate moves monotonically with X
// (every floating-point step of the formula is monotonic), so the columns whose samples land in a
// rectangle of source positions form one run. row_span finds that run exactly, from an estimate
// and a few exact evaluations at its ends; gather_row then steps the coordinates along the run in
// fixed point with no bounds tests, recomputing from scratch only the rare pixels whose stepped
// coordinate lies too near a rounding boundary to be trusted, so that it returns exactly what the
// formula computed per pixel gives.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine.h"

struct InverseMap {
    double c, s;     // cosine and sine of the turn
    double ku, kv;   // (sw - 1) / 2 and (sh - 1) / 2: the source position of the centre
    int64_t cx, cy;  // the centre on screen
};

// The formula from scratch, the reference every faster path must match bit for bit.
inline double map_u(const InverseMap& m, int64_t X, int64_t Y) {
    return m.c * double(X - m.cx) + m.s * double(Y - m.cy) + m.ku;
}
inline double map_v(const InverseMap& m, int64_t X, int64_t Y) {
    return m.c * double(Y - m.cy) - m.s * double(X - m.cx) + m.kv;
}

// Rounds half away from zero: add 0.5 when the value is >= 0, subtract it otherwise, truncate.
// The half takes the value's sign without a branch (at -0.0 both forms give 0), since the row
// searches evaluate it right where the sign changes.
inline int64_t round_half_away(double v) {
    return int64_t(v + std::copysign(0.5, v));
}

// A rectangle of rounded source positions: [u0, u1) x [v0, v1). Its coordinates must stay within
// 2^24 in magnitude (a sprite side is at most 16384, so any region clipped to a sprite does).
struct SampleBox {
    int64_t u0, u1, v0, v1;
};

// The run [*first, *last) of columns within [x0, x1) of row Y whose rounded (u, v) lies in `box`;
// *first == *last when there is none.
void row_span(const InverseMap& m, int64_t Y, int64_t x0, int64_t x1, const SampleBox& box, int64_t* first,
              int64_t* last);

// out[k] = pixels[base + iu * du + iv * dv] for the n columns starting at `first` of row Y, where
// (iu, iv) is the rounded sample of each column. Every sample must lie in a box given to row_span
// for this row, within which base + iu * du + iv * dv indexes `pixels`.
void gather_row(const InverseMap& m, int64_t Y, int64_t first, size_t n, const Color* pixels, int64_t base,
                int64_t du, int64_t dv, Color* out);

// The implementations behind gather_row, exposed so that tests can hold each against the formula.
// gather_avx2 may only be called when simd_path_supported(SimdPath::avx2) is true.
namespace rotate_rows_impl {
void gather_scalar(const InverseMap& m, int64_t Y, int64_t first, size_t n, const Color* pixels, int64_t base,
                   int64_t du, int64_t dv, Color* out);
void gather_avx2(const InverseMap& m, int64_t Y, int64_t first, size_t n, const Color* pixels, int64_t base,
                 int64_t du, int64_t dv, Color* out);
}  // namespace rotate_rows_impl

// The plain per-pixel form of gather_row, for tests and as the reference.
void gather_row_exact(const InverseMap& m, int64_t Y, int64_t first, size_t n, const Color* pixels,
                      int64_t base, int64_t du, int64_t dv, Color* out);
