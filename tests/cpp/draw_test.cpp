// Pixels, clipping, shapes and bitmap text, checked pixel by pixel on an engine whose framebuffer is
// set up directly (no window needed).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "draw/blend.h"
#include "engine.h"
#include "framebuffer.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;
using Draw = std::function<void(Vandrel&, Color)>;

constexpr Color kWhite = 0xFFFFFFFFu;
constexpr Color kBase = 0xFF000000u;  // opaque black background
constexpr Color kHalf = 0x80FFFFFFu;  // half-transparent white: counts blends

struct Frame {
    Vandrel e;
    Frame(int w = 40, int h = 30, Color fill = 0) { attach_framebuffer(e, w, h, fill); }
    Color at(int x, int y) const { return e.framebuffer[size_t(y) * size_t(e.width) + size_t(x)]; }
    std::vector<Color> pixels() const {
        return std::vector<Color>(e.framebuffer.get(), e.framebuffer.get() + size_t(e.width) * e.height);
    }
    PixelSet lit() const {
        PixelSet out;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x)
                if (at(x, y) != 0) out.insert({x, y});
        return out;
    }
    // How often each touched pixel was blended with kHalf over kBase, read back from its value.
    std::map<Pixel, int> blend_counts() const {
        std::map<Pixel, int> out;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                Color want = kBase, got = at(x, y);
                int n = 0;
                while (got != want && n < 8) {
                    want = 0xFF000000u | ((((want & 0xFF) * 127 + 255 * 128) / 255) * 0x010101u);
                    ++n;
                }
                EXPECT_EQ(got, want) << "pixel " << x << "," << y << " is not a repeated blend";
                if (n) out[{x, y}] = n;
            }
        return out;
    }
};

PixelSet row(int y, int x0, int x1) {
    PixelSet s;
    for (int x = x0; x <= x1; ++x) s.insert({x, y});
    return s;
}

PixelSet col(int x, int y0, int y1) {
    PixelSet s;
    for (int y = y0; y <= y1; ++y) s.insert({x, y});
    return s;
}

PixelSet join(std::initializer_list<PixelSet> parts) {
    PixelSet s;
    for (const auto& p : parts) s.insert(p.begin(), p.end());
    return s;
}

// ---- Exact pixel sets --------------------------------------------------------------------------

struct ShapeCase {
    const char* name;
    Draw draw;
    PixelSet once;   // pixels blended exactly once
    PixelSet twice;  // pixels blended exactly twice
};

