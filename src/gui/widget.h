// Constants shared by the widgets: kind tags for ids, the common style colours and the layout
// metrics of the built-in font. Internal to src/gui.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine.h"

namespace gui {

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

constexpr Color kFrameColor = 0xFF545E78;        // outlines of panels, lists, tabs, menus, bars
constexpr Color kDimTextColor = 0xFFCCCCCC;      // text of an item that is neither hot nor chosen
constexpr Color kTextShadowColor = 0xA0000000;   // shadow under white widget text
constexpr Color kFieldColor = 0xFF1C202C;        // text field and spinner field background
constexpr Color kFieldBorderColor = 0xFF3C4250;  // idle field outline; dark separator line
constexpr Color kAccentColor = 0xFF5A8CDC;       // focused field outline; selected tab stripe
constexpr Color kListColor = 0xFF202430;         // list box and colour picker background
constexpr Color kPopupColor = 0xFF2A3042;        // open dropdown list and menu background
constexpr Color kDropShadowColor = 0x64000000;   // shadow under tooltips and menus
constexpr Color kWhite = 0xFFFFFFFF;
constexpr Color kBlack = 0xFF000000;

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

}  // namespace gui
