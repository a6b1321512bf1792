// Gamepads without hardware: SDL's virtual joysticks stand in for pads, driven from the test exactly
// as a device would (values set, then picked up with the events of the next update), so the engine's
// event handling, slots, frame rule and axis reading are the ones a real pad goes through.
#include "core/gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine.h"

namespace {

using vandrel::axis_value;
using vandrel::Gamepads;

constexpr int kA = SDL_CONTROLLER_BUTTON_A, kStart = SDL_CONTROLLER_BUTTON_START;
constexpr int kUp = SDL_CONTROLLER_BUTTON_DPAD_UP;

// A pad attached by the test and opened as a joystick, so that its values can be set.
struct TestPad {
    // Null when attaching or opening failed, and again after unplug, so null also means there is
    // nothing left to close.
    SDL_Joystick* handle = nullptr;

    TestPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = vandrel::kPadAxes;
        desc.nbuttons = vandrel::kPadButtons;
        // All low bits set, e.g. (1u << 4) - 1 = 0b1111 for a count of 4. With no gaps in the
        // masks, virtual button or axis i is the controller's i, and the SDL_CONTROLLER_*
        // constants serve directly as indices in set and axis.
        desc.button_mask = (1u << vandrel::kPadButtons) - 1;
        desc.axis_mask = (1u << vandrel::kPadAxes) - 1;
        desc.name = "Test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) handle = SDL_JoystickOpen(index);
    }
    // Pads are locals of the test body, so they detach before the fixture's engine is destroyed.
    // After an explicit unplug this does nothing.
    ~TestPad() { unplug(); }
    void unplug() {
        if (!handle) return;
        // The instance id is read while the handle is still open. It stays with the device,
        // whereas device indices shift as pads come and go, so the loop below has to look the
        // index up again.
        const SDL_JoystickID id = SDL_JoystickInstanceID(handle);
        SDL_JoystickClose(handle);
        handle = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
    }
    // The result is not checked, so a failed call shows only as a failed expectation after the
    // next update.
    void set(int button, bool down) { SDL_JoystickSetVirtualButton(handle, button, down ? 1 : 0); }
    void axis(int axis, int16_t raw) { SDL_JoystickSetVirtualAxis(handle, axis, raw); }
};

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // engine that did not open.
        ASSERT_EQ(engine.open(32, 24, "pads"), 0);
        engine.set_test_mode(true);  // only virtual pads count, whatever this machine has plugged in
        ASSERT_TRUE(engine.gamepads().started()) << SDL_GetError();
    }
    Gamepads& pads() { return engine.pads; }
    // GoogleTest builds a new fixture for each test, so slots and button states never carry over
    // from one test to another.
    Vandrel engine;
};

TEST_F(GamepadTest, NoPadAnswersNothing) {
    engine.update();
    EXPECT_EQ(pads().count(), 0);
    // An empty slot and a number out of range must give the same neutral answers. The name has to
    // be an empty string, since EXPECT_STREQ tells that apart from null.
    for (int pad : {-1, 0, 7, 8}) {
        EXPECT_FALSE(pads().connected(pad));
        EXPECT_FALSE(pads().down(pad, kA));
        EXPECT_EQ(pads().axis(pad, 0), 0.0);
        EXPECT_STREQ(pads().name(pad), "");
    }
}

TEST_F(GamepadTest, ButtonsFollowTheKeyboardFrameRule) {
    TestPad pad;
    ASSERT_NE(pad.handle, nullptr) << SDL_GetError();
    engine.update();
    ASSERT_TRUE(pads().connected(0));
    EXPECT_STREQ(pads().name(0), "Test pad");

    struct Step {
        const char* what;
        int held;  // -1 leaves the button as it is; 2 taps it (down and up) before the update, 3
                   // lets it go and presses it again
        bool down, pressed, released;
    } steps[] = {
        {"nothing yet", -1, false, false, false},
        {"press", 1, true, true, false},
        {"hold", -1, true, false, false},
        {"let go and press again between two updates", 3, true, true, true},
        {"hold after the second press", -1, true, false, false},
        {"let go", 0, false, false, true},
        {"idle", -1, false, false, false},
        {"tap between two updates", 2, true, true, false},
        {"the tap is over", -1, false, false, true},
        {"idle again", -1, false, false, false},
    };
    // The rows form one sequence: each starts from the button state the row before left, so they
    // cannot be reordered or run alone.
    for (const Step& step : steps) {
        if (step.held >= 2) {
            // A tap (2) sets down, then up; the let-go (3) sets up, then down. The tap ends with
            // the button up, yet its row expects down and pressed, and the release shows only in
            // the following row, so a short tap is not lost.
            pad.set(kStart, step.held == 2);
            // Without a pump in between, the second set would overwrite the first and the device
            // would report no change at all.
            SDL_PumpEvents();  // the device reports the first change...
            pad.set(kStart, step.held != 2);
            SDL_PumpEvents();  // ...and the second, both before the game's next update
        } else if (step.held >= 0) {
            pad.set(kStart, step.held == 1);
        }
        engine.update();
        EXPECT_EQ(pads().down(0, kStart), step.down) << step.what;
        EXPECT_EQ(pads().pressed(0, kStart), step.pressed) << step.what;
        EXPECT_EQ(pads().released(0, kStart), step.released) << step.what;
        EXPECT_FALSE(pads().down(0, kA)) << step.what;
    }
}

