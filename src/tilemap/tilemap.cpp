// The tilemap table: creation, cell edits and queries, and world-to-cell conversion.
#include <algorithm>
#include <new>

#include "engine.h"
#include "util/slot_table.h"
#include "util/util.h"

using vandrel::kMaxMapSide;

TilemapSlot* Vandrel::live_tilemap(int map_id) {
    return vandrel::live_slot(tilemaps, map_id);
}

const TilemapSlot* Vandrel::live_tilemap(int map_id) const {
    return vandrel::live_slot(tilemaps, map_id);
}

// The returned id is the index of the slot in the table. All arguments are checked before a slot
// is taken, so a refused call leaves the table as it was.
int Vandrel::create_tilemap(int cols, int rows, int tile_size, int tileset_id) {
    if (tile_size <= 0 || tileset_id < 0 || rows <= 0 || cols <= 0) return -1;
    const SpriteSlot* tileset = live_sprite(tileset_id);
    if (!tileset) return -1;
    if (cols > kMaxMapSide || rows > kMaxMapSide) return -1;
    // The tileset must hold at least one whole tile.
    if (tileset->width / tile_size < 1 || tileset->height / tile_size < 1) return -1;

    const int index = vandrel::free_slot(tilemaps);
    if (index < 0) return -1;
    const size_t count = size_t(cols) * size_t(rows);
    std::unique_ptr<int32_t[]> tiles(new (std::nothrow) int32_t[count]);
    if (!tiles) return -1;  // an appended slot stays in the table, free
    // The array starts with indeterminate values, and -1 marks an empty cell, which drawing skips.
    std::fill_n(tiles.get(), count, -1);

    // Taken only after free_slot, which may append to the table.
    TilemapSlot& slot = tilemaps[size_t(index)];
    slot.cols = cols;
    slot.rows = rows;
    slot.tile_size = tile_size;
    slot.tileset_id = tileset_id;
    slot.tiles = std::move(tiles);
    slot.in_use = true;
    return index;
}

// The tileset sprite is left alone, since the map holds only its id. The old cols, rows and
// tile_size stay in the slot until create_tilemap overwrites them.
void Vandrel::free_tilemap(int map_id) {
    TilemapSlot* map = live_tilemap(map_id);
    if (!map) return;
    map->tiles.reset();
    map->tileset_id = -1;
    map->in_use = false;
}

// Ids past the end of the tileset are stored as given; draw_tilemap skips them. An id of -1
// empties the cell.
void Vandrel::set_tile(int map_id, int col, int row, int tile_id) {
    TilemapSlot* map = live_tilemap(map_id);
    if (!map || tile_id < -1) return;
    int32_t* cell = vandrel::grid_cell(map->tiles.get(), map->cols, map->rows, col, row);
    if (cell) *cell = tile_id;
}

// An answer of -1 may mean an empty cell, a position outside the map or no such map.
int Vandrel::get_tile(int map_id, int col, int row) const {
    const TilemapSlot* map = live_tilemap(map_id);
    const int32_t* cell =
        map ? vandrel::grid_cell(map->tiles.get(), map->cols, map->rows, col, row) : nullptr;
    return cell ? *cell : -1;
}

int Vandrel::get_tilemap_cols(int map_id) const {
    const TilemapSlot* map = live_tilemap(map_id);
    return map ? map->cols : 0;
}

int Vandrel::get_tilemap_rows(int map_id) const {
    const TilemapSlot* map = live_tilemap(map_id);
    return map ? map->rows : 0;
}

int Vandrel::get_tile_size(int map_id) const {
    const TilemapSlot* map = live_tilemap(map_id);
    return map ? map->tile_size : 0;
}

// Rounds down, so with 16-pixel tiles x = -1 gives column -1, where plain division would give 0.
// The result is not limited to the map's columns, and 0 also stands for a missing map.
int Vandrel::world_to_tile_col(int map_id, int x) const {
    const TilemapSlot* map = live_tilemap(map_id);
    return map ? int(floor_div(x, map->tile_size)) : 0;
}

int Vandrel::world_to_tile_row(int map_id, int y) const {
    const TilemapSlot* map = live_tilemap(map_id);
    return map ? int(floor_div(y, map->tile_size)) : 0;
}

// Positions left of or above the map give negative cells, which get_tile answers with -1.
int Vandrel::get_tile_at_pixel(int map_id, int x, int y) const {
    const TilemapSlot* map = live_tilemap(map_id);
    if (!map) return -1;
    return get_tile(map_id, int(floor_div(x, map->tile_size)), int(floor_div(y, map->tile_size)));
}

void Vandrel::fill_tile_rect(int map_id, int col, int row, int cols, int rows, int tile_id) {
    TilemapSlot* map = live_tilemap(map_id);
    if (!map || cols <= 0 || rows <= 0 || tile_id < -1) return;
    // 64-bit ends: col + cols must not wrap for huge requests.
    const int64_t first_col = std::max<int64_t>(col, 0),
                  end_col = std::min<int64_t>(int64_t(col) + cols, map->cols);
    const int64_t first_row = std::max<int64_t>(row, 0),
                  end_row = std::min<int64_t>(int64_t(row) + rows, map->rows);
    // A rectangle wholly outside leaves the ends reversed: on a 10-column map, col 12 with cols 3
    // gives 12 and 10, a range std::fill must not receive.
    if (first_col >= end_col || first_row >= end_row) return;
    for (int64_t r = first_row; r < end_row; ++r) {
        int32_t* cells = map->tiles.get() + r * map->cols;
        std::fill(cells + first_col, cells + end_col, tile_id);
    }
}

void Vandrel::clear_tilemap(int map_id, int tile_id) {
    TilemapSlot* map = live_tilemap(map_id);
    if (!map || tile_id < -1) return;
    std::fill_n(map->tiles.get(), size_t(map->cols) * size_t(map->rows), tile_id);
}
