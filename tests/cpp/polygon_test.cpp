// Polygon outlines and fills against a per-pixel reference written from the rules alone: for every
// pixel of a small canvas, is it on an edge (rounding tested as an inequality on exact integers),
// and what is its winding number (the crossing test with a cross product, not the row crossings the
// rasterizer sorts)? Random polygons of every kind are drawn translucent over a known background, so
// a pixel blended twice, a pixel missed and a pixel written outside the clip all show.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "draw/blend.h"
#include "draw/canvas.h"

namespace {

using vandrel::Canvas;
using vandrel::Point;
using i128 = __int128;

constexpr int kWidth = 48, kHeight = 40;
constexpr Color kBackground = 0xFF203040u;
constexpr Color kInk = 0x80F0A010u;

// The pixel is the edge's pixel in its row or column: the exact edge's coordinate there lies in
// [p - 1/2, p + 1/2).
bool on_edge(Point a, Point b, int64_t px, int64_t py) {
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    if (adx == 0 && ady == 0) return px == a.x && py == a.y;
    if (ady >= adx) {
        if (py < std::min(a.y, b.y) || py > std::max(a.y, b.y)) return false;
        // x(py) = (a.x * dy + dx * (py - a.y)) / dy, compared with a positive denominator
        i128 num = i128(a.x) * dy + i128(dx) * (py - a.y), den = dy;
        if (den < 0) num = -num, den = -den;
        return (2 * i128(px) - 1) * den <= 2 * num && 2 * num < (2 * i128(px) + 1) * den;
    }
    if (px < std::min(a.x, b.x) || px > std::max(a.x, b.x)) return false;
    i128 num = i128(a.y) * dx + i128(dy) * (px - a.x), den = dx;
    if (den < 0) num = -num, den = -den;
    return (2 * i128(py) - 1) * den <= 2 * num && 2 * num < (2 * i128(py) + 1) * den;
}

// Twice the signed area of (a, b, p): positive when p lies left of a->b.
i128 side(Point a, Point b, int64_t px, int64_t py) {
    return i128(int64_t(b.x) - a.x) * (py - a.y) - i128(px - a.x) * (int64_t(b.y) - a.y);
}

int winding(const std::vector<Point>& points, int64_t px, int64_t py) {
    int count = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point a = points[i], b = points[(i + 1) % points.size()];
        if (a.y <= py && b.y > py && side(a, b, px, py) > 0) ++count;
        if (a.y > py && b.y <= py && side(a, b, px, py) < 0) --count;
    }
    return count;
}

bool expected_pixel(const std::vector<Point>& points, bool fill, int64_t px, int64_t py) {
    for (size_t i = 0; i < points.size(); ++i)
        if (on_edge(points[i], points[(i + 1) % points.size()], px, py)) return true;
    return fill && winding(points, px, py) != 0;
}

