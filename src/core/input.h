// The physical-key table behind the KEY_* codes, shared with the unit tests, and what update's
// event pump saw of keys and buttons.
#pragma once

#include <cstdint>

constexpr int kFirstScancode = 4;
constexpr int kScancodeTableSize = 226;  // scancodes 4..229
extern const int8_t kScancodeToKey[kScancodeTableSize];
constexpr int kScancodeLimit = kFirstScancode + kScancodeTableSize;  // state arrays cover 0..229

// Where the events of one update left each key and button, starting from the state the previous
// update left. For the keys and buttons that had events the snapshot takes this over the platform's
// state arrays, which agree with it for real devices but know nothing of events pushed into the
// queue.
struct InputTrail {
    uint8_t scancodes[kScancodeLimit] = {};
    bool scancode_seen[kScancodeLimit] = {};
    uint8_t buttons[3] = {};  // left, right, middle
    bool button_seen[3] = {};
};

// A code with two physical keys (both Shifts, both Ctrls, both Enters) is down while either is.
inline bool code_held(const uint8_t* scancodes, int code) {
    for (int i = 0; i < kScancodeTableSize; ++i) {
        if (kScancodeToKey[i] == code && scancodes[kFirstScancode + i]) return true;
    }
    return false;
}

// Presses beyond one a frame wait for later updates, at most this many; more are dropped rather
// than shown long after the burst (an auto-clicker, a tool sending a hundred clicks at once).
constexpr uint8_t kMaxQueuedPresses = 16;

inline void queue_press(uint8_t& queued) {
    if (queued < kMaxQueuedPresses) ++queued;
}