std::vector<ShapeCase> shape_cases() {
    return {
        {"circle r0", [](Vandrel& e, Color c) { e.draw_circle(10, 10, 0, c); }, {{10, 10}}, {}},
        {"circle r1",
         [](Vandrel& e, Color c) { e.draw_circle(10, 10, 1, c); },
         {{10, 9}, {9, 10}, {11, 10}, {10, 11}},
         {}},
        {"circle r2",
         [](Vandrel& e, Color c) { e.draw_circle(10, 10, 2, c); },
         join({row(8, 9, 11), col(8, 9, 11), col(12, 9, 11), row(12, 9, 11)}),
         {}},
        {"circle negative", [](Vandrel& e, Color c) { e.draw_circle(10, 10, -1, c); }, {}, {}},
        {"fill circle r0", [](Vandrel& e, Color c) { e.fill_circle(10, 10, 0, c); }, {{10, 10}}, {}},
        {"fill circle r1",
         [](Vandrel& e, Color c) { e.fill_circle(10, 10, 1, c); },
         join({row(9, 10, 10), row(10, 9, 11), row(11, 10, 10)}),
         {}},
        {"fill circle r2",
         [](Vandrel& e, Color c) { e.fill_circle(10, 10, 2, c); },
         join({row(8, 10, 10), row(9, 8, 12), row(10, 8, 12), row(11, 8, 12), row(12, 10, 10)}),
         {}},
        {"ellipse 3x1",
         [](Vandrel& e, Color c) { e.draw_ellipse(10, 10, 3, 1, c); },
         join({row(9, 8, 12), row(11, 8, 12), {{7, 10}, {13, 10}}}),
         {}},
        {"fill ellipse 3x1",
         [](Vandrel& e, Color c) { e.fill_ellipse(10, 10, 3, 1, c); },
         join({row(9, 10, 10), row(10, 7, 13), row(11, 10, 10)}),
         {}},
        {"ellipse rx 0", [](Vandrel& e, Color c) { e.draw_ellipse(10, 10, 0, 5, c); }, col(10, 5, 15), {}},
        {"ellipse ry 0", [](Vandrel& e, Color c) { e.draw_ellipse(10, 10, 4, 0, c); }, row(10, 6, 14), {}},
        {"ellipse 0 0", [](Vandrel& e, Color c) { e.draw_ellipse(10, 10, 0, 0, c); }, {{10, 10}}, {}},
        {"ellipse negative", [](Vandrel& e, Color c) { e.draw_ellipse(10, 10, -1, 5, c); }, {}, {}},
        {"fill ellipse rx 0",
         [](Vandrel& e, Color c) { e.fill_ellipse(10, 10, 0, 2, c); },
         col(10, 8, 12),
         {}},
        {"fill ellipse negative", [](Vandrel& e, Color c) { e.fill_ellipse(10, 10, 3, -1, c); }, {}, {}},
        {"line shallow",
         [](Vandrel& e, Color c) { e.draw_line(0, 0, 5, 2, c); },
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}},
         {}},
        {"line point", [](Vandrel& e, Color c) { e.draw_line(7, 7, 7, 7, c); }, {{7, 7}}, {}},
        {"line reversed steep",
         [](Vandrel& e, Color c) { e.draw_line(3, 4, 2, 0, c); },
         {{3, 4}, {3, 3}, {3, 2}, {2, 1}, {2, 0}},
         {}},
        {"triangle flat",
         [](Vandrel& e, Color c) { e.fill_triangle(2, 5, 9, 5, 5, 5, c); },
         row(5, 2, 9),
         {}},
        {"triangle right",
         [](Vandrel& e, Color c) { e.fill_triangle(2, 2, 8, 2, 2, 6, c); },
         join({row(2, 2, 8), row(3, 2, 7), row(4, 2, 5), row(5, 2, 4), row(6, 2, 2)}),
         {}},
        {"triangle right, vertices rotated",
         [](Vandrel& e, Color c) { e.fill_triangle(2, 6, 2, 2, 8, 2, c); },
         join({row(2, 2, 8), row(3, 2, 7), row(4, 2, 5), row(5, 2, 4), row(6, 2, 2)}),
         {}},
        {"triangle outline",
         [](Vandrel& e, Color c) { e.draw_triangle(2, 2, 6, 2, 2, 6, c); },
         join({row(2, 3, 5), col(2, 3, 5), {{5, 3}, {4, 4}, {3, 5}}}),
         {{2, 2}, {6, 2}, {2, 6}}},
        {"rect 4x3",
         [](Vandrel& e, Color c) { e.draw_rect(3, 4, 4, 3, c); },
         join({row(4, 3, 6), row(6, 3, 6), {{3, 5}, {6, 5}}}),
         {}},
        {"rect 1x1", [](Vandrel& e, Color c) { e.draw_rect(3, 4, 1, 1, c); }, {}, {{3, 4}}},
        {"rect 1x4", [](Vandrel& e, Color c) { e.draw_rect(3, 4, 1, 4, c); }, {{3, 4}, {3, 7}}, col(3, 5, 6)},
        {"rect 3x1", [](Vandrel& e, Color c) { e.draw_rect(3, 4, 3, 1, c); }, {}, row(4, 3, 5)},
        {"rect zero width", [](Vandrel& e, Color c) { e.draw_rect(3, 4, 0, 4, c); }, {}, {}},
        {"fill rect",
         [](Vandrel& e, Color c) { e.fill_rect(3, 4, 3, 2, c); },
         join({row(4, 3, 5), row(5, 3, 5)}),
         {}},
        {"fill rect zero width", [](Vandrel& e, Color c) { e.fill_rect(3, 4, 0, 5, c); }, {}, {}},
        {"fill rect negative height", [](Vandrel& e, Color c) { e.fill_rect(3, 4, 5, -1, c); }, {}, {}},
        {"span reversed", [](Vandrel& e, Color c) { e.fill_span(9, 4, 3, c); }, row(3, 4, 9), {}},
        {"set pixel", [](Vandrel& e, Color c) { e.set_pixel(39, 29, c); }, {{39, 29}}, {}},
        {"set pixel outside", [](Vandrel& e, Color c) { e.set_pixel(40, 0, c); }, {}, {}},
        {"huge diagonal",
         [](Vandrel& e, Color c) { e.draw_line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, c); },
         [] {
             PixelSet s;
             for (int i = 0; i < 30; ++i) s.insert({i, i});
             return s;
         }(),
         {}},
    };
}

TEST(Shapes, ExactPixelSetsOpaque) {
    for (const ShapeCase& c : shape_cases()) {
        Frame f;
        c.draw(f.e, kWhite);
        EXPECT_EQ(f.lit(), join({c.once, c.twice})) << c.name;
    }
}

// A translucent colour shows how often each pixel was blended: exactly the doubles that the
// algorithms produce, and no others.
TEST(Shapes, BlendCountsTranslucent) {
    for (const ShapeCase& c : shape_cases()) {
        Frame f(40, 30, kBase);
        c.draw(f.e, kHalf);
        std::map<Pixel, int> want;
        for (const Pixel& p : c.once) want[p] = 1;
        for (const Pixel& p : c.twice) want[p] = 2;
        EXPECT_EQ(f.blend_counts(), want) << c.name;
    }
}

// The midpoint circle and the filled shapes never blend a pixel twice, at any size.
TEST(Shapes, NoPixelBlendedTwice) {
    std::mt19937 rng(7);
    for (int r = 0; r < 40; ++r) {
        Frame f(100, 100, kBase);
        f.e.draw_circle(50, 50, r, kHalf);
        for (const auto& entry : f.blend_counts()) ASSERT_EQ(entry.second, 1) << "circle r " << r;
    }
    for (int round = 0; round < 300; ++round) {
        Frame f(60, 60, kBase);
        auto v = [&] { return int(rng() % 70) - 5; };
        switch (round % 3) {
            case 0:
                f.e.fill_triangle(v(), v(), v(), v(), v(), v(), kHalf);
                break;
            case 1:
                f.e.fill_ellipse(v(), v(), int(rng() % 30), int(rng() % 30), kHalf);
                break;
            case 2:
                f.e.draw_ellipse(v(), v(), int(rng() % 30) + 1, int(rng() % 30) + 1, kHalf);
                break;
        }
        for (const auto& entry : f.blend_counts())
            ASSERT_EQ(entry.second, 1)
                << "round " << round << " at " << entry.first.first << "," << entry.first.second;
    }
}

