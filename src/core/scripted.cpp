// Test mode: a clock that advances by exactly one frame period per update, so that a run depends
// only on its input, and scripted keys, buttons, pointer and wheel laid over the real snapshot.
//
// The virtual counter runs at kTestTicksPerSecond, a multiple of every rate from 1 to 36 and of
// the usual 40, 48, 50, 60, 72, 75, 90, 100, 120, 144, 240, 1000: for those rates one period is a
// whole number of ticks, so the delta time of an update equals 1.0 / fps to the last bit and one
// second of frames closes the FPS window exactly. Other rates get the period truncated to a tick.
#include <algorithm>
#include <cstdlib>

#include "engine.h"
#include "input.h"

namespace {

// Where the virtual counter starts: any value but 0, which timing reads as "never opened".
constexpr uint64_t kTestClockStart = Vandrel::kTestTicksPerSecond;

bool key_has_physical_key(int code) {
    for (int i = 0; i < kScancodeTableSize; ++i) {
        if (kScancodeToKey[i] == code) return true;
    }
    return false;
}

}  // namespace

void Vandrel::set_test_mode(bool on) {
    test_mode = on;
    if (ticks_per_second == 0) return;  // open will start the right clock
    if (on) {
        start_test_clock();
        return;
    }
    ticks_per_second = vandrel::platform::counter_frequency();
    start_ticks = last_frame_ticks = fps_window_start = frame_deadline = vandrel::platform::counter();
    fps_frames = 0.0;
    delta_time = 0.0;
    fps = 0.0;
}

void Vandrel::start_test_clock() {
    ticks_per_second = kTestTicksPerSecond;
    test_clock = kTestClockStart;
    test_rate = 60;
    start_ticks = last_frame_ticks = fps_window_start = frame_deadline = test_clock;
    fps_frames = 0.0;
    delta_time = 0.0;
    fps = 0.0;
}

uint64_t Vandrel::clock_now() const {
    return test_mode ? test_clock : vandrel::platform::counter();
}

uint64_t Vandrel::advance_test_clock() {
    const uint64_t rate = test_rate >= 1 ? uint64_t(test_rate) : 60;
    test_clock += kTestTicksPerSecond / rate;
    return test_clock;
}

void Vandrel::seed_random(unsigned seed) {
    std::srand(seed);
}

bool Vandrel::script_key(int key, bool down) {
    // Only codes a keyboard can produce, so a test cannot hold a key no player could press.
    if (key < 0 || key > vandrel::kKeyIndexMask || !key_has_physical_key(key)) return false;
    // A scripted press counts as a real one does, so a plan can let go and press again within one
    // frame; a key the real keyboard holds is no press.
    if (down && !scripted_keys[key] && !code_held(held_scancodes, key)) queue_press(queued_key_presses[key]);
    scripted_keys[key] = down ? 1 : 0;
    return true;
}

bool Vandrel::script_mouse_button(int button, bool down) {
    if (button < 0 || button > 2) return false;
    if (down && !scripted_buttons[button] && !held_buttons[button])
        queue_press(queued_button_presses[button]);
    scripted_buttons[button] = down ? 1 : 0;
    return true;
}

void Vandrel::script_mouse_move(int x, int y) {
    scripted_pointer = true;
    scripted_x = x;
    scripted_y = y;
}

void Vandrel::script_wheel(int notches) {
    const int64_t sum = int64_t(scripted_wheel) + notches;
    scripted_wheel = int32_t(std::clamp<int64_t>(sum, -1000000, 1000000));
}

void Vandrel::release_scripted_input() {
    // A press the script made and no update showed yet goes too: nothing was held.
    for (int code = 0; code < vandrel::kKeyStates; ++code) {
        if (scripted_keys[code]) queued_key_presses[code] = 0;
    }
    for (int button = 0; button < vandrel::kMouseButtons; ++button) {
        if (scripted_buttons[button]) queued_button_presses[button] = 0;
    }
    std::fill(std::begin(scripted_keys), std::end(scripted_keys), uint8_t(0));
    std::fill(std::begin(scripted_buttons), std::end(scripted_buttons), uint8_t(0));
    scripted_pointer = false;
    scripted_wheel = 0;
    pads.release_scripted();
}

void Vandrel::apply_scripted_input() {
    // A key or button counts as down while either the real device or the test holds it, as a code
    // with two physical keys does.
    for (int code = 0; code < vandrel::kKeyStates; ++code) {
        if (scripted_keys[code]) keys[code] = 1;
    }
    for (int button = 0; button < vandrel::kMouseButtons; ++button) {
        if (scripted_buttons[button]) mouse_buttons[button] = 1;
    }
    // A real pointer cannot leave the frame, so neither can a scripted one.
    if (scripted_pointer && width > 0 && height > 0) {
        mouse_x = std::clamp(scripted_x, 0, width - 1);
        mouse_y = std::clamp(scripted_y, 0, height - 1);
    }
    wheel_delta += scripted_wheel * 120;
    scripted_wheel = 0;
}
