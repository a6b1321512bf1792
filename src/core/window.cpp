// Engine construction and destruction, open, and the window-level operations.
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <iterator>

#include "engine.h"

namespace {

// Only the first engine of a process seeds rand(), so a script that makes a second engine does not
// restart its random sequence.
std::atomic<bool> random_seeded{false};

// Window sizes obey open's bound on the framebuffer: a window far beyond it costs SDL gigabytes
// of backing store and seconds per presented frame.
bool side_ok(int side) {
    return side >= 1 && side <= vandrel::kMaxImageSide;
}

}  // namespace

Vandrel::Vandrel() {
    if (!random_seeded.exchange(true)) std::srand(unsigned(std::time(nullptr)));
}

Vandrel::~Vandrel() {
    // Music first (this engine's own piece only), then the mixer: once its voices are detached
    // from the shared output no callback can touch the voices and sounds freed below.
    stop_music();
    close_audio_device();
    audio_ready = false;
    // No callback runs any more, so the voices (with their tones) and the cached sounds can go
    // without the device lock.
    channels.clear();
    release_ended_voices_locked();
    sound_index.clear();
    sound_cache.clear();
    sound_cache_bytes = 0;

    if (video_ready || vandrel::platform::video_running()) vandrel::platform::show_cursor(true);

    for (OpenFont& entry : font_cache) TTF_CloseFont(entry.font);
    font_cache.clear();

    for (auto& slot : sprites) {
        slot.pixels.reset();
        slot.in_use = false;
    }
    for (auto& slot : tilemaps) {
        slot.tiles.reset();
        slot.in_use = false;
    }

    close_window();
    text_map_x.reset();
    text_map_y.reset();

    if (image_ready) {
        IMG_Quit();
        image_ready = false;
    }
    if (ttf_ready) {
        TTF_Quit();
        ttf_ready = false;
    }
    if (mixer_ready) {
        vandrel::platform::close_music_output();
        mixer_ready = false;
        music_formats = 0;
    }
    if (music_audio_ready) {
        vandrel::platform::release_audio();
        music_audio_ready = false;
    }
    // The mixer's own start of the audio subsystem is undone too, so an engine leaves SDL as it
    // found it.
    if (audio_subsystem_ready) {
        vandrel::platform::release_audio();
        audio_subsystem_ready = false;
    }
    if (video_ready) {
        vandrel::platform::stop_video();
        video_ready = false;
    }
}

int Vandrel::open(int w, int h, const char* new_title, bool center, bool want_resizable) {
    if (!side_ok(w) || !side_ok(h)) return -9;
    if (!video_ready) {
        if (!vandrel::platform::start_video()) return -1;
        video_ready = true;
    }

    // The previous window goes; everything close_window() zeroes is set again just below.
    close_window();

    resizable = want_resizable;
    width = w;
    height = h;
    window_width = w;
    window_height = h;
    title = new_title ? new_title : "";
    closed = false;
    active = true;
    has_focus = true;
    minimized = false;

    int error = 0;
    window = vandrel::platform::create_window(title.c_str(), w, h, center, resizable, &error);
    if (!window) {
        close_window();
        return error;
    }
    framebuffer.reset(static_cast<Color*>(std::calloc(size_t(w) * size_t(h), sizeof(Color))));
    if (!framebuffer) {
        close_window();
        return -5;
    }

    std::fill(std::begin(keys), std::end(keys), 0);
    std::fill(std::begin(prev_keys), std::end(prev_keys), 0);
    std::fill(std::begin(mouse_buttons), std::end(mouse_buttons), 0);
    std::fill(std::begin(prev_mouse_buttons), std::end(prev_mouse_buttons), 0);
    wheel_delta = 0;
    active_widget_id = 0;
    focused_field_id = 0;
    caret_index = 0;
    frame_counter = 0;

    clip = Rect{0, 0, w, h};
    refresh_window_size();

    ticks_per_second = vandrel::platform::counter_frequency();
    uint64_t now = vandrel::platform::counter();
    start_ticks = last_frame_ticks = fps_window_start = frame_deadline = now;
    fps_frames = 0.0;
    delta_time = 0.0;
    fps = 0.0;
    if (test_mode) start_test_clock();

    snapshot_input();
    vandrel::platform::show_cursor(cursor_visible);
    apply_title();
    return 0;
}

void Vandrel::close_window() {
    vandrel::platform::destroy_window(window);
    window = nullptr;
    framebuffer.reset();
    resizable = false;
    width = height = 0;
    window_width = window_height = 0;
    clip = Rect{};
    present_rect = Rect{};
}

void Vandrel::refresh_title() {
    if (!window) return;
    // snprintf cuts at 511 bytes, possibly inside a UTF-8 character; SDL copes with that.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%s (FPS: %.1f)", title.c_str(), fps);
    vandrel::platform::set_window_title(window, buffer);
}

void Vandrel::refresh_window_size() {
    if (window) {
        vandrel::platform::get_window_size(window, &window_width, &window_height);
    } else {
        window_width = 0;
        window_height = 0;
    }
}

void Vandrel::apply_title() {
    if (!window) return;
    if (show_fps_title) {
        refresh_title();
    } else {
        vandrel::platform::set_window_title(window, title.c_str());
    }
}

void Vandrel::set_title(const char* new_title) {
    title = new_title ? new_title : "";
    apply_title();
}

void Vandrel::show_fps(bool show) {
    show_fps_title = show;
    apply_title();
}

void Vandrel::win_resize(int w, int h) {
    if (!window || !side_ok(w) || !side_ok(h)) return;
    vandrel::platform::resize_window(window, w, h);
    refresh_window_size();
}

void Vandrel::set_maximized(bool maximized) {
    if (!window || !resizable) return;
    vandrel::platform::set_window_maximized(window, maximized);
    refresh_window_size();
}

void Vandrel::show_mouse(bool show) {
    cursor_visible = show;
    if (video_ready || vandrel::platform::video_running()) vandrel::platform::show_cursor(show);
}

void Vandrel::aspect_lock(bool lock, Color color) {
    aspect_locked = lock;
    letterbox_color = color;
}
