// Constants shared by the widgets: kind tags for ids and the layout metrics of the built-in font;
// their colours are in gui/style.h. Internal to src/gui.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine.h"
#include "gui/style.h"

namespace vandrel::gui {

// Kind tags: four letters, most significant byte first, so that two kinds of widget with the same
// rectangle and label still get different ids. The values are part of every id, so they never change.
constexpr uint32_t kind_tag(const char (&letters)[5]) {
    return uint32_t(uint8_t(letters[0])) << 24 | uint32_t(uint8_t(letters[1])) << 16 |
           uint32_t(uint8_t(letters[2])) << 8 | uint32_t(uint8_t(letters[3]));
}
constexpr uint32_t kTagButton = kind_tag("BTN1");
constexpr uint32_t kTagCheckbox = kind_tag("CHK1");
constexpr uint32_t kTagRadio = kind_tag("RDO1");
constexpr uint32_t kTagToggle = kind_tag("TGB1");
constexpr uint32_t kTagImageButton = kind_tag("IMG1");
constexpr uint32_t kTagSlider = kind_tag("SLD1");
constexpr uint32_t kTagSpinner = kind_tag("SPN1");
constexpr uint32_t kTagKnob = kind_tag("KNB1");
constexpr uint32_t kTagTextInput = kind_tag("TXI1");
constexpr uint32_t kTagDropdown = kind_tag("DRO1");
constexpr uint32_t kTagCollapsible = kind_tag("COL1");
constexpr uint32_t kTagTabBar = kind_tag("TAB1");
constexpr uint32_t kTagTabPanel = kind_tag("TPL1");
static_assert(kTagButton == 0x42544E31 && kTagTabPanel == 0x54504C31);

// Built-in font metrics the layouts rely on.
constexpr int kGlyphWidth = 8;
constexpr int kLineHeight = 10;

// Widgets widen their int32 positions and sizes to 64 bits on entry and draw through the canvas
// (draw/canvas.h), whose writers take 64-bit coordinates, so that a part placed at x + w - 1 or
// y + 24 + 18 * n is drawn where it is, whatever int32 values the script passed. Results handed
// back as int are clamped.
inline int32_t clamp_i32(int64_t value) {
    return int32_t(std::min<int64_t>(std::max<int64_t>(value, INT32_MIN), INT32_MAX));
}

inline bool has_text(const char* text) {
    return text != nullptr && text[0] != '\0';
}

}  // namespace vandrel::gui
