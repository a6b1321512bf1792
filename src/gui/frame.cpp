// The widget frame: identity of a widget across frames, the left-button rules that turn presses into
// clicks and drags, colour arithmetic and built-in-font text measurement. Nothing here draws, so
// the interaction rules can be exercised without a framebuffer.
#include <cstdint>

#include "engine.h"
#include "gui/widget.h"

namespace gui = vandrel::gui;

namespace {

constexpr uint32_t kFnvOffset = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

// Whole words are mixed in one step, not byte by byte: ids must stay stable across releases, so
// the exact variant matters more than hash quality.
inline uint32_t mix(uint32_t hash, uint32_t word) {
    return (hash ^ word) * kFnvPrime;
}

}  // namespace

// A coordinate is hashed by its low 32 bits, which is the coordinate itself for any int32 value.
uint32_t Vandrel::widget_id(uint32_t tag, int64_t x, int64_t y, int64_t w, int64_t h, const char* label) {
    uint32_t hash = kFnvOffset;
    hash = mix(hash, tag);
    hash = mix(hash, uint32_t(x));
    hash = mix(hash, uint32_t(y));
    hash = mix(hash, uint32_t(w));
    hash = mix(hash, uint32_t(h));
    if (label) {
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(label); *p; ++p) {
            hash = mix(hash, *p);
        }
    }
    // 0 means "no widget" in active_widget_id and focused_field_id.
    return hash != 0 ? hash : tag;
}

bool Vandrel::hot(int64_t x, int64_t y, int64_t w, int64_t h) const {
    if (w <= 0 || h <= 0) return false;
    // Widgets follow the camera like everything drawn, so they are hit where they show.
    const int64_t px = get_world_mouse_x(), py = get_world_mouse_y();
    return x <= px && px < x + w && y <= py && py < y + h;
}

void Vandrel::press_release(uint32_t id, int64_t x, int64_t y, int64_t w, int64_t h, bool* held,
                            bool* clicked, bool* is_hot) {
    const bool over = hot(x, y, w, h);
    if (is_hot) *is_hot = over;
    // A release is taken before a press of the same frame: in such a frame the button went up and
    // down again, so the release ends the earlier press and the new press owns what follows. The
    // owner lets go wherever the pointer is, so a release outside cancels the click.
    const bool released_here = left_released() && active_widget_id == id;
    if (released_here) active_widget_id = 0;
    // A press takes ownership even from another widget: the last press is the one that counts.
    if (over && left_pressed()) active_widget_id = id;
    if (held) *held = over && left_down() && active_widget_id == id;
    if (clicked) *clicked = over && released_here;
}

bool Vandrel::drag_begin(uint32_t id, int64_t x, int64_t y, int64_t w, int64_t h, bool* is_hot) {
    const bool over = hot(x, y, w, h);
    if (is_hot) *is_hot = over;
    // Let go and pressed again: the earlier drag ended before this press.
    if (left_bounced() && active_widget_id == id) active_widget_id = 0;
    if (over && left_pressed()) active_widget_id = id;
    return left_down() && active_widget_id == id;
}

void Vandrel::drag_end(uint32_t id) {
    if (left_released() && !left_bounced() && active_widget_id == id) active_widget_id = 0;
}

Color Vandrel::lighten(Color color, int amount) {
    Color out = color & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int channel = int((color >> shift) & 0xFF);
        out |= Color(channel + (255 - channel) * amount / 255) << shift;
    }
    return out;
}

Color Vandrel::darken(Color color, int amount) {
    Color out = color & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int channel = int((color >> shift) & 0xFF);
        out |= Color(channel * (255 - amount) / 255) << shift;
    }
    return out;
}

// Mirrors the pen rules of draw_text: only printable ASCII advances, so bytes of non-ASCII
// characters and control codes take no room.
void Vandrel::text_extent(const char* text, int* w, int* h) {
    int64_t widest = 0, line = 0;
    int64_t lines = 1;
    if (text) {
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
            if (*p == '\n') {
                widest = std::max(widest, line);
                line = 0;
                ++lines;
            } else if (*p >= 32 && *p <= 126) {
                line += gui::kGlyphWidth;
            }
        }
    }
    widest = std::max(widest, line);
    if (w) *w = gui::clamp_i32(widest);
    if (h) *h = gui::clamp_i32(gui::kLineHeight * lines - 2);
}

void Vandrel::contrast_text_colors(Color face, Color* text, Color* shadow) {
    const int r = int((face >> 16) & 0xFF), g = int((face >> 8) & 0xFF), b = int(face & 0xFF);
    const int luminance = 299 * r + 587 * g + 114 * b;
    const bool light_face = luminance > 139999;
    if (text) *text = light_face ? gui::kBlack : gui::kWhite;
    if (shadow) *shadow = light_face ? gui::kLightTextShadowColor : gui::kTextShadowColor;
}
