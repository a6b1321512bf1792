// The per-frame update (events, input, timing, scene step, presentation) and frame pacing.
#include <cstring>

#include "engine.h"
#include "input.h"
#include "present.h"

namespace {

// Presses that begin while update drains the queue. A tap (down and up again between two updates)
// leaves no trace in the platform's state arrays, so its press event is remembered and merged into
// the fresh snapshot: the tap is down, and pressed, for this frame and released by the next. Key
// repeats are not presses; the platform does not report them.
struct PressesSeen {
    bool keys[512] = {};
    bool buttons[3] = {};  // left, right, middle

    void note(const vandrel::platform::Event& event) {
        if (event.type == vandrel::platform::Event::kKeyDown) {
            const int scancode = event.value;
            if (scancode < kFirstScancode || scancode >= kFirstScancode + kScancodeTableSize) return;
            const int code = kScancodeToKey[scancode - kFirstScancode];
            if (code >= 0) keys[code] = true;
        } else if (event.type == vandrel::platform::Event::kButtonDown) {
            if (event.value >= 0 && event.value < 3) buttons[event.value] = true;
        }
    }

    void merge_into(int32_t (&key_state)[512], int32_t (&button_state)[3]) const {
        for (int code = 0; code < 512; ++code)
            if (keys[code]) key_state[code] = 1;
        for (int b = 0; b < 3; ++b)
            if (buttons[b]) button_state[b] = 1;
    }
};

}  // namespace

void Vandrel::update() {
    if (!window || !framebuffer) return;

    std::memcpy(prev_keys, keys, sizeof keys);
    std::memcpy(prev_mouse_buttons, mouse_buttons, sizeof mouse_buttons);
    wheel_delta = 0;
    ++frame_counter;

    using vandrel::platform::Event;
    PressesSeen presses;
    Event event;
    while (vandrel::platform::poll_event(window, &event)) {
        presses.note(event);
        // Size changes need no case: the window size is read once after the events.
        switch (event.type) {
            case Event::kQuit:
            case Event::kClose:
                closed = true;
                break;
            case Event::kShown:
                minimized = false;
                break;
            case Event::kHidden:
                minimized = true;
                break;
            case Event::kFocusGained:
                has_focus = true;
                break;
            case Event::kFocusLost:
                has_focus = false;
                break;
            case Event::kWheel:
                wheel_delta += event.value * 120;
                break;
            default:
                break;
        }
    }

    active = has_focus && !minimized;
    refresh_window_size();
    snapshot_input();
    presses.merge_into(keys, mouse_buttons);
    apply_scripted_input();

    const uint64_t now = test_mode ? advance_test_clock() : vandrel::platform::counter();
    delta_time = double(now - last_frame_ticks) / double(ticks_per_second);
    last_frame_ticks = now;
    fps_frames += 1.0;
    const uint64_t window_ticks = now - fps_window_start;
    if (window_ticks >= ticks_per_second) {
        fps = double(ticks_per_second) * fps_frames / double(window_ticks);
        fps_frames = 0.0;
        fps_window_start = now;
        apply_title();
    }

    scene_step();

    // Per-frame presentation failures are not reported: a failed step leaves the previous picture.
    vandrel::platform::Placement placement;
    if (window_width == width && window_height == height) {
        placement.fill = true;
    } else if (aspect_locked) {
        present_rect = letterbox_rect(width, height, window_width, window_height);
        placement.fill = false;
        placement.x = present_rect.x;
        placement.y = present_rect.y;
        placement.w = present_rect.w;
        placement.h = present_rect.h;
        placement.bars = letterbox_color;
    } else if (window_width < 1 || window_height < 1) {
        placement.empty = true;
    }
    vandrel::platform::present(window, framebuffer.get(), width, height, placement);
}

void Vandrel::wait_frame(int target_fps) {
    const uint64_t due = next_frame_due(target_fps);
    if (due != 0) sleep_until(due, ticks_per_second);
}

uint64_t Vandrel::next_frame_due(int target_fps) {
    if (ticks_per_second == 0) return 0;
    if (test_mode) {
        // The next update advances the virtual clock by this rate's period instead.
        test_rate = target_fps >= 1 ? target_fps : 60;
        return 0;
    }
    const uint64_t rate = target_fps >= 1 ? uint64_t(target_fps) : 60;
    uint64_t period = ticks_per_second / rate;
    if (period == 0) period = 1;
    if (frame_deadline == 0) frame_deadline = vandrel::platform::counter();
    const uint64_t due = frame_deadline + period;

    const uint64_t now = vandrel::platform::counter();
    if (now >= due) {
        // Late: lost time is not made up, the schedule restarts from now.
        frame_deadline = now;
        return 0;
    }
    frame_deadline = due;
    return due;
}

void Vandrel::sleep_until(uint64_t due, uint64_t counts_per_second) {
    // Sleep while the OS scheduler is precise enough, then yield, then spin the last 0.3 ms.
    for (uint64_t now = vandrel::platform::counter(); now < due; now = vandrel::platform::counter()) {
        const double remaining_ms = double(due - now) * 1000.0 / double(counts_per_second);
        if (remaining_ms > 1.5) {
            vandrel::platform::sleep_ms(1);
        } else if (remaining_ms > 0.3) {
            vandrel::platform::sleep_ms(0);
        }
    }
}

double Vandrel::get_time() const {
    if (ticks_per_second == 0 || start_ticks == 0) return 0.0;
    return double(clock_now() - start_ticks) / double(ticks_per_second);
}