// The clipped line moves its end points with truncated arithmetic before walking; it is required
// to differ from the visible part of the unclipped line.
TEST(Shapes, ClippedLineDiffersFromUnclippedTwin) {
    Frame clipped;
    clipped.e.set_clip(5, 5, 10, 10);
    clipped.e.draw_line(0, 3, 19, 9, kWhite);
    PixelSet want = {{6, 5}, {7, 5}, {8, 5}, {9, 6}, {10, 6}, {11, 6}, {12, 6}, {13, 7}, {14, 7}};
    EXPECT_EQ(clipped.lit(), want);

    Frame whole;
    whole.e.draw_line(0, 3, 19, 9, kWhite);
    EXPECT_NE(whole.at(5, 5), 0u);
    EXPECT_EQ(clipped.at(5, 5), 0u);
}

TEST(Shapes, LineFullyOutsideOrCrossingCorners) {
    Frame f;
    f.e.draw_line(-50, -10, 100, -1, kWhite);  // above the frame
    f.e.draw_line(-5, 40, 45, 31, kWhite);     // below
    f.e.draw_line(-10, 5, -1, 25, kWhite);     // left
    EXPECT_TRUE(f.lit().empty());
    f.e.draw_line(-10, 10, 10, -10, kWhite);  // crosses the top-left corner: only (0, 0)
    EXPECT_EQ(f.lit(), PixelSet({{0, 0}}));
}

// ---- Clipping ----------------------------------------------------------------------------------

TEST(Clip, SetClipTable) {
    struct Case {
        int x, y, w, h;
        Rect want;
    } cases[] = {
        {-10, -10, 20, 20, {0, 0, 10, 10}},
        {400, 0, 10, 10, {0, 0, 0, 0}},
        {0, 0, 0, 50, {0, 0, 0, 0}},
        {0, 0, 50, -1, {0, 0, 0, 0}},
        {10, 20, 30, 40, {10, 20, 30, 40}},
        {300, 230, 100, 100, {300, 230, 20, 10}},
        {-5, -5, INT_MAX, INT_MAX, {0, 0, 320, 240}},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {0, 0, 0, 0}},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 0, 0, 0}},
        {-20, 0, 20, 10, {0, 0, 0, 0}},  // ends exactly at the left edge
        {319, 239, 1, 1, {319, 239, 1, 1}},
    };
    for (const Case& c : cases) {
        Frame f(320, 240);
        f.e.set_clip(c.x, c.y, c.w, c.h);
        int x, y, w, h;
        f.e.get_clip(&x, &y, &w, &h);
        EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({c.want.x, c.want.y, c.want.w, c.want.h}))
            << c.x << "," << c.y << "," << c.w << "," << c.h;
    }
}

// Every drawing call, run once with an empty clip (nothing may change) and once after clear_clip.
std::vector<std::pair<const char*, Draw>> all_drawing() {
    return {
        {"clear", [](Vandrel& e, Color c) { e.clear(c); }},
        {"set_pixel", [](Vandrel& e, Color c) { e.set_pixel(3, 3, c); }},
        {"fill_span", [](Vandrel& e, Color c) { e.fill_span(0, 20, 3, c); }},
        {"draw_line", [](Vandrel& e, Color c) { e.draw_line(0, 0, 20, 9, c); }},
        {"draw_rect", [](Vandrel& e, Color c) { e.draw_rect(1, 1, 9, 9, c); }},
        {"fill_rect", [](Vandrel& e, Color c) { e.fill_rect(1, 1, 9, 9, c); }},
        {"draw_circle", [](Vandrel& e, Color c) { e.draw_circle(10, 10, 5, c); }},
        {"fill_circle", [](Vandrel& e, Color c) { e.fill_circle(10, 10, 5, c); }},
        {"draw_ellipse", [](Vandrel& e, Color c) { e.draw_ellipse(10, 10, 6, 3, c); }},
        {"fill_ellipse", [](Vandrel& e, Color c) { e.fill_ellipse(10, 10, 6, 3, c); }},
        {"draw_ellipse line", [](Vandrel& e, Color c) { e.draw_ellipse(10, 10, 0, 3, c); }},
        {"draw_triangle", [](Vandrel& e, Color c) { e.draw_triangle(1, 1, 15, 4, 6, 12, c); }},
        {"fill_triangle", [](Vandrel& e, Color c) { e.fill_triangle(1, 1, 15, 4, 6, 12, c); }},
        {"draw_text", [](Vandrel& e, Color c) { e.draw_text(1, 1, "Hi!", c); }},
        {"draw_number", [](Vandrel& e, Color c) { e.draw_number(1, 1, -42, c); }},
        {"draw_text_scale", [](Vandrel& e, Color c) { e.draw_text_scale(1, 1, "Hi", c, 12, 14); }},
        {"draw_printf_scale", [](Vandrel& e, Color c) { e.draw_printf_scale(1, 1, c, 5, 6, "Hi"); }},
    };
}

