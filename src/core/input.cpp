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

namespace {

bool valid_button(int button) {
    return button >= 0 && button < kMouseButtons;
}

}  // namespace

void Vandrel::snapshot_input(const InputTrail* events) {
    int count = 0;
    const uint8_t* state = vandrel::platform::keyboard_state(&count);
    for (int scancode = kFirstScancode; scancode < kFirstScancode + kScancodeTableSize; ++scancode) {
        held_scancodes[scancode] = (state && scancode < count && state[scancode]) ? 1 : 0;
        if (events && events->scancode_seen[scancode]) held_scancodes[scancode] = events->scancodes[scancode];
    }
    std::fill(std::begin(keys), std::end(keys), 0);
    for (int scancode = kFirstScancode; scancode < kFirstScancode + kScancodeTableSize; ++scancode) {
        const int code = kScancodeToKey[scancode - kFirstScancode];
        if (code >= 0 && held_scancodes[scancode]) keys[code] = 1;
    }

    int mx = 0, my = 0;
    const uint32_t mask = vandrel::platform::mouse_state(&mx, &my);
    map_window_to_framebuffer(mx, my, width, height, window_width, window_height, aspect_locked, &mouse_x,
                              &mouse_y);
    for (int b = 0; b < kMouseButtons; ++b) {
        held_buttons[b] = (mask & (1u << b)) ? 1 : 0;
        if (events && events->button_seen[b]) held_buttons[b] = events->buttons[b];
        mouse_buttons[b] = held_buttons[b];
    }
}

// Follows one event of update's pump. A press is counted when its code or button goes from up to
// down, so a second physical key of a code already down is no press (nor is a key repeat, which the
// platform does not report).
void Vandrel::note_input_event(InputTrail& events, const vandrel::platform::Event& event) {
    using vandrel::platform::Event;
    if (event.type == Event::kKeyDown || event.type == Event::kKeyUp) {
        const int scancode = event.value;
        if (scancode < kFirstScancode || scancode >= kFirstScancode + kScancodeTableSize) return;
        const int code = kScancodeToKey[scancode - kFirstScancode];
        if (code < 0) return;
        const bool down = event.type == Event::kKeyDown;
        const bool was_down = scripted_keys[code] || code_held(events.scancodes, code);
        events.scancodes[scancode] = down ? 1 : 0;
        events.scancode_seen[scancode] = true;
        if (down && !was_down) queue_press(queued_key_presses[code]);
    } else if (event.type == Event::kButtonDown || event.type == Event::kButtonUp) {
        const int b = event.value;
        if (!valid_button(b)) return;
        const bool down = event.type == Event::kButtonDown;
        const bool was_down = scripted_buttons[b] || events.buttons[b];
        events.buttons[b] = down ? 1 : 0;
        events.button_seen[b] = true;
        if (down && !was_down) queue_press(queued_button_presses[b]);
    }
}

// One queued press shows per update, on the first update that drained it unless earlier ones
// wait. It is down for this frame even when it was let go already, so its release shows on the
// next; when the key was down at the previous update, it went up in between, and the frame shows
// that release and then the press.
void Vandrel::show_queued_presses() {
    for (int code = 0; code < kKeyStates; ++code) {
        if (queued_key_presses[code] == 0) continue;
        --queued_key_presses[code];
        bounced_keys[code] = prev_keys[code] ? 1 : 0;
        keys[code] = 1;
    }
    for (int b = 0; b < kMouseButtons; ++b) {
        if (queued_button_presses[b] == 0) continue;
        --queued_button_presses[b];
        bounced_buttons[b] = prev_mouse_buttons[b] ? 1 : 0;
        mouse_buttons[b] = 1;
    }
}

bool Vandrel::is_key_down(int key) const {
    return keys[key & vandrel::kKeyIndexMask] != 0;
}

bool Vandrel::is_key_pressed(int key) const {
    const int index = key & vandrel::kKeyIndexMask;
    return (keys[index] && !prev_keys[index]) || bounced_keys[index];
}

bool Vandrel::is_key_released(int key) const {
    const int index = key & vandrel::kKeyIndexMask;
    return (!keys[index] && prev_keys[index]) || bounced_keys[index];
}

bool Vandrel::is_mouse_down(int button) const {
    return valid_button(button) && mouse_buttons[button];
}

bool Vandrel::is_mouse_pressed(int button) const {
    return valid_button(button) &&
           ((mouse_buttons[button] && !prev_mouse_buttons[button]) || bounced_buttons[button]);
}

bool Vandrel::is_mouse_released(int button) const {
    return valid_button(button) &&
           ((!mouse_buttons[button] && prev_mouse_buttons[button]) || bounced_buttons[button]);
}
