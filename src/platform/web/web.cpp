// The browser back-end. The script runs in a Web Worker, so it may block; the page owns the
// canvas, the keyboard and mouse, the sound output and the dialogs. The two share memory
// (SharedArrayBuffers set up by the worker's host script, runtime/worker.js, as `vandrelHost`):
// frames and sound go out through it, input comes back through it, and a blocked worker waits on
// it with Atomics.wait. Everything here runs on the script's thread; the sound output is SDL2_mixer's
// on a device of the back-end's own (audio_device.cpp), filled whenever the script polls events,
// presents or sleeps.
#include <emscripten.h>

#include <cstdlib>

#include "platform/platform.h"
#include "platform/web/audio_device.h"

// clang-format off
EM_JS(int, host_create_window, (const char* title, int width, int height), {
    return vandrelHost.createWindow(UTF8ToString(title), width, height);
});
EM_JS(void, host_destroy_window, (int id), { vandrelHost.destroyWindow(id); });
EM_JS(void, host_set_title, (int id, const char* title), { vandrelHost.setTitle(id, UTF8ToString(title)); });
EM_JS(void, host_resize, (int id, int width, int height), { vandrelHost.resizeWindow(id, width, height); });
EM_JS(void, host_window_size, (int id, int* width, int* height), {
    const size = vandrelHost.windowSize(id);
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
});
EM_JS(void, host_show_cursor, (int show), { vandrelHost.showCursor(show != 0); });
EM_JS(void, host_present, (int id, const uint8_t* rgba, int width, int height, int fill, int x, int y, int w,
                           int h, uint32_t bars), {
    vandrelHost.present(id, HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                        fill ? null : [x, y, w, h], bars);
});
EM_JS(int, host_next_event, (int* value), {
    const event = vandrelHost.nextEvent();
    if (!event) return -1;
    HEAP32[value >> 2] = event[1];
    return event[0];
});
EM_JS(void, host_keyboard, (uint8_t* keys, int count), {
    HEAPU8.set(vandrelHost.keyboard().subarray(0, count), keys);
});
EM_JS(uint32_t, host_mouse, (int* x, int* y), {
    const mouse = vandrelHost.mouse();
    HEAP32[x >> 2] = mouse[0];
    HEAP32[y >> 2] = mouse[1];
    return mouse[2];
});
EM_JS(void, host_sleep, (double ms), { vandrelHost.sleep(ms); });
EM_JS(void, host_offer_file, (const char* path), { vandrelHost.offerFile(UTF8ToString(path)); });
EM_JS(int, host_message_box, (const char* title, const char* text, int yes_no), {
    return vandrelHost.messageBox(UTF8ToString(title), UTF8ToString(text), yes_no != 0);
});
// clang-format on

namespace vandrel::platform {

struct Window {
    int id = 0;             // the page's canvas
    Color* rgba = nullptr;  // the frame in the canvas's byte order, framebuffer size
    int capacity = 0;       // pixels rgba can hold
};

namespace {

int video_users = 0;

}  // namespace

// ---- Window and presentation -------------------------------------------------------------------

bool start_video() {
    ++video_users;
    return true;
}

void stop_video() {
    if (video_users > 0) --video_users;
}

bool video_running() {
    return video_users > 0;
}

Window* create_window(const char* title, int width, int height, bool, bool, int* error) {
    const int id = host_create_window(title, width, height);
    if (id <= 0) {
        *error = -2;
        return nullptr;
    }
    Window* window = new Window;
    window->id = id;
    return window;
}

void destroy_window(Window* window) {
    if (!window) return;
    host_destroy_window(window->id);
    std::free(window->rgba);
    delete window;
}

void set_window_title(Window* window, const char* title) {
    host_set_title(window->id, title);
}

void get_window_size(Window* window, int* width, int* height) {
    host_window_size(window->id, width, height);
}

void resize_window(Window* window, int width, int height) {
    host_resize(window->id, width, height);
}

// A page has no maximised state; the canvas keeps its size.
void set_window_maximized(Window*, bool) {}

// The canvas has no place of its own on a desktop.
void get_window_position(Window*, int* x, int* y) {
    *x = 0;
    *y = 0;
}

void move_window(Window*, int, int) {}

void show_cursor(bool show) {
    host_show_cursor(show ? 1 : 0);
}

void present(Window* window, const Color* pixels, int width, int height, const Placement& placement) {
    const int count = width * height;
    if (count > window->capacity) {
        void* grown = std::realloc(window->rgba, size_t(count) * sizeof(Color));
        if (!grown) return;
        window->rgba = static_cast<Color*>(grown);
        window->capacity = count;
    }
    // ARGB words to R, G, B, A bytes, opaque: the canvas shows the colours the engine's pictures
    // hold (those of screenshots and of the test toolkit), whatever alpha the frame kept.
    Color* out = window->rgba;
    for (int i = 0; i < count; ++i) {
        const Color c = pixels[i];
        out[i] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
    if (placement.empty) {
        host_present(window->id, reinterpret_cast<const uint8_t*>(out), width, height, 0, 0, 0, 0, 0,
                     placement.bars);
    } else {
        host_present(window->id, reinterpret_cast<const uint8_t*>(out), width, height, placement.fill ? 1 : 0,
                     placement.x, placement.y, placement.w, placement.h, placement.bars);
    }
    web::pump_audio();
}

// ---- Events and input state --------------------------------------------------------------------

bool poll_event(Window*, Event* event) {
    web::pump_audio();
    int value = 0;
    const int type = host_next_event(&value);
    if (type < 0) return false;
    *event = Event{};
    event->type = Event::Type(type);
    event->value = value;
    return true;
}

const uint8_t* keyboard_state(int* count) {
    static uint8_t keys[256];
    host_keyboard(keys, int(sizeof keys));
    *count = int(sizeof keys);
    return keys;
}

uint32_t mouse_state(int* x, int* y) {
    return host_mouse(x, y);
}

// Gamepads are in pads.cpp.

// ---- Clock and sleeping ------------------------------------------------------------------------

uint64_t counter() {
    return uint64_t(emscripten_get_now() * 1000.0);
}

uint64_t counter_frequency() {
    return 1000000;  // microseconds
}

void sleep_ms(uint32_t ms) {
    web::pump_audio();
    if (ms > 0) host_sleep(double(ms));
}

// ---- Files for the player ----------------------------------------------------------------------

void offer_file(const char* path) {
    host_offer_file(path);
}

// ---- Message boxes -----------------------------------------------------------------------------

int message_box(Window*, const char* title, const char* text, bool yes_no, bool) {
    const int answer = host_message_box(title, text, yes_no ? 1 : 0);
    if (!yes_no) return kMessageResultOk;
    return answer == kMessageResultYes ? kMessageResultYes : kMessageResultNo;
}

}  // namespace vandrel::platform
