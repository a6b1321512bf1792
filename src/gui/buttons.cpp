// Buttons, toggles and passive decorations: button, image_button, checkbox, radio_box,
// toggle_button, label, separator, v_separator, tooltip, progress_bar.
#include <cstdio>

#include "draw/canvas.h"
#include "engine.h"
#include "gui/widget.h"

namespace gui = vandrel::gui;

namespace {

// Face of a push button for its three looks.
Color push_face(Color color, bool held, bool is_hot) {
    if (held) return Vandrel::darken(color, gui::kPushHeldDarken);
    if (is_hot) return Vandrel::lighten(color, gui::kPushHotLighten);
    return color;
}

// A checkbox or radio button row: the square mark and the text are one hit rectangle, and the
// mark is centred on a text of several lines.
struct CheckRow {
    int64_t box_y = 0;  // top of the mark
    int hit_h = gui::kCheckMarkSize, text_h = 0;
    bool held = false, clicked = false, is_hot = false;
    Color face = 0;  // of the mark, for its three looks
};

CheckRow check_row(Vandrel& engine, uint32_t tag, int64_t x, int64_t y, const char* text) {
    CheckRow row;
    int hit_w = gui::kCheckMarkSize;
    if (gui::has_text(text)) {
        int tw = 0;
        Vandrel::text_extent(text, &tw, &row.text_h);
        row.hit_h = std::max(gui::kCheckMarkSize, row.text_h);
        hit_w = gui::clamp_i32(int64_t(gui::kCheckTextOffset) + tw);
    }
    row.box_y = y + (row.hit_h >> 1) - gui::kCheckMarkSize / 2;
    const uint32_t id = Vandrel::widget_id(tag, x, y, hit_w, row.hit_h, text);
    engine.press_release(id, x, y, hit_w, row.hit_h, &row.held, &row.clicked, &row.is_hot);
    row.face = gui::pick(gui::kCheckFace, row.held, row.is_hot);
    return row;
}

// The row's text, right of the mark and centred on the hit rectangle.
void draw_check_row_text(Vandrel& engine, int64_t x, int64_t y, const CheckRow& row, const char* text) {
    if (!gui::has_text(text)) return;
    engine.draw_shadowed_text(x + gui::kCheckTextOffset, y + (row.hit_h - row.text_h) / 2, text,
                              gui::pick(gui::kItemText, row.is_hot), gui::kTextShadowColor);
}

}  // namespace

bool Vandrel::button(int x, int y, int w, int h, const char* text, Color color) {
    if (w <= 0 || h <= 0) return false;
    const uint32_t id = widget_id(gui::kTagButton, x, y, w, h, text);
    bool held = false, clicked = false;
    bool is_hot = false;
    press_release(id, x, y, w, h, &held, &clicked, &is_hot);
    const Color face = push_face(color, held, is_hot);
    draw_bevel(x, y, w, h, face, held);
    draw_face_text(x, y, w, h, text, face, held);
    return clicked;
}

bool Vandrel::image_button(int x32, int y32, int w32, int h32, int sprite_id, Color color) {
    const int64_t x = x32, y = y32, w = w32, h = h32;
    if (w <= 0 || h <= 0) return false;
    const uint32_t id = widget_id(gui::kTagImageButton, x, y, w, h, "imagebtn");
    bool held = false, clicked = false;
    bool is_hot = false;
    press_release(id, x, y, w, h, &held, &clicked, &is_hot);
    draw_bevel(x, y, w, h, push_face(color, held, is_hot), held);
    const SpriteSlot* sprite = live_sprite(sprite_id);
    if (sprite && sprite->width > 0 && sprite->height > 0) {
        // Truncating division centres a sprite larger than the button over it.
        const int nudge = held ? gui::kPressNudge : 0;
        draw_sprite(sprite_id, gui::clamp_i32(x + (w - sprite->width) / 2 + nudge),
                    gui::clamp_i32(y + (h - sprite->height) / 2 + nudge));
    }
    return clicked;
}

bool Vandrel::checkbox(int x32, int y32, const char* text, bool checked, bool* checked_out) {
    const int64_t x = x32, y = y32;
    const CheckRow row = check_row(*this, gui::kTagCheckbox, x, y, text);
    draw_bevel(x, row.box_y, gui::kCheckMarkSize, gui::kCheckMarkSize, row.face, row.held);
    // The click frame still shows the old tick; the new state shows from the next frame.
    if (checked) {
        const int nudge = row.held ? gui::kPressNudge : 0;
        canvas().fill_rect(x + gui::kCheckTickInset + nudge, row.box_y + gui::kCheckTickInset + nudge,
                           gui::kCheckTickSize, gui::kCheckTickSize, gui::pick(gui::kCheckTick, row.is_hot));
    }
    draw_check_row_text(*this, x, y, row, text);

    const bool clicked = row.clicked;
    if (clicked) checked = !checked;
    if (checked_out) *checked_out = checked;
    return clicked;
}

