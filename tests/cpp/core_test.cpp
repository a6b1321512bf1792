// Core runtime internals: letterbox and mouse mapping arithmetic, the key table, scene steps,
// frame pacing and the engine lifecycle under the dummy video driver.
#include <gtest/gtest.h>

#include <set>

#include "engine.h"
#include "gui/widget.h"
#include "input.h"
#include "platform/desktop/window.h"
#include "present.h"

namespace {

struct LetterboxCase {
    int fb_w, fb_h, win_w, win_h;
    Rect expected;
};

TEST(Letterbox, RectangleTable) {
    const LetterboxCase cases[] = {
        {320, 240, 800, 800, {0, 100, 800, 600}},   // bars above and below
        {320, 240, 1000, 600, {100, 0, 800, 600}},  // bars left and right
        {320, 240, 640, 480, {0, 0, 640, 480}},     // same aspect: no bars
        {320, 240, 641, 480, {0, 0, 641, 480}},     // fit_h = 480 (truncated) fits exactly
        {320, 240, 0, 0, {0, 0, 0, 0}},             // zero window
        {1, 1000, 1000, 500, {500, 0, 0, 500}},     // picture squeezed to zero width
        {16384, 1, 1, 16384, {0, 8192, 1, 0}},      // zero height, 64-bit products
    };
    for (const auto& c : cases) {
        Rect r = letterbox_rect(c.fb_w, c.fb_h, c.win_w, c.win_h);
        EXPECT_EQ(r.x, c.expected.x) << c.fb_w << "x" << c.fb_h << " in " << c.win_w << "x" << c.win_h;
        EXPECT_EQ(r.y, c.expected.y) << c.fb_w << "x" << c.fb_h << " in " << c.win_w << "x" << c.win_h;
        EXPECT_EQ(r.w, c.expected.w) << c.fb_w << "x" << c.fb_h << " in " << c.win_w << "x" << c.win_h;
        EXPECT_EQ(r.h, c.expected.h) << c.fb_w << "x" << c.fb_h << " in " << c.win_w << "x" << c.win_h;
    }
}

struct MouseCase {
    int mx, my, fb_w, fb_h, win_w, win_h;
    bool aspect;
    int x, y;
};

TEST(MouseMapping, Table) {
    const MouseCase cases[] = {
        {400, 400, 320, 240, 800, 800, true, 160, 120},
        {10, 50, 320, 240, 800, 800, true, 4, 0},     // over the top bar
        {10, 750, 320, 240, 800, 800, true, 4, 239},  // over the bottom bar
        {400, 400, 320, 240, 800, 800, false, 160, 120},
        {10, 750, 320, 240, 800, 800, false, 4, 225},
        {50, 300, 320, 240, 1000, 600, true, 0, 120},     // over the left bar
        {950, 300, 320, 240, 1000, 600, true, 319, 120},  // over the right bar
        {500, 300, 320, 240, 1000, 600, true, 160, 120},
        {-20, 5000, 320, 240, 640, 480, false, 0, 239},  // clamped to the window first
        {5, 5, 320, 240, 0, 480, false, 0, 0},           // no window size: origin
        {5, 5, 0, 0, 640, 480, true, 0, 0},              // no framebuffer: origin
        // A picture squeezed to nothing: no division, the nearest edge.
        {100, 10, 1, 1000, 1000, 500, true, 0, 20},  // left of the zero-wide picture
        {600, 10, 1, 1000, 1000, 500, true, 0, 20},  // right of it: last column (x = 0 of 1)
        {0, 100, 16384, 1, 1, 16384, true, 0, 0},    // above a zero-high picture
        {0, 9000, 16384, 1, 1, 16384, true, 0, 0},   // below it: last row (y = 0 of 1)
        {0, 9000, 100, 50, 1, 16384, true, 0, 49},   // below a zero-high picture
    };
    for (const auto& c : cases) {
        int32_t x = -1, y = -1;
        map_window_to_framebuffer(c.mx, c.my, c.fb_w, c.fb_h, c.win_w, c.win_h, c.aspect, &x, &y);
        EXPECT_EQ(x, c.x) << "pointer " << c.mx << "," << c.my << " fb " << c.fb_w << "x" << c.fb_h << " win "
                          << c.win_w << "x" << c.win_h;
        EXPECT_EQ(y, c.y) << "pointer " << c.mx << "," << c.my << " fb " << c.fb_w << "x" << c.fb_h << " win "
                          << c.win_w << "x" << c.win_h;
    }
}

TEST(KeyTable, EveryCodeHasItsPhysicalKeys) {
    std::multiset<int> codes;
    for (int i = 0; i < kScancodeTableSize; ++i) {
        if (kScancodeToKey[i] >= 0) codes.insert(kScancodeToKey[i]);
    }
    // 26 letters, 10 digits, 12 function keys, 4 arrows, Enter/Shift/Ctrl twice each,
    // Backspace, Tab, Escape, Space, and the keypad minus and plus.
    for (int c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(codes.count(c), 1u) << c;
    for (int c = '0'; c <= '9'; ++c) EXPECT_EQ(codes.count(c), 1u) << c;
    for (int c = 112; c <= 123; ++c) EXPECT_EQ(codes.count(c), 1u) << c;
    EXPECT_EQ(codes.count(13), 2u);  // Return and keypad Enter
    EXPECT_EQ(codes.count(16), 2u);  // both Shifts
    EXPECT_EQ(codes.count(17), 2u);  // both Ctrls
    EXPECT_EQ(codes.size(), 26u + 10 + 12 + 4 + 2 + 2 + 2 + 4 + 2);

    struct {
        int scancode, code;
    } table[] = {
        {SDL_SCANCODE_A, 65},        {SDL_SCANCODE_Z, 90},        {SDL_SCANCODE_1, 49},
        {SDL_SCANCODE_0, 48},        {SDL_SCANCODE_RETURN, 13},   {SDL_SCANCODE_KP_ENTER, 13},
        {SDL_SCANCODE_ESCAPE, 27},   {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_TAB, 9},
        {SDL_SCANCODE_SPACE, 32},    {SDL_SCANCODE_LEFT, 37},     {SDL_SCANCODE_UP, 38},
        {SDL_SCANCODE_RIGHT, 39},    {SDL_SCANCODE_DOWN, 40},     {SDL_SCANCODE_KP_MINUS, 109},
        {SDL_SCANCODE_KP_PLUS, 110}, {SDL_SCANCODE_F1, 112},      {SDL_SCANCODE_F12, 123},
        {SDL_SCANCODE_LSHIFT, 16},   {SDL_SCANCODE_RSHIFT, 16},   {SDL_SCANCODE_LCTRL, 17},
        {SDL_SCANCODE_RCTRL, 17},    {SDL_SCANCODE_LALT, -1},     {SDL_SCANCODE_KP_1, -1},
        {SDL_SCANCODE_DELETE, -1},   {SDL_SCANCODE_MINUS, -1},
    };
    for (const auto& t : table) EXPECT_EQ(kScancodeToKey[t.scancode - kFirstScancode], t.code) << t.scancode;
}

TEST(Input, QueriesUseLowNineBitsAndRejectBadButtons) {
    Vandrel v;
    v.keys['A'] = 1;
    v.prev_keys['B'] = 1;
    v.mouse_buttons[1] = 1;
    v.prev_mouse_buttons[2] = 1;
    EXPECT_TRUE(v.is_key_down('A'));
    EXPECT_TRUE(v.is_key_down('A' + 512));
    EXPECT_TRUE(v.is_key_down('A' - 1024));
    EXPECT_TRUE(v.is_key_pressed('A'));
    EXPECT_FALSE(v.is_key_released('A'));
    EXPECT_TRUE(v.is_key_released('B'));
    EXPECT_FALSE(v.is_key_down(-1));  // -1 & 511 = 511, never set
    EXPECT_TRUE(v.is_mouse_down(1));
    EXPECT_TRUE(v.is_mouse_pressed(1));
    EXPECT_TRUE(v.is_mouse_released(2));
    for (int bad : {-1, 3, 100}) {
        EXPECT_FALSE(v.is_mouse_down(bad));
        EXPECT_FALSE(v.is_mouse_pressed(bad));
        EXPECT_FALSE(v.is_mouse_released(bad));
    }
}

TEST(Scenes, ChangesTakeEffectAtTheStep) {
    Vandrel v;
    EXPECT_TRUE(v.is_scene_changed());
    v.scene_step();
    EXPECT_FALSE(v.is_scene_changed());

    v.set_scene(1);
    v.set_scene(3);  // several requests collapse into one change to the last value
    EXPECT_EQ(v.get_scene(), 0);
    v.scene_step();
    EXPECT_EQ(v.get_scene(), 3);
    EXPECT_EQ(v.get_previous_scene(), 0);
    EXPECT_TRUE(v.is_scene_changed());
    v.scene_step();
    EXPECT_FALSE(v.is_scene_changed());
    EXPECT_EQ(v.get_scene(), 3);

    v.set_scene(3);  // the scene in force still counts as a change
    v.scene_step();
    EXPECT_TRUE(v.is_scene_changed());
    EXPECT_EQ(v.get_previous_scene(), 3);
}

TEST(Lifecycle, OpenRefusesBadSizesWithoutStartingSdl) {
    Vandrel v;
    for (auto size : {std::pair{0, 100}, {16385, 10}, {10, -1}, {100, 16385}}) {
        EXPECT_EQ(v.open(size.first, size.second, "x"), -9);
    }
    EXPECT_FALSE(v.video_ready);
    EXPECT_EQ(v.get_width(), 0);
}

TEST(Lifecycle, OpenResetsStateAndSecondOpenReplacesWindow) {
    Vandrel v;
    v.aspect_lock(true, 0x00FF0000);
    v.show_mouse(false);
    ASSERT_EQ(v.open(32, 16, nullptr), 0);
    EXPECT_EQ(v.title, "");
    EXPECT_EQ(v.clip.w, 32);
    EXPECT_EQ(v.clip.h, 16);
    EXPECT_EQ(v.window_width, 32);
    EXPECT_NE(v.ticks_per_second, 0u);
    EXPECT_EQ(v.framebuffer[0], 0u);
    EXPECT_EQ(v.framebuffer[32 * 16 - 1], 0u);

    v.keys['Q'] = 1;
    v.active_widget_id = 7;
    v.frame_counter = 9;
    v.closed = true;
    ASSERT_EQ(v.open(20, 10, "again", true, true), 0);
    EXPECT_NE(v.window, nullptr);
    EXPECT_EQ(v.get_width(), 20);
    EXPECT_EQ(v.get_height(), 10);
    EXPECT_FALSE(v.is_closed());
    EXPECT_EQ(v.active_widget_id, 0u);
    EXPECT_EQ(v.frame_counter, 0);
    EXPECT_TRUE(v.resizable);
    // Settings that belong to the script survive a second open.
    EXPECT_TRUE(v.aspect_locked);
    EXPECT_EQ(v.letterbox_color, 0x00FF0000u);
    EXPECT_FALSE(v.cursor_visible);
}

TEST(Lifecycle, CloseWindowClearsOnlyWindowState) {
    Vandrel v;
    ASSERT_EQ(v.open(8, 8, "t"), 0);
    v.show_fps(true);
    v.close_window();
    EXPECT_EQ(v.window, nullptr);
    EXPECT_EQ(v.framebuffer, nullptr);
    EXPECT_EQ(v.width, 0);
    EXPECT_EQ(v.clip.w, 0);
    EXPECT_EQ(v.title, "t");
    EXPECT_TRUE(v.show_fps_title);
    v.update();  // without a window nothing happens
    EXPECT_EQ(v.frame_counter, 0);
}

TEST(FrameLoop, UpdateRollsInputAndCountsFrames) {
    Vandrel v;
    ASSERT_EQ(v.open(16, 16, "t"), 0);
    v.keys['A'] = 1;
    v.wheel_delta = 360;
    v.update();
    EXPECT_EQ(v.prev_keys['A'], 1);
    EXPECT_EQ(v.wheel_delta, 0);
    EXPECT_EQ(v.frame_counter, 1);
    EXPECT_GE(v.delta_time, 0.0);
    EXPECT_FALSE(v.is_scene_changed());
}

TEST(FrameLoop, LetterboxRectangleIsStoredOnlyWhenSizesDiffer) {
    Vandrel v;
    ASSERT_EQ(v.open(320, 240, "t"), 0);
    v.aspect_lock(true);
    v.update();
    EXPECT_EQ(v.present_rect.w, 0);  // sizes match: plain copy, rectangle untouched
    // Simulate the window having been resized (the dummy driver keeps the requested size).
    v.win_resize(800, 800);
    v.update();
    EXPECT_EQ(v.window_width, 800);
    EXPECT_EQ(v.present_rect.y, 100);
    EXPECT_EQ(v.present_rect.h, 600);
}

TEST(FramePacing, LateFrameRestartsScheduleAndOnTimeFramesDoNotDrift) {
    Vandrel v;
    v.wait_frame(60);  // never opened: returns at once without touching anything
    EXPECT_EQ(v.frame_deadline, 0u);

    ASSERT_EQ(v.open(8, 8, "t"), 0);
    const uint64_t period = v.ticks_per_second / 100;
    uint64_t start = v.frame_deadline;
    v.wait_frame(100);
    EXPECT_EQ(v.frame_deadline, start + period);  // the ideal due time, not the wake-up time
    EXPECT_GE(SDL_GetPerformanceCounter(), start + period);

    // A frame far in the past makes the next one late: the schedule restarts from now.
    v.frame_deadline = 1;
    const uint64_t before = SDL_GetPerformanceCounter();
    v.wait_frame(100);
    EXPECT_GE(v.frame_deadline, before);
    EXPECT_LE(v.frame_deadline, SDL_GetPerformanceCounter());

    // Non-positive rates pace at 60.
    for (int rate : {0, -5}) {
        start = v.frame_deadline = SDL_GetPerformanceCounter();
        v.wait_frame(rate);
        EXPECT_EQ(v.frame_deadline, start + v.ticks_per_second / 60);
    }
}

TEST(Timing, QueriesBeforeOpenAreZero) {
    Vandrel v;
    EXPECT_EQ(v.get_time(), 0.0);
    EXPECT_EQ(v.get_fps(), 0.0);
    EXPECT_EQ(v.get_delta_time(), 0.0);
    ASSERT_EQ(v.open(8, 8, "t"), 0);
    SDL_Delay(2);
    EXPECT_GT(v.get_time(), 0.0);
}

TEST(Title, FpsSuffixIsCutTo511Bytes) {
    Vandrel v;
    ASSERT_EQ(v.open(8, 8, "t"), 0);
    v.set_title(std::string(600, 'x').c_str());
    v.show_fps(true);
    std::string shown = SDL_GetWindowTitle(v.window->sdl);
    EXPECT_EQ(shown.size(), 511u);
    v.set_title(nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(v.window->sdl), " (FPS: 0.0)");
    v.show_fps(false);
    EXPECT_STREQ(SDL_GetWindowTitle(v.window->sdl), "");
}

}  // namespace

// Window sizes obey open's bounds: anything larger would cost SDL gigabytes and seconds per frame.
TEST(Window, ResizeRefusesSizesOpenWouldRefuse) {
    Vandrel v;
    ASSERT_EQ(v.open(16, 8, "t"), 0);
    struct Case {
        int w, h;
        bool taken;
    };
    const Case cases[] = {
        {1, 0x7F00FF00, false}, {4096, 65535, false}, {16385, 8, false}, {8, 16385, false}, {0, 8, false},
        {8, -1, false},         {16384, 2, true},     {3, 16384, true},  {16, 8, true},
    };
    for (const Case& c : cases) {
        v.win_resize(17, 9);
        v.win_resize(c.w, c.h);
        v.update();
        EXPECT_EQ(v.window_width, c.taken ? c.w : 17) << c.w << "x" << c.h;
        EXPECT_EQ(v.window_height, c.taken ? c.h : 9) << c.w << "x" << c.h;
    }
}

// ---- Taps: a press and its release between two updates ------------------------------------------

namespace {

SDL_Event key_event(Uint32 type, SDL_Scancode scancode, Uint32 window_id, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window_id;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    return e;
}

SDL_Event button_event(Uint32 type, Uint8 button, Uint32 window_id) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window_id;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Down, pressed and released of one key code or button index over the frames after a tap.
struct Seen {
    bool down, pressed, released;
};

void push(std::initializer_list<SDL_Event> events) {
    for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1);
}

}  // namespace