TEST(Clip, EmptyClipDisablesDrawingUntilClearClip) {
    for (const auto& op : all_drawing()) {
        Frame f(40, 30, 0x11223344u);
        const std::vector<Color> before = f.pixels();
        f.e.set_clip(400, 0, 10, 10);
        op.second(f.e, 0xFFFF0000u);
        op.second(f.e, 0x80FF0000u);
        EXPECT_EQ(f.pixels(), before) << op.first;
        f.e.clear_clip();
        op.second(f.e, 0xFFFF0000u);
        EXPECT_NE(f.pixels(), before) << op.first << " after clear_clip";
    }
}

TEST(Clip, AlphaZeroNeverTouchesAPixel) {
    for (const auto& op : all_drawing()) {
        if (std::string(op.first) == "clear") continue;  // clear stores the colour unblended
        Frame f(40, 30, 0x11223344u);
        const std::vector<Color> before = f.pixels();
        op.second(f.e, 0x00FFFFFFu);
        EXPECT_EQ(f.pixels(), before) << op.first;
    }
}

TEST(Clip, NoFramebufferIsHarmless) {
    Vandrel e;
    for (const auto& op : all_drawing()) op.second(e, kWhite);
    e.set_clip(0, 0, 10, 10);
    int x = 1, y = 1, w = 1, h = 1;
    e.get_clip(&x, &y, &w, &h);
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, 0, 0}));
    e.clear_clip();
    EXPECT_EQ(e.get_clip_w(), 0);
    EXPECT_EQ(e.get_pixel(0, 0), 0u);
    e.screenshot("/nonexistent-dir/never.bmp");
}

// Everything except lines (whose clipping is specified to move end points) must give, under any
// clip, exactly the unclipped picture masked by that clip.
TEST(Clip, RandomClipEqualsMaskedUnclippedDrawing) {
    std::mt19937 rng(99);
    const int W = 48, H = 36;
    auto coord = [&](int range) { return int(rng() % (range + 40)) - 20; };
    for (int round = 0; round < 3000; ++round) {
        const int kind = int(rng() % 13);
        int a = coord(W), b = coord(H), c = coord(W), d = coord(H), g = coord(W), k = coord(H);
        int r1 = int(rng() % 30) - 2, r2 = int(rng() % 30) - 2;
        Color color = (rng() % 2) ? (0xFF000000u | rng()) : (0x30000000u | (rng() & 0x00FFFFFF));
        std::string text = "Ab\n9~ x";
        auto draw = [&](Vandrel& e) {
            switch (kind) {
                case 0:
                    e.fill_rect(a, b, r1, r2, color);
                    break;
                case 1:
                    e.draw_rect(a, b, r1, r2, color);
                    break;
                case 2:
                    e.draw_circle(a, b, r1, color);
                    break;
                case 3:
                    e.fill_circle(a, b, r1, color);
                    break;
                case 4:
                    e.draw_ellipse(a, b, r1, r2, color);
                    break;
                case 5:
                    e.fill_ellipse(a, b, r1, r2, color);
                    break;
                case 6:
                    e.fill_triangle(a, b, c, d, g, k, color);
                    break;
                case 7:
                    e.draw_text(a, b, text.c_str(), color);
                    break;
                case 8:
                    e.draw_text_scale(a, b, text.c_str(), color, r1, r2);
                    break;
                case 9:
                    e.fill_span(a, c, b, color);
                    break;
                case 10:
                    e.clear(color);
                    break;
                case 11:
                    e.set_pixel(a, b, color);
                    break;
                case 12:
                    e.draw_text_scale(a, b, text.c_str(), color, 8, 8);
                    break;
            }
        };
        Frame full(W, H, 0xFF102030u), clipped(W, H, 0xFF102030u);
        for (int i = 0; i < W * H; ++i)
            full.e.framebuffer[i] = clipped.e.framebuffer[i] = 0xFF000000u | rng();
        const std::vector<Color> background = full.pixels();
        clipped.e.set_clip(coord(W), coord(H), int(rng() % 40) - 3, int(rng() % 30) - 3);
        const Rect cr = clipped.e.clip;
        draw(full.e);
        draw(clipped.e);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool in = x >= cr.x && x < cr.x + cr.w && y >= cr.y && y < cr.y + cr.h;
                Color want = in ? full.at(x, y) : background[size_t(y) * W + x];
                ASSERT_EQ(clipped.at(x, y), want)
                    << "kind " << kind << " round " << round << " at " << x << "," << y;
            }
    }
}

// The plain reference walks: how often each frame pixel is plotted by points put one at a time or
// mirrored into the four quadrants around (cx, cy), as circle and ellipse outlines are.
struct Walk {
    int64_t cx, cy;
    int w, h;
    std::map<Pixel, int> counts;
    void put(int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < w && y < h) ++counts[{int(x), int(y)}];
    }
    void put4(int64_t x, int64_t y) {
        put(cx + x, cy + y);
        if (x != 0) put(cx - x, cy + y);
        if (y != 0) put(cx + x, cy - y);
        if (x != 0 && y != 0) put(cx - x, cy - y);
    }
};