// Draws into a fresh buffer whose clip leaves a border of 3 pixels, and compares every pixel.
void check(const std::vector<Point>& points, bool fill, const std::string& what) {
    std::vector<Color> buffer(kWidth * kHeight, kBackground);
    Canvas canvas = Canvas::whole(buffer.data(), kWidth, kHeight);
    canvas.clip = vandrel::Box{3, 3, kWidth - 3, kHeight - 3};
    if (fill)
        canvas.fill_polygon(points.data(), points.size(), kInk);
    else
        canvas.draw_polygon(points.data(), points.size(), kInk);
    const Color inked = blend_color(kBackground, kInk);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool drawn = canvas.clip.contains(x, y) && expected_pixel(points, fill, x, y);
            const Color want = drawn ? inked : kBackground;
            const Color got = buffer[size_t(y) * kWidth + x];
            if (got != want && ++wrong <= 3)
                ADD_FAILURE() << what << (fill ? " fill" : " outline") << " at (" << x << ", " << y
                              << "): got " << std::hex << got << ", want " << want;
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

void check_both(const std::vector<Point>& points, const std::string& what) {
    check(points, false, what);
    check(points, true, what);
}

// ---- Hand-made cases ---------------------------------------------------------------------------

TEST(PolygonTest, HandMadeShapes) {
    struct Case {
        const char* name;
        std::vector<Point> points;
    } cases[] = {
        {"square", {{10, 10}, {20, 10}, {20, 20}, {10, 20}}},
        {"triangle", {{24, 5}, {40, 30}, {6, 34}}},
        {"concave arrow", {{8, 8}, {30, 20}, {8, 32}, {16, 20}}},
        {"pentagram, one stroke", {{24, 4}, {34, 34}, {8, 14}, {40, 14}, {14, 34}}},
        {"bow tie", {{6, 6}, {40, 34}, {40, 6}, {6, 34}}},
        {"square with a reversed hole",
         {{6, 6}, {40, 6}, {40, 34}, {6, 34}, {6, 6}, {14, 14}, {14, 26}, {32, 26}, {32, 14}, {14, 14}}},
        {"one point", {{20, 20}}},
        {"two points", {{5, 7}, {42, 30}}},
        {"collinear points", {{4, 4}, {12, 8}, {28, 16}}},
        {"shallow and steep edges", {{4, 20}, {44, 23}, {25, 36}, {22, 1}}},
        {"repeated points", {{10, 10}, {10, 10}, {30, 12}, {30, 12}, {20, 30}}},
        {"half-way rounding", {{4, 4}, {6, 5}, {8, 6}, {8, 30}, {5, 33}}},
        {"across every clip edge", {{-10, -10}, {60, 2}, {50, 60}, {-5, 45}}},
        {"far outside", {{-2000000000, -2000000000}, {2000000000, -1999999990}, {5, 2000000000}}},
        {"huge, left of the frame", {{-2147483647, 0}, {-2147483000, 0}, {-2147483647, 40}}},
        {"entirely above", {{0, -30}, {40, -20}, {20, -5}}},
    };
    for (const Case& c : cases) check_both(c.points, c.name);
}

TEST(PolygonTest, EmptyListAndInvisibleColourDrawNothing) {
    std::vector<Color> buffer(kWidth * kHeight, kBackground);
    const Canvas canvas = Canvas::whole(buffer.data(), kWidth, kHeight);
    const Point square[] = {{1, 1}, {30, 1}, {30, 30}};
    canvas.fill_polygon(square, 0, kInk);
    canvas.fill_polygon(square, 3, 0x00FFFFFFu);
    canvas.draw_polygon(square, 3, 0x00FFFFFFu);
    for (Color c : buffer) ASSERT_EQ(c, kBackground);
}

// ---- Random polygons ---------------------------------------------------------------------------

std::vector<Point> random_polygon(std::mt19937& rng, int kind) {
    std::uniform_int_distribution<int> count_of(3, 12);
    const int n = count_of(rng);
    std::vector<Point> points;
    if (kind == 0 || kind == 1) {
        // Star-shaped around a centre by angle: convex with one radius, concave with many.
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const double cx = 24 + 20 * (unit(rng) - 0.5), cy = 20 + 16 * (unit(rng) - 0.5);
        const double r = 6 + 20 * unit(rng);
        for (int i = 0; i < n; ++i) {
            const double angle = 6.283185307179586 * (i + 0.8 * unit(rng)) / n;
            const double radius = kind == 0 ? r : r * (0.3 + 0.7 * unit(rng));
            points.push_back({int32_t(std::lround(cx + radius * std::cos(angle))),
                              int32_t(std::lround(cy + radius * std::sin(angle)))});
        }
    } else if (kind == 2) {
        // Any points: crossing edges, repeated and collinear points.
        std::uniform_int_distribution<int> x(-4, kWidth + 4), y(-4, kHeight + 4);
        for (int i = 0; i < n; ++i) points.push_back({x(rng), y(rng)});
    } else {
        // Mostly off-screen, some very far away.
        std::uniform_int_distribution<int> near(-200, 200);
        std::uniform_int_distribution<int32_t> far(INT32_MIN + 1, INT32_MAX);
        std::bernoulli_distribution pick_far(0.3);
        for (int i = 0; i < n; ++i)
            points.push_back(pick_far(rng) ? Point{far(rng), far(rng)} : Point{near(rng), near(rng)});
    }
    return points;
}

TEST(PolygonTest, RandomPolygonsMatchTheReference) {
    const char* kinds[] = {"convex", "concave", "self-crossing", "off-screen"};
    std::mt19937 rng(20261219);
    for (int kind = 0; kind < 4; ++kind)
        for (int round = 0; round < 150; ++round)
            check_both(random_polygon(rng, kind), std::string(kinds[kind]) + " #" + std::to_string(round));
}

}  // namespace