TEST(Taps, KeyAndButtonTapsAreDownForOneFrameAndReleasedByTheNext) {
    Vandrel v;
    ASSERT_EQ(v.open(16, 16, "t"), 0);
    const Uint32 id = SDL_GetWindowID(v.window->sdl);
    struct Case {
        const char* name;
        SDL_Event down, up;
        bool is_key;
        int code;  // key code or button index
    };
    const Case cases[] = {
        {"A", key_event(SDL_KEYDOWN, SDL_SCANCODE_A, id), key_event(SDL_KEYUP, SDL_SCANCODE_A, id), true,
         'A'},
        {"keypad Enter", key_event(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, id),
         key_event(SDL_KEYUP, SDL_SCANCODE_KP_ENTER, id), true, 13},
        {"right Shift", key_event(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, id),
         key_event(SDL_KEYUP, SDL_SCANCODE_RSHIFT, id), true, 16},
        {"left", button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, id),
         button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, id), false, 0},
        {"right", button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, id),
         button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, id), false, 1},
        {"middle", button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, id),
         button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, id), false, 2},
    };
    const Seen expected[] = {{true, true, false}, {false, false, true}, {false, false, false}};
    for (const Case& c : cases) {
        v.update();
        push({c.down, c.up});
        for (int frame = 0; frame < 3; ++frame) {
            v.update();
            const Seen seen =
                c.is_key
                    ? Seen{v.is_key_down(c.code), v.is_key_pressed(c.code), v.is_key_released(c.code)}
                    : Seen{v.is_mouse_down(c.code), v.is_mouse_pressed(c.code), v.is_mouse_released(c.code)};
            EXPECT_EQ(seen.down, expected[frame].down) << c.name << " frame " << frame;
            EXPECT_EQ(seen.pressed, expected[frame].pressed) << c.name << " frame " << frame;
            EXPECT_EQ(seen.released, expected[frame].released) << c.name << " frame " << frame;
        }
    }
}

