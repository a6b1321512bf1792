// The canvas on its own: the clip box, and drawing into plain buffers that are not the engine's
// framebuffer (a sub-window of a larger buffer, a sprite's pixels). Shapes drawn through a canvas
// must equal the same shapes drawn by the engine, pixel for pixel.
#include "draw/canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine.h"
#include "framebuffer.h"
#include "sprite/blit.h"

namespace {

using vandrel::Box;
using vandrel::Canvas;

constexpr Color kWhite = 0xFFFFFFFFu;
constexpr Color kHalf = 0x80FF8040u;
constexpr Color kSentinel = 0xFF123456u;

// ---- The clip box --------------------------------------------------------------------------------

TEST(BoxTest, IntersectIsHalfOpen) {
    struct Case {
        const char* name;
        Box a, b, want;
        bool empty;
    } cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 3, 20, 8}, {5, 3, 10, 8}, false},
        {"contained", {0, 0, 10, 10}, {2, 2, 4, 4}, {2, 2, 4, 4}, false},
        {"touching edges share no pixel", {0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, true},
        {"one pixel", {0, 0, 10, 10}, {9, 9, 11, 11}, {9, 9, 10, 10}, false},
        {"disjoint", {0, 0, 4, 4}, {6, 6, 8, 8}, {6, 6, 4, 4}, true},
        {"empty operand", {0, 0, 10, 10}, {3, 3, 3, 9}, {3, 3, 3, 9}, true},
        {"far coordinates",
         {INT64_C(-5000000000), 0, INT64_C(5000000000), 1},
         {0, 0, 7, 7},
         {0, 0, 7, 1},
         false},
    };
    for (const Case& c : cases) {
        const Box got = c.a.intersect(c.b);
        EXPECT_EQ(got.x0, c.want.x0) << c.name;
        EXPECT_EQ(got.y0, c.want.y0) << c.name;
        EXPECT_EQ(got.x1, c.want.x1) << c.name;
        EXPECT_EQ(got.y1, c.want.y1) << c.name;
        EXPECT_EQ(got.empty(), c.empty) << c.name;
        const Box swapped = c.b.intersect(c.a);
        EXPECT_EQ(swapped.empty(), c.empty) << c.name << " (swapped)";
    }
}

TEST(BoxTest, ContainsIncludesLowEdgeOnly) {
    const Box box = Box::of_size(2, 3, 4, 5);  // [2, 6) x [3, 8)
    EXPECT_TRUE(box.contains(2, 3));
    EXPECT_TRUE(box.contains(5, 7));
    EXPECT_FALSE(box.contains(6, 7));
    EXPECT_FALSE(box.contains(5, 8));
    EXPECT_FALSE(box.contains(1, 3));
    EXPECT_FALSE(Box{}.contains(0, 0));
}

// ---- Drawing into a window of a larger buffer ---------------------------------------------------

// A 12 x 10 canvas whose rows lie 32 pixels apart, starting at (7, 5) of a 32 x 24 buffer. Every
// write must land inside the window and inside its clip, never in the rest of the buffer.
struct Window {
    static constexpr int kOuterW = 32, kOuterH = 24, kLeft = 7, kTop = 5, kW = 12, kH = 10;
    std::vector<Color> outer = std::vector<Color>(size_t(kOuterW) * kOuterH, kSentinel);
    Canvas canvas{outer.data() + kTop * kOuterW + kLeft, size_t(kOuterW), Box::of_size(0, 0, kW, kH)};
    Color at(int x, int y) const { return outer[size_t(kTop + y) * kOuterW + size_t(kLeft + x)]; }
    // Every pixel outside `inside` (window coordinates) still holds the sentinel.
    void expect_untouched_outside(const Box& inside, const std::string& name) const {
        for (int y = 0; y < kOuterH; ++y) {
            for (int x = 0; x < kOuterW; ++x) {
                if (inside.contains(x - kLeft, y - kTop)) continue;
                ASSERT_EQ(outer[size_t(y) * kOuterW + size_t(x)], kSentinel)
                    << name << ": buffer pixel " << x << "," << y << " written";
            }
        }
    }
};

