// The physical-key table behind the KEY_* codes, shared with the unit tests.
#pragma once

#include <cstdint>

constexpr int kFirstScancode = 4;
constexpr int kScancodeTableSize = 226;  // scancodes 4..229
extern const int8_t kScancodeToKey[kScancodeTableSize];