TEST(Taps, OnlyPressesOfThisWindowAndOfReportedKeysCount) {
    Vandrel v;
    ASSERT_EQ(v.open(16, 16, "t"), 0);
    const Uint32 id = SDL_GetWindowID(v.window->sdl);
    v.update();
    push({key_event(SDL_KEYDOWN, SDL_SCANCODE_B, id + 1),  // another window's
          button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, id + 1),
          key_event(SDL_KEYDOWN, SDL_SCANCODE_C, id, 1),           // a repeat: held, not pressed
          key_event(SDL_KEYDOWN, SDL_SCANCODE_LALT, id),           // a key without a code
          button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, id)});  // a button without an index
    v.update();
    for (int k = 0; k < 512; ++k) EXPECT_EQ(v.keys[k], 0) << k;
    for (int b = 0; b < 3; ++b) EXPECT_EQ(v.mouse_buttons[b], 0) << b;
}

// A tap on a button makes the click: the press frame takes the press, the next frame releases it.
TEST(Taps, TapOnAWidgetClicksIt) {
    Vandrel v;
    ASSERT_EQ(v.open(64, 64, "t"), 0);
    const Uint32 id = SDL_GetWindowID(v.window->sdl);
    SDL_WarpMouseInWindow(v.window->sdl, 10, 10);
    v.update();
    ASSERT_EQ(v.get_mouse_x(), 10);
    EXPECT_FALSE(v.button(0, 0, 32, 32, "ok", 0xFF336699));
    push({button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, id),
          button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, id)});
    v.update();
    EXPECT_FALSE(v.button(0, 0, 32, 32, "ok", 0xFF336699));
    v.update();
    EXPECT_TRUE(v.button(0, 0, 32, 32, "ok", 0xFF336699));
    v.update();
    EXPECT_FALSE(v.button(0, 0, 32, 32, "ok", 0xFF336699));
}

