// Geometry shared by presentation (frame.cpp) and mouse mapping (input.cpp). Pure integer
// arithmetic with 64-bit products and truncating division, so it is testable without a window.
#pragma once

#include "engine.h"

// Destination of the framebuffer (fb_w x fb_h, both >= 1) inside a window of win_w x win_h
// when the aspect ratio is kept: bars above and below when the window is relatively taller,
// otherwise bars left and right.
Rect letterbox_rect(int32_t fb_w, int32_t fb_h, int32_t win_w, int32_t win_h);

// Maps a pointer position in window pixels to framebuffer pixels, undoing the stretch or the
// letterbox that presentation applies. A pointer over a bar maps to the nearest edge.
void map_window_to_framebuffer(int32_t mx, int32_t my, int32_t fb_w, int32_t fb_h, int32_t win_w,
                               int32_t win_h, bool aspect_locked, int32_t* out_x, int32_t* out_y);
