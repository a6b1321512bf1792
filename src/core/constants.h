// Numbers that more than one part of the library must agree on: key codes, mouse buttons, message
// box choices, the gamepad layout, sprite flags, size limits, the default colour key and the mixer's
// format. Each is written here once; the engine, the widgets and the module's constants all read
// them from here.
// Free of SDL so that tests, tools and the bindings can include it alone.
#pragma once

#include <cstddef>
#include <cstdint>

// 0xAARRGGBB; in memory the bytes are B, G, R, A, which is SDL_PIXELFORMAT_ARGB8888.
using Color = uint32_t;

namespace vandrel {

// ---- Key codes ---------------------------------------------------------------------------------
// In the style of desktop virtual-key codes: letters and digits are their upper-case ASCII
// characters. The key state arrays have kKeyStates entries and queries use a code's low bits.
constexpr int kKeyStates = 512;
constexpr int kKeyIndexMask = kKeyStates - 1;

constexpr int kKeyBack = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeySubtract = 109;  // keypad minus
constexpr int kKeyAdd = 110;       // keypad plus
constexpr int kKeyF1 = 112;
constexpr int kKeyF12 = 123;

// Letters 'A'..'Z' and digits '0'..'9' are their own codes; F1..F12 are consecutive.
constexpr int key_letter(char upper) {
    return upper;
}
constexpr int key_digit(char digit) {
    return digit;
}
constexpr int key_function(int n) {
    return kKeyF1 + n - 1;
}

// ---- Mouse buttons and message boxes -------------------------------------------------------------
constexpr int kMouseLeft = 0;
constexpr int kMouseRight = 1;
constexpr int kMouseMiddle = 2;
constexpr int kMouseButtons = 3;

constexpr int kMessageBoxOk = 0;     // one OK button
constexpr int kMessageBoxYesNo = 1;  // Yes and No
constexpr int kMessageResultOk = 1;
constexpr int kMessageResultYes = 2;
constexpr int kMessageResultNo = 3;

// ---- Gamepads ----------------------------------------------------------------------------------
// Pads are numbered 0 to kMaxPads - 1. Buttons in SDL's game-controller order (the browser's
// standard mapping numbers them otherwise, so a page translates): A, B, X, Y, back, guide, start, left stick,
// right stick, left shoulder, right shoulder, d-pad up, down, left, right. Axes: left stick x, y, right stick
// x, y (sticks -1 to 1, y growing downwards as on the screen), left trigger, right trigger (0 to 1).
constexpr int kMaxPads = 8;
constexpr int kPadButtons = 15;
constexpr int kPadAxes = 6;
constexpr int kFirstTriggerAxis = 4;

// ---- Sprites -----------------------------------------------------------------------------------
constexpr int kSpriteFlipH = 1;
constexpr int kSpriteFlipV = 2;
constexpr int kSpriteColorKey = 4;
constexpr int kSpriteAlpha = 8;
// The flags that change how each pixel is stored (as opposed to where it goes).
constexpr int kSpritePixelRule = kSpriteColorKey | kSpriteAlpha;

constexpr Color kDefaultColorKey = 0xFFFF00FF;

// ---- Size limits -------------------------------------------------------------------------------
// Largest side of a framebuffer or a sprite, in pixels.
constexpr int32_t kMaxImageSide = 16384;
// Largest side of a tilemap, in cells.
constexpr int32_t kMaxMapSide = 4096;

// ---- The software mixer's format -----------------------------------------------------------------
// 44100 Hz, signed 16-bit little-endian, stereo; the callback mixes at most kMixBlockSamples
// samples (not frames) per pass.
constexpr uint32_t kMixRate = 44100;
constexpr int kMixChannels = 2;
constexpr size_t kMixBlockSamples = 4096;

}  // namespace vandrel