// ---- Quick presses: several edges of one key or button between two updates --------------------

namespace {

// One key code or button index and the events that move it.
struct Control {
    const char* name;
    bool is_key;
    int code;  // key code or button index
    SDL_Event down, up;
    Seen seen(const Vandrel& v) const {
        return is_key ? Seen{v.is_key_down(code), v.is_key_pressed(code), v.is_key_released(code)}
                      : Seen{v.is_mouse_down(code), v.is_mouse_pressed(code), v.is_mouse_released(code)};
    }
};

std::vector<Control> controls(Uint32 id) {
    return {
        {"A", true, 'A', key_event(SDL_KEYDOWN, SDL_SCANCODE_A, id),
         key_event(SDL_KEYUP, SDL_SCANCODE_A, id)},
        {"left Shift", true, 16, key_event(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, id),
         key_event(SDL_KEYUP, SDL_SCANCODE_LSHIFT, id)},
        {"left", false, 0, button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, id),
         button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, id)},
        {"middle", false, 2, button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, id),
         button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, id)},
    };
}

}  // namespace

// Every press and every release shows, in order: a frame shows at most a release and then a
// press, and a press is down for its frame even when its release came with it. Pushed events do
// not move SDL's own arrays, so a key "held" by a pushed press is up again by SDL's account at the
// next update without events; each case checks the frames its events decide.
TEST(QuickPresses, EveryOrderOfEdgesBetweenTwoUpdatesShows) {
    Vandrel v;
    ASSERT_EQ(v.open(16, 16, "t"), 0);
    const Uint32 id = SDL_GetWindowID(v.window->sdl);
    struct Case {
        const char* order;
        bool starts_down;          // held at the update before the events
        std::vector<Seen> frames;  // from the update that drains the events on
    };
    const Case cases[] = {
        {"press", false, {{true, true, false}}},
        {"press release", false, {{true, true, false}, {false, false, true}, {false, false, false}}},
        {"press release press", false, {{true, true, false}, {true, true, true}}},
        {"press release press release",
         false,
         {{true, true, false}, {true, true, true}, {false, false, true}, {false, false, false}}},
        {"release", true, {{false, false, true}, {false, false, false}}},
        {"release press", true, {{true, true, true}}},
        {"release press release", true, {{true, true, true}, {false, false, true}, {false, false, false}}},
    };
    for (const Control& c : controls(id)) {
        for (const Case& k : cases) {
            // Start from a frame with nothing held, then hold the control if the case wants it.
            v.update();
            v.update();
            if (k.starts_down) {
                push({c.down});
                v.update();
                ASSERT_TRUE(c.seen(v).down) << c.name << ", " << k.order;
            }
            bool down = k.starts_down;
            std::vector<SDL_Event> events;
            for (const char* word = k.order; *word;) {
                events.push_back(down ? c.up : c.down);
                down = !down;
                while (*word && *word != ' ') ++word;
                while (*word == ' ') ++word;
            }
            for (const SDL_Event& e : events) push({e});
            for (size_t frame = 0; frame < k.frames.size(); ++frame) {
                v.update();
                const Seen seen = c.seen(v), want = k.frames[frame];
                EXPECT_EQ(seen.down, want.down) << c.name << ", " << k.order << ", frame " << frame;
                EXPECT_EQ(seen.pressed, want.pressed) << c.name << ", " << k.order << ", frame " << frame;
                EXPECT_EQ(seen.released, want.released) << c.name << ", " << k.order << ", frame " << frame;
            }
        }
    }
}

