// Test mode: the frame-count clock, and scripted input as game code and widgets see it, under the
// dummy video driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine.h"
#include "util/util.h"

namespace {

// An engine in test mode with an open window of the given size.
void open_in_test_mode(Vandrel& v, int w = 64, int h = 48) {
    // The mode goes on before the window opens, so the first update already counts on the frame
    // clock.
    v.set_test_mode(true);
    ASSERT_EQ(v.open(w, h, "t"), 0);
}

// Each rate runs on a fresh engine for three seconds' worth of frames. Because update comes before
// wait_frame here, the rate given in frame n shapes the step taken in frame n + 1.
TEST(TestClock, DeltaTimeAndTimeFollowTheRateOfTheLastWaitFrame) {
    struct Case {
        int asked;  // wait_frame argument
        int rate;   // rate it means
    };
    // Zero and negative arguments mean 60, the same rate that applies before the first wait_frame.
    const Case cases[] = {{60, 60}, {30, 30}, {144, 144}, {1, 1},  {1000, 1000},
                          {24, 24}, {75, 75}, {0, 60},    {-5, 60}};
    for (const auto& c : cases) {
        Vandrel v;
        open_in_test_mode(v);
        EXPECT_EQ(v.get_time(), 0.0) << c.asked;
        // At rate 24 this makes 72 frames: the first adds 1/60 and the other 71 add 1/24 each,
        // about 2.975 seconds in total.
        for (int n = 1; n <= 3 * c.rate; ++n) {
            v.update();
            v.wait_frame(c.asked);
            // The first update comes before any wait_frame and takes the default 1/60.
            const double expected_delta = n == 1 ? 1.0 / 60 : 1.0 / c.rate;
            ASSERT_EQ(v.get_delta_time(), expected_delta) << "rate " << c.asked << " frame " << n;
        }
        // 1/60 for the first frame, then 3 x rate - 1 frames of 1/rate.
        EXPECT_NEAR(v.get_time(), 1.0 / 60 + (3.0 * c.rate - 1) / c.rate, 1e-9) << c.asked;
        // The counter follows the number of updates, whatever rate they ran at.
        EXPECT_EQ(v.frame_counter, 3 * c.rate);
    }
}

// With wait_frame ahead of update, even the first step uses the asked rate. The comparison is
// exact on purpose: a clock that summed rounded 1/60 steps would drift away from n / 60 in the
// last bits.
TEST(TestClock, TimeIsExactFrameCountOverRate) {
    Vandrel v;
    open_in_test_mode(v);
    for (int n = 1; n <= 600; ++n) {
        v.wait_frame(60);
        v.update();
        ASSERT_EQ(v.get_time(), double(n) / 60.0) << n;
        ASSERT_EQ(v.get_delta_time(), 1.0 / 60.0) << n;
    }
}

TEST(TestClock, FpsIsMeasuredOverOneSecondOfFrames) {
    for (int rate : {60, 30, 144}) {
        Vandrel v;
        open_in_test_mode(v);
        // Stops one frame short of a second, for example after 59 frames at rate 60, so no
        // measurement has been completed yet.
        for (int n = 1; n < rate; ++n) {
            v.wait_frame(rate);
            v.update();
        }
        EXPECT_EQ(v.get_fps(), 0.0) << "no full second yet at " << rate;
        v.wait_frame(rate);
        v.update();
        EXPECT_EQ(v.get_fps(), double(rate));
        // Halving the rate shows in the next full second, not before.
        for (int n = 1; n <= rate / 2; ++n) {
            // Half as many frames at half the rate fill exactly one more second: 30 frames at 30
            // after the first 60 at 60. The measurement therefore completes on the last pass.
            v.wait_frame(rate / 2);
            v.update();
        }
        EXPECT_EQ(v.get_fps(), double(rate / 2)) << rate;
    }
}

TEST(TestClock, WaitFrameDoesNotSleep) {
    Vandrel v;
    open_in_test_mode(v);
    // Kept to show that wait_frame in test mode leaves the real-time deadline alone and only
    // records the rate in test_rate.
    const uint64_t deadline = v.frame_deadline;
    const uint64_t before = SDL_GetPerformanceCounter();
    // One frame per second: five real waits would take five seconds.
    for (int n = 0; n < 5; ++n) v.wait_frame(1);
    const double seconds =
        double(SDL_GetPerformanceCounter() - before) / double(SDL_GetPerformanceFrequency());
    // The limit leaves plenty of room for a slow machine and still rules out real waiting.
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(v.frame_deadline, deadline);
    EXPECT_EQ(v.test_rate, 1);
}

TEST(TestClock, SwitchingModesRestartsTheClock) {
    Vandrel v;
    ASSERT_EQ(v.open(8, 8, "t"), 0);
    // The real clock is running here, so a short delay makes sure that it has visibly moved.
    SDL_Delay(2);
    EXPECT_GT(v.get_time(), 0.0);
    v.set_test_mode(true);
    EXPECT_EQ(v.ticks_per_second, Vandrel::kTestTicksPerSecond);
    EXPECT_EQ(v.get_time(), 0.0);
    v.update();
    // No wait_frame has been called, so the single update advances the clock by the default 1/60.
    EXPECT_EQ(v.get_time(), 1.0 / 60);

    // Leaving test mode brings back the performance counter's tick unit and clears the measured
    // rate and the last step, which belonged to the frame clock.
    v.set_test_mode(false);
    EXPECT_EQ(v.ticks_per_second, SDL_GetPerformanceFrequency());
    EXPECT_EQ(v.get_fps(), 0.0);
    EXPECT_EQ(v.get_delta_time(), 0.0);
    SDL_Delay(2);
    EXPECT_GT(v.get_time(), 0.0);
    // The upper bound catches a start time carried over from the other clock, whose ticks have a
    // different length.
    EXPECT_LT(v.get_time(), 60.0);

    // Turned on before open, the mode survives open and starts at zero.
    Vandrel w;
    w.set_test_mode(true);
    EXPECT_EQ(w.get_time(), 0.0);
    ASSERT_EQ(w.open(8, 8, "t"), 0);
    EXPECT_EQ(w.get_time(), 0.0);
    EXPECT_TRUE(w.test_mode);
}

// No engine is created: the seed function is static and random is a free function, so both runs
// draw from one shared generator.
TEST(TestClock, SeededRandomRepeats) {
    std::vector<int> first, second;
    Vandrel::seed_random(1234);
    for (int n = 0; n < 20; ++n) first.push_back(random(0, 1000000));
    Vandrel::seed_random(1234);
    for (int n = 0; n < 20; ++n) second.push_back(random(0, 1000000));
    EXPECT_EQ(first, second);
}

TEST(ScriptedKeys, OnlyCodesOfPhysicalKeysAreAccepted) {
    struct Case {
        int code;
        bool accepted;
    };
    // 'A' + 512 is 577, which would land on 'A' again if the code were merely masked to the
    // 512-entry table. 511 is a valid table index and is still refused.
    const Case cases[] = {{'A', true},  {'Z', true},        {'0', true},  {13, true},      {16, true},
                          {17, true},   {32, true},         {37, true},   {109, true},     {110, true},
                          {123, true},  {-1, false},        {0, false},   {'a', false},    {107, false},
                          {124, false}, {'A' + 512, false}, {511, false}, {1 << 30, false}};
    for (const auto& c : cases) {
        Vandrel v;
        open_in_test_mode(v);
        EXPECT_EQ(v.script_key(c.code, true), c.accepted) << c.code;
        v.update();
        if (c.accepted) {
            EXPECT_TRUE(v.is_key_down(c.code)) << c.code;
        }
        // Counting the whole table shows that an accepted code sets one entry and no neighbour,
        // and that a refused code sets none.
        int down = 0;
        for (int k = 0; k < 512; ++k) down += v.keys[k];
        EXPECT_EQ(down, c.accepted ? 1 : 0) << c.code;
    }
}

TEST(ScriptedKeys, PressHoldAndReleaseReadLikeRealKeys) {
    Vandrel v;
    open_in_test_mode(v);
    // Nothing is seen before the update that takes the next snapshot.
    ASSERT_TRUE(v.script_key('W', true));
    EXPECT_FALSE(v.is_key_down('W'));
    struct Frame {
        bool down, pressed, released;
    };
    v.update();
    const Frame expected[] = {{true, true, false}, {true, false, false}, {true, false, false}};
    // The checks run before the update in the loop, so the first row describes the update made
    // above it. The press shows in that row alone, while the key stays down in all three.
    for (const auto& f : expected) {
        EXPECT_EQ(v.is_key_down('W'), f.down);
        EXPECT_EQ(v.is_key_pressed('W'), f.pressed);
        EXPECT_EQ(v.is_key_released('W'), f.released);
        v.update();
    }
    ASSERT_TRUE(v.script_key('W', false));
    v.update();
    EXPECT_FALSE(v.is_key_down('W'));
    EXPECT_TRUE(v.is_key_released('W'));
    v.update();
    EXPECT_FALSE(v.is_key_released('W'));

    // A tap: down for one update, up at the next.
    v.script_key(32, true);
    v.update();
    // This changes only the scripted state. The snapshot from the last update still shows the
    // press on the next line.
    v.script_key(32, false);
    EXPECT_TRUE(v.is_key_pressed(32));
    v.update();
    EXPECT_TRUE(v.is_key_released(32));
}

TEST(ScriptedMouse, PositionIsClampedAndButtonsRollOver) {
    struct Case {
        int x, y, want_x, want_y;
    };
    // The window is 64 by 48, so the last reachable pixel is (63, 47). The huge values check that
    // clamping holds far outside the window, on both sides.
    const Case cases[] = {{10, 20, 10, 20}, {0, 0, 0, 0},   {63, 47, 63, 47},
                          {64, 48, 63, 47}, {-5, -9, 0, 0}, {1 << 30, -(1 << 30), 63, 0}};
    for (const auto& c : cases) {
        Vandrel v;
        open_in_test_mode(v);
        v.script_mouse_move(c.x, c.y);
        v.update();
        EXPECT_EQ(v.get_mouse_x(), c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(v.get_mouse_y(), c.want_y) << c.x << "," << c.y;
    }

    Vandrel v;
    open_in_test_mode(v);
    // Button numbers run from 0 to 2, and a refused one is reported through the return value.
    EXPECT_FALSE(v.script_mouse_button(3, true));
    EXPECT_FALSE(v.script_mouse_button(-1, true));
    for (int button = 0; button < 3; ++button) {
        ASSERT_TRUE(v.script_mouse_button(button, true));
        v.update();
        EXPECT_TRUE(v.is_mouse_pressed(button)) << button;
        // A second update with the button still held ends the pressed state but not the down
        // state.
        v.update();
        EXPECT_TRUE(v.is_mouse_down(button)) << button;
        EXPECT_FALSE(v.is_mouse_pressed(button)) << button;
        ASSERT_TRUE(v.script_mouse_button(button, false));
        v.update();
        EXPECT_TRUE(v.is_mouse_released(button)) << button;
    }
}

TEST(ScriptedMouse, WheelNotchesLastOneUpdate) {
    Vandrel v;
    open_in_test_mode(v);
    // Notches add up until the next update, which hands them over and starts again from zero. One
    // notch counts 120, so two give 240 and three backwards give -360.
    v.script_wheel(1);
    v.script_wheel(1);
    v.update();
    EXPECT_EQ(v.get_mouse_wheel_delta(), 240);
    v.update();
    EXPECT_EQ(v.get_mouse_wheel_delta(), 0);
    v.script_wheel(-3);
    v.update();
    EXPECT_EQ(v.get_mouse_wheel_delta(), -360);
}

TEST(ScriptedInput, ReleaseLetsGoOfEverything) {
    Vandrel v;
    open_in_test_mode(v);
    v.script_key('A', true);
    v.script_mouse_button(0, true);
    v.script_mouse_move(30, 30);
    v.script_wheel(2);
    // No update has run yet, so this must drop input that is still waiting, the two wheel notches
    // included, as well as keys and buttons.
    v.release_scripted_input();
    v.update();
    EXPECT_FALSE(v.is_key_down('A'));
    EXPECT_FALSE(v.is_mouse_down(0));
    EXPECT_EQ(v.get_mouse_wheel_delta(), 0);
    EXPECT_EQ(v.get_mouse_x(), 0);  // the dummy driver's pointer
}

TEST(ScriptedInput, WidgetsSeeItAsRealInput) {
    Vandrel v;
    open_in_test_mode(v, 320, 240);
    // Button: press over it, release over it; the click counts on the release frame only.
    v.script_mouse_move(30, 25);
    v.script_mouse_button(0, true);
    v.update();
    EXPECT_FALSE(v.button(10, 10, 100, 30, "OK", 0xFF808080));
    v.script_mouse_button(0, false);
    v.update();
    EXPECT_TRUE(v.button(10, 10, 100, 30, "OK", 0xFF808080));
    v.update();
    EXPECT_FALSE(v.button(10, 10, 100, 30, "OK", 0xFF808080));

    // Text field: a click focuses it, then each tapped key types one character.
    std::string text;
    bool focused = false;
    char out[256];
    // The caller owns the text and the focus flag. Each call passes in the result of the previous
    // one, so skipping the copy from out would lose what was typed.
    auto field = [&] {
        bool changed = v.text_input(10, 100, 200, text.c_str(), focused, out, &focused);
        text = out;
        return changed;
    };
    v.script_mouse_move(50, 110);
    v.script_mouse_button(0, true);
    v.update();
    field();
    EXPECT_TRUE(focused);
    v.script_mouse_button(0, false);
    // Capitals, digits and the space have key codes equal to their character codes, so c serves as
    // both. The release and second update make the next tap a fresh press, and show that letting
    // go types nothing.
    for (char c : std::string("HI 2")) {
        v.script_key(c, true);
        v.update();
        EXPECT_TRUE(field()) << c;
        v.script_key(c, false);
        v.update();
        EXPECT_FALSE(field()) << c;
    }
    v.script_key(8, true);  // Backspace
    v.update();
    field();
    EXPECT_EQ(text, "HI ");

    // Slider: dragging follows the pointer wherever it goes while the button is held.
    int value = 0;
    v.script_key(8, false);
    // The track starts at x = 10 and is 101 pixels wide for the values 0 to 100, so the drag
    // begins at the minimum.
    v.script_mouse_move(10, 205);
    v.script_mouse_button(0, true);
    v.update();
    v.slider(10, 200, 101, value, 0, 100, &value);
    // The pointer is clamped to x = 319, still beyond the right end of the track, and y = 0 is
    // well above it. The value must stop at 100.
    v.script_mouse_move(400, 0);
    v.update();
    v.slider(10, 200, 101, value, 0, 100, &value);
    EXPECT_EQ(value, 100);
}

TEST(ScriptedInput, SameInputGivesIdenticalFrames) {
    // Two engines fed the same script draw the same pixels frame after frame: what they draw
    // depends on the time, a random number and the input, all three deterministic here.
    std::vector<std::vector<Color>> runs[2];
    for (auto& frames : runs) {
        Vandrel v;
        open_in_test_mode(v, 32, 32);
        // The generator is shared, so without seeding again the second run would continue the
        // first run's sequence.
        Vandrel::seed_random(7);
        for (int n = 0; n < 40; ++n) {
            v.script_key('D', n % 7 < 3);
            v.script_mouse_move(n % 32, (n * 5) % 32);
            v.update();
            v.wait_frame(30);
            v.clear(0xFF000000);
            // The first update adds 1/60 and later ones 1/30, so time * 30 is n + 0.5. That stays
            // clear of whole numbers, where rounding could change the result.
            const int x = int(v.get_time() * 30) % 32;
            v.fill_rect(x, 0, 2, 2, v.is_key_down('D') ? 0xFFFF0000 : 0xFF00FF00);
            v.set_pixel(v.get_mouse_x(), v.get_mouse_y(), 0xFFFFFFFF);
            v.set_pixel(random(0, 31), random(0, 31), 0xFF0000FF);
            // Each frame is copied because the next pass draws over the same framebuffer.
            frames.emplace_back(v.framebuffer.get(), v.framebuffer.get() + 32 * 32);
        }
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t n = 0; n < runs[0].size(); ++n) EXPECT_EQ(runs[0][n], runs[1][n]) << "frame " << n;
}

}  // namespace