TEST(CanvasTest, WritersStayInsideAStridedClip) {
    struct Case {
        const char* name;
        std::function<void(const Canvas&)> draw;
    } cases[] = {
        {"fill_clip", [](const Canvas& c) { c.fill_clip(kWhite); }},
        {"fill_rect", [](const Canvas& c) { c.fill_rect(-50, -50, 200, 200, kWhite); }},
        {"fill_rect half", [](const Canvas& c) { c.fill_rect(-50, -50, 200, 200, kHalf); }},
        {"draw_rect", [](const Canvas& c) { c.draw_rect(4, -1, 3, 15, kWhite); }},
        {"fill_span", [](const Canvas& c) { c.fill_span(-100, 100, 4, kWhite); }},
        {"draw_line", [](const Canvas& c) { c.draw_line(-40, -30, 60, 45, kWhite); }},
        {"draw_circle", [](const Canvas& c) { c.draw_circle(6, 5, 6, kWhite); }},
        {"fill_ellipse", [](const Canvas& c) { c.fill_ellipse(6, 5, 40, 3, kWhite); }},
        {"draw_ellipse", [](const Canvas& c) { c.draw_ellipse(6, 5, 4, 7, kWhite); }},
        {"fill_triangle", [](const Canvas& c) { c.fill_triangle(-20, -20, 40, 3, 2, 40, kWhite); }},
        {"draw_triangle", [](const Canvas& c) { c.draw_triangle(-5, 2, 20, 4, 6, 30, kWhite); }},
        {"draw_text", [](const Canvas& c) { c.draw_text(-3, -2, "WWWW\nWWWW", kWhite); }},
        {"blend_point",
         [](const Canvas& c) {
             for (int y = -2; y < 14; ++y)
                 for (int x = -2; x < 16; ++x) c.blend_point(x, y, kWhite);
         }},
    };
    // Every case reaches past the whole window; the small clip cuts it further.
    const Box whole = Box::of_size(0, 0, Window::kW, Window::kH), small = Box::of_size(3, 2, 5, 4);
    for (const Case& c : cases) {
        for (const Box& clip : {whole, small}) {
            Window window;
            window.canvas.clip = clip;
            c.draw(window.canvas);
            window.expect_untouched_outside(clip, c.name);
            bool drew = false;
            for (int y = 0; y < Window::kH; ++y)
                for (int x = 0; x < Window::kW; ++x) drew |= window.at(x, y) != kSentinel;
            if (clip.x1 == whole.x1) {
                EXPECT_TRUE(drew) << c.name << " drew nothing inside the window";
            }
        }
    }
}

TEST(CanvasTest, NothingDrawsWithoutPixelsOrClip) {
    Window window;
    window.canvas.clip = Box{4, 4, 4, 9};  // no pixel
    window.canvas.fill_clip(kWhite);
    window.canvas.fill_rect(0, 0, 12, 10, kWhite);
    window.canvas.draw_text(0, 0, "X", kWhite);
    window.canvas.blend_point(4, 4, kWhite);
    window.expect_untouched_outside(Box{}, "empty clip");

    const Canvas nowhere{nullptr, 0, Box::of_size(0, 0, 10, 10)};
    EXPECT_FALSE(nowhere.ready());
    nowhere.fill_clip(kWhite);  // must not touch memory
    nowhere.fill_rect(0, 0, 10, 10, kWhite);
    nowhere.blend_point(1, 1, kWhite);
    nowhere.copy_image(window.outer.data(), 4, 2, 2, 0, 0);
}

// Images placed partly off the clip keep their own alignment: the pixel drawn at (x, y) is the
// source pixel (x - left, y - top), for every placement around the edges.
TEST(CanvasTest, ImagesClipAtEveryEdge) {
    constexpr int kImageW = 5, kImageH = 4, kImageStride = 7;
    std::vector<Color> image(size_t(kImageStride) * kImageH, 0xFFEEEEEE);  // padding must never show
    for (int y = 0; y < kImageH; ++y)
        for (int x = 0; x < kImageW; ++x)
            image[size_t(y) * kImageStride + size_t(x)] = 0xFF000000u | (y << 8) | x;
    for (int left : {-6, -3, 0, 4, 9, 12}) {
        for (int top : {-5, -2, 0, 3, 8, 10}) {
            for (bool blend : {false, true}) {
                Window window;
                window.canvas.clip = Box::of_size(1, 1, 10, 8);
                if (blend)
                    window.canvas.blend_image(image.data(), kImageStride, kImageW, kImageH, left, top);
                else
                    window.canvas.copy_image(image.data(), kImageStride, kImageW, kImageH, left, top);
                const Box drawn = Box::of_size(left, top, kImageW, kImageH).intersect(window.canvas.clip);
                window.expect_untouched_outside(drawn, "image");
                for (int64_t y = drawn.y0; y < drawn.y1; ++y)
                    for (int64_t x = drawn.x0; x < drawn.x1; ++x)
                        ASSERT_EQ(window.at(int(x), int(y)), 0xFF000000u | ((y - top) << 8) | (x - left))
                            << "at " << x << "," << y << " placed " << left << "," << top;
            }
        }
    }
}

// ---- The engine draws through the same canvas ----------------------------------------------------

