// The widgets' look in one table: every colour a widget draws with, the amounts by which faces are
// lightened and darkened, the one rule that picks a part's idle, hot or active look, and the sizes
// and insets of every widget's parts. Widget bodies name these; none writes a colour or a size of
// its own. Internal to src/gui.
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

// ---- Sizes, in pixels ----------------------------------------------------------------------------
// Offsets are from the widget's top-left corner unless a comment says otherwise. The 1-pixel
// outline and the `- 1` that finds a last column or row are geometry, not style, and stay written out.

// Shared by every face that can be pressed: its content moves right and down by this much while held.
constexpr int kPressNudge = 1;

// Checkbox and radio button: a square mark, then the text.
constexpr int kCheckMarkSize = 16;    // the mark, and the least height of the hit rectangle
constexpr int kCheckTextOffset = 22;  // from the row's left to its text
constexpr int kCheckTickInset = 4;    // from the mark's edge to the checkbox tick
constexpr int kCheckTickSize = 8;
constexpr int kRadioRadius = kCheckMarkSize / 2;  // the outer ring; the inner ring is one less
constexpr int kRadioDotRadius = 4;

// Label: where a text that does not fit starts instead of being centred.
constexpr int kLabelInsetX = 4;
constexpr int kLabelInsetY = 2;

// Tooltip: padding round the text, the drop shadow's offset, and how far above the pointer the box
// goes when it flips up at the bottom edge.
constexpr int kTooltipPadding = 4;
constexpr int kTooltipShadowOffset = 2;
constexpr int kTooltipFlipGap = 16;

// Progress bar: the lighter band along the top of the filled part.
constexpr int kProgressShineHeight = 2;

// Slider: a square thumb over a thinner track that runs between the thumb's centres at both ends.
constexpr int kSliderThumbSize = 16;  // also the height of the hit rectangle
constexpr int kSliderTrackInset = kSliderThumbSize / 2;
constexpr int kSliderTrackTop = 5;
constexpr int kSliderTrackHeight = 6;

// Knob: the needle stops short of the ring; the end marks are ticks just outside it, at the ends of
// a sweep of kKnobSweepDegrees centred on straight up.
constexpr int kKnobMinRadius = 8;    // used below a size of twice this
constexpr int kKnobNeedleShort = 4;  // from the needle's tip to the radius
constexpr int kKnobEndMarkFrom = 2;  // from the radius out to an end mark's inner end
constexpr int kKnobEndMarkTo = 5;    // and to its outer end
constexpr double kKnobSweepDegrees = 270.0;

// Spinner: a square button on each side of the value field.
constexpr int kSpinnerButtonSize = 24;  // also the widget's height
constexpr int kSpinnerMinFieldWidth = 16;
constexpr int kSpinnerTextTop = 8;
constexpr int kSpinnerGlyphThickness = 2;
constexpr int kSpinnerMinusInset = 6;  // the minus bar, from the button's left edge
constexpr int kSpinnerMinusLength = 12;
constexpr int kSpinnerPlusInset = 7;  // the plus bars, from the button's left and top edges
constexpr int kSpinnerPlusLength = 10;
constexpr int kSpinnerGlyphMiddle = 11;  // offset of both glyphs' middle bars

// Colour picker: rows of swatches on a panel that fits exactly kSwatchColumns of them.
constexpr int kSwatchColumns = 8;
constexpr int kSwatchPitch = 20;  // from one swatch to the next, across and down
constexpr int kSwatchSize = 18;
constexpr int kSwatchMargin = 2;  // from the panel's edge to the first swatch
constexpr int kColorPickerWidth = 162;
static_assert(kColorPickerWidth == kSwatchMargin + kSwatchColumns * kSwatchPitch);

// Text field: one line of text with a blinking caret.
constexpr int kFieldHeight = 24;
constexpr int kFieldTextInset = 4;  // from the left edge to the text
constexpr int kFieldTextTop = 8;    // also the caret's top
constexpr int kCaretHeight = 8;
constexpr int kCaretRightMargin = 2;   // the caret stops this far inside the right edge
constexpr int kCaretBlinkFrames = 30;  // shown for this many frames, then hidden as long

// Dropdown: a header with an arrow box at its right end, and when open a panel of rows beneath.
constexpr int kDropdownHeight = 24;
constexpr int kDropdownTextInset = 6;  // from the left edge, in the header and in every row
constexpr int kDropdownHeadTextTop = 8;
constexpr int kDropdownArrowBoxWidth = 20;
// The arrow is a triangle of rows one pixel high, widening by two pixels a row away from its tip:
// pointing up while the list is open, down while it is closed.
constexpr int kDropdownArrowRows = 6;
constexpr int kDropdownArrowTipX = 10;     // from the right edge to the tip's column
constexpr int kDropdownArrowTipOpen = 10;  // the tip's row, from the top
constexpr int kDropdownArrowTipClosed = 15;
constexpr int kDropdownRowHeight = 18;
constexpr int kDropdownRowTextTop = 5;

// List box: rows of text with a thin scroll bar along the right edge when they do not all fit.
constexpr int kListRowHeight = 20;
constexpr int kListTextInset = 6;  // from the row's left and top
constexpr int kListWheelRows = 3;  // rows scrolled per frame with wheel movement
constexpr int kScrollBarWidth = 3;
constexpr int kScrollBarRight = 5;   // from the list's right edge to the bar's left
constexpr int kScrollBarMargin = 2;  // above and below the bar's travel
constexpr int kScrollBarMinHeight = 8;

// Menu: a popup at least kMenuMinWidth wide, its rows between a top and bottom padding.
constexpr int kMenuMinWidth = 80;
constexpr int kMenuPadding = 4;    // above the first row and below the last
constexpr int kMenuTextInset = 8;  // on both sides of the widest item
constexpr int kMenuRowHeight = 22;
constexpr int kMenuTextTop = 7;  // within a row
constexpr int kMenuShadowOffset = 3;

// Tab strip of a tab bar or tab panel, and the panel's page below it.
constexpr int kTabHeight = 26;
constexpr int kTabMinWidth = 40;
constexpr int kTabStripeHeight = 3;  // the accent along the top of the chosen tab
constexpr int kTabTextInset = 4;     // where a label that does not fit starts, across and down
constexpr int kTabPageInset = 4;     // from the page's edges to the content rectangle

// Collapsible header: an arrow, pointing down while open and right while closed, then the title.
struct Triangle {
    int x0, y0, x1, y1, x2, y2;
};
constexpr int kHeaderHeight = 22;
constexpr Triangle kHeaderArrowOpen = {8, 8, 15, 8, 11, 14};
constexpr Triangle kHeaderArrowClosed = {8, 7, 13, 11, 8, 15};
constexpr int kHeaderTextLeft = 20;
constexpr int kHeaderTextTop = 7;

}  // namespace vandrel::gui
