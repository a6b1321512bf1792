// Gives an engine a framebuffer of w x h pixels and a clip covering it, without a window, so that
// tests, fuzzers and benchmarks can draw and read pixels directly.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "engine.h"

inline void attach_framebuffer(Vandrel& e, int w, int h, Color fill = 0) {
    const size_t n = size_t(w) * size_t(h);
    e.framebuffer.reset(static_cast<Color*>(std::calloc(n, sizeof(Color))));
    e.width = w;
    e.height = h;
    e.clip = Rect{0, 0, w, h};
    if (fill != 0) std::fill_n(e.framebuffer.get(), n, fill);
}
