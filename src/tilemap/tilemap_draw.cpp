// Drawing tilemaps.
#include <algorithm>
#include <cstring>

#include "engine.h"

// Draws the map with cell (0, 0) at (x, y). Clips to ClipRect. Only cells meeting the clip are
// visited, so the cost follows the visible area, not the map's size. With flags 0 (or only flip
// bits, which tiles ignore) tile rows are copied raw as blocks; SPRITE_COLORKEY or SPRITE_ALPHA
// sends each tile through the region blit and its pixel rule.
void Vandrel::draw_tilemap(int map_id, int x, int y, int flags) {
    const TilemapSlot* map = live_tilemap(map_id);
    if (!map || map->tileset_id < 0 || !framebuffer) return;
    const SpriteSlot* tileset = live_sprite(map->tileset_id);
    const int64_t T = map->tile_size;
    if (!tileset || T <= 0 || clip.w < 1 || clip.h < 1) return;
    const int64_t set_cols = tileset->width / T, set_rows = tileset->height / T;
    if (set_cols <= 0 || set_rows <= 0) return;
    const int64_t tile_count = set_cols * set_rows;

    const int64_t cx = clip.x, cy = clip.y, cw = clip.w, ch = clip.h;
    // Truncating division, as the visible range is defined; cells just outside it are still cut
    // pixel by pixel below, so the picture equals drawing every tile with clipping.
    const int64_t c0 = std::max<int64_t>(0, (cx - x) / T);
    const int64_t c1 = std::min<int64_t>(map->cols, (cx + cw - x - 1) / T + 1);
    const int64_t r0 = std::max<int64_t>(0, (cy - y) / T);
    const int64_t r1 = std::min<int64_t>(map->rows, (cy + ch - y - 1) / T + 1);
    if (c0 >= c1 || r0 >= r1) return;

    const bool through_blit = (flags & (4 | 8)) != 0;
    for (int64_t row = r0; row < r1; ++row) {
        const int32_t* cells = map->tiles.get() + row * map->cols;
        const int64_t sy = y + row * T;
        // Vertical span of this tile row inside the clip, in tile coordinates.
        const int64_t k0 = std::max<int64_t>(0, cy - sy), k1 = std::min<int64_t>(T, cy + ch - sy);
        for (int64_t col = c0; col < c1; ++col) {
            const int64_t id = cells[col];
            if (id < 0 || id >= tile_count) continue;
            const int64_t sx = x + col * T;
            const int64_t tx = (id % set_cols) * T, ty = (id / set_cols) * T;
            if (through_blit) {
                draw_sprite_region_ex(map->tileset_id, int(sx), int(sy), int(tx), int(ty), int(T), int(T),
                                      flags & 12);
                continue;
            }
            const int64_t s0 = std::max<int64_t>(0, cx - sx), s1 = std::min<int64_t>(T, cx + cw - sx);
            if (s0 >= s1 || k0 >= k1) continue;
            const size_t bytes = size_t(s1 - s0) * sizeof(Color);
            const Color* src = tileset->pixels.get() + (ty + k0) * tileset->width + tx + s0;
            Color* dst = framebuffer.get() + (sy + k0) * width + sx + s0;
            for (int64_t k = k0; k < k1; ++k, src += tileset->width, dst += width)
                std::memcpy(dst, src, bytes);
        }
    }
}
