// The widgets' look in one table: every colour a widget draws with, the amounts by which faces are
// lightened and darkened, and the one rule that picks a part's idle, hot or active look. Widget
// bodies name these; none writes a colour of its own. Internal to src/gui.
#pragma once

#include "core/constants.h"

namespace vandrel::gui {

// The looks of one part of a control. `active` is the strongest state the part has: held by the
// pointer, or, where the part has no pressed look, focused or chosen.
struct Looks {
    Color idle;
    Color hot;
    Color active;
};

// The one rule: active wins over hot, hot over idle.
constexpr Color pick(const Looks& looks, bool active, bool is_hot) {
    return active ? looks.active : is_hot ? looks.hot : looks.idle;
}
// Parts that only react to the pointer passing over them.
constexpr Color pick(const Looks& looks, bool is_hot) {
    return is_hot ? looks.hot : looks.idle;
}

// ---- Shared colours -----------------------------------------------------------------------------
constexpr Color kWhite = 0xFFFFFFFF;
constexpr Color kBlack = 0xFF000000;
constexpr Color kFrameColor = 0xFF545E78;            // outlines of panels, lists, tabs, menus, bars
constexpr Color kDimTextColor = 0xFFCCCCCC;          // text of an item that is neither hot nor chosen
constexpr Color kTextShadowColor = 0xA0000000;       // shadow under white widget text
constexpr Color kLightTextShadowColor = 0x70FFFFFF;  // shadow under black text on a light face
constexpr Color kFieldColor = 0xFF1C202C;            // text field and spinner field background
constexpr Color kFieldBorderColor = 0xFF3C4250;      // idle field outline; dark separator line
constexpr Color kAccentColor = 0xFF5A8CDC;           // focused field outline; selected tab stripe
constexpr Color kListColor = 0xFF202430;             // list box and colour picker background
constexpr Color kPopupColor = 0xFF2A3042;            // open dropdown list and menu background
constexpr Color kDropShadowColor = 0x64000000;       // shadow under tooltips and menus

// ---- Face arithmetic -----------------------------------------------------------------------------
// A push button's face is the script's colour darkened while held, lightened while hot; a toggled
// button rests darkened. Bevel edges are the face lightened and darkened by the outer and inner
// amounts (the radio rings use the outer one too).
constexpr int kPushHeldDarken = 36;
constexpr int kPushHotLighten = 46;
constexpr int kToggledDarken = 24;
constexpr int kBevelOuter = 112;
constexpr int kBevelInner = 56;
constexpr int kLabelBorderLighten = 30;
constexpr int kProgressShineLighten = 60;

// ---- Per widget ----------------------------------------------------------------------------------
constexpr Looks kCheckFace = {0xFFB6B6B6, 0xFFBFBFBF, 0xFFAAAAAA};  // checkbox and radio mark
constexpr Looks kCheckTick = {0xFF444444, kBlack, kBlack};          // tick and radio dot
constexpr Color kSeparatorLightColor = 0xFF6E768C;  // under or beside a kFieldBorderColor line
constexpr Color kTooltipColor = 0xFFFFFFE1;
constexpr Color kTooltipBorderColor = 0xFF787850;
constexpr Color kProgressTrackColor = 0xFF282C38;

constexpr Color kFocusedFieldColor = 0xFF242C44;
constexpr Looks kFieldBorder = {kFieldBorderColor, 0xFF646E8C, kAccentColor};  // active: focused

constexpr Color kSliderTrackColor = 0xFF50505A;
constexpr Color kSliderTrackBorderColor = 0xFF32323C;
constexpr Looks kSliderThumb = {0xFFC8C8D2, 0xFFCECED7, 0xFFBDBDC6};
constexpr Looks kKnobBody = {0xFF8C94AA, 0xFF969EB2, 0xFF8C94A6};
constexpr Looks kKnobRing = {0xFF606574, 0xFF666C7A, 0xFF606571};
constexpr Color kKnobInnerRingLift = 0x505050;  // added to the outer ring's colour
constexpr Looks kSpinnerFace = {0xFF78788C, 0xFF88889A, 0xFF797989};

constexpr Looks kDropdownHead = {0xFF3C445A, 0xFF4B5266, 0xFF4B5266};
constexpr Looks kDropdownArrowBox = {0xFF373E52, 0xFF454B5E, 0xFF454B5E};
constexpr Color kDropdownHotRowColor = 0xFF4664A0;
constexpr Color kDropdownChosenRowColor = 0xFF34508C;
constexpr Color kListChosenRowColor = 0xFF3C508C;
constexpr Color kListHotRowColor = 0xFF30384E;
constexpr Color kScrollBarColor = 0xFF7882A0;
constexpr Color kMenuHotRowColor = 0xFF465A96;
constexpr Looks kItemText = {kDimTextColor, kWhite, kWhite};  // rows and labels; active: chosen

constexpr Color kTabPageColor = 0xFF303A52;  // a tab panel's page and its chosen tab
constexpr Looks kTab = {0xFF262C3E, 0xFF3A4460, 0xFF353E58};
constexpr Looks kChosenTab = {kTabPageColor, kTabPageColor, 0xFF2C354B};
constexpr Looks kTabText = {0xFF888888, kDimTextColor, kWhite};  // active: chosen
constexpr Color kTabTextShadowColor = 0x78000000;
constexpr Looks kHeader = {0xFF323A4E, 0xFF42495B, 0xFF3C4353};  // collapsible header

}  // namespace vandrel::gui