// Shift, Ctrl and Enter have two physical keys each: the code goes up only when both are up, so
// the second key's edges while the first is held are no edges of the code.
TEST(QuickPresses, TheSecondKeyOfACodeOnlyCountsWhenTheCodeWasUp) {
    Vandrel v;
    ASSERT_EQ(v.open(16, 16, "t"), 0);
    const Uint32 id = SDL_GetWindowID(v.window->sdl);
    const SDL_Event left_down = key_event(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, id);
    const SDL_Event left_up = key_event(SDL_KEYUP, SDL_SCANCODE_LCTRL, id);
    const SDL_Event right_down = key_event(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, id);
    const SDL_Event right_up = key_event(SDL_KEYUP, SDL_SCANCODE_RCTRL, id);
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        bool pressed_again;  // a second press of the code shows on the next frame
    };
    const Case cases[] = {
        {"right tapped while left is held", {left_down, right_down, right_up}, false},
        {"right pressed, then left let go", {left_down, right_down, left_up}, false},
        {"left let go, then right pressed", {left_down, left_up, right_down}, true},
    };
    for (const Case& c : cases) {
        v.update();
        v.update();
        for (const SDL_Event& e : c.events) push({e});
        v.update();
        EXPECT_TRUE(v.is_key_down(17)) << c.name;
        EXPECT_TRUE(v.is_key_pressed(17)) << c.name;
        EXPECT_FALSE(v.is_key_released(17)) << c.name;
        v.update();
        EXPECT_EQ(v.is_key_pressed(17), c.pressed_again) << c.name;
    }
}

