// libFuzzer harness for the tilemap file reader: every input is loaded from memory through the
// same stream code that reads files, against a small live tileset. A load must either fail and
// leave no map behind, or produce a map whose cells all hold ids of at least -1. Inputs are as
// large as the run's -max_len allows (tilemap_fuzz.flags raises libFuzzer's 4 KiB default), since
// long lines and huge headers are where a reader runs away.
#include <SDL.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Vandrel* engine = [] {
        auto* e = new Vandrel();
        e->create_sprite(64, 64);  // tileset 0: 1 to 64 pixel tiles
        return e;
    }();
    if (size == 0 || size > size_t(INT_MAX)) return 0;
    SDL_RWops* stream = SDL_RWFromConstMem(data, int(size));
    const int map_id = engine->load_tilemap_stream(stream, 0);
    if (map_id < 0) {
        for (const TilemapSlot& slot : engine->tilemaps) {
            if (slot.in_use) std::abort();  // a failed load left a map behind
        }
        return 0;
    }
    const TilemapSlot& map = engine->tilemaps[size_t(map_id)];
    const size_t cells = size_t(map.cols) * size_t(map.rows);
    for (size_t k = 0; k < cells; ++k) {
        if (map.tiles[k] < -1) std::abort();
    }
    engine->free_tilemap(map_id);
    return 0;
}