// A large circle whose arc crosses the frame, drawn as it is and walked step by step from the top
// by a plain midpoint walk: the same pixels, each blended once, at every angle and size.
TEST(Shapes, LargeCircleCrossingTheFrameMatchesAFullWalk) {
    std::mt19937 rng(11);
    const int W = 160, H = 120;
    for (int round = 0; round < 240; ++round) {
        const int64_t r = round < 8 ? round : int64_t(rng() % 200000) + 1;
        const double angle = double(rng() % 3600) / 10.0 * 3.14159265358979 / 180.0;
        const int cx = int(80 - std::llround(double(r) * std::cos(angle))) + int(rng() % 21) - 10;
        const int cy = int(60 - std::llround(double(r) * std::sin(angle))) + int(rng() % 21) - 10;
        Walk walk{cx, cy, W, H, {}};
        for (int64_t x = 0, y = r, d = 1 - r; x <= y; ++x) {
            walk.put4(x, y);
            if (x != y) {
                if (x == 0) {
                    walk.put(cx + y, cy);
                    walk.put(cx - y, cy);
                } else {
                    walk.put4(y, x);
                }
            }
            if (d < 0) {
                d += 2 * x + 3;
            } else {
                d += 2 * (x - y) + 5;
                --y;
            }
        }
        Frame f(W, H, kBase);
        f.e.draw_circle(cx, cy, int(r), kHalf);
        ASSERT_EQ(f.blend_counts(), walk.counts)
            << "round " << round << " r " << r << " at " << cx << "," << cy;
    }
}

// The ellipse walk against the plain walk with every step term converted from 128 bits, on random
// radii from tiny to those whose terms pass 2^63, crossing the frame: the same pixels, each
// blended as often.
TEST(Shapes, EllipseMatchesThePlainWalkRandomised) {
    std::mt19937_64 rng(5);
    const int W = 160, H = 120;
    for (int round = 0; round < 60; ++round) {
        const int bits_x = int(rng() % 23), bits_y = int(rng() % 23);
        int64_t rx = int64_t(rng() % (uint64_t(1) << bits_x)) + 1,
                ry = int64_t(rng() % (uint64_t(1) << bits_y)) + 1;
        if (round % 6 == 0) {
            rx = int64_t(1) << 21;  // 2 rx^2 ry beyond 2^63 with the next radius
            ry = (int64_t(1) << 20) + int64_t(rng() % 1000);
        }
        if (round % 2) std::swap(rx, ry);
        const double angle = double(rng() % 3600) / 10.0 * 3.14159265358979 / 180.0;
        const int cx = int(80 - std::llround(double(rx) * std::cos(angle))) + int(rng() % 21) - 10;
        const int cy = int(60 - std::llround(double(ry) * std::sin(angle))) + int(rng() % 21) - 10;
        Walk walk{cx, cy, W, H, {}};
        using i128 = __int128;
        const i128 A = i128(rx) * rx, B = i128(ry) * ry;
        int64_t x = 0, y = ry;
        i128 px = 0, py = 2 * A * ry;
        double d1 = double(B - i128(ry) * A) + 0.25 * double(A);
        for (;;) {
            walk.put4(x, y);
            ++x;
            px += 2 * B;
            if (d1 < 0) {
                d1 += double(px + B);
            } else {
                --y;
                py -= 2 * A;
                d1 += double(px + B - py);
            }
            if (px >= py) break;
        }
        double d2 = double(B) * (x + 0.5) * (x + 0.5) + double(A * (i128(y - 1) * (y - 1))) - double(A * B);
        while (y >= 0) {
            walk.put4(x, y);
            --y;
            py -= 2 * A;
            if (d2 > 0) {
                d2 += double(A - py);
            } else {
                ++x;
                px += 2 * B;
                d2 += double(px - py + A);
            }
        }
        Frame f(W, H, kBase);
        f.e.draw_ellipse(cx, cy, int(rx), int(ry), kHalf);
        ASSERT_EQ(f.blend_counts(), walk.counts) << "round " << round << " radii " << rx << "," << ry;
    }
}

// Outlines far larger than the clip, around it, across it or beside it: the clipped drawing must
// still be the unclipped one masked by the clip, however the outline skips clips it cannot reach.
TEST(Clip, LargeOutlinesUnderSmallClipsMatchTheMaskedDrawing) {
    std::mt19937 rng(7);
    const int W = 160, H = 120;
    for (int round = 0; round < 1500; ++round) {
        const int cx = int(rng() % 560) - 200, cy = int(rng() % 520) - 200;
        const int rx = int(rng() % 400) + 4, ry = (round % 2) ? rx : int(rng() % 400) + 4;
        Frame full(W, H), clipped(W, H);
        clipped.e.set_clip(int(rng() % W), int(rng() % H), int(rng() % 40) + 1, int(rng() % 40) + 1);
        const Rect cr = clipped.e.clip;
        for (Vandrel* e : {&full.e, &clipped.e}) {
            if (round % 2)
                e->draw_circle(cx, cy, rx, kWhite);
            else
                e->draw_ellipse(cx, cy, rx, ry, kWhite);
        }
        for (int y = cr.y; y < cr.y + cr.h; ++y)
            for (int x = cr.x; x < cr.x + cr.w; ++x)
                ASSERT_EQ(clipped.at(x, y), full.at(x, y)) << "round " << round << " at " << x << "," << y;
    }
}

TEST(Pixels, ClearFillsOnlyTheClip) {
    Frame f(40, 30, 0xFFABCDEFu);
    f.e.set_clip(10, 10, 5, 5);
    f.e.clear(0x00000000u);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool in = x >= 10 && x < 15 && y >= 10 && y < 15;
            ASSERT_EQ(f.at(x, y), in ? 0u : 0xFFABCDEFu) << x << "," << y;
        }
}

