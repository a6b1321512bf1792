#include "present.h"

#include <algorithm>

Rect letterbox_rect(int32_t fb_w, int32_t fb_h, int32_t win_w, int32_t win_h) {
    int64_t fit_h = int64_t(win_w) * fb_h / fb_w;
    if (win_h >= fit_h) return Rect{0, int32_t((win_h - fit_h) / 2), win_w, int32_t(fit_h)};
    int64_t fit_w = int64_t(win_h) * fb_w / fb_h;
    return Rect{int32_t((win_w - fit_w) / 2), 0, int32_t(fit_w), win_h};
}

namespace {

// Position along one axis of a letterboxed picture that starts at `start` and is `fit` window
// pixels long, for a framebuffer of `size` pixels on that axis. A picture squeezed to nothing
// (fit 0) cannot be divided by, so the pointer goes to whichever edge it is nearer.
int32_t map_letterboxed_axis(int64_t pos, int64_t start, int64_t fit, int64_t size) {
    int64_t p = pos - start;
    if (p < 0) return 0;
    if (fit <= 0) return int32_t(size - 1);
    if (p < fit) return int32_t(p * size / fit);
    return int32_t((fit - 1) * size / fit);
}

}  // namespace

void map_window_to_framebuffer(int32_t mx, int32_t my, int32_t fb_w, int32_t fb_h, int32_t win_w,
                               int32_t win_h, bool aspect_locked, int32_t* out_x, int32_t* out_y) {
    if (fb_w < 1 || fb_h < 1 || win_w < 1 || win_h < 1) {
        *out_x = 0;
        *out_y = 0;
        return;
    }
    const int64_t x = std::clamp<int64_t>(mx, 0, win_w - 1);
    const int64_t y = std::clamp<int64_t>(my, 0, win_h - 1);
    // Unlocked, the picture fills the window: the same mapping with a box of the whole window.
    const Rect box = aspect_locked ? letterbox_rect(fb_w, fb_h, win_w, win_h) : Rect{0, 0, win_w, win_h};
    *out_x = map_letterboxed_axis(x, box.x, box.w, fb_w);
    *out_y = map_letterboxed_axis(y, box.y, box.h, fb_h);
}