TEST_F(GamepadTest, PadsKeepTheirSlotsWhileOthersComeAndGo) {
    TestPad first, second;
    engine.update();
    EXPECT_EQ(pads().count(), 2);
    second.set(kUp, true);
    engine.update();
    EXPECT_TRUE(pads().down(1, kUp));

    // Slot 0 is now a gap: count gives the connected pads, not the highest number in use, so 1 is
    // right although the remaining pad is number 1.
    first.unplug();
    engine.update();
    EXPECT_EQ(pads().count(), 1);
    EXPECT_FALSE(pads().connected(0));
    EXPECT_TRUE(pads().down(1, kUp)) << "the second player's pad stays number 1";

    TestPad third;
    third.set(kA, true);
    engine.update();
    EXPECT_EQ(pads().count(), 2);
    EXPECT_TRUE(pads().down(0, kA)) << "a new pad takes the lowest free slot";
    EXPECT_FALSE(pads().down(0, kUp));
}

TEST_F(GamepadTest, APadBeyondTheLastNumberWaitsForOneToComeFree) {
    std::vector<TestPad> plugged(vandrel::kMaxPads + 1);
    // The vector gets its full size at once and never grows, which keeps this reference valid. The
    // held button marks the extra pad, so the loop below can show that no slot holds it.
    TestPad& last = plugged.back();
    last.set(kA, true);
    engine.update();
    EXPECT_EQ(pads().count(), vandrel::kMaxPads);
    for (int pad = 0; pad < vandrel::kMaxPads; ++pad) EXPECT_FALSE(pads().down(pad, kA)) << pad;

    // Pads were attached in vector order, so element 2 holds slot 2. One update both frees the
    // slot and fills it again, hence the unchanged count.
    plugged[2].unplug();
    engine.update();
    EXPECT_EQ(pads().count(), vandrel::kMaxPads);
    EXPECT_TRUE(pads().down(2, kA)) << "the waiting pad takes number 2, held button and all";
}

TEST_F(GamepadTest, AxesReadThroughTheDeadZone) {
    TestPad pad;
    engine.update();  // plugged in; then moved
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    // 3000 / 32767 is about 0.09.
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 3000);  // inside the dead zone
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    engine.update();
    EXPECT_EQ(pads().axis(0, SDL_CONTROLLER_AXIS_LEFTX), 1.0);
    EXPECT_EQ(pads().axis(0, SDL_CONTROLLER_AXIS_LEFTY), -1.0);
    EXPECT_EQ(pads().axis(0, SDL_CONTROLLER_AXIS_RIGHTX), 0.0);
    EXPECT_EQ(pads().axis(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 1.0);
    // One past the last axis reads as 0.0.
    EXPECT_EQ(pads().axis(0, vandrel::kPadAxes), 0.0);
}

