// Constants shared by the widgets: kind tags for ids and the layout metrics of the built-in font;
// their colours are in gui/style.h. Internal to src/gui.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine.h"
#include "gui/style.h"

namespace vandrel::gui {

// Kind tags: four letters, most significant byte first, so that two kinds of widget with the same
// rectangle and label still get different ids.
constexpr uint32_t kTagButton = 0x42544E31;       // BTN1
constexpr uint32_t kTagCheckbox = 0x43484B31;     // CHK1
constexpr uint32_t kTagRadio = 0x52444F31;        // RDO1
constexpr uint32_t kTagToggle = 0x54474231;       // TGB1
constexpr uint32_t kTagImageButton = 0x494D4731;  // IMG1
constexpr uint32_t kTagSlider = 0x534C4431;       // SLD1
constexpr uint32_t kTagSpinner = 0x53504E31;      // SPN1
constexpr uint32_t kTagKnob = 0x4B4E4231;         // KNB1
constexpr uint32_t kTagTextInput = 0x54584931;    // TXI1
constexpr uint32_t kTagDropdown = 0x44524F31;     // DRO1
constexpr uint32_t kTagCollapsible = 0x434F4C31;  // COL1
constexpr uint32_t kTagTabBar = 0x54414231;       // TAB1
constexpr uint32_t kTagTabPanel = 0x54504C31;     // TPL1

// Built-in font metrics the layouts rely on.
constexpr int kGlyphWidth = 8;
constexpr int kLineHeight = 10;

// Widgets widen their int32 positions and sizes to 64 bits on entry and draw through the canvas
// (draw/canvas.h), whose writers take 64-bit coordinates, so that a part placed at x + w - 1 or
// y + 24 + 18 * n is drawn where it is, whatever int32 values the script passed. Results handed
// back as int are clamped.
inline int32_t clamp_i32(int64_t v) {
    return int32_t(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

inline bool has_text(const char* text) {
    return text != nullptr && text[0] != '\0';
}

}  // namespace vandrel::gui
