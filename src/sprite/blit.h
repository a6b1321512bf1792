// The three sprite blitters over any canvas. Each clips to the canvas's clip and treats every
// source pixel by the sprite pixel rule: with SPRITE_COLORKEY a pixel equal to the sprite's colour
// key is skipped, with SPRITE_ALPHA it is blended, otherwise it is stored raw with its alpha byte.
// Flip flags mirror the source region. Internal to the sprite and tilemap code.
#pragma once

#include <cstdint>

#include "draw/canvas.h"
#include "engine.h"

namespace vandrel {

// The region (sx, sy, sw, sh) of the sprite with its top-left corner at (x, y), unscaled.
void blit_region(const Canvas& target, const SpriteSlot& sprite, int64_t x, int64_t y, int sx, int sy, int sw,
                 int sh, int flags);
// The region stretched to w x h at (x, y), nearest neighbour.
void blit_scaled(const Canvas& target, const SpriteSlot& sprite, int x, int y, int sx, int sy, int sw, int sh,
                 int w, int h, int flags);
// The region turned by angle_deg (clockwise on screen) about (cx, cy), nearest neighbour.
void blit_rotated(const Canvas& target, const SpriteSlot& sprite, int cx, int cy, int sx, int sy, int sw,
                  int sh, double angle_deg, int flags);

}  // namespace vandrel