TEST(Pixels, BlendRuleThroughEveryWriter) {
    // The worked example, and alpha 254 giving an opaque pixel, through single pixels, spans,
    // rectangles and text.
    const std::vector<std::pair<const char*, Draw>> writers = {
        {"set_pixel", [](Vandrel& e, Color c) { e.set_pixel(0, 0, c); }},
        {"fill_span", [](Vandrel& e, Color c) { e.fill_span(0, 0, 0, c); }},
        {"fill_rect", [](Vandrel& e, Color c) { e.fill_rect(0, 0, 1, 1, c); }},
        {"draw_line", [](Vandrel& e, Color c) { e.draw_line(0, 0, 0, 0, c); }},
        {"draw_text", [](Vandrel& e, Color c) { e.draw_text(-4, -7, "_", c); }},  // underscore row 7
        {"draw_text_scale", [](Vandrel& e, Color c) { e.draw_text_scale(-2, -7, "_", c, 4, 8); }},
    };
    for (const auto& w : writers) {
        Frame f(4, 4, 0xFF336699u);
        w.second(f.e, 0x80FF8040u);
        EXPECT_EQ(f.at(0, 0), 0xFF99736Cu) << w.first;
        Frame g(4, 4, 0x00000000u);
        w.second(g.e, 0xFE102030u);
        EXPECT_EQ(g.at(0, 0) >> 24, 0xFFu) << w.first;
        Frame h(4, 4, 0x00000000u);
        w.second(h.e, 0x7F102030u);
        EXPECT_EQ(h.at(0, 0), 0xFF070F17u) << w.first;
    }
}

TEST(Pixels, GetPixelIgnoresClipAndBounds) {
    Frame f(8, 6);
    f.e.framebuffer[5] = 0xDEADBEEFu;
    f.e.set_clip(6, 0, 2, 2);
    EXPECT_EQ(f.e.get_pixel(5, 0), 0xDEADBEEFu);
    EXPECT_EQ(f.e.get_pixel(-1, 0), 0u);
    EXPECT_EQ(f.e.get_pixel(8, 0), 0u);
    EXPECT_EQ(f.e.get_pixel(0, 6), 0u);
    EXPECT_EQ(f.e.get_pixel(INT_MIN, INT_MAX), 0u);
}

// Extreme coordinates must neither crash nor overflow (the sanitizer build checks the latter).
TEST(Pixels, ExtremeCoordinates) {
    Frame f;
    const int M = INT_MAX, m = INT_MIN;
    f.e.fill_rect(m, m, M, M, kWhite);
    f.e.fill_rect(M, M, M, M, kWhite);
    f.e.draw_rect(m, m, M, M, kWhite);
    f.e.fill_span(m, M, 0, kWhite);
    f.e.draw_line(m, M, M, m, kWhite);
    f.e.draw_line(m, 3, M, 3, kWhite);
    f.e.fill_triangle(m, m, M, 0, 0, M, kWhite);
    f.e.fill_ellipse(0, 0, M, M, kWhite);
    f.e.fill_ellipse(m, m, M, M, kWhite);
    f.e.draw_ellipse(m, M, 0, M, kWhite);
    f.e.draw_text(M - 3, M - 3, "abc\nabc", kWhite);
    f.e.draw_text(m, m, "abc", kWhite);
    f.e.draw_text_scale(M - 3, m, "abc\nabc", kWhite, 1024, 1024);
    EXPECT_EQ(f.at(0, 3), kWhite);   // the horizontal line crosses the frame
    EXPECT_EQ(f.at(39, 0), kWhite);  // the span covers row 0
    // A rectangle of width and height INT_MAX from INT_MIN ends at -2 and misses the frame.
    Frame g;
    g.e.fill_rect(m, m, M, M, kWhite);
    g.e.draw_rect(m, m, M, M, kWhite);
    // Outlines of radius up to INT_MAX around the frame or beside it touch no pixel of it, and
    // cost no walk along their billion-step length.
    g.e.draw_circle(0, 0, M, kWhite);
    g.e.draw_ellipse(20, 15, M, M - 1, kWhite);
    g.e.draw_circle(m, 0, M - 100, kWhite);
    g.e.draw_ellipse(0, M, M, 1000, kWhite);
    g.e.draw_circle(M / 2 + 10, M / 2 + 10, M / 2, kWhite);  // the frame sits in its box's corner
    EXPECT_TRUE(g.lit().empty());
}

// ---- Bitmap text -------------------------------------------------------------------------------

PixelSet text_pixels(const char* text, int x = 0, int y = 0) {
    Frame f(64, 48);
    f.e.draw_text(x, y, text, kWhite);
    return f.lit();
}

PixelSet shifted(const PixelSet& s, int dx, int dy) {
    PixelSet out;
    for (const Pixel& p : s) out.insert({p.first + dx, p.second + dy});
    return out;
}

TEST(Text, GlyphA) {
    PixelSet want = join({row(0, 2, 4), {{1, 1}, {2, 1}, {4, 1}, {5, 1}}, row(4, 0, 6)});
    for (int y : {2, 3, 5, 6}) want = join({want, {{0, y}, {1, y}, {5, y}, {6, y}}});
    EXPECT_EQ(text_pixels("A"), want);
}

