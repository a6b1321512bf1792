// What vandrel.tiled needs from the engine: copying one tile of a tileset sprite into an atlas
// sprite, flipped, made transparent where it has the tileset's transparent colour, and with a
// layer's opacity folded into its alpha. The map's layers then draw from the atlas through the
// engine's own tilemaps, one call a layer.
#include <cstdint>

#include "define.h"
#include "hints.h"

namespace friendly {

namespace {

constexpr int kFlipH = 1;  // mirror left to right
constexpr int kFlipV = 2;  // mirror top to bottom
constexpr int kFlipD = 4;  // swap the axes (before the other two, as the map editor applies them)

SpriteSlot& live(Vandrel& engine, int id, const char* what) {
    SpriteSlot* slot = engine.live_sprite(id);
    if (!slot) throw py::value_error(std::string("no live sprite for the ") + what);
    return *slot;
}

// Copies the w x h block at (sx, sy) of src to (dx, dy) of dst. With kFlipD the block must be
// square. opacity is 0..255 and scales every alpha (rounded); key >= 0 names an RGB colour whose
// pixels become fully transparent. The block must lie inside both sprites.
void compose(Game& game, int dst_id, int src_id, int sx, int sy, int w, int h, int dx, int dy, int flips,
             int opacity, long long key) {
    if (!game.engine) throw py::value_error("this game was closed");
    Vandrel& engine = *game.engine;
    const SpriteSlot& src = live(engine, src_id, "tileset");
    SpriteSlot& dst = live(engine, dst_id, "atlas");
    if (w <= 0 || h <= 0 || ((flips & kFlipD) && w != h)) throw py::value_error("bad tile block size");
    if (sx < 0 || sy < 0 || sx > src.width - w || sy > src.height - h || dx < 0 || dy < 0 ||
        dx > dst.width - w || dy > dst.height - h)
        throw py::value_error("tile block outside its sprite");
    if (opacity < 0 || opacity > 255) throw py::value_error("opacity must be 0..255");
    for (int y = 0; y < h; ++y) {
        Color* out = dst.pixels.get() + size_t(dy + y) * size_t(dst.width) + size_t(dx);
        for (int x = 0; x < w; ++x) {
            // Undo the flips in reverse order to find the source pixel of this destination pixel.
            int u = (flips & kFlipH) ? w - 1 - x : x;
            int v = (flips & kFlipV) ? h - 1 - y : y;
            if (flips & kFlipD) std::swap(u, v);
            Color pixel = src.pixels[size_t(sy + v) * size_t(src.width) + size_t(sx + u)];
            if (key >= 0 && (pixel & 0x00FFFFFFu) == Color(key)) pixel = 0;
            if (opacity != 255) {
                const uint32_t alpha = ((pixel >> 24) * uint32_t(opacity) + 127) / 255;
                pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
            }
            out[x] = pixel;
        }
    }
    dst.pixels_changed();  // the atlas may have been drawn already
    sprite_quiet(game, dst_id);
}

}  // namespace

void register_tiled(py::module_& m) {
    m.def("_tiled_compose", &compose, py::arg("game"), py::arg("dst"), py::arg("src"), py::arg("sx"),
          py::arg("sy"), py::arg("w"), py::arg("h"), py::arg("dx"), py::arg("dy"), py::arg("flips"),
          py::arg("opacity"), py::arg("key"));
}

}  // namespace friendly
