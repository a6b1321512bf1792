// Drawing helpers shared by the widgets: the bevelled box, the panel outline, shadowed text and the
// centred caption of a button face, and the row of a checkbox or radio button.
#include "draw/canvas.h"
#include "engine.h"
#include "gui/widget.h"

namespace gui = vandrel::gui;

// Raised or sunken box. The edge order fixes which colour wins at the corners.
void Vandrel::draw_bevel(int64_t x, int64_t y, int64_t w, int64_t h, Color face, bool sunken) {
    canvas().fill_rect(x, y, w, h, face);
    const Color light1 = lighten(face, gui::kBevelOuter), dark1 = darken(face, gui::kBevelOuter);
    const Color light2 = lighten(face, gui::kBevelInner), dark2 = darken(face, gui::kBevelInner);
    const Color tl1 = sunken ? dark1 : light1, br1 = sunken ? light1 : dark1;
    const Color tl2 = sunken ? dark2 : light2, br2 = sunken ? light2 : dark2;
    const int64_t right = x + w - 1, bottom = y + h - 1;
    canvas().draw_line(x, y, right, y, tl1);
    canvas().draw_line(x, y, x, bottom, tl1);
    canvas().draw_line(x, bottom, right, bottom, br1);
    canvas().draw_line(right, y, right, bottom, br1);
    if (w >= 3 && h >= 3) {
        canvas().draw_line(x + 1, y + 1, right - 1, y + 1, tl2);
        canvas().draw_line(x + 1, y + 1, x + 1, bottom - 1, tl2);
        canvas().draw_line(x + 1, bottom - 1, right - 1, bottom - 1, br2);
        canvas().draw_line(right - 1, y + 1, right - 1, bottom - 1, br2);
    }
}

void Vandrel::draw_frame(int64_t x, int64_t y, int64_t w, int64_t h) {
    canvas().draw_rect(x, y, w, h, gui::kFrameColor);
}

// Shadow first, one pixel right and down, so the text sits on top of it.
void Vandrel::draw_shadowed_text(int64_t x, int64_t y, const char* text, Color color, Color shadow) {
    canvas().draw_text(x + 1, y + 1, text, shadow);
    canvas().draw_text(x, y, text, color);
}

// Caption of a button face: centred where it fits, pinned to the left or top edge where it does
// not, nudged by one pixel while the face is sunken; colours follow the face actually drawn.
void Vandrel::draw_face_text(int64_t x, int64_t y, int64_t w, int64_t h, const char* text, Color face,
                             bool sunken) {
    if (!gui::has_text(text)) return;
    int tw = 0, th = 0;
    text_extent(text, &tw, &th);
    int64_t tx = x, ty = y;
    if (w > tw) tx += (w - tw) >> 1;
    if (h > th) ty += (h - th) >> 1;
    if (sunken) {
        tx += gui::kPressNudge;
        ty += gui::kPressNudge;
    }
    Color color = 0, shadow = 0;
    contrast_text_colors(face, &color, &shadow);
    draw_shadowed_text(tx, ty, text, color, shadow);
}
