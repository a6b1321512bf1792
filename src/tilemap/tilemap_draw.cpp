// Drawing tilemaps.
#include <algorithm>

#include "draw/canvas.h"
#include "engine.h"
#include "sprite/blit.h"

// Draws the map with cell (0, 0) at (x, y). Clips to ClipRect. Only cells meeting the clip are
// visited, so the cost follows the visible area, not the map's size. With flags 0 (or only flip
// bits, which tiles ignore) tiles are copied raw; SPRITE_COLORKEY or SPRITE_ALPHA sends each tile
// through the region blit and its pixel rule.
void Vandrel::draw_tilemap(int map_id, int x, int y, int flags) {
    const TilemapSlot* map = live_tilemap(map_id);
    if (!map || map->tileset_id < 0) return;
    const SpriteSlot* tileset = live_sprite(map->tileset_id);
    const vandrel::Canvas target = canvas();
    const int64_t tile = map->tile_size;
    if (!tileset || tile <= 0 || !target.ready()) return;
    const int64_t set_cols = tileset->width / tile, set_rows = tileset->height / tile;
    if (set_cols <= 0 || set_rows <= 0) return;
    const int64_t tile_count = set_cols * set_rows;

    // Truncating division, as the visible range is defined; cells just outside it are still cut
    // pixel by pixel when drawn, so the picture equals drawing every tile with clipping.
    const vandrel::Box& clip_box = target.clip;
    const int64_t first_col = std::max<int64_t>(0, (clip_box.x0 - x) / tile);
    const int64_t end_col = std::min<int64_t>(map->cols, (clip_box.x1 - x - 1) / tile + 1);
    const int64_t first_row = std::max<int64_t>(0, (clip_box.y0 - y) / tile);
    const int64_t end_row = std::min<int64_t>(map->rows, (clip_box.y1 - y - 1) / tile + 1);
    if (first_col >= end_col || first_row >= end_row) return;

    const int pixel_rule = flags & vandrel::kSpritePixelRule;
    for (int64_t row = first_row; row < end_row; ++row) {
        const int32_t* cells = map->tiles.get() + row * map->cols;
        const int64_t screen_y = y + row * tile;
        for (int64_t col = first_col; col < end_col; ++col) {
            const int64_t id = cells[col];
            if (id < 0 || id >= tile_count) continue;
            const int64_t screen_x = x + col * tile;
            const int64_t tile_x = (id % set_cols) * tile, tile_y = (id / set_cols) * tile;
            if (pixel_rule != 0) {
                vandrel::blit_region(target, *tileset, screen_x, screen_y, int(tile_x), int(tile_y),
                                     int(tile), int(tile), pixel_rule);
            } else {
                target.copy_image(tileset->pixels.get() + tile_y * tileset->width + tile_x,
                                  size_t(tileset->width), tile, tile, screen_x, screen_y);
            }
        }
    }
}
