// Keyboard and mouse snapshots, and the queries scripts and widgets make of them.
#include "input.h"

#include <algorithm>
#include <iterator>

#include "engine.h"
#include "present.h"

using namespace vandrel;

// Key code of each SDL scancode from 4 to 229 (index = scancode - 4), -1 where the scancode has no
// code. Only these physical keys are ever reported.
const int8_t kScancodeToKey[kScancodeTableSize] = {
    // 4..29: A..Z
    'A',
    'B',
    'C',
    'D',
    'E',
    'F',
    'G',
    'H',
    'I',
    'J',
    'K',
    'L',
    'M',
    'N',
    'O',
    'P',
    'Q',
    'R',
    'S',
    'T',
    'U',
    'V',
    'W',
    'X',
    'Y',
    'Z',
    // 30..39: 1..9, 0
    '1',
    '2',
    '3',
    '4',
    '5',
    '6',
    '7',
    '8',
    '9',
    '0',
    // 40 Return, 41 Escape, 42 Backspace, 43 Tab, 44 Space
    kKeyEnter,
    kKeyEscape,
    kKeyBack,
    kKeyTab,
    kKeySpace,
    // 45..57: punctuation and Caps Lock
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    // 58..69: F1..F12
    key_function(1),
    key_function(2),
    key_function(3),
    key_function(4),
    key_function(5),
    key_function(6),
    key_function(7),
    key_function(8),
    key_function(9),
    key_function(10),
    key_function(11),
    key_function(12),
    // 70..78: Print Screen .. Page Down
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    // 79 Right, 80 Left, 81 Down, 82 Up
    kKeyRight,
    kKeyLeft,
    kKeyDown,
    kKeyUp,
    // 83 Num Lock, 84 keypad /, 85 keypad *, 86 keypad -, 87 keypad +, 88 keypad Enter
    -1,
    -1,
    -1,
    kKeySubtract,
    kKeyAdd,
    kKeyEnter,
    // 89..223: keypad digits and everything else up to the modifiers
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    // 224 left Ctrl, 225 left Shift, 226 left Alt, 227 left GUI, 228 right Ctrl, 229 right Shift
    kKeyControl,
    kKeyShift,
    -1,
    -1,
    kKeyControl,
    kKeyShift,
};

void Vandrel::snapshot_input() {
    int count = 0;
    const uint8_t* state = vandrel::platform::keyboard_state(&count);
    std::fill(std::begin(keys), std::end(keys), 0);
    for (int scancode = kFirstScancode; scancode < kFirstScancode + kScancodeTableSize; ++scancode) {
        const int code = kScancodeToKey[scancode - kFirstScancode];
        if (code >= 0 && state && scancode < count && state[scancode]) keys[code] = 1;
    }

    int mx = 0, my = 0;
    const uint32_t mask = vandrel::platform::mouse_state(&mx, &my);
    map_window_to_framebuffer(mx, my, width, height, window_width, window_height, aspect_locked, &mouse_x,
                              &mouse_y);
    mouse_buttons[0] = (mask & 1u) ? 1 : 0;
    mouse_buttons[1] = (mask & 2u) ? 1 : 0;
    mouse_buttons[2] = (mask & 4u) ? 1 : 0;
}

bool Vandrel::is_key_down(int key) const {
    return keys[key & vandrel::kKeyIndexMask] != 0;
}

bool Vandrel::is_key_pressed(int key) const {
    const int index = key & vandrel::kKeyIndexMask;
    return keys[index] && !prev_keys[index];
}

bool Vandrel::is_key_released(int key) const {
    const int index = key & vandrel::kKeyIndexMask;
    return !keys[index] && prev_keys[index];
}

namespace {

bool valid_button(int button) {
    return button >= 0 && button < kMouseButtons;
}

}  // namespace

bool Vandrel::is_mouse_down(int button) const {
    return valid_button(button) && mouse_buttons[button];
}

bool Vandrel::is_mouse_pressed(int button) const {
    return valid_button(button) && mouse_buttons[button] && !prev_mouse_buttons[button];
}

bool Vandrel::is_mouse_released(int button) const {
    return valid_button(button) && !mouse_buttons[button] && prev_mouse_buttons[button];
}