TEST(CanvasTest, EngineShapesEqualCanvasShapes) {
    struct Case {
        const char* name;
        std::function<void(Vandrel&)> engine_draw;
        std::function<void(const Canvas&)> canvas_draw;
    } cases[] = {
        {"line", [](Vandrel& e) { e.draw_line(-5, 3, 50, 27, kHalf); },
         [](const Canvas& c) { c.draw_line(-5, 3, 50, 27, kHalf); }},
        {"circle", [](Vandrel& e) { e.draw_circle(20, 15, 13, kHalf); },
         [](const Canvas& c) { c.draw_circle(20, 15, 13, kHalf); }},
        {"filled circle", [](Vandrel& e) { e.fill_circle(30, 10, 12, kHalf); },
         [](const Canvas& c) { c.fill_ellipse(30, 10, 12, 12, kHalf); }},
        {"ellipse", [](Vandrel& e) { e.draw_ellipse(20, 15, 18, 6, kHalf); },
         [](const Canvas& c) { c.draw_ellipse(20, 15, 18, 6, kHalf); }},
        {"triangle", [](Vandrel& e) { e.fill_triangle(2, 2, 37, 9, 11, 28, kHalf); },
         [](const Canvas& c) { c.fill_triangle(2, 2, 37, 9, 11, 28, kHalf); }},
        {"rect outline", [](Vandrel& e) { e.draw_rect(3, 4, 30, 1, kHalf); },
         [](const Canvas& c) { c.draw_rect(3, 4, 30, 1, kHalf); }},
        {"text", [](Vandrel& e) { e.draw_text(1, 20, "Hi!\nok", kHalf); },
         [](const Canvas& c) { c.draw_text(1, 20, "Hi!\nok", kHalf); }},
        {"clear", [](Vandrel& e) { e.clear(kHalf); }, [](const Canvas& c) { c.fill_clip(kHalf); }},
    };
    constexpr int kW = 40, kH = 30;
    for (const Case& c : cases) {
        Vandrel engine;
        attach_framebuffer(engine, kW, kH, kSentinel);
        engine.set_clip(4, 3, 30, 22);
        c.engine_draw(engine);

        std::vector<Color> plain(size_t(kW) * kH, kSentinel);
        Canvas canvas = Canvas::whole(plain.data(), kW, kH);
        canvas.clip = Box::of_size(4, 3, 30, 22);
        c.canvas_draw(canvas);

        const std::vector<Color> framebuffer(engine.framebuffer.get(), engine.framebuffer.get() + kW * kH);
        EXPECT_EQ(framebuffer, plain) << c.name;
        EXPECT_NE(plain, std::vector<Color>(size_t(kW) * kH, kSentinel)) << c.name << " drew nothing";
    }
}

// ---- Blitting into a sprite -----------------------------------------------------------------------

SpriteSlot make_sprite(int w, int h, Color fill) {
    SpriteSlot sprite;
    sprite.width = w;
    sprite.height = h;
    sprite.pixels.reset(static_cast<Color*>(std::calloc(size_t(w) * size_t(h), sizeof(Color))));
    std::fill_n(sprite.pixels.get(), size_t(w) * size_t(h), fill);
    sprite.in_use = true;
    return sprite;
}

// A sprite's pixels are a canvas too: a colour-keyed, mirrored stamp lands in the target sprite
// exactly where the flags say, and the key pixels leave the target alone.
TEST(CanvasTest, BlitsIntoASpritesPixels) {
    SpriteSlot stamp = make_sprite(3, 2, 0xFF0000FFu);
    stamp.pixels[0] = vandrel::kDefaultColorKey;  // top-left is transparent
    stamp.pixels[5] = 0xFF00FF00u;                // bottom-right is green
    SpriteSlot target = make_sprite(6, 5, kSentinel);
    const Canvas canvas = Canvas::whole(target.pixels.get(), target.width, target.height);

    vandrel::blit_region(canvas, stamp, 4, 3, 0, 0, 3, 2, vandrel::kSpriteColorKey | vandrel::kSpriteFlipH);

    // Mirrored: column 0 of the stamp (key, blue) lands at x = 6 (outside), column 2 at x = 4.
    auto at = [&](int x, int y) { return target.pixels[size_t(y) * 6 + size_t(x)]; };
    EXPECT_EQ(at(4, 3), 0xFF0000FFu);
    EXPECT_EQ(at(5, 3), 0xFF0000FFu);
    EXPECT_EQ(at(4, 4), 0xFF00FF00u);
    EXPECT_EQ(at(5, 4), 0xFF0000FFu);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            if (y < 3 || x < 4) {
                EXPECT_EQ(at(x, y), kSentinel) << x << "," << y;
            }

    // The key pixel itself, unmirrored at the target's corner, leaves that pixel alone.
    vandrel::blit_region(canvas, stamp, 0, 0, 0, 0, 1, 1, vandrel::kSpriteColorKey);
    EXPECT_EQ(at(0, 0), kSentinel);
    vandrel::blit_region(canvas, stamp, 0, 0, 0, 0, 1, 1, 0);
    EXPECT_EQ(at(0, 0), vandrel::kDefaultColorKey);
}

}  // namespace