bool Vandrel::radio_box(int x32, int y32, const char* text, int value, int index, int* value_out) {
    const int64_t x = x32, y = y32;
    const CheckRow row = check_row(*this, gui::kTagRadio, x, y, text);
    const bool clicked = row.clicked;

    // The rings are the face darkened and lightened like a bevel's outer edges, swapped while
    // pressed.
    const Color dark = darken(row.face, gui::kBevelOuter), light = lighten(row.face, gui::kBevelOuter);
    const int nudge = row.held ? gui::kPressNudge : 0;
    const int64_t cx = x + gui::kRadioRadius + nudge, cy = row.box_y + gui::kRadioRadius + nudge;
    canvas().fill_ellipse(cx, cy, gui::kRadioRadius, gui::kRadioRadius, row.face);
    canvas().draw_circle(cx, cy, gui::kRadioRadius, row.held ? light : dark);
    canvas().draw_circle(cx, cy, gui::kRadioRadius - 1, row.held ? dark : light);
    // Unlike the checkbox, the click frame already shows the new choice.
    if (value == index || clicked)
        canvas().fill_ellipse(cx, cy, gui::kRadioDotRadius, gui::kRadioDotRadius,
                              gui::pick(gui::kCheckTick, row.is_hot));
    draw_check_row_text(*this, x, y, row, text);

    bool changed = false;
    if (clicked && value != index) {
        value = index;
        changed = true;
    }
    if (value_out) *value_out = value;
    return changed;
}

bool Vandrel::toggle_button(int x, int y, int w, int h, const char* text, bool toggled, Color color,
                            bool* toggled_out) {
    if (toggled_out) *toggled_out = toggled;
    if (w <= 0 || h <= 0) return false;
    const uint32_t id = widget_id(gui::kTagToggle, x, y, w, h, text);
    bool held = false, clicked = false, is_hot = false;
    press_release(id, x, y, w, h, &held, &clicked, &is_hot);
    if (clicked) toggled = !toggled;

    // Toggled on, the face stays sunken and the same whether hovered or not.
    const bool sunken = held || toggled;
    const Color face = toggled && !held ? darken(color, gui::kToggledDarken) : push_face(color, held, is_hot);
    draw_bevel(x, y, w, h, face, sunken);
    draw_face_text(x, y, w, h, text, face, sunken);

    if (toggled_out) *toggled_out = toggled;
    return clicked;
}

void Vandrel::label(int x32, int y32, int w32, int h32, const char* text, Color bg_color, Color text_color) {
    const int64_t x = x32, y = y32, w = w32, h = h32;
    if (w < 1 || h < 1) return;
    canvas().fill_rect(x, y, w, h, bg_color);
    canvas().draw_rect(x, y, w, h, lighten(bg_color, gui::kLabelBorderLighten));
    if (!gui::has_text(text)) return;
    int tw = 0, th = 0;
    text_extent(text, &tw, &th);
    // A text that does not fit keeps a small inset instead of being centred off the box.
    const int64_t dx = w - tw, dy = h - th;
    canvas().draw_text(x + (dx < 1 ? gui::kLabelInsetX : dx >> 1), y + (dy < 1 ? gui::kLabelInsetY : dy >> 1),
                       text, text_color);
}

// The separator colours are opaque, so plain fills replace the pixels exactly.
void Vandrel::separator(int x, int y, int w) {
    if (w <= 0) return;
    canvas().fill_rect(x, y, w, 1, gui::kFieldBorderColor);
    canvas().fill_rect(x, int64_t(y) + 1, w, 1, gui::kSeparatorLightColor);
}

void Vandrel::v_separator(int x, int y, int h) {
    if (h <= 0) return;
    canvas().fill_rect(x, y, 1, h, gui::kFieldBorderColor);
    canvas().fill_rect(int64_t(x) + 1, y, 1, h, gui::kSeparatorLightColor);
}

void Vandrel::tooltip(int x, int y, const char* text) {
    if (!gui::has_text(text)) return;
    int tw = 0, th = 0;
    text_extent(text, &tw, &th);
    if (tw == 0) return;
    const int64_t bw = int64_t(tw) + 2 * gui::kTooltipPadding, bh = int64_t(th) + 2 * gui::kTooltipPadding;
    int64_t bx = x, by = y;
    // Keep the box on screen: shift it left at the right edge, flip it above the point at the bottom.
    if (width < bx + bw) bx = int64_t(width) - bw;
    if (height < by + bh) by = by - bh - gui::kTooltipFlipGap;
    if (bx < 0) bx = 0;
    if (by < 0) by = 0;
    const int shadow = gui::kTooltipShadowOffset;
    canvas().fill_rect(bx + shadow, by + shadow, bw, bh, gui::kDropShadowColor);
    canvas().fill_rect(bx, by, bw, bh, gui::kTooltipColor);
    canvas().draw_rect(bx, by, bw, bh, gui::kTooltipBorderColor);
    canvas().draw_text(bx + gui::kTooltipPadding, by + gui::kTooltipPadding, text, gui::kBlack);
}

void Vandrel::progress_bar(int x32, int y32, int w32, int h32, int value, int max_val, Color color) {
    const int64_t x = x32, y = y32, w = w32, h = h32;
    if (w <= 0 || h <= 0) return;
    canvas().fill_rect(x, y, w, h, gui::kProgressTrackColor);
    const int full = max_val <= 0 ? 1 : max_val;
    const int shown = std::min(std::max(value, 0), full);
    const int64_t fw = int64_t(shown) * (w - 2) / full;
    if (fw > 0) {
        canvas().fill_rect(x + 1, y + 1, fw, h - 2, color);
        canvas().fill_rect(x + 1, y + 1, fw, gui::kProgressShineHeight,
                           lighten(color, gui::kProgressShineLighten));
    }
    draw_frame(x, y, w, h);

    const int pct = int(int64_t(shown) * 100 / full);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d%%", pct);
    int tw = 0, th = 0;
    text_extent(buf, &tw, &th);
    // Truncating division centres the percentage over a bar too narrow to hold it.
    draw_shadowed_text(x + (w - tw) / 2, y + (h - th) / 2, buf, pct >= 50 ? gui::kWhite : gui::kDimTextColor,
                       gui::kTextShadowColor);
}