TEST(AxisValueTest, Table) {
    struct Case {
        int16_t raw;
        bool trigger;
        // Beyond the zone the rest is stretched back to the full range: raw -24576 is -0.75, and
        // (0.75 - 0.5) / 0.5 gives -0.5. A value exactly on the edge (-16384 with zone 0.5) reads
        // 0, and a zone of 1.0 must give 0 rather than divide by zero.
        double dead_zone, want;
    } cases[] = {
        {0, false, 0.2, 0.0},
        {32767, false, 0.2, 1.0},
        {-32768, false, 0.2, -1.0},
        {6553, false, 0.2, 0.0},
        {-6553, false, 0.2, 0.0},
        {16384, false, 0.0, 16384 / 32767.0},
        {-16384, false, 0.5, 0.0},
        {-24576, false, 0.5, -0.5},
        {24575, false, 0.5, (24575 / 32767.0 - 0.5) / 0.5},
        {-5000, true, 0.2, 0.0},
        {32767, true, 0.2, 1.0},
        {16384, true, 0.0, 16384 / 32767.0},
        {32767, false, 1.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(axis_value(c.raw, c.trigger, c.dead_zone), c.want, 1e-12)
            << c.raw << (c.trigger ? " trigger" : " stick") << " zone " << c.dead_zone;
}

TEST_F(GamepadTest, ScriptedPadsArriveWithTheNextUpdate) {
    ASSERT_TRUE(pads().script_button(1, kA, true)) << SDL_GetError();
    EXPECT_FALSE(pads().down(1, kA)) << "the press shows from the next update on";
    ASSERT_TRUE(pads().script_axis(1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.6));
    ASSERT_TRUE(pads().script_axis(1, SDL_CONTROLLER_AXIS_LEFTX, -1.0));
    engine.update();
    EXPECT_EQ(pads().count(), 2) << "pad 1 scripted means pads 0 and 1 exist";
    EXPECT_TRUE(pads().pressed(1, kA));
    EXPECT_FALSE(pads().down(0, kA));
    // (0.6 - 0.2) / 0.8 = 0.5. The tolerance covers rounding 0.6 to a whole raw step, about
    // 0.00004 after the stretch.
    EXPECT_NEAR(pads().axis(1, SDL_CONTROLLER_AXIS_TRIGGERLEFT), (0.6 - 0.2) / 0.8, 1e-4);
    EXPECT_EQ(pads().axis(1, SDL_CONTROLLER_AXIS_LEFTX), -1.0);
    // SDL scales a trigger's whole raw range onto 0..32767, so an axis left at raw 0 would read as
    // half pulled.
    EXPECT_EQ(pads().axis(0, SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.0) << "a trigger at rest reads 0";

    // Letting go also waits for the next update, and it reports a release like a real one.
    engine.release_scripted_input();
    engine.update();
    EXPECT_TRUE(pads().released(1, kA));
    EXPECT_EQ(pads().axis(1, SDL_CONTROLLER_AXIS_LEFTX), 0.0);
    EXPECT_EQ(pads().axis(1, SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.0);

    ASSERT_TRUE(pads().script_button(1, kA, true));
    engine.update();
    // Unlike TestPad::set, no pump is needed here between the two changes: both must survive until
    // the update.
    ASSERT_TRUE(pads().script_button(1, kA, false));
    ASSERT_TRUE(pads().script_button(1, kA, true));
    engine.update();
    EXPECT_TRUE(pads().down(1, kA) && pads().pressed(1, kA) && pads().released(1, kA))
        << "a let-go and a press scripted between two updates do not cancel out";

    // The first pad and button numbers past the end are refused, and so is an axis value that is
    // not a number.
    EXPECT_FALSE(pads().script_button(vandrel::kMaxPads, kA, true));
    EXPECT_FALSE(pads().script_button(0, vandrel::kPadButtons, true));
    EXPECT_FALSE(pads().script_axis(0, 0, NAN));
}

// A recording keeps the axes as raw_axis reads them and a replay scripts them back: every raw
// step must come back exactly, triggers included (which the device scales on its way).
TEST_F(GamepadTest, ScriptedAxesGiveBackTheRawReading) {
    const int axes[] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_RIGHTY,
                        SDL_CONTROLLER_AXIS_TRIGGERLEFT};
    std::vector<int> raws;
    for (int raw = -32768; raw <= 32767; raw += 97) raws.push_back(raw);
    // Steps of 97 from -32768 stop at 32707, so the top end, the values around zero and the middle
    // are added by hand.
    raws.insert(raws.end(), {-1, 0, 1, 2, 16383, 16384, 32766, 32767});
    for (const int axis : axes) {
        const bool trigger = axis >= vandrel::kFirstTriggerAxis;
        for (const int raw : raws) {
            if (trigger && raw < 0) continue;
            // Each side has its own divisor so that both ends reach exactly 1 in size: -32768 /
            // 32768 and 32767 / 32767.
            const double value = raw < 0 ? raw / 32768.0 : raw / 32767.0;
            ASSERT_TRUE(pads().script_axis(0, axis, value));
            engine.update();
            // Equality is exact on purpose: being off by a single raw step must fail. Small values
            // such as 1 / 32767 survive because raw_axis applies no dead zone.
            ASSERT_EQ(pads().raw_axis(0, axis), value) << "axis " << axis << " raw " << raw;
        }
    }
}

}  // namespace
