// The one-line text field: focus by pressing it, typing from the key snapshot one character per
// frame, Backspace, and a caret that blinks with the frame counter.
//
// The field works on UTF-8 bytes but never splits a character: text handed back to the script
// must decode, or a name with an accent would make the widget call raise.
#include <cstring>

#include "draw/canvas.h"
#include "engine.h"
#include "gui/widget.h"
#include "util/util.h"

namespace gui = vandrel::gui;

namespace {

constexpr size_t kMaxTextBytes = 255;

// Copies at most 255 bytes of `src` into the 256-byte `dst`, cutting before a character that
// would not fit whole. Returns the length. Never reads past the 256th byte of `src`.
size_t copy_field_text(const char* src, char* dst) {
    if (!src) {
        dst[0] = '\0';
        return 0;
    }
    size_t len = 0;
    while (len < kMaxTextBytes && src[len] != '\0') ++len;
    if (len == kMaxTextBytes && src[len] != '\0') {
        // src[len] is the first byte left out; if it continues a character, that character
        // started inside the kept part and goes too.
        while (len > 0 && is_utf8_continuation(src[len])) --len;
    }
    std::memmove(dst, src, len);  // the caller may hand the same buffer in and out
    dst[len] = '\0';
    return len;
}

// The byte a key produces, or 0. Letters and digits type their own code (Shift is not read, so
// letters are capitals); the keypad operators type their signs; arrows and function keys share
// codes with punctuation and lower-case letters but are not characters and type nothing.
char key_character(int code) {
    if (code == vandrel::kKeySubtract) return '-';
    if (code == vandrel::kKeyAdd) return '+';
    if (code >= vandrel::kKeyLeft && code <= vandrel::kKeyDown) return 0;
    if (code >= vandrel::kKeyF1 && code <= vandrel::kKeyF12) return 0;
    return char(code);
}

}  // namespace

bool Vandrel::text_input(int x32, int y32, int w32, const char* buffer, bool focused, char* text_out,
                         bool* focused_out) {
    const int64_t x = x32, y = y32, w = w32;
    char scratch[kMaxTextBytes + 1];
    char* text = text_out ? text_out : scratch;
    size_t len = copy_field_text(buffer, text);
    if (focused_out) *focused_out = focused;
    if (w <= 0) return false;

    const int64_t h = gui::kFieldHeight;
    const uint32_t id = widget_id(gui::kTagTextInput, x, y, w, h, "textinput");
    const bool is_hot = hot(x, y, w, h);
    if (left_pressed()) {
        if (is_hot && !focused) {
            focused = true;
            focused_field_id = id;
            caret_index = int32_t(len);
        } else if (!is_hot && focused_field_id == id) {
            focused = false;
            focused_field_id = 0;
            caret_index = 0;
        }
    }

    bool changed = false;
    if (focused && focused_field_id == id) {
        // Only the lowest key that went down this frame types: no repeat, one character per frame.
        for (int code = vandrel::kKeySpace; code <= 126; ++code) {
            if (!is_key_pressed(code)) continue;
            const char typed = key_character(code);
            if (typed == 0) continue;
            if (len < kMaxTextBytes) {
                text[len++] = typed;
                text[len] = '\0';
                caret_index = int32_t(len);
                changed = true;
            }
            break;
        }
        // Backspace acts on the text as this frame left it, so a key and Backspace together cancel
        // out, and it removes the whole last character.
        if (is_key_pressed(vandrel::kKeyBack) && len > 0) {
            --len;
            while (len > 0 && is_utf8_continuation(text[len])) --len;
            text[len] = '\0';
            caret_index = int32_t(len);
            changed = true;
        }
    }

    const int64_t text_x = x + gui::kFieldTextInset, text_y = y + gui::kFieldTextTop;
    canvas().fill_rect(x, y, w, h, focused ? gui::kFocusedFieldColor : gui::kFieldColor);
    canvas().draw_rect(x, y, w, h, gui::pick(gui::kFieldBorder, focused, is_hot));
    if (text[0] != '\0') canvas().draw_text(text_x, text_y, text, gui::kWhite);
    // Visible for a number of frames, then hidden for as many. The caret follows caret_index rather
    // than the text, so a field whose flag is still set shows the caret of whichever field owns the
    // focus.
    if (focused && (frame_counter / gui::kCaretBlinkFrames) % 2 == 0) {
        const int64_t cx =
            std::min(text_x + int64_t(gui::kGlyphWidth) * caret_index, x + w - gui::kCaretRightMargin);
        canvas().fill_rect(cx, text_y, 1, gui::kCaretHeight, gui::kWhite);
    }

    if (focused_out) *focused_out = focused;
    return changed;
}