// A burst of presses in one frame shows one press a frame, up to a limit, instead of piling up.
TEST(QuickPresses, ABurstOfPressesShowsOneAFrameUpToTheLimit) {
    Vandrel v;
    ASSERT_EQ(v.open(16, 16, "t"), 0);
    const Uint32 id = SDL_GetWindowID(v.window->sdl);
    v.update();
    for (int i = 0; i < 3 * kMaxQueuedPresses; ++i) {
        push({key_event(SDL_KEYDOWN, SDL_SCANCODE_SPACE, id), key_event(SDL_KEYUP, SDL_SCANCODE_SPACE, id)});
    }
    int presses = 0;
    for (int frame = 0; frame < 4 * kMaxQueuedPresses; ++frame) {
        v.update();
        if (v.is_key_pressed(vandrel::kKeySpace)) {
            ++presses;
            EXPECT_EQ(presses - 1, frame) << "a frame without the press it owed";
        }
    }
    EXPECT_EQ(presses, int(kMaxQueuedPresses));
    EXPECT_FALSE(v.is_key_down(vandrel::kKeySpace));
}

// Widgets see a double click as two clicks, and a release and new press in one frame hand the
// press from one widget to the next.
TEST(QuickPresses, WidgetsSeeEveryClick) {
    Vandrel v;
    ASSERT_EQ(v.open(200, 64, "t"), 0);
    const Uint32 id = SDL_GetWindowID(v.window->sdl);
    const SDL_Event down = button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, id);
    const SDL_Event up = button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, id);
    SDL_WarpMouseInWindow(v.window->sdl, 10, 10);
    v.update();
    ASSERT_EQ(v.get_mouse_x(), 10);

    // Both clicks of a double click between two updates.
    push({down, up, down, up});
    int clicks = 0;
    for (int frame = 0; frame < 5; ++frame) {
        v.update();
        if (v.button(0, 0, 32, 32, "ok", 0xFF336699)) ++clicks;
    }
    EXPECT_EQ(clicks, 2);

    // Held on one button, let go and pressed on the other within one frame: the first press ends
    // without a click (the pointer left it), the second clicks its own button on its release.
    push({down});
    v.update();
    EXPECT_FALSE(v.button(0, 0, 32, 32, "a", 0xFF336699));
    EXPECT_FALSE(v.button(100, 0, 32, 32, "b", 0xFF336699));
    SDL_WarpMouseInWindow(v.window->sdl, 110, 10);
    push({up, down});
    v.update();
    ASSERT_TRUE(v.left_bounced());
    EXPECT_FALSE(v.button(0, 0, 32, 32, "a", 0xFF336699));
    EXPECT_FALSE(v.button(100, 0, 32, 32, "b", 0xFF336699));
    push({up});
    v.update();
    EXPECT_FALSE(v.button(0, 0, 32, 32, "a", 0xFF336699));
    EXPECT_TRUE(v.button(100, 0, 32, 32, "b", 0xFF336699));

    // A slider let go and grabbed again within one frame follows the pointer and keeps the grab.
    int value = 0;
    SDL_WarpMouseInWindow(v.window->sdl, 110, 35);
    push({down});
    v.update();
    v.slider(100, 30, 90, value, 0, 100, &value);
    SDL_WarpMouseInWindow(v.window->sdl, 189, 35);
    push({up, down});
    v.update();
    EXPECT_TRUE(v.slider(100, 30, 90, value, 0, 100, &value));
    EXPECT_EQ(value, 100);
    EXPECT_EQ(v.active_widget_id, Vandrel::widget_id(vandrel::gui::kTagSlider, 100, 30, 90, 16, "slider"))
        << "the second grab was let go";
}

// A field types a key pressed again before the frame saw it let go.
TEST(QuickPresses, AQuickRepressTypesTwice) {
    Vandrel v;
    ASSERT_EQ(v.open(240, 40, "t"), 0);
    const Uint32 id = SDL_GetWindowID(v.window->sdl);
    bool focused = true;
    char text[256];
    std::string field;
    v.update();
    v.focused_field_id = Vandrel::widget_id(vandrel::gui::kTagTextInput, 0, 0, 200, 24, "textinput");
    for (const std::vector<SDL_Event>& events :
         {std::vector<SDL_Event>{key_event(SDL_KEYDOWN, SDL_SCANCODE_K, id)},
          {key_event(SDL_KEYUP, SDL_SCANCODE_K, id), key_event(SDL_KEYDOWN, SDL_SCANCODE_K, id)}}) {
        for (const SDL_Event& e : events) push({e});
        v.update();
        v.text_input(0, 0, 200, field.c_str(), focused, text, &focused);
        field = text;
    }
    EXPECT_EQ(field, "KK");
}
