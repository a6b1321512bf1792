// Value widgets: slider, knob, spinner and colour picker. The script owns the value; each call
// returns it, changed only by a drag or a click.
#include <cmath>
#include <cstdio>

#include "draw/canvas.h"
#include "engine.h"
#include "gui/widget.h"

namespace gui = vandrel::gui;

namespace {

// Bounds may come in either order; the span is at least 1 so that divisions are safe, and it is
// 64-bit because INT32_MIN..INT32_MAX does not fit in 32.
struct Range {
    int64_t lo, hi, span;
    Range(int first, int second)
        : lo(std::min(first, second)), hi(std::max(first, second)), span(std::max<int64_t>(hi - lo, 1)) {}
    int clamp(int64_t value) const { return int(std::min(std::max(value, lo), hi)); }
};

Color spinner_face(bool held, bool is_hot) {
    return gui::pick(gui::kSpinnerFace, held, is_hot);
}

constexpr double kPi = 3.14159265358979323846;

// Point at `radius` from the centre in direction `deg` (0 up, clockwise), truncated toward zero.
int64_t polar_dx(double radius, double deg) {
    return int64_t(std::trunc(radius * std::sin(deg * kPi / 180.0)));
}
int64_t polar_dy(double radius, double deg) {
    return int64_t(std::trunc(radius * std::cos(deg * kPi / 180.0)));
}

}  // namespace

bool Vandrel::slider(int x32, int y32, int w32, int value, int min_val, int max_val, int* value_out) {
    const int64_t x = x32, y = y32, w = w32;
    if (value_out) *value_out = value;
    if (w < 1) return false;
    const Range range(min_val, max_val);
    const int64_t thumb = gui::kSliderThumbSize, inset = gui::kSliderTrackInset;
    const int64_t len = std::max<int64_t>(w - thumb, 1);
    const uint32_t id = widget_id(gui::kTagSlider, x, y, w, thumb, "slider");
    bool is_hot = false;
    const bool dragging = drag_begin(id, x, y, w, thumb, &is_hot);
    bool changed = false;
    if (dragging) {
        // The pointer sets the value at the thumb's centre, wherever the pointer has gone.
        const int64_t travel = std::min<int64_t>(std::max<int64_t>(get_world_mouse_x() - x - inset, 0), len);
        const int picked = range.clamp(range.lo + range.span * travel / len);
        if (picked != value) {
            value = picked;
            changed = true;
        }
    }

    const int64_t track_y = y + gui::kSliderTrackTop;
    canvas().fill_rect(x + inset, track_y, len, gui::kSliderTrackHeight, gui::kSliderTrackColor);
    canvas().draw_rect(x + inset, track_y, len, gui::kSliderTrackHeight, gui::kSliderTrackBorderColor);
    int64_t tx = x + len * (int64_t(value) - range.lo) / range.span;
    if (tx < x) tx = x;
    if (tx > x + w - thumb) tx = x + w - thumb;
    draw_bevel(tx, y, thumb, thumb, gui::pick(gui::kSliderThumb, dragging, is_hot), dragging);

    drag_end(id);
    if (value_out) *value_out = value;
    return changed;
}

bool Vandrel::knob(int x32, int y32, int size32, int value, int min_val, int max_val, int* value_out) {
    const int64_t x = x32, y = y32, size = size32;
    if (value_out) *value_out = value;
    if (size <= 0) return false;
    const Range range(min_val, max_val);
    const int64_t r = size < 2 * gui::kKnobMinRadius ? gui::kKnobMinRadius : size >> 1;
    const int64_t cx = x + (size >> 1), cy = y + (size >> 1);
    const uint32_t id = widget_id(gui::kTagKnob, x, y, size, size, "knob");
    bool is_hot = false;
    const bool dragging = drag_begin(id, x, y, size, size, &is_hot);
    bool changed = false;
    if (dragging) {
        // Vertical and absolute: size pixels below the centre is lo, size pixels above is hi.
        const int64_t full = size * 2;
        const int64_t travel = std::min<int64_t>(std::max<int64_t>(cy + size - get_world_mouse_y(), 0), full);
        // span * t reaches 2^64 for the widest range on the largest knob.
        const int picked = range.clamp(range.lo + int64_t(__int128(range.span) * travel / full));
        if (picked != value) {
            value = picked;
            changed = true;
        }
    }

    const Color body = gui::pick(gui::kKnobBody, dragging, is_hot);
    const Color ring = gui::pick(gui::kKnobRing, dragging, is_hot);
    canvas().fill_ellipse(cx, cy, r, r, body);
    canvas().draw_circle(cx, cy, r, ring);
    canvas().draw_circle(cx, cy, r - 1, ring + gui::kKnobInnerRingLift);

    // A value outside the range points past the end marks rather than being pinned to them.
    constexpr double kHalfSweep = gui::kKnobSweepDegrees / 2;
    const double angle =
        double(int64_t(value) - range.lo) / double(range.span) * gui::kKnobSweepDegrees - kHalfSweep;
    const int64_t needle = r - gui::kKnobNeedleShort;
    canvas().draw_line(cx, cy, cx + polar_dx(needle, angle), cy - polar_dy(needle, angle), gui::kWhite);
    const int64_t mark_from = r + gui::kKnobEndMarkFrom, mark_to = r + gui::kKnobEndMarkTo;
    for (double end : {-kHalfSweep, kHalfSweep}) {
        canvas().draw_line(cx + polar_dx(mark_from, end), cy - polar_dy(mark_from, end),
                           cx + polar_dx(mark_to, end), cy - polar_dy(mark_to, end), gui::kDimTextColor);
    }

    drag_end(id);
    if (value_out) *value_out = value;
    return changed;
}

