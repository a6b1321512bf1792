// Widget behaviour driven by setting the input snapshot directly, and the drawn pixels checked
// against the primitives placed where each widget's layout puts them.
//
// Sections: fixture; frame (ids, press rules, colours, text measurement); buttons and toggles;
// decorations; value widgets; text input; lists, menus and tabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "counting_new.h"
#include "engine.h"
#include "framebuffer.h"

using alloc_count::allocations;
using alloc_count::counting;

namespace {

constexpr Color kWhite = 0xFFFFFFFF;
constexpr Color kDim = 0xFFCCCCCC;
constexpr Color kShadow = 0xA0000000;
constexpr Color kFrame = 0xFF545E78;

// An engine with a hand-made framebuffer (no window) and helpers that play the role of update():
// each step rolls the current input over to the previous state and sets the new one.
struct Ui {
    Vandrel v;
    explicit Ui(int w = 640, int h = 480) { attach_framebuffer(v, w, h); }
    // One frame of input: pointer position and whether the left button is down.
    void step(int mx, int my, bool down) {
        v.prev_mouse_buttons[0] = v.mouse_buttons[0];
        v.mouse_buttons[0] = down ? 1 : 0;
        v.mouse_x = mx;
        v.mouse_y = my;
        std::memcpy(v.prev_keys, v.keys, sizeof v.keys);
        v.wheel_delta = 0;
        ++v.frame_counter;
    }
    Color px(int x, int y) const { return v.framebuffer[size_t(y) * size_t(v.width) + size_t(x)]; }
    void wipe() { std::memset(v.framebuffer.get(), 0, size_t(v.width) * size_t(v.height) * sizeof(Color)); }
};

// Compares two frames pixel by pixel and names the first difference.
::testing::AssertionResult same_image(const Ui& a, const Ui& b) {
    for (int y = 0; y < a.v.height; ++y) {
        for (int x = 0; x < a.v.width; ++x) {
            if (a.px(x, y) != b.px(x, y)) {
                return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << "): 0x"
                                                     << std::hex << a.px(x, y) << " vs 0x" << b.px(x, y);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

void shadowed(Vandrel& v, int x, int y, const char* text, Color color, Color shadow = kShadow) {
    v.draw_text(x + 1, y + 1, text, shadow);
    v.draw_text(x, y, text, color);
}

bool any_pixel(const Ui& u, int x0, int y0, int x1, int y1, Color c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (u.px(x, y) == c) return true;
    return false;
}

// ---- Frame ---------------------------------------------------------------------------------

TEST(WidgetId, WordThenByteHash) {
    EXPECT_EQ(Vandrel::widget_id(0x42544E31, 10, 20, 100, 30, "OK"), 0xD9F8EC0Eu);
    // A missing label hashes no bytes, like an empty one.
    EXPECT_EQ(Vandrel::widget_id(0x42544E31, 10, 20, 100, 30, nullptr),
              Vandrel::widget_id(0x42544E31, 10, 20, 100, 30, ""));
    // Tag, every coordinate and the label all take part.
    const uint32_t base = Vandrel::widget_id(0x42544E31, 10, 20, 100, 30, "OK");
    EXPECT_NE(base, Vandrel::widget_id(0x54474231, 10, 20, 100, 30, "OK"));
    EXPECT_NE(base, Vandrel::widget_id(0x42544E31, 11, 20, 100, 30, "OK"));
    EXPECT_NE(base, Vandrel::widget_id(0x42544E31, 10, 20, 100, 31, "OK"));
    EXPECT_NE(base, Vandrel::widget_id(0x42544E31, 10, 20, 100, 30, "Ok"));
    // Whole words, not bytes: a byte-wise FNV-1a over the same data gives something else.
    uint32_t bytewise = 2166136261u;
    const uint32_t words[5] = {0x42544E31, 10, 20, 100, 30};
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytewise = (bytewise ^ ((w >> (8 * i)) & 0xFF)) * 16777619u;
    for (char c : std::string("OK")) bytewise = (bytewise ^ uint8_t(c)) * 16777619u;
    EXPECT_NE(base, bytewise);
}

TEST(Hot, HalfOpenRectangleAndEmptySizes) {
    Ui u;
    u.v.mouse_x = 10;
    u.v.mouse_y = 20;
    EXPECT_TRUE(u.v.hot(10, 20, 1, 1));
    EXPECT_FALSE(u.v.hot(9, 19, 1, 1));
    EXPECT_TRUE(u.v.hot(9, 19, 2, 2));
    EXPECT_FALSE(u.v.hot(10, 20, 0, 5));
    EXPECT_FALSE(u.v.hot(10, 20, 5, -1));
    // No wrap-around near the int32 limit.
    EXPECT_FALSE(u.v.hot(INT32_MAX - 1, 0, 100, 100));
}

// Each row is one frame: pointer inside the widget or not, left button down or not, and what
// press_release must report and leave in active_widget_id.
struct PressStep {
    bool inside, down;
    bool held, clicked, owns_after;
};
struct PressCase {
    const char* name;
    std::vector<PressStep> steps;
};

class PressReleaseTable : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressReleaseTable, FollowsTheFiveSteps) {
    Ui u;
    const uint32_t id = 1234;
    int frame = 0;
    for (const PressStep& s : GetParam().steps) {
        u.step(s.inside ? 15 : 200, 15, s.down);
        bool held = false, clicked = false;
        u.v.press_release(id, 10, 10, 20, 20, &held, &clicked);
        EXPECT_EQ(held, s.held) << "frame " << frame;
        EXPECT_EQ(clicked, s.clicked) << "frame " << frame;
        EXPECT_EQ(u.v.active_widget_id == id, s.owns_after) << "frame " << frame;
        ++frame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, PressReleaseTable,
    ::testing::Values(PressCase{"click",
                                {{true, false, false, false, false},
                                 {true, true, true, false, true},
                                 {true, true, true, false, true},
                                 {true, false, false, true, false}}},
                      // Ownership stays while the pointer is outside; a release outside cancels.
                      PressCase{"drag_off",
                                {{true, true, true, false, true},
                                 {false, true, false, false, true},
                                 {false, false, false, false, false}}},
                      PressCase{"drag_off_and_back",
                                {{true, true, true, false, true},
                                 {false, true, false, false, true},
                                 {true, true, true, false, true},
                                 {true, false, false, true, false}}},
                      // Pressed elsewhere: moving on and releasing is no click and never held.
                      PressCase{"press_elsewhere",
                                {{false, true, false, false, false},
                                 {true, true, false, false, false},
                                 {true, false, false, false, false}}}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST(PressRelease, FirstOfTwoSameIdButtonsTakesTheClick) {
    Ui u;
    auto both = [&](bool* first, bool* second) {
        *first = u.v.button(10, 20, 100, 30, "OK", 0xFF3366CC);
        *second = u.v.button(10, 20, 100, 30, "OK", 0xFF3366CC);
    };
    bool a = false, b = false;
    u.step(50, 30, true);
    both(&a, &b);
    // Both look pressed: the second draws over the first with the same sunken face.
    EXPECT_EQ(u.px(50, 40), Vandrel::darken(0xFF3366CC, 36));
    u.step(50, 30, false);
    both(&a, &b);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(u.v.active_widget_id, 0u);
}

TEST(PressRelease, PressElsewhereThenOverAButtonShowsHoverAndNoClick) {
    Ui u;
    u.step(300, 300, true);  // pressed outside every widget
    EXPECT_FALSE(u.v.button(10, 20, 100, 30, "OK", 0xFF3366CC));
    u.step(50, 30, true);  // moved onto the button, still held
    EXPECT_FALSE(u.v.button(10, 20, 100, 30, "OK", 0xFF3366CC));
    EXPECT_EQ(u.px(30, 40), 0xFF5781D5u);  // hover face, not the pressed one
    u.step(50, 30, false);
    EXPECT_FALSE(u.v.button(10, 20, 100, 30, "OK", 0xFF3366CC));
}

TEST(PressRelease, OwnershipKeptWhileTheWidgetIsNotDrawn) {
    Ui u;
    const uint32_t id = Vandrel::widget_id(0x42544E31, 10, 20, 100, 30, "OK");
    u.step(50, 30, true);
    u.v.button(10, 20, 100, 30, "OK", 0xFF3366CC);
    u.step(50, 30, false);  // released while the button is not drawn
    EXPECT_EQ(u.v.active_widget_id, id);
    // Later, a press outside every widget and a release over the button still click it.
    u.step(300, 300, false);
    EXPECT_FALSE(u.v.button(10, 20, 100, 30, "OK", 0xFF3366CC));
    u.step(300, 300, true);
    EXPECT_FALSE(u.v.button(10, 20, 100, 30, "OK", 0xFF3366CC));
    u.step(50, 30, false);
    EXPECT_TRUE(u.v.button(10, 20, 100, 30, "OK", 0xFF3366CC));

    // Pressing another widget takes the id over instead.
    u.step(50, 30, true);
    u.v.button(10, 20, 100, 30, "OK", 0xFF3366CC);
    u.step(50, 30, false);
    u.step(250, 30, true);
    u.v.button(200, 20, 100, 30, "Other", 0xFF3366CC);
    EXPECT_NE(u.v.active_widget_id, id);
    u.step(50, 30, false);
    EXPECT_FALSE(u.v.button(10, 20, 100, 30, "OK", 0xFF3366CC));
}

TEST(PressRelease, ChangingTheTextWhileHeldLosesTheClick) {
    Ui u;
    u.step(50, 30, true);
    u.v.button(10, 20, 100, 30, "OK", 0xFF3366CC);
    u.step(50, 30, false);
    EXPECT_FALSE(u.v.button(10, 20, 100, 30, "Ok!", 0xFF3366CC));
}

TEST(Colour, LightenDarkenKeepAlpha) {
    EXPECT_EQ(Vandrel::lighten(0xFF3366CC, 46), 0xFF5781D5u);
    EXPECT_EQ(Vandrel::darken(0xFF3366CC, 36), 0xFF2B57AFu);
    EXPECT_EQ(Vandrel::lighten(0x12000000, 255), 0x12FFFFFFu);
    EXPECT_EQ(Vandrel::darken(0x34FFFFFF, 255), 0x34000000u);
    EXPECT_EQ(Vandrel::lighten(0xFF808080, 46), 0xFF969696u);
    EXPECT_EQ(Vandrel::darken(0xFFB6B6B6, 112), 0xFF666666u);
    EXPECT_EQ(Vandrel::lighten(0xFFB6B6B6, 112), 0xFFD6D6D6u);
}

TEST(Colour, ContrastTextFollowsLuminance) {
    struct Case {
        Color face, text, shadow;
    };
    for (const Case& c :
         {Case{0xFF8C8C8C, 0xFF000000, 0x70FFFFFF}, Case{0xFF808080, 0xFFFFFFFF, kShadow},
          Case{0xFF969696, 0xFF000000, 0x70FFFFFF}, Case{0x00FFFFFF, 0xFF000000, 0x70FFFFFF}}) {
        Color text = 0, shadow = 0;
        Vandrel::contrast_text_colors(c.face, &text, &shadow);
        EXPECT_EQ(text, c.text) << std::hex << c.face;
        EXPECT_EQ(shadow, c.shadow) << std::hex << c.face;
    }
}

TEST(TextExtent, LinesPrintableBytesOnly) {
    struct Case {
        const char* text;
        int w, h;
    };
    for (const Case& c :
         {Case{"abc\n0123456789", 80, 18}, Case{"x", 8, 8}, Case{"\t\r\x01", 0, 8}, Case{"", 0, 8},
          Case{nullptr, 0, 8}, Case{"\xC3\xA9t\xC3\xA9", 8, 8}, Case{"a\n\n", 8, 28}}) {
        int w = -1, h = -1;
        Vandrel::text_extent(c.text, &w, &h);
        EXPECT_EQ(w, c.w) << (c.text ? c.text : "(null)");
        EXPECT_EQ(h, c.h) << (c.text ? c.text : "(null)");
    }
}

TEST(Bevel, EdgesAndCorners) {
    Ui u(40, 40);
    const Color face = 0xFF808080;
    u.v.draw_bevel(5, 5, 10, 8, face, false);
    EXPECT_EQ(u.px(5, 5), Vandrel::lighten(face, 112));  // top-left: top then left, both light
    EXPECT_EQ(u.px(14, 5), Vandrel::darken(face, 112));  // right edge drawn last wins
    EXPECT_EQ(u.px(5, 12), Vandrel::darken(face, 112));  // bottom over left
    EXPECT_EQ(u.px(6, 6), Vandrel::lighten(face, 56));
    EXPECT_EQ(u.px(13, 11), Vandrel::darken(face, 56));
    EXPECT_EQ(u.px(8, 8), face);
    u.wipe();
    u.v.draw_bevel(5, 5, 10, 8, face, true);
    EXPECT_EQ(u.px(5, 5), Vandrel::darken(face, 112));
    EXPECT_EQ(u.px(14, 12), Vandrel::lighten(face, 112));
    // Two pixels wide: outer edge only, no inner lines over the face.
    u.wipe();
    u.v.draw_bevel(5, 5, 2, 8, face, false);
    for (int y = 6; y < 12; ++y) {
        EXPECT_EQ(u.px(5, y), Vandrel::lighten(face, 112));
        EXPECT_EQ(u.px(6, y), Vandrel::darken(face, 112));
    }
}

// ---- Buttons and toggles --------------------------------------------------------------------

// Button at (10, 20, 100, 30) "OK": the three looks against the bevel and text placed by hand.
TEST(Button, LooksAndTextPlacement) {
    struct Case {
        int mx, my;
        bool down;
        Color face;
        bool sunken;
        int tx, ty;
    };
    for (const Case& c :
         {Case{300, 300, false, 0xFF3366CC, false, 52, 31}, Case{60, 35, false, 0xFF5781D5, false, 52, 31},
          Case{60, 35, true, 0xFF2B57AF, true, 53, 32}}) {
        Ui u, ref;
        u.step(c.mx, c.my, c.down);
        EXPECT_FALSE(u.v.button(10, 20, 100, 30, "OK", 0xFF3366CC));
        ref.v.draw_bevel(10, 20, 100, 30, c.face, c.sunken);
        shadowed(ref.v, c.tx, c.ty, "OK", kWhite);
        EXPECT_TRUE(same_image(u, ref)) << "face " << std::hex << c.face;
        EXPECT_EQ(u.px(30, 40), c.face);
    }
}

TEST(Button, ZeroSizeDrawsNothingAndNeverClicks) {
    Ui u;
    u.step(10, 20, true);
    EXPECT_FALSE(u.v.button(10, 20, 0, 30, "OK", 0xFF3366CC));
    u.step(10, 20, false);
    EXPECT_FALSE(u.v.button(10, 20, 0, 30, "OK", 0xFF3366CC));
    EXPECT_FALSE(any_pixel(u, 0, 0, 120, 60, 0xFF3366CC));
    EXPECT_EQ(u.v.active_widget_id, 0u);
}

TEST(Button, OversizedTextStartsAtTheEdges) {
    Ui u, ref;
    u.step(300, 300, false);
    u.v.button(10, 20, 20, 6, "WIDE", 0xFF202020);
    ref.v.draw_bevel(10, 20, 20, 6, 0xFF202020, false);
    shadowed(ref.v, 10, 20, "WIDE", kWhite);
    EXPECT_TRUE(same_image(u, ref));
}

TEST(Button, LightFaceGetsBlackText) {
    Ui u, ref;
    u.step(300, 300, false);
    u.v.button(0, 0, 40, 20, "A", 0xFF8C8C8C);
    ref.v.draw_bevel(0, 0, 40, 20, 0xFF8C8C8C, false);
    shadowed(ref.v, 16, 6, "A", 0xFF000000, 0x70FFFFFF);
    EXPECT_TRUE(same_image(u, ref));
}

TEST(Checkbox, RowLayoutOneAndTwoLines) {
    struct Case {
        const char* text;
        int hit_w, hit_h, box_y, text_y;
    };
    for (const Case& c : {Case{"Settings", 86, 16, 20, 24}, Case{"Two\nLinesABC", 86, 18, 21, 20},
                          Case{nullptr, 16, 16, 20, 0}}) {
        Ui u, ref;
        u.step(300, 300, false);
        bool out = false;
        EXPECT_FALSE(u.v.checkbox(10, 20, c.text, true, &out));
        EXPECT_TRUE(out);
        ref.v.draw_bevel(10, c.box_y, 16, 16, 0xFFB6B6B6, false);
        ref.v.fill_rect(14, c.box_y + 4, 8, 8, 0xFF444444);
        if (c.text) shadowed(ref.v, 32, c.text_y, c.text, kDim);
        EXPECT_TRUE(same_image(u, ref)) << (c.text ? c.text : "(null)");

        // The whole hit rectangle clicks, its last column and row included; one past does not.
        auto draw = [&] { return u.v.checkbox(10, 20, c.text, false, &out); };
        u.step(10 + c.hit_w - 1, 20 + c.hit_h - 1, true);
        draw();
        u.step(10 + c.hit_w - 1, 20 + c.hit_h - 1, false);
        EXPECT_TRUE(draw());
        EXPECT_TRUE(out);
        u.step(10 + c.hit_w, 20, true);
        draw();
        u.step(10 + c.hit_w, 20, false);
        EXPECT_FALSE(draw());
        EXPECT_FALSE(out);
    }
}

TEST(Checkbox, ClickFrameShowsTheOldTick) {
    Ui u;
    bool out = true;
    u.step(12, 22, true);
    u.v.checkbox(10, 20, "Box", false, &out);
    // Held: sunken box, no tick drawn for an unticked box.
    EXPECT_EQ(u.px(18, 28), 0xFFAAAAAAu);
    u.wipe();
    u.step(12, 22, false);
    EXPECT_TRUE(u.v.checkbox(10, 20, "Box", false, &out));
    EXPECT_TRUE(out);
    EXPECT_EQ(u.px(18, 28), 0xFFBFBFBFu);  // hover face, still without the tick
}

TEST(RadioBox, DotOnClickFrameAndNoChangeWhenAlreadyChosen) {
    Ui u;
    int value = -1;
    auto draw = [&](int current, int index) { return u.v.radio_box(10, 20, "One", current, index, &value); };
    u.step(15, 25, true);
    EXPECT_FALSE(draw(0, 1));
    EXPECT_EQ(value, 0);
    u.wipe();
    u.step(15, 25, false);
    EXPECT_TRUE(draw(0, 1));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(u.px(18, 28), 0xFF000000u);  // the dot at the centre already shows on the click frame

    // Clicking the chosen button changes nothing but still lets go of the press.
    u.step(15, 25, true);
    draw(1, 1);
    u.step(15, 25, false);
    EXPECT_FALSE(draw(1, 1));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(u.v.active_widget_id, 0u);
}

TEST(RadioBox, PressedLookMovesTheCircle) {
    Ui u, ref;
    int value = 0;
    u.step(15, 25, true);
    u.v.radio_box(10, 20, nullptr, 0, 0, &value);
    ref.v.fill_ellipse(19, 29, 8, 8, 0xFFAAAAAA);
    ref.v.draw_circle(19, 29, 8, 0xFFCFCFCF);
    ref.v.draw_circle(19, 29, 7, 0xFF5F5F5F);
    ref.v.fill_ellipse(19, 29, 4, 4, 0xFF000000);
    EXPECT_TRUE(same_image(u, ref));
}

TEST(ToggleButton, OnLooksSunkenHoveredOrNot) {
    for (bool hovered : {false, true}) {
        Ui u, ref;
        u.step(hovered ? 20 : 300, hovered ? 20 : 300, false);
        bool out = false;
        EXPECT_FALSE(u.v.toggle_button(10, 10, 60, 20, "On", true, 0xFF3366CC, &out));
        EXPECT_TRUE(out);
        ref.v.draw_bevel(10, 10, 60, 20, Vandrel::darken(0xFF3366CC, 24), true);
        shadowed(ref.v, 10 + 22 + 1, 10 + 6 + 1, "On", kWhite);
        EXPECT_TRUE(same_image(u, ref)) << "hovered " << hovered;
    }
}

TEST(ToggleButton, ClickInvertsBeforeDrawing) {
    Ui u;
    bool out = false;
    u.step(20, 20, true);
    u.v.toggle_button(10, 10, 60, 20, "T", false, 0xFF3366CC, &out);
    u.step(20, 20, false);
    EXPECT_TRUE(u.v.toggle_button(10, 10, 60, 20, "T", false, 0xFF3366CC, &out));
    EXPECT_TRUE(out);
    EXPECT_EQ(u.px(40, 15), Vandrel::darken(0xFF3366CC, 24));
    // Zero height: nothing, state handed back.
    out = false;
    EXPECT_FALSE(u.v.toggle_button(10, 10, 60, 0, "T", true, 0xFF3366CC, &out));
    EXPECT_TRUE(out);
}

TEST(ImageButton, SpriteCentredAndPushed) {
    Ui u;
    u.v.sprites.resize(1);
    SpriteSlot& slot = u.v.sprites[0];
    slot.width = 40;
    slot.height = 10;
    slot.pixels.reset(static_cast<Color*>(std::calloc(400, sizeof(Color))));
    for (int i = 0; i < 400; ++i) slot.pixels[size_t(i)] = 0xFF00FF00;
    slot.in_use = true;

    u.step(300, 300, false);
    EXPECT_FALSE(u.v.image_button(100, 100, 40, 30, 0, 0xFF3366CC));
    EXPECT_EQ(u.px(100, 110), 0xFF00FF00u);
    EXPECT_EQ(u.px(139, 119), 0xFF00FF00u);
    EXPECT_NE(u.px(100, 109), 0xFF00FF00u);
    u.wipe();
    u.step(110, 105, true);
    u.v.image_button(100, 100, 40, 30, 0, 0xFF3366CC);
    EXPECT_EQ(u.px(101, 111), 0xFF00FF00u);
    EXPECT_NE(u.px(100, 110), 0xFF00FF00u);
    u.step(110, 105, false);
    EXPECT_TRUE(u.v.image_button(100, 100, 40, 30, 0, 0xFF3366CC));
    // A free or invalid sprite draws the bare button and still clicks.
    for (int id : {-1, 5}) {
        u.wipe();
        u.step(110, 105, true);
        u.v.image_button(100, 100, 40, 30, id, 0xFF3366CC);
        u.step(110, 105, false);
        EXPECT_TRUE(u.v.image_button(100, 100, 40, 30, id, 0xFF3366CC));
        EXPECT_FALSE(any_pixel(u, 100, 100, 139, 129, 0xFF00FF00));
    }
}

// ---- Decorations -------------------------------------------------------------------------------

TEST(Label, TextOffsetsForNarrowBoxes) {
    for (auto c : {std::pair<int, int>{16, 4}, {17, 0}, {18, 1}, {40, 12}}) {
        Ui u, ref;
        u.v.label(10, 10, c.first, 20, "AB", 0xFF202020, 0xFFFF0000);
        ref.v.fill_rect(10, 10, c.first, 20, 0xFF202020);
        ref.v.draw_rect(10, 10, c.first, 20, Vandrel::lighten(0xFF202020, 30));
        ref.v.draw_text(10 + c.second, 16, "AB", 0xFFFF0000);
        EXPECT_TRUE(same_image(u, ref)) << "w " << c.first;
    }
    Ui u;
    u.v.label(10, 10, 0, 20, "AB", 0xFF202020, 0xFFFF0000);
    EXPECT_FALSE(any_pixel(u, 0, 0, 60, 40, 0xFF202020));
}

TEST(Separators, TwoToneLinesClipped) {
    Ui u(32, 32);
    u.v.separator(2, 5, 10);
    u.v.v_separator(20, 1, 4);
    for (int x = 2; x < 12; ++x) {
        EXPECT_EQ(u.px(x, 5), 0xFF3C4250u);
        EXPECT_EQ(u.px(x, 6), 0xFF6E768Cu);
    }
    EXPECT_EQ(u.px(12, 5), 0u);
    for (int y = 1; y < 5; ++y) {
        EXPECT_EQ(u.px(20, y), 0xFF3C4250u);
        EXPECT_EQ(u.px(21, y), 0xFF6E768Cu);
    }
    EXPECT_EQ(u.px(20, 5), 0u);
    u.v.separator(25, 10, 100);  // runs off the right edge without harm
    EXPECT_EQ(u.px(31, 11), 0xFF6E768Cu);
}

TEST(Tooltip, FlipsAtRightAndBottomEdges) {
    struct Case {
        int x, y, bx, by;
    };
    for (const Case& c :
         {Case{630, 100, 608, 100}, Case{100, 470, 100, 438}, Case{100, 100, 100, 100}, Case{-5, 5, 0, 5}}) {
        Ui u, ref;
        u.v.tooltip(c.x, c.y, "Tip");
        ref.v.fill_rect(c.bx + 2, c.by + 2, 32, 16, 0x64000000);
        ref.v.fill_rect(c.bx, c.by, 32, 16, 0xFFFFFFE1);
        ref.v.draw_rect(c.bx, c.by, 32, 16, 0xFF787850);
        ref.v.draw_text(c.bx + 4, c.by + 4, "Tip", 0xFF000000);
        EXPECT_TRUE(same_image(u, ref)) << c.x << "," << c.y;
    }
    Ui u;
    u.v.tooltip(10, 10, "\t");
    u.v.tooltip(10, 10, nullptr);
    EXPECT_FALSE(any_pixel(u, 0, 0, 100, 100, 0xFFFFFFE1));
}

TEST(ProgressBar, FillAndPercentage) {
    struct Case {
        int w, value, max_val, fw;
        const char* pct;
        Color text;
    };
    for (const Case& c : {Case{102, 1, 0, 100, "100%", kWhite}, Case{102, -5, 100, 0, "0%", kDim},
                          Case{102, 49, 100, 49, "49%", kDim}, Case{102, 50, 100, 50, "50%", kWhite},
                          Case{2, 100, 100, 0, "100%", kWhite}}) {
        Ui u, ref;
        u.v.progress_bar(10, 10, c.w, 20, c.value, c.max_val, 0xFF00AA00);
        ref.v.fill_rect(10, 10, c.w, 20, 0xFF282C38);
        if (c.fw > 0) {
            ref.v.fill_rect(11, 11, c.fw, 18, 0xFF00AA00);
            ref.v.fill_rect(11, 11, c.fw, 2, Vandrel::lighten(0xFF00AA00, 60));
        }
        ref.v.draw_rect(10, 10, c.w, 20, kFrame);
        const int tw = 8 * int(std::strlen(c.pct));
        shadowed(ref.v, 10 + (c.w - tw) / 2, 16, c.pct, c.text);
        EXPECT_TRUE(same_image(u, ref)) << c.value << "/" << c.max_val << " w " << c.w;
    }
}

// ---- Value widgets ------------------------------------------------------------------------------

TEST(Slider, PressSetsValueAndDragFollowsAnywhere) {
    Ui u;
    int value = 50;
    auto draw = [&]() { return u.v.slider(10, 20, 116, value, 0, 100, &value); };

    u.step(300, 300, false);
    EXPECT_FALSE(draw());
    EXPECT_EQ(u.px(60, 20), Vandrel::lighten(0xFFC8C8D2, 112));  // thumb at x = 60
    EXPECT_EQ(u.px(30, 27), 0xFF50505Au);                        // track (18, 25, 100, 6)
    EXPECT_EQ(u.px(18, 25), 0xFF32323Cu);

    u.wipe();
    u.step(60, 28, true);
    EXPECT_TRUE(draw());
    EXPECT_EQ(value, 42);
    EXPECT_EQ(u.px(52, 20), Vandrel::darken(0xFFBDBDC6, 112));  // sunken thumb at 52
    struct Move {
        int mx, my, expect;
    };
    for (const Move& m :
         {Move{118, 28, 100}, Move{500, 28, 100}, Move{18, 28, 0}, Move{-40, 28, 0}, Move{68, 400, 50}}) {
        u.step(m.mx, m.my, true);
        draw();
        EXPECT_EQ(value, m.expect) << m.mx << "," << m.my;
    }
    // The release frame does not move the value and lets go.
    u.step(100, 28, false);
    EXPECT_FALSE(draw());
    EXPECT_EQ(value, 50);
    EXPECT_EQ(u.v.active_widget_id, 0u);
}

TEST(Slider, ReversedBoundsDegenerateRangeAndOutOfRangeValue) {
    Ui u;
    int value = 0;
    u.step(60, 28, true);
    EXPECT_TRUE(u.v.slider(10, 20, 116, 50, 100, 0, &value));
    EXPECT_EQ(value, 42);

    Ui d;
    d.step(60, 28, true);
    EXPECT_TRUE(d.v.slider(10, 20, 116, 9, 5, 5, &value));
    EXPECT_EQ(value, 5);

    // Not dragged: an out-of-range value is returned as is, its thumb pinned at the right end.
    Ui o;
    o.step(300, 300, false);
    EXPECT_FALSE(o.v.slider(10, 20, 116, 200, 0, 100, &value));
    EXPECT_EQ(value, 200);
    EXPECT_EQ(o.px(110, 20), Vandrel::lighten(0xFFC8C8D2, 112));

    // 17 wide: a one-pixel track and one pixel of travel for the thumb.
    Ui n;
    n.step(300, 300, false);
    n.v.slider(10, 20, 17, 100, 0, 100, &value);
    EXPECT_EQ(n.px(11, 20), Vandrel::lighten(0xFFC8C8D2, 112));
    EXPECT_EQ(n.px(10, 20), 0u);
}

TEST(Knob, VerticalDragAndEndMarks) {
    Ui u;
    int value = 0;
    auto draw = [&]() { return u.v.knob(10, 20, 40, value, 0, 100, &value); };
    u.step(300, 300, false);
    draw();
    // End marks from (15, 55) to (13, 57) and from (45, 55) to (47, 57).
    for (auto p : {std::pair<int, int>{15, 55}, {14, 56}, {13, 57}, {45, 55}, {46, 56}, {47, 57}})
        EXPECT_EQ(u.px(p.first, p.second), kDim) << p.first << "," << p.second;
    EXPECT_NE(u.px(12, 58), kDim);

    u.step(30, 40, true);
    draw();
    EXPECT_EQ(value, 50);
    for (auto m : {std::pair<int, int>{80, 0}, {200, 0}, {0, 100}, {-50, 100}, {60, 25}}) {
        u.step(500, m.first, true);  // horizontal position is ignored
        draw();
        EXPECT_EQ(value, m.second) << "mouse_y " << m.first;
    }
    u.step(30, 40, false);
    EXPECT_FALSE(draw());
    EXPECT_EQ(u.v.active_widget_id, 0u);
}

TEST(Knob, SmallSizeUsesRadiusEight) {
    Ui u, ref;
    u.step(300, 300, false);
    int value = 0;
    u.v.knob(100, 100, 10, 0, 0, 10, &value);
    ref.v.fill_ellipse(105, 105, 8, 8, 0xFF8C94AA);
    ref.v.draw_circle(105, 105, 8, 0xFF606574);
    ref.v.draw_circle(105, 105, 7, 0xFFB0B5C4);
    // lo points down-left: 4 pixels along -135 degrees.
    ref.v.draw_line(105, 105, 103, 107, kWhite);
    ref.v.draw_line(98, 112, 96, 114, kDim);
    ref.v.draw_line(112, 112, 114, 114, kDim);
    EXPECT_TRUE(same_image(u, ref));
}

TEST(Spinner, LayoutStepsAndClamping) {
    Ui u, ref;
    u.step(300, 300, false);
    int value = 0;
    EXPECT_FALSE(u.v.spinner(10, 20, 80, 5, 0, 10, 3, &value));
    ref.v.draw_bevel(10, 20, 24, 24, 0xFF78788C, false);
    ref.v.fill_rect(16, 31, 12, 2, kWhite);
    ref.v.draw_bevel(66, 20, 24, 24, 0xFF78788C, false);
    ref.v.fill_rect(73, 31, 10, 2, kWhite);
    ref.v.fill_rect(77, 27, 2, 10, kWhite);
    ref.v.fill_rect(34, 20, 32, 24, 0xFF1C202C);
    ref.v.draw_rect(34, 20, 32, 24, 0xFF3C4250);
    shadowed(ref.v, 46, 28, "5", kWhite);
    EXPECT_TRUE(same_image(u, ref));

    struct Click {
        int value, min_val, max_val, step, mx;
        bool changed;
        int expect;
    };
    for (const Click& c :
         {Click{5, 0, 10, 3, 70, true, 8}, Click{8, 0, 10, 3, 70, true, 10}, Click{0, 0, 10, 3, 12, false, 0},
          Click{5, 0, 10, 0, 70, true, 6}, Click{5, 0, 10, -4, 12, true, 4},
          Click{20, 0, 10, 3, 12, true, 17}, Click{5, 10, 0, 3, 12, true, 2}}) {
        Ui s;
        int out = 0;
        auto draw = [&]() { return s.v.spinner(10, 20, 80, c.value, c.min_val, c.max_val, c.step, &out); };
        s.step(c.mx, 30, true);
        EXPECT_FALSE(draw());
        s.step(c.mx, 30, false);
        EXPECT_EQ(draw(), c.changed) << c.value << " step " << c.step;
        EXPECT_EQ(out, c.expect) << c.value << " step " << c.step;
        EXPECT_EQ(s.v.active_widget_id, 0u);
    }
}

TEST(Spinner, NarrowIsStill64Wide) {
    Ui u;
    u.step(300, 300, false);
    int value = 0;
    u.v.spinner(10, 20, 40, 1, 0, 10, 1, &value);
    EXPECT_EQ(u.px(40, 21), 0xFF1C202Cu);                       // field (34, 20, 16, 24)
    EXPECT_EQ(u.px(73, 43), Vandrel::darken(0xFF78788C, 112));  // plus button ends at x 73
    EXPECT_EQ(u.px(74, 43), 0u);
}

TEST(ColorPicker, GridRingsAndSelectOnPress) {
    std::vector<Color> colors(10);
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = 0xFF000000 | Color(i * 20);
    Ui u;
    int sel = -1;
    u.step(300, 300, false);
    EXPECT_FALSE(u.v.color_picker(10, 10, colors, 3, &sel));
    EXPECT_EQ(sel, 3);
    EXPECT_EQ(u.px(171, 51), kFrame);            // 162 x 42 panel
    EXPECT_EQ(u.px(12 + 5, 32 + 5), colors[8]);  // swatch 8 at (x + 2, y + 22)
    EXPECT_EQ(u.px(71, 11), kWhite);             // ring of swatch 3 one pixel outside
    EXPECT_EQ(u.px(72, 12), colors[3]);

    // Press on swatch 5: chosen at once; the pressed swatch shows only its hover ring.
    u.wipe();
    u.step(115, 15, true);
    EXPECT_TRUE(u.v.color_picker(10, 10, colors, 3, &sel));
    EXPECT_EQ(sel, 5);
    EXPECT_EQ(u.px(111, 11), 0xFF202430u);  // no selection ring around 5 yet
    EXPECT_EQ(u.px(112, 12), kWhite);       // hover ring on its own edge
    // Pressing the chosen swatch changes nothing.
    u.step(75, 15, true);
    EXPECT_FALSE(u.v.color_picker(10, 10, colors, 3, &sel));
    EXPECT_EQ(sel, 3);
    EXPECT_FALSE(u.v.color_picker(10, 10, {}, 3, &sel));
}

// ---- Text input ---------------------------------------------------------------------------------

struct Field {
    Ui u;
    std::string text;
    bool focused = false;
    bool changed = false;
    bool draw(int x = 10, int y = 20, int w = 200) {
        char out[256];
        changed = u.v.text_input(x, y, w, text.c_str(), focused, out, &focused);
        text = out;
        return changed;
    }
    void key_frame(std::initializer_list<int> codes) {
        u.step(u.v.mouse_x, u.v.mouse_y, false);
        std::memset(u.v.keys, 0, sizeof u.v.keys);
        for (int c : codes) u.v.keys[c] = 1;
        draw();
    }
    void focus() {
        u.step(20, 25, true);
        draw();
        u.step(20, 25, false);
        draw();
    }
};

TEST(TextInput, IdleLookAndFocusWithBlinkingCaret) {
    Field f;
    f.text = "OK";
    f.u.step(300, 300, false);
    f.draw();
    Ui ref;
    ref.v.fill_rect(10, 20, 200, 24, 0xFF1C202C);
    ref.v.draw_rect(10, 20, 200, 24, 0xFF3C4250);
    ref.v.draw_text(14, 28, "OK", kWhite);
    EXPECT_TRUE(same_image(f.u, ref));

    f.u.v.frame_counter = 0;
    f.u.step(20, 25, true);  // frame_counter becomes 1
    f.u.wipe();
    EXPECT_FALSE(f.draw());
    EXPECT_EQ(f.text, "OK");
    EXPECT_TRUE(f.focused);
    EXPECT_EQ(f.u.v.caret_index, 2);
    EXPECT_EQ(f.u.v.focused_field_id, Vandrel::widget_id(0x54584931, 10, 20, 200, 24, "textinput"));
    EXPECT_EQ(f.u.px(30, 28), kWhite);
    EXPECT_EQ(f.u.px(10, 20), 0xFF5A8CDCu);
    EXPECT_EQ(f.u.px(12, 22), 0xFF242C44u);
    for (auto fc : {std::pair<int, bool>{29, true}, {30, false}, {59, false}, {60, true}}) {
        f.u.wipe();
        f.u.v.frame_counter = fc.first;
        f.draw();
        EXPECT_EQ(f.u.px(30, 30) == kWhite, fc.second) << "frame " << fc.first;
    }
    // The caret never leaves the field.
    f.u.wipe();
    f.u.v.frame_counter = 0;
    f.u.v.caret_index = 100;
    f.draw();
    EXPECT_EQ(f.u.px(208, 30), kWhite);
}

TEST(TextInput, TypingOneCharacterPerFrame) {
    Field f;
    f.focus();
    f.key_frame({'A'});
    EXPECT_TRUE(f.changed);
    EXPECT_EQ(f.text, "A");
    f.key_frame({'A'});  // held: nothing more
    EXPECT_FALSE(f.changed);
    f.key_frame({' ', 'B'});  // lowest code wins
    EXPECT_EQ(f.text, "A ");
    f.key_frame({});
    f.key_frame({'7'});
    EXPECT_EQ(f.text, "A 7");
    EXPECT_EQ(f.u.v.caret_index, 3);
}

// Keys that are not characters type nothing; the keypad operators type their signs.
TEST(TextInput, NonCharacterKeysTypeNothing) {
    struct Case {
        int code;
        const char* typed;
    };
    for (const Case& c : {Case{37, ""}, Case{38, ""}, Case{39, ""}, Case{40, ""}, Case{112, ""},
                          Case{123, ""}, Case{109, "-"}, Case{110, "+"}, Case{'Z', "Z"}}) {
        Field f;
        f.text = "X";
        f.focus();
        f.key_frame({c.code});
        EXPECT_EQ(f.text, std::string("X") + c.typed) << "code " << c.code;
        EXPECT_EQ(f.changed, c.typed[0] != '\0') << "code " << c.code;
    }
    // An arrow held together with a letter does not hide the letter.
    Field f;
    f.focus();
    f.key_frame({37, 'Q'});
    EXPECT_EQ(f.text, "Q");
}

TEST(TextInput, BackspaceAndLengthLimit) {
    Field f;
    f.focus();
    f.key_frame({8});
    EXPECT_FALSE(f.changed);  // nothing to delete
    f.text = std::string(255, 'a');
    f.key_frame({'B'});
    EXPECT_FALSE(f.changed);
    EXPECT_EQ(f.text.size(), 255u);
    f.key_frame({8});
    EXPECT_TRUE(f.changed);
    EXPECT_EQ(f.text.size(), 254u);
    EXPECT_EQ(f.u.v.caret_index, 254);
    f.key_frame({8});  // held: no repeat
    EXPECT_EQ(f.text.size(), 254u);
    f.key_frame({'C'});
    EXPECT_EQ(f.text, std::string(254, 'a') + "C");
}

TEST(TextInput, KeyAndBackspaceInOneFrameCompose) {
    Field f;
    f.text = "AB";
    f.focus();
    f.key_frame({'C', 8});
    EXPECT_EQ(f.text, "AB");
    EXPECT_EQ(f.u.v.caret_index, 2);
    EXPECT_TRUE(f.changed);
}

TEST(TextInput, Utf8NeverSplit) {
    // 254 ASCII bytes then a two-byte character: the character does not fit and is dropped whole.
    const std::string e_acute = "\xC3\xA9";
    Field f;
    f.text = std::string(254, 'a') + e_acute;
    f.u.step(300, 300, false);
    f.draw();
    EXPECT_EQ(f.text, std::string(254, 'a'));
    // 253 + 2 fits exactly.
    f.text = std::string(253, 'a') + e_acute + "zz";
    f.draw();
    EXPECT_EQ(f.text, std::string(253, 'a') + e_acute);
    // A three-byte character straddling the limit.
    f.text = std::string(254, 'a') + "\xE2\x82\xAC";
    f.draw();
    EXPECT_EQ(f.text.size(), 254u);

    // Backspace removes a whole character, whatever its length.
    Field g;
    g.text = "N" + e_acute + "\xE2\x82\xAC" + "\xF0\x9F\x98\x80";
    g.focus();
    for (size_t expect : {6u, 3u, 1u, 0u}) {
        g.key_frame({});
        g.key_frame({8});
        EXPECT_EQ(g.text.size(), expect);
        EXPECT_EQ(g.u.v.caret_index, int(expect));
    }
}

TEST(TextInput, FocusMovesBetweenFieldsInDrawOrder) {
    Ui u;
    bool a = true, b = false;
    char out[256];
    const uint32_t a_id = Vandrel::widget_id(0x54584931, 10, 20, 100, 24, "textinput");
    const uint32_t b_id = Vandrel::widget_id(0x54584931, 10, 60, 100, 24, "textinput");
    u.v.focused_field_id = a_id;
    // A drawn before B: A sees the press outside and lets go; B takes the focus.
    u.step(20, 70, true);
    u.v.text_input(10, 20, 100, "", a, out, &a);
    u.v.text_input(10, 60, 100, "", b, out, &b);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(u.v.focused_field_id, b_id);

    // B drawn before A: A no longer owns the focus, so it keeps its flag and takes no typing.
    u.step(20, 70, false);
    a = true, b = false;
    u.v.focused_field_id = a_id;
    u.step(20, 70, true);
    u.v.text_input(10, 60, 100, "", b, out, &b);
    u.v.text_input(10, 20, 100, "", a, out, &a);
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(u.v.focused_field_id, b_id);
    u.step(20, 70, false);
    u.v.keys['Q'] = 1;
    EXPECT_FALSE(u.v.text_input(10, 20, 100, "", a, out, &a));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(u.v.text_input(10, 60, 100, "", b, out, &b));
    EXPECT_STREQ(out, "Q");
}

TEST(TextInput, ZeroWidthReturnsTheCutText) {
    Ui u;
    char out[256];
    bool focused = false;
    const std::string long_text(300, 'x');
    EXPECT_FALSE(u.v.text_input(10, 20, 0, long_text.c_str(), true, out, &focused));
    EXPECT_TRUE(focused);
    EXPECT_EQ(std::strlen(out), 255u);
    EXPECT_FALSE(any_pixel(u, 0, 0, 300, 60, 0xFF242C44));
    EXPECT_FALSE(u.v.text_input(10, 20, 100, nullptr, false, out, &focused));
    EXPECT_STREQ(out, "");
}

// ---- Lists, menus and tabs ------------------------------------------------------------------------

const std::vector<std::string> kThree = {"Low", "Medium", "High"};

TEST(Dropdown, OpensOnClickAndListsRows) {
    Ui u;
    int sel = -1;
    bool open = false;
    auto draw = [&](int s, bool o) { return u.v.dropdown(10, 20, 120, kThree, s, o, &sel, &open); };
    u.step(300, 300, false);
    EXPECT_FALSE(draw(1, false));
    Ui ref;
    ref.v.draw_bevel(10, 20, 120, 24, 0xFF3C445A, false);
    ref.v.draw_text(16, 28, "Medium", kWhite);
    ref.v.fill_rect(110, 20, 20, 24, 0xFF373E52);
    for (int k = 0; k < 6; ++k) ref.v.fill_rect(120 - k, 35 - k, 2 * k + 1, 1, kWhite);
    EXPECT_TRUE(same_image(u, ref));

    u.step(50, 30, true);
    EXPECT_FALSE(draw(1, false));
    EXPECT_FALSE(open);
    u.wipe();
    u.step(50, 30, false);
    EXPECT_FALSE(draw(1, false));
    EXPECT_EQ(sel, 1);
    EXPECT_TRUE(open);
    EXPECT_EQ(u.px(10, 44), kFrame);  // list (10, 44, 120, 56)
    EXPECT_EQ(u.px(129, 99), kFrame);
    EXPECT_EQ(u.px(11, 63), 0xFF34508Cu);  // chosen row 1 at y 63..80
    EXPECT_EQ(u.px(11, 81), 0xFF2A3042u);  // row 2 at y 81
    EXPECT_EQ(u.px(11, 45), 0xFF2A3042u);  // row 0 at y 45
}

TEST(Dropdown, ReleaseRulesOnTheOpenList) {
    struct Case {
        int mx, my;
        bool changed;
        int sel;
        bool open;
    };
    for (const Case& c :
         {Case{11, 90, true, 2, false}, Case{10, 90, false, 1, true}, Case{129, 90, false, 1, true},
          Case{50, 44, false, 1, true}, Case{50, 99, false, 1, true}, Case{130, 90, false, 1, false},
          Case{50, 70, true, 1, false}}) {
        Ui u;
        int sel = -1;
        bool open = false;
        u.step(c.mx, c.my, true);
        u.v.dropdown(10, 20, 120, kThree, 1, true, &sel, &open);
        u.step(c.mx, c.my, false);
        EXPECT_EQ(u.v.dropdown(10, 20, 120, kThree, 1, true, &sel, &open), c.changed) << c.mx << "," << c.my;
        EXPECT_EQ(sel, c.sel) << c.mx << "," << c.my;
        EXPECT_EQ(open, c.open) << c.mx << "," << c.my;
    }
}

TEST(Dropdown, PressOnHeaderReleaseOnItem) {
    Ui u;
    int sel = -1;
    bool open = false;
    u.step(50, 30, true);
    u.v.dropdown(10, 20, 120, kThree, 0, true, &sel, &open);
    EXPECT_NE(u.v.active_widget_id, 0u);
    u.step(50, 50, false);
    EXPECT_TRUE(u.v.dropdown(10, 20, 120, kThree, 0, true, &sel, &open));
    EXPECT_EQ(sel, 0);
    EXPECT_FALSE(open);
    EXPECT_EQ(u.v.active_widget_id, 0u);
}

TEST(Dropdown, ShownIndexIsClampedButReturnedAsIs) {
    for (auto c : {std::pair<int, const char*>{7, "High"}, {-3, "Low"}}) {
        Ui u, ref;
        int sel = 0;
        bool open = true;
        u.step(300, 300, false);
        u.v.dropdown(10, 20, 120, kThree, c.first, false, &sel, &open);
        EXPECT_EQ(sel, c.first);
        EXPECT_FALSE(open);
        ref.v.draw_text(16, 28, c.second, kWhite);
        // Compare just the text area of the header.
        bool same = true;
        for (int y = 28; y < 36; ++y)
            for (int x = 16; x < 16 + 8 * int(std::strlen(c.second)); ++x)
                if ((u.px(x, y) == kWhite) != (ref.px(x, y) == kWhite)) same = false;
        EXPECT_TRUE(same) << c.first;
    }
}

TEST(ListBox, ScrollClampWheelAndSelectOnPress) {
    std::vector<std::string> items;
    for (int i = 0; i < 10; ++i) items.push_back("Item " + std::to_string(i));
    Ui u;
    int sel = -1, scroll = -1;
    u.step(300, 300, false);
    EXPECT_FALSE(u.v.list_box(10, 10, 100, 100, items, 0, 9, &sel, &scroll));
    EXPECT_EQ(scroll, 5);

    u.step(50, 50, false);
    u.v.wheel_delta = 120;
    u.v.list_box(10, 10, 100, 100, items, 0, 5, &sel, &scroll);
    EXPECT_EQ(scroll, 2);
    u.v.wheel_delta = -360;
    u.v.list_box(10, 10, 100, 100, items, 0, 5, &sel, &scroll);
    EXPECT_EQ(scroll, 5);
    u.v.wheel_delta = 120;
    u.v.list_box(10, 10, 100, 100, items, 0, 1, &sel, &scroll);
    EXPECT_EQ(scroll, 0);
    u.step(300, 300, false);
    u.v.wheel_delta = 120;  // pointer away: the wheel is not ours
    u.v.list_box(10, 10, 100, 100, items, 0, 5, &sel, &scroll);
    EXPECT_EQ(scroll, 5);

    // The second visible row with scroll 1 is item 2.
    u.step(50, 35, true);
    EXPECT_TRUE(u.v.list_box(10, 10, 100, 100, items, 0, 1, &sel, &scroll));
    EXPECT_EQ(sel, 2);
    EXPECT_FALSE(u.v.list_box(10, 10, 100, 100, items, 2, 1, &sel, &scroll));
    EXPECT_EQ(sel, 2);
}

TEST(ListBox, RowsIndicatorAndTinyHeight) {
    std::vector<std::string> items = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    Ui u;
    int sel = 0, scroll = 0;
    // Scrolled to 5: rows of items 5..9 at y 10, 30, 50, 70, 90; the pointer is on item 7.
    u.step(50, 55, false);
    u.v.list_box(10, 10, 100, 100, items, 8, 5, &sel, &scroll);
    EXPECT_EQ(u.px(11, 50), 0xFF30384Eu);  // hot row
    EXPECT_EQ(u.px(11, 70), 0xFF3C508Cu);  // chosen row (item 8)
    EXPECT_EQ(u.px(11, 30), 0xFF202430u);
    EXPECT_EQ(u.px(10, 50), kFrame);  // rows stay inside the outline
    // Indicator: 48 high, at the bottom of its travel (y 60..107), 3 wide at x + w - 5.
    EXPECT_EQ(u.px(105, 60), 0xFF7882A0u);
    EXPECT_EQ(u.px(107, 107), 0xFF7882A0u);
    EXPECT_NE(u.px(105, 59), 0xFF7882A0u);
    EXPECT_NE(u.px(105, 108), 0xFF7882A0u);

    // Ten pixels high still shows one row (and may scroll through every item).
    Ui t;
    t.step(300, 300, false);
    EXPECT_FALSE(t.v.list_box(10, 10, 100, 10, items, 0, 50, &sel, &scroll));
    EXPECT_EQ(scroll, 9);
    EXPECT_EQ(t.px(11, 12), 0xFF202430u);
    EXPECT_TRUE(any_pixel(t, 16, 16, 23, 23, kDim));  // item 9's text runs past the short box
    // A list that fits shows no indicator.
    Ui f;
    f.step(300, 300, false);
    f.v.list_box(10, 10, 100, 100, {"a", "b"}, -1, 0, &sel, &scroll);
    EXPECT_FALSE(any_pixel(f, 10, 10, 109, 109, 0xFF7882A0));
    EXPECT_FALSE(f.v.list_box(10, 10, 100, 100, {}, 3, 4, &sel, &scroll));
    EXPECT_EQ(sel, 3);
    EXPECT_EQ(scroll, 4);
}

TEST(Menu, PlacementInsideTheFramebuffer) {
    const std::vector<std::string> four = {"New", "Open", "Save as...", "Quit"};  // widest 80 -> 96
    struct Case {
        int x, y, mx, my;
    };
    for (const Case& c : {Case{600, 100, 544, 100}, Case{100, 420, 100, 324}, Case{100, 100, 100, 100},
                          Case{-20, 10, 0, 10}}) {
        Ui u, ref;
        bool open = false;
        u.step(700, 700, false);
        EXPECT_EQ(u.v.menu(c.x, c.y, four, true, &open), -1);
        EXPECT_TRUE(open);
        ref.v.fill_rect(c.mx + 3, c.my + 3, 96, 96, 0x64000000);
        ref.v.fill_rect(c.mx, c.my, 96, 96, 0xFF2A3042);
        ref.v.draw_rect(c.mx, c.my, 96, 96, kFrame);
        for (int i = 0; i < 4; ++i)
            ref.v.draw_text(c.mx + 8, c.my + 4 + 22 * i + 7, four[size_t(i)].c_str(), kDim);
        EXPECT_TRUE(same_image(u, ref)) << c.x << "," << c.y;
    }
}

TEST(Menu, PressChoosesOrDismisses) {
    const std::vector<std::string> items = {"Cut", "", "Paste"};
    struct Case {
        int mx, my, result;
        bool open;
    };
    // Menu at (10, 10), 80 x 74: rows at y 14, 36, 58.
    for (const Case& c : {Case{20, 40, 1, false}, Case{20, 60, 2, false}, Case{20, 12, -1, true},
                          Case{10, 20, -1, true}, Case{200, 200, -1, false}}) {
        Ui u;
        bool open = false;
        u.step(c.mx, c.my, true);
        EXPECT_EQ(u.v.menu(10, 10, items, true, &open), c.result) << c.mx << "," << c.my;
        EXPECT_EQ(open, c.open) << c.mx << "," << c.my;
    }
    Ui u;
    bool open = true;
    u.step(20, 40, true);
    EXPECT_EQ(u.v.menu(10, 10, items, false, &open), -1);
    EXPECT_FALSE(open);
    EXPECT_FALSE(any_pixel(u, 0, 0, 100, 100, 0xFF2A3042));
}

TEST(TabBar, WidthsAndClicks) {
    Ui u;
    int sel = -1;
    u.step(300, 300, false);
    EXPECT_FALSE(u.v.tab_bar(10, 10, 200, kThree, 0, &sel));
    // Tabs at 10, 76, 142 with widths 66, 66, 68: their edge columns.
    for (int x : {10, 75, 76, 141, 142, 209}) EXPECT_EQ(u.px(x, 20), kFrame) << x;
    EXPECT_EQ(u.px(12, 11), 0xFF5A8CDCu);  // stripe on the selected tab
    EXPECT_EQ(u.px(80, 20), 0xFF262C3Eu);  // another tab
    EXPECT_EQ(u.px(50, 35), kFrame);       // closing line over the selected tab's bottom row

    // A click on tab 2 selects it; the click frame still shows tab 0 selected.
    u.step(150, 20, true);
    EXPECT_FALSE(u.v.tab_bar(10, 10, 200, kThree, 0, &sel));
    EXPECT_EQ(u.px(150, 20), 0xFF353E58u);
    u.step(150, 20, false);
    EXPECT_TRUE(u.v.tab_bar(10, 10, 200, kThree, 0, &sel));
    EXPECT_EQ(sel, 2);
    EXPECT_EQ(u.px(12, 11), 0xFF5A8CDCu);
    // A click on the selected tab changes nothing but lets go of the press.
    u.step(150, 20, true);
    u.v.tab_bar(10, 10, 200, kThree, 2, &sel);
    u.step(150, 20, false);
    EXPECT_FALSE(u.v.tab_bar(10, 10, 200, kThree, 2, &sel));
    EXPECT_EQ(sel, 2);
    EXPECT_EQ(u.v.active_widget_id, 0u);
}

TEST(TabBar, LastTabNegativeWidthWhenTabsDoNotFit) {
    const std::vector<std::string> four = {"A", "B", "C", "D"};
    Ui u;
    int sel = 0;
    u.step(300, 300, false);
    u.v.tab_bar(10, 10, 100, four, 3, &sel);
    // Tab 3 starts at x + 120 with width -20: no fill, but its edges and label are drawn.
    EXPECT_EQ(u.px(130, 20), kFrame);
    EXPECT_EQ(u.px(130, 11), kFrame);                     // no stripe: nothing filled
    EXPECT_EQ(u.px(109, 20), kFrame);                     // its "right" edge at x + 120 - 21
    EXPECT_TRUE(any_pixel(u, 134, 14, 142, 22, kWhite));  // label at xi + 4
    // Never hot: a click there does nothing.
    u.step(135, 20, true);
    u.v.tab_bar(10, 10, 100, four, 0, &sel);
    u.step(135, 20, false);
    EXPECT_FALSE(u.v.tab_bar(10, 10, 100, four, 0, &sel));
    EXPECT_EQ(sel, 0);
}

TEST(TabPanel, ResultTupleAndSelection) {
    Ui u;
    int cx = 0, cy = 0, cw = 0, ch = 0;
    u.step(300, 300, false);
    EXPECT_EQ(u.v.tab_panel(10, 10, 200, 150, kThree, 9, &cx, &cy, &cw, &ch), 2);
    EXPECT_EQ(cx, 14);
    EXPECT_EQ(cy, 40);
    EXPECT_EQ(cw, 192);
    EXPECT_EQ(ch, 116);
    EXPECT_EQ(u.px(150, 36), 0xFF303A52u);  // opening under tab 2 (142..209)
    EXPECT_EQ(u.px(100, 36), kFrame);       // top line elsewhere
    EXPECT_EQ(u.px(100, 159), kFrame);
    EXPECT_EQ(u.px(100, 100), 0xFF303A52u);

    // A click on any tab, the selected one included, selects it.
    u.step(20, 20, true);
    u.v.tab_panel(10, 10, 200, 150, kThree, 2, &cx, &cy, &cw, &ch);
    u.wipe();
    u.step(20, 20, false);
    EXPECT_EQ(u.v.tab_panel(10, 10, 200, 150, kThree, 2, &cx, &cy, &cw, &ch), 0);
    EXPECT_EQ(u.px(20, 36), 0xFF303A52u);  // the opening follows the new tab
    // The clicked tab and the ones after it are drawn as not selected in the click frame.
    EXPECT_NE(u.px(150, 11), 0xFF5A8CDCu);
    EXPECT_NE(u.px(20, 11), 0xFF5A8CDCu);

    Ui z;
    EXPECT_EQ(z.v.tab_panel(10, 10, 0, 150, kThree, 9, &cx, &cy, &cw, &ch), 9);
    EXPECT_EQ(cw, -8);
    EXPECT_EQ(ch, 116);
    EXPECT_FALSE(any_pixel(z, 0, 0, 300, 200, kFrame));
}

TEST(Collapsible, HeaderArrowAndToggle) {
    Ui u, ref;
    bool open = false;
    u.step(300, 300, false);
    EXPECT_FALSE(u.v.collapsible(10, 10, 150, "Audio", false, &open));
    ref.v.fill_rect(10, 10, 150, 22, 0xFF323A4E);
    ref.v.draw_rect(10, 10, 150, 22, kFrame);
    ref.v.fill_triangle(18, 17, 23, 21, 18, 25, kWhite);
    ref.v.draw_text(30, 17, "Audio", kWhite);
    EXPECT_TRUE(same_image(u, ref));

    u.step(50, 20, true);
    u.v.collapsible(10, 10, 150, "Audio", false, &open);
    u.step(50, 20, false);
    EXPECT_TRUE(u.v.collapsible(10, 10, 150, "Audio", false, &open));
    EXPECT_TRUE(open);
    EXPECT_EQ(u.px(18, 17), kWhite);  // the click frame still shows the closed arrow

    Ui z;
    open = true;
    EXPECT_FALSE(z.v.collapsible(10, 10, 0, "Audio", true, &open));
    EXPECT_TRUE(open);
    EXPECT_FALSE(any_pixel(z, 0, 0, 200, 50, kFrame));
}

// ---- Allocation ---------------------------------------------------------------------------------

TEST(Widgets, AllocateNothingPerCall) {
    Ui u;
    const std::vector<std::string> items = {"One", "Two", "Three", "Four", "Five", "Six"};
    const std::vector<Color> colors = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const std::string long_text = std::string(300, 'x') + "\xC3\xA9";
    char out[256];
    bool b = false;
    int i = 0, j = 0, k = 0, l = 0, round = 0;
    u.v.focused_field_id = Vandrel::widget_id(0x54584931, 10, 10, 200, 24, "textinput");
    ASSERT_TRUE(alloc_count::hook_works());
    // A warm-up round first (the drawing layer may set itself up on first use), then a press frame
    // over several widgets and a release frame, so every path that changes state runs counted.
    for (bool down : {true, false, true, false}) {
        u.step(20, 20, down);
        u.v.keys['A'] = 1;
        u.v.keys[8] = 1;
        u.v.wheel_delta = -120;
        allocations = 0;
        counting = true;
        u.v.button(10, 10, 100, 30, "Button", 0xFF3366CC);
        u.v.image_button(10, 10, 100, 30, 0, 0xFF3366CC);
        u.v.checkbox(10, 10, "Check", true, &b);
        u.v.radio_box(10, 10, "Radio", 0, 1, &i);
        u.v.toggle_button(10, 10, 100, 30, "Toggle", false, 0xFF3366CC, &b);
        u.v.label(10, 10, 100, 30, "Label", 0xFF000000, 0xFFFFFFFF);
        u.v.separator(10, 10, 100);
        u.v.v_separator(10, 10, 100);
        u.v.tooltip(10, 10, "Tip\nTwo lines");
        u.v.progress_bar(10, 10, 100, 20, 30, 100, 0xFF00FF00);
        u.v.slider(10, 10, 100, 5, 0, 10, &i);
        u.v.knob(10, 10, 40, 5, 0, 10, &i);
        u.v.spinner(10, 10, 100, 5, 0, 10, 1, &i);
        u.v.color_picker(10, 10, colors, 0, &i);
        u.v.text_input(10, 10, 200, long_text.c_str(), true, out, &b);
        u.v.dropdown(10, 10, 100, items, 1, true, &i, &b);
        u.v.list_box(10, 10, 100, 60, items, 1, 1, &i, &j);
        u.v.menu(10, 10, items, true, &b);
        u.v.tab_bar(10, 10, 200, items, 1, &i);
        u.v.tab_panel(10, 10, 200, 100, items, 1, &i, &j, &k, &l);
        u.v.collapsible(10, 10, 100, "Section", true, &b);
        counting = false;
        const long widgets = allocations.exchange(0);
        if (++round > 2) {
            EXPECT_EQ(widgets, 0) << (down ? "press frame" : "release frame");
        }
    }
}

// Any int32 a script can pass, for positions, sizes, values and the pointer: the widgets must stay
// inside the clip and answer values within the bounds they were given (the sanitizer build also
// checks that no sum overflows on the way).
TEST(Widgets, ExtremeArgumentsStayInsideTheClipAndTheBounds) {
    const int pool[] = {INT_MIN, INT_MIN + 1, INT_MIN / 2, -70000, -1,          0,           1,
                        7,       40,          300,         70000,  INT_MAX / 2, INT_MAX - 1, INT_MAX};
    std::mt19937 rng(5);
    auto any = [&] { return (rng() % 4 == 0) ? int(rng() % 200) - 50 : pool[rng() % std::size(pool)]; };
    const std::vector<std::string> items = {"One", "Two", "Three"};
    const std::vector<Color> colors = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    constexpr Color kSentinel = 0x12345678;
    Ui u(96, 72);
    std::fill_n(u.v.framebuffer.get(), 96 * 72, kSentinel);
    u.v.clip = Rect{16, 12, 64, 48};
    char out[256];
    bool b = false;
    int i = 0, j = 0, k = 0, l = 0;
    for (int round = 0; round < 3000; ++round) {
        u.step(any(), any(), rng() % 2);
        u.v.wheel_delta = any();
        const int x = any(), y = any(), w = any(), h = any(), lo = any(), hi = any(), value = any();
        const int low = std::min(lo, hi), high = std::max(lo, hi);
        u.v.button(x, y, w, h, "B", 0xFF3366CC);
        u.v.image_button(x, y, w, h, 0, 0xFF3366CC);
        u.v.checkbox(x, y, "C", true, &b);
        u.v.radio_box(x, y, "R", value, lo, &i);
        u.v.toggle_button(x, y, w, h, "T", false, 0xFF3366CC, &b);
        u.v.label(x, y, w, h, "L", 0xFF000000, 0xFFFFFFFF);
        u.v.separator(x, y, w);
        u.v.v_separator(x, y, h);
        u.v.tooltip(x, y, "Tip");
        u.v.progress_bar(x, y, w, h, value, hi, 0xFF00FF00);
        i = value;
        u.v.slider(x, y, w, value, lo, hi, &i);
        // Bounds come in either order; a value outside them is handed back unless the user moves it.
        const bool inside = value >= low && value <= high;
        EXPECT_TRUE(!inside || (i >= low && i <= high)) << "slider " << i;
        i = value;
        u.v.knob(x, y, w, value, lo, hi, &i);
        EXPECT_TRUE(!inside || (i >= low && i <= high)) << "knob " << i;
        i = value;
        u.v.spinner(x, y, w, value, lo, hi, h, &i);
        EXPECT_TRUE(!inside || (i >= low && i <= high)) << "spinner " << i;
        u.v.color_picker(x, y, colors, value, &i);
        u.v.text_input(x, y, w, "text", true, out, &b);
        u.v.dropdown(x, y, w, items, value, true, &i, &b);
        u.v.list_box(x, y, w, h, items, value, lo, &i, &j);
        const int rows_shown = h < 20 ? 1 : h / 20, max_scroll = std::max(3 - rows_shown, 0);
        EXPECT_TRUE(w <= 0 || h <= 0 || (j >= 0 && j <= max_scroll)) << "list scroll " << j;
        u.v.menu(x, y, items, true, &b);
        u.v.tab_bar(x, y, w, items, value, &i);
        u.v.tab_panel(x, y, w, h, items, value, &i, &j, &k, &l);
        u.v.collapsible(x, y, w, "S", true, &b);
    }
    int drawn = 0;
    for (int py = 0; py < 72; ++py)
        for (int px = 0; px < 96; ++px) {
            const bool in_clip = px >= 16 && px < 80 && py >= 12 && py < 60;
            if (!in_clip) {
                ASSERT_EQ(u.px(px, py), kSentinel) << px << "," << py;
            }
            drawn += in_clip && u.px(px, py) != kSentinel;
        }
    EXPECT_GT(drawn, 64 * 48 / 2);  // the widgets did reach the clip
}

}  // namespace