// Layout: where each character lands, compared with the same characters drawn one at a time.
TEST(Text, LayoutTable) {
    struct Case {
        const char* text;
        std::vector<std::pair<char, Pixel>> glyphs;  // character, top-left of its cell
    } cases[] = {
        {"ab\ncd", {{'a', {10, 20}}, {'b', {18, 20}}, {'c', {10, 30}}, {'d', {18, 30}}}},
        {"a\tb", {{'a', {10, 20}}, {'b', {18, 20}}}},
        {"a\r\nb", {{'a', {10, 20}}, {'b', {10, 30}}}},
        {"x\xC3\xA9y", {{'x', {10, 20}}, {'y', {18, 20}}}},  // e-acute: two skipped bytes
        {"a\x7F\x01 b", {{'a', {10, 20}}, {'b', {26, 20}}}},
        {"\n\n z", {{'z', {18, 40}}}},
    };
    for (const Case& c : cases) {
        PixelSet want;
        for (const auto& g : c.glyphs) {
            char one[2] = {g.first, 0};
            want = join({want, shifted(text_pixels(one), g.second.first, g.second.second)});
        }
        EXPECT_EQ(text_pixels(c.text, 10, 20), want) << c.text;
    }
}

TEST(Text, NumbersAndPrintf) {
    EXPECT_EQ(text_pixels("-42"), [] {
        Frame f(64, 48);
        f.e.draw_number(0, 0, -42, kWhite);
        return f.lit();
    }());
    Frame f(64, 48);
    f.e.draw_number(0, 0, INT_MIN, kWhite);
    EXPECT_EQ(f.lit(), text_pixels("-2147483648"));
    Frame g(64, 48);
    g.e.draw_printf(5, 5, kWhite, "Hello");
    EXPECT_EQ(g.lit(), text_pixels("Hello", 5, 5));
    Frame h(64, 48);
    h.e.draw_text(0, 0, nullptr, kWhite);
    h.e.draw_text_scale(0, 0, nullptr, kWhite, 16, 16);
    EXPECT_TRUE(h.lit().empty());
}

// Whole opaque cells are painted a row of eight at a time; cells cut by the clip go pixel by pixel.
// Drawing through one-row clips (every cell cut) must give the picture drawn at once, over random
// backgrounds, positions at and across the edges, and every printable character.
TEST(Text, WholeCellsEqualCellsCutByTheClip) {
    std::mt19937 rng(2024);
    std::string all;
    for (char c = 0x20; c < 0x7F; ++c) all += c;
    for (int iter = 0; iter < 40; ++iter) {
        Frame whole(72, 40), cut(72, 40);
        for (size_t k = 0; k < size_t(72 * 40); ++k)
            whole.e.framebuffer[k] = cut.e.framebuffer[k] = Color(rng());
        const int x = int(rng() % 100) - 20, y = int(rng() % 60) - 12;
        const size_t from = rng() % all.size();
        const std::string text = all.substr(from, 12) + "\n" + all.substr(rng() % all.size(), 9);
        const Color color = iter % 4 == 0 ? 0x80FF8040u : 0xFF000000u | Color(rng());
        whole.e.draw_text(x, y, text.c_str(), color);
        for (int line = 0; line < 40; ++line) {
            cut.e.set_clip(0, line, 72, 1);
            cut.e.draw_text(x, y, text.c_str(), color);
        }
        ASSERT_EQ(whole.pixels(), cut.pixels()) << "iteration " << iter << " at " << x << "," << y;
    }
}

TEST(Text, TranslucentTextBlendsEachPixelOnce) {
    Frame f(64, 48, kBase);
    f.e.draw_text(0, 0, "#@W\nMm", kHalf);
    std::map<Pixel, int> want;
    for (const Pixel& p : text_pixels("#@W\nMm")) want[p] = 1;
    EXPECT_EQ(f.blend_counts(), want);
}

// Scaled text checked against the unscaled glyphs: cell pixel (j, i) shows font pixel
// (j * 8 / w, i * 8 / h).
TEST(Text, ScaledIsNearestNeighbourOfUnscaled) {
    const std::string text = "Qg%";
    const PixelSet font = text_pixels(text.c_str());
    const int sizes[][2] = {{16, 16}, {4, 4}, {1, 1}, {3, 13}, {24, 5}, {8, 16}, {16, 8}, {7, 9}};
    for (const auto& s : sizes) {
        const int w = s[0], h = s[1];
        Frame f(400, 40);
        f.e.draw_text_scale(2, 3, text.c_str(), kWhite, w, h);
        PixelSet want;
        for (size_t n = 0; n < text.size(); ++n)
            for (int i = 0; i < h; ++i)
                for (int j = 0; j < w; ++j)
                    if (font.count({int(n) * 8 + j * 8 / w, i * 8 / h}))
                        want.insert({2 + int(n) * w + j, 3 + i});
        EXPECT_EQ(f.lit(), want) << w << "x" << h;
    }
}

