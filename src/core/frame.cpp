// The per-frame update (events, input, timing, scene step, presentation) and frame pacing.
#include <cstring>

#include "engine.h"
#include "input.h"
#include "present.h"

namespace {

// Presses that begin while update drains the queue. A tap (down and up again between two updates)
// leaves no trace in SDL's state arrays, so its press event is remembered and merged into the fresh
// snapshot: the tap is down, and pressed, for this frame and released by the next. Key repeats are
// not presses; they only say that a key already down is still held.
struct PressesSeen {
    bool keys[512] = {};
    bool buttons[3] = {};  // left, right, middle

    void note(const SDL_Event& event, Uint32 window_id) {
        if (event.type == SDL_KEYDOWN) {
            if (event.key.windowID != window_id || event.key.repeat) return;
            const int scancode = event.key.keysym.scancode;
            if (scancode < kFirstScancode || scancode >= kFirstScancode + kScancodeTableSize) return;
            const int code = kScancodeToKey[scancode - kFirstScancode];
            if (code >= 0) keys[code] = true;
        } else if (event.type == SDL_MOUSEBUTTONDOWN) {
            if (event.button.windowID != window_id) return;
            switch (event.button.button) {
                case SDL_BUTTON_LEFT:
                    buttons[0] = true;
                    break;
                case SDL_BUTTON_RIGHT:
                    buttons[1] = true;
                    break;
                case SDL_BUTTON_MIDDLE:
                    buttons[2] = true;
                    break;
                default:
                    break;
            }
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
    if (!window || !renderer || !texture || !framebuffer) return;

    std::memcpy(prev_keys, keys, sizeof keys);
    std::memcpy(prev_mouse_buttons, mouse_buttons, sizeof mouse_buttons);
    wheel_delta = 0;
    ++frame_counter;
    pads.begin_frame();

    const Uint32 window_id = SDL_GetWindowID(window);
    PressesSeen presses;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        presses.note(event, window_id);
        pads.note(event);
        switch (event.type) {
            case SDL_QUIT:
                closed = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.windowID != window_id) break;
                // Size changes need no case: the window size is read once after the events.
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_RESTORED:
                        minimized = false;
                        break;
                    case SDL_WINDOWEVENT_HIDDEN:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimized = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        has_focus = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        has_focus = false;
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        closed = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEWHEEL:
                if (event.wheel.windowID == window_id) wheel_delta += event.wheel.y * 120;
                break;
            default:
                break;
        }
    }

    active = has_focus && !minimized;
    refresh_window_size();
    snapshot_input();
    pads.snapshot();
    presses.merge_into(keys, mouse_buttons);
    apply_scripted_input();

    const uint64_t now = test_mode ? advance_test_clock() : SDL_GetPerformanceCounter();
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

    // Per-frame SDL failures are not reported: a failed step leaves the previous picture.
    SDL_UpdateTexture(texture, nullptr, framebuffer.get(), width * int(sizeof(Color)));
    if (window_width == width && window_height == height) {
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    } else if (aspect_locked) {
        present_rect = letterbox_rect(width, height, window_width, window_height);
        SDL_SetRenderDrawColor(renderer, Uint8(letterbox_color >> 16), Uint8(letterbox_color >> 8),
                               Uint8(letterbox_color), 255);
        SDL_RenderClear(renderer);
        SDL_Rect dst{present_rect.x, present_rect.y, present_rect.w, present_rect.h};
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
    } else if (window_width < 1 || window_height < 1) {
        SDL_RenderClear(renderer);
    } else {
        SDL_RenderClear(renderer);
        SDL_Rect dst{0, 0, window_width, window_height};
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
    }
    SDL_RenderPresent(renderer);
}

void Vandrel::wait_frame(int target_fps) {
    if (ticks_per_second == 0) return;
    if (test_mode) {
        // The next update advances the virtual clock by this rate's period instead.
        test_rate = target_fps >= 1 ? target_fps : 60;
        return;
    }
    const uint64_t rate = target_fps >= 1 ? uint64_t(target_fps) : 60;
    uint64_t period = ticks_per_second / rate;
    if (period == 0) period = 1;
    if (frame_deadline == 0) frame_deadline = SDL_GetPerformanceCounter();
    const uint64_t due = frame_deadline + period;

    uint64_t now = SDL_GetPerformanceCounter();
    if (now >= due) {
        // Late: lost time is not made up, the schedule restarts from now.
        frame_deadline = now;
        return;
    }
    // Sleep while the OS scheduler is precise enough, then yield, then spin the last 0.3 ms.
    while (now < due) {
        const double remaining_ms = double(due - now) * 1000.0 / double(ticks_per_second);
        if (remaining_ms > 1.5) {
            SDL_Delay(1);
        } else if (remaining_ms > 0.3) {
            SDL_Delay(0);
        }
        now = SDL_GetPerformanceCounter();
    }
    frame_deadline = due;
}

double Vandrel::get_time() const {
    if (ticks_per_second == 0 || start_ticks == 0) return 0.0;
    return double(clock_now() - start_ticks) / double(ticks_per_second);
}
