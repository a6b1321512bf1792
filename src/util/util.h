// Small stateless helpers for games: a random integer in a range, distances and overlap tests.
// Module-level functions; they need no engine object.
#pragma once

#include <cstdint>

// A pseudo-random integer from rand() between the two bounds, both included, in either order.
// Every pair of 32-bit bounds works, the full int range included.
int random(int min_val, int max_val);
// Euclidean distance between two points, in single precision.
float distance(int x1, int y1, int x2, int y2);
// The rectangles share at least one pixel; touching edges do not count. Sizes are not validated.
bool rect_overlap(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);
// The circles overlap or touch.
bool circle_overlap(int cx1, int cy1, int r1, int cx2, int cy2, int r2);
// Left and top edges are inside the rectangle, right and bottom edges are not.
bool point_in_rect(int px, int py, int x, int y, int w, int h);

// True when path has a "." followed by at least one character and the text after its last "."
// equals ext, ASCII letters compared without regard to case; false when either is missing or ext
// is empty. Used by the music decoder check and the font-file test.
bool has_extension(const char* path, const char* ext);

// Internal helpers shared by the subsystems.

// Division rounding toward minus infinity (so that pixel -1 lies in cell -1, not cell 0); b != 0.
inline int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Little- and big-endian reads of file headers.
inline uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
inline uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A UTF-8 continuation byte (10xxxxxx): text is never cut just before one.
inline bool is_utf8_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// True when path names a regular file (after following links). Loaders refuse everything else:
// a device such as /dev/zero or a pipe never ends, and a directory never reads.
bool is_regular_file(const char* path);