bool Vandrel::spinner(int x32, int y32, int w32, int value, int min_val, int max_val, int step,
                      int* value_out) {
    const int64_t x = x32, y = y32, w = w32;
    if (value_out) *value_out = value;
    if (w <= 0) return false;
    const Range range(min_val, max_val);
    const int64_t side = gui::kSpinnerButtonSize;
    const int64_t fw = std::max<int64_t>(w - 2 * side, gui::kSpinnerMinFieldWidth);
    const int64_t field_x = x + side, plus_x = field_x + fw;
    const uint32_t minus_id = widget_id(gui::kTagSpinner, x, y, side, side, "-");
    const uint32_t plus_id = widget_id(gui::kTagSpinner, plus_x, y, side, side, "+");
    bool minus_held = false, minus_clicked = false, plus_held = false, plus_clicked = false;
    bool minus_hot = false, plus_hot = false;
    press_release(minus_id, x, y, side, side, &minus_held, &minus_clicked, &minus_hot);
    press_release(plus_id, plus_x, y, side, side, &plus_held, &plus_clicked, &plus_hot);

    // The glyphs stay put while a button is held.
    constexpr int kBar = gui::kSpinnerGlyphThickness, kMiddle = gui::kSpinnerGlyphMiddle;
    draw_bevel(x, y, side, side, spinner_face(minus_held, minus_hot), minus_held);
    canvas().fill_rect(x + gui::kSpinnerMinusInset, y + kMiddle, gui::kSpinnerMinusLength, kBar, gui::kWhite);
    draw_bevel(plus_x, y, side, side, spinner_face(plus_held, plus_hot), plus_held);
    canvas().fill_rect(plus_x + gui::kSpinnerPlusInset, y + kMiddle, gui::kSpinnerPlusLength, kBar,
                       gui::kWhite);
    canvas().fill_rect(plus_x + kMiddle, y + gui::kSpinnerPlusInset, kBar, gui::kSpinnerPlusLength,
                       gui::kWhite);

    canvas().fill_rect(field_x, y, fw, side, gui::kFieldColor);
    canvas().draw_rect(field_x, y, fw, side, gui::kFieldBorderColor);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    int tw = 0, th = 0;
    text_extent(buf, &tw, &th);
    draw_shadowed_text(field_x + (fw - tw) / 2, y + gui::kSpinnerTextTop, buf, gui::kWhite,
                       gui::kTextShadowColor);

    // Each direction clamps only against its own bound, so an out-of-range value walks back in.
    const int64_t step_size = step <= 0 ? 1 : step;
    int next = value;
    if (minus_clicked) next = int(std::max(int64_t(next) - step_size, range.lo));
    if (plus_clicked) next = int(std::min(int64_t(next) + step_size, range.hi));
    const bool changed = next != value;
    if (value_out) *value_out = next;
    return changed;
}

bool Vandrel::color_picker(int x32, int y32, const std::vector<Color>& colors, int selected_index,
                           int* selected_out) {
    const int64_t x = x32, y = y32;
    if (selected_out) *selected_out = selected_index;
    if (colors.empty()) return false;
    const int64_t count = int64_t(colors.size());
    const int64_t columns = gui::kSwatchColumns, pitch = gui::kSwatchPitch, swatch = gui::kSwatchSize;
    const int64_t margin = gui::kSwatchMargin;
    const int64_t panel_h = (count + columns - 1) / columns * pitch + margin;
    canvas().fill_rect(x, y, gui::kColorPickerWidth, panel_h, gui::kListColor);
    draw_frame(x, y, gui::kColorPickerWidth, panel_h);

    bool changed = false;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t sx = x + margin + pitch * (i % columns);
        const int64_t sy = y + margin + pitch * (i / columns);
        canvas().fill_rect(sx, sy, swatch, swatch, colors[size_t(i)]);
        // Compared with the running choice: after a press, later swatches see the new one.
        // The chosen swatch gets a ring around it, a hot one a ring on its own edge.
        if (i == selected_index) {
            canvas().draw_rect(sx - 1, sy - 1, swatch + 2, swatch + 2, gui::kWhite);
        } else if (hot(sx, sy, swatch, swatch)) {
            canvas().draw_rect(sx, sy, swatch, swatch, gui::kWhite);
            if (left_pressed()) {
                selected_index = int(i);
                changed = true;
            }
        }
    }
    if (selected_out) *selected_out = selected_index;
    return changed;
}
