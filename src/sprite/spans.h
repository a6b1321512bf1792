// Runs of sprite pixels that need no per-pixel work: a colour-keyed or translucent sprite is mostly
// whole stretches of pixels the rule leaves alone (the key, alpha 0) or stores as they are (alpha
// 255, or anything but the key). Each row of a sprite is cut, once per pixel rule, into spans that
// are copied raw and spans that go through the rule's row kernel; the stretches in between are
// skipped. The cut is made the first time a row is drawn with that rule and kept on the sprite
// until its pixels or its key change.
//
// Only a cut that cannot change a pixel is made: every span is either pixels that the rule stores
// raw, or pixels handed to the exact per-pixel kernel, so drawing through spans gives the same bits
// as applying the rule pixel by pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine.h"
#include "sprite/key_rows.h"

// The spans of one pixel rule, row by row.
struct RuleSpans {
    Color key = 0;                        // the key the rows were cut for (rules with a key)
    std::vector<std::vector<Span>> rows;  // sprite row -> spans, ascending
    std::vector<uint8_t> cut;             // sprite row -> whether rows[y] is up to date
    size_t uncut = 0;                     // rows whose `cut` is 0: none, and a draw checks no row
};

struct SpanCache {
    const Color* pixels = nullptr;  // the pixel block the spans describe
    int32_t width = 0, height = 0;
    RuleSpans rules[3];  // SPRITE_COLORKEY, SPRITE_ALPHA, both
};

// Drops the cuts of row y alone: for writers that change pixels of one row (writers that replace or
// rewrite the block call SpriteSlot::pixels_changed).
void sprite_row_changed(SpriteSlot& sprite, int64_t y);

// Draws `rows` rows of the sprite with `rule` (SPRITE_COLORKEY, SPRITE_ALPHA or both), not
// mirrored left to right: destination row r starts at dst + r * dst_stride and shows columns
// [col, col + n) of sprite row first_row + r * row_step (row_step is 1, or -1 for a region mirrored
// top to bottom). All of those pixels must lie inside the sprite. False, drawing nothing, when the
// spans cannot be had (memory is short); the caller then draws through the row kernels.
bool draw_spans(const SpriteSlot& sprite, int rule, Color* dst, ptrdiff_t dst_stride, int64_t first_row,
                int row_step, size_t rows, int64_t col, size_t n);
