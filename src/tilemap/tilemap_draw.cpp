// Drawing tilemaps.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "draw/canvas.h"
#include "engine.h"
#include "sprite/blit.h"

namespace {

// One band of raw tiles (a map row), drawn a frame row at a time: the writes run along the frame's
// rows instead of down as many separate columns as there are tiles, and with a tile size known here
// each tile row is a fixed-size copy the compiler inlines. `sources[k]` is where cell c0 + k's tile
// starts in the tileset, or null for an empty cell.
template <int64_t kTile>
void copy_band(const vandrel::Canvas& target, const Color* const* sources, int64_t set_width, int64_t c0,
               int64_t c1, int64_t x, int64_t band_y, int64_t tile) {
    const vandrel::Box& clip = target.clip;
    const int64_t y_begin = std::max(band_y, clip.y0), y_end = std::min(band_y + tile, clip.y1);
    for (int64_t screen_y = y_begin; screen_y < y_end; ++screen_y) {
        Color* dst = target.row(screen_y);
        const int64_t offset = (screen_y - band_y) * set_width;
        for (int64_t col = c0; col < c1; ++col) {
            const Color* source = sources[col - c0];
            if (source == nullptr) continue;
            const int64_t screen_x = x + col * tile;
            const int64_t left = std::max(screen_x, clip.x0), right = std::min(screen_x + tile, clip.x1);
            if (kTile != 0 && right - left == kTile) {
                std::memcpy(dst + left, source + offset, size_t(kTile) * sizeof(Color));
            } else if (left < right) {
                std::memcpy(dst + left, source + offset + (left - screen_x),
                            size_t(right - left) * sizeof(Color));
            }
        }
    }
}

}  // namespace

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
    const int64_t c0 = std::max<int64_t>(0, (clip_box.x0 - x) / tile);
    const int64_t c1 = std::min<int64_t>(map->cols, (clip_box.x1 - x - 1) / tile + 1);
    const int64_t r0 = std::max<int64_t>(0, (clip_box.y0 - y) / tile);
    const int64_t r1 = std::min<int64_t>(map->rows, (clip_box.y1 - y - 1) / tile + 1);
    if (c0 >= c1 || r0 >= r1) return;

    const int pixel_rule = flags & vandrel::kSpritePixelRule;
    if (pixel_rule == 0) {
        // Where each visible cell's tile starts, kept between calls like any scratch row.
        thread_local std::vector<const Color*> sources;
        try {
            if (sources.size() < size_t(c1 - c0)) sources.resize(size_t(c1 - c0));
        } catch (const std::bad_alloc&) {
            return;
        }
        const auto copy = tile == 8    ? copy_band<8>
                          : tile == 16 ? copy_band<16>
                          : tile == 32 ? copy_band<32>
                                       : copy_band<0>;
        for (int64_t row = r0; row < r1; ++row) {
            const int32_t* cells = map->tiles.get() + row * map->cols;
            for (int64_t col = c0; col < c1; ++col) {
                const int64_t id = cells[col];
                sources[size_t(col - c0)] = id < 0 || id >= tile_count
                                                ? nullptr
                                                : tileset->pixels.get() +
                                                      (id / set_cols) * tile * tileset->width +
                                                      (id % set_cols) * tile;
            }
            copy(target, sources.data(), tileset->width, c0, c1, x, y + row * tile, tile);
        }
        return;
    }
    for (int64_t row = r0; row < r1; ++row) {
        const int32_t* cells = map->tiles.get() + row * map->cols;
        const int64_t screen_y = y + row * tile;
        for (int64_t col = c0; col < c1; ++col) {
            const int64_t id = cells[col];
            if (id < 0 || id >= tile_count) continue;
            const int64_t tile_x = (id % set_cols) * tile, tile_y = (id / set_cols) * tile;
            vandrel::blit_region(target, *tileset, x + col * tile, screen_y, int(tile_x), int(tile_y),
                                 int(tile), int(tile), pixel_rule);
        }
    }
}