TEST(Text, ScaledLineAdvanceAndLimits) {
    struct Case {
        int w, h;
        int second_line_y;  // -1: nothing drawn
    } cases[] = {{16, 16, 20},  {10, 10, 12}, {8, 8, 10},    {8, 9, 11}, {0, 8, -1},
                 {8, 1025, -1}, {-1, 8, -1},  {1025, 8, -1}, {8, 0, -1}};
    for (const Case& c : cases) {
        Frame f(200, 200);
        f.e.draw_text_scale(0, 0, "H\nH", kWhite, c.w, c.h);
        if (c.second_line_y < 0) {
            EXPECT_TRUE(f.lit().empty()) << c.w << "x" << c.h;
            continue;
        }
        // Row 0 of H is lit at column 0; its second copy starts at second_line_y.
        EXPECT_NE(f.at(0, c.second_line_y), 0u) << c.w << "x" << c.h;
        int first_lit_after = -1;
        for (int y = c.h; y < 200 && first_lit_after < 0; ++y)
            if (f.at(0, y)) first_lit_after = y;
        EXPECT_EQ(first_lit_after, c.second_line_y) << c.w << "x" << c.h;
    }
    Frame a(64, 48), b(64, 48);
    a.e.draw_text_scale(3, 4, "Line\none", kWhite, 8, 8);
    b.e.draw_text(3, 4, "Line\none", kWhite);
    EXPECT_EQ(a.pixels(), b.pixels());
}

TEST(Text, ScratchMapsAllocatedOnceAndKept) {
    Frame f(64, 48);
    EXPECT_EQ(f.e.text_map_x, nullptr);
    f.e.draw_text_scale(0, 0, "A", kWhite, 8, 8);  // the 8 x 8 case needs no maps
    EXPECT_EQ(f.e.text_map_x, nullptr);
    f.e.draw_text_scale(0, 0, "A", kWhite, 1024, 3);
    const int32_t* x = f.e.text_map_x.get();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x[1023], 1023 * 8 / 1024);
    f.e.draw_text_scale(0, 0, "A", kWhite, 2, 2);
    EXPECT_EQ(f.e.text_map_x.get(), x);
}

}  // namespace

// Filled ellipses against their rule written out per pixel: row dy from the centre covers the
// columns within round(sqrt(1 - dy^2 / ry^2) * rx) of it, a zero radius gives a line or a point, a
// negative one nothing. Clips at all four edges, radii from tiny to beyond the sizes whose rows are
// kept from one call to the next, and sequences that switch between sizes (and swap rx and ry), so
// that rows kept from an earlier ellipse cannot leak into the next.
TEST(Shapes, FilledEllipseMatchesItsRowRule) {
    std::mt19937 rng(2026);
    auto covered = [](int64_t x, int64_t y, int64_t cx, int64_t cy, int64_t rx, int64_t ry) {
        if (rx < 0 || ry < 0) return false;
        const int64_t dy = y - cy, dx = x - cx;
        if (ry == 0) return dy == 0 && std::llabs(dx) <= rx;
        if (std::llabs(dy) > ry) return false;
        double t = 1.0 - double(dy) * double(dy) / (double(ry) * double(ry));
        if (t < 0) t = 0;
        return std::llabs(dx) <= int64_t(std::sqrt(t) * double(rx) + 0.5);
    };
    const int radii[] = {-3, -1, 0, 1, 2, 3, 7, 20, 1023, 1024, 1025, 1500};
    int64_t previous_rx = 0, previous_ry = 0;
    for (int round = 0; round < 1500; ++round) {
        Frame f(48, 36, kBase);
        const int clip_x = int(rng() % 20), clip_y = int(rng() % 16);
        f.e.set_clip(clip_x, clip_y, 1 + int(rng() % 40), 1 + int(rng() % 30));
        int64_t rx, ry;
        switch (round % 4) {
            case 0:  // the same size as the previous ellipse, or its mirror image
                rx = round % 8 == 0 ? previous_ry : previous_rx;
                ry = round % 8 == 0 ? previous_rx : previous_ry;
                break;
            case 1:
                rx = ry = radii[rng() % std::size(radii)];
                break;
            default:
                rx = radii[rng() % std::size(radii)];
                ry = rng() % 2 ? radii[rng() % std::size(radii)] : int64_t(rng() % 30);
                break;
        }
        previous_rx = rx;
        previous_ry = ry;
        // Centres near the frame, or a large ellipse's centre placed so that its edge crosses it.
        int64_t cx = int64_t(rng() % 70) - 10, cy = int64_t(rng() % 60) - 10;
        if (rx > 100 && rng() % 2) cx = rng() % 2 ? -rx + int64_t(rng() % 40) : 47 + rx - int64_t(rng() % 40);
        if (ry > 100 && rng() % 2) cy = rng() % 2 ? -ry + int64_t(rng() % 30) : 35 + ry - int64_t(rng() % 30);
        const Color color = rng() % 2 ? kHalf : 0xFF000000u | Color(rng());
        if (rx == ry && rng() % 2)
            f.e.fill_circle(int(cx), int(cy), int(rx), color);
        else
            f.e.fill_ellipse(int(cx), int(cy), int(rx), int(ry), color);

        const int clip_w = f.e.get_clip_w(), clip_h = f.e.get_clip_h();
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 48; ++x) {
                const bool inside = x >= clip_x && x < clip_x + clip_w && y >= clip_y && y < clip_y + clip_h;
                const Color want =
                    inside && covered(x, y, cx, cy, rx, ry) ? blend_color(kBase, color) : kBase;
                ASSERT_EQ(f.at(x, y), want) << "round " << round << " centre " << cx << "," << cy << " radii "
                                            << rx << "," << ry << " at " << x << "," << y;
            }
    }
}
