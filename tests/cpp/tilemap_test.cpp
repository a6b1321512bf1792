// Tilemap table, cell queries, drawing, and the tilemap file reader and writer.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "draw/blend.h"
#include "engine.h"
#include "framebuffer.h"
#include "tilemap/text_lines.h"

namespace {

// Every test gets its own engine, holding a 32 by 32 sprite as tileset but no framebuffer. Tests
// that look at pixels call make_frame first, and several rely on a new frame being all zero.
class TilemapTest : public ::testing::Test {
protected:
    Vandrel e;
    // Some tests pass a literal 0 for this id, which holds because it is the first sprite the
    // engine creates.
    int tileset = -1;

    void SetUp() override { tileset = e.create_sprite(32, 32); }

    void make_frame(int w, int h) { attach_framebuffer(e, w, h); }
    Color px(int x, int y) const { return e.framebuffer[size_t(y) * e.width + x]; }
    // Counts the slots in use rather than the table size, since freed slots stay in the table for
    // reuse.
    int live_maps() const {
        int n = 0;
        for (const TilemapSlot& slot : e.tilemaps) n += slot.in_use;
        return n;
    }
    // Loads text through the memory stream the loader shares with files.
    int load_text(const std::string& text, int set) {
        // The stream reads straight from the string's memory, so text has to stay alive and
        // unchanged until loading is done.
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
        return e.load_tilemap_stream(rw, set);
    }
};

// ---- Grid --------------------------------------------------------------------------------------

// draw_grid visits only the lines that can touch the clip; the picture must equal drawing every
// line, for any sign of cell size and any clip, and a grid of 2^31 lines must finish at once.
TEST_F(TilemapTest, GridEqualsDrawingEveryLine) {
    // The second engine draws the expected picture line by line with draw_line, under the same
    // clip.
    Vandrel ref;
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 500; ++round) {
        make_frame(40, 30);
        attach_framebuffer(ref, 40, 30);
        const int cx = pick(-5, 35), cy = pick(-5, 25);
        e.set_clip(cx, cy, pick(0, 30), pick(0, 30));
        // Copied after set_clip, so both engines work with the same resulting rectangle, whatever
        // set_clip makes of negative origins and empty sizes.
        ref.clip = e.clip;
        const int x = pick(-60, 60), y = pick(-60, 60), rows = pick(-1, 12), cols = pick(-1, 12);
        const int cs = pick(-9, 9);
        // The translucent colour makes the number of blends visible: a line drawn twice, or a
        // crossing blended once instead of twice, gives a different pixel. An opaque colour would
        // hide that.
        const Color c = round % 2 ? 0x80FF8040u : 0xFF00FF00u;
        e.draw_grid(x, y, rows, cols, cs, c);
        // The far edges include the last line: 2 rows of size 9 from y = 0 give lines at 0, 9 and
        // 18. A negative size runs the grid up and to the left, and a count of -1 draws no line in
        // that direction.
        const int64_t right = x + int64_t(cols) * cs, bottom = y + int64_t(rows) * cs;
        for (int64_t i = 0; i <= rows; ++i) ref.draw_line(x, int(y + i * cs), int(right), int(y + i * cs), c);
        for (int64_t j = 0; j <= cols; ++j)
            ref.draw_line(int(x + j * cs), y, int(x + j * cs), int(bottom), c);
        for (int i = 0; i < 40 * 30; ++i)
            ASSERT_EQ(e.framebuffer[i], ref.framebuffer[i]) << "round " << round << " grid " << x << "," << y
                                                            << " " << rows << "x" << cols << " cs " << cs;
    }
    make_frame(40, 30);
    const int big = std::numeric_limits<int>::max();
    e.draw_grid(0, 0, big, big, 3, 0xFFFFFFFF);  // must not walk two billion lines
    // Only the lines through x = 5 and y = 5 can be seen here; the next ones lie about two billion
    // pixels away, on the negative side.
    e.draw_grid(5, 5, big, big, -big, 0xFFFFFFFF);
    // Column 3 is a multiple of the cell size and carries a line. For (4, 7) neither coordinate is
    // a multiple of 3, so the pixel must stay untouched.
    EXPECT_EQ(px(3, 7), 0xFFFFFFFFu);
    EXPECT_EQ(px(4, 7), 0u);
}

// With a cell size of 0 every line of a direction lies on the same pixel. Only the first few
// hundred blends can change it, so a grid of two billion such lines must give what blending the
// pixel that often gives, at once.
TEST_F(TilemapTest, ZeroCellSizeGridEqualsBlendingThePixelEveryTime) {
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        // Every fourth round draws its alpha from 0 to 3, where a blend moves the pixel least or
        // not at all. The other rounds use the full range.
        const Color c = (Color(round % 4 == 0 ? rng() % 4 : rng() % 256) << 24) | (rng() & 0xFFFFFF);
        const Color start = rng();
        const int rows = int(rng() % 700), cols = int(rng() % 700);
        make_frame(4, 4);
        // Index 5 in a frame 4 pixels wide is the pixel (1, 1), where the grid is drawn.
        e.framebuffer[5] = start;
        e.draw_grid(1, 1, rows, cols, 0, c);
        Color want = start;
        // There are rows + 1 horizontal and cols + 1 vertical lines, each shrunk to one pixel,
        // hence rows + cols + 2 blends. A colour with alpha 0 leaves the pixel as it was.
        for (int k = 0; k < rows + cols + 2; ++k) want = (c >> 24) ? blend_color(want, c) : want;
        ASSERT_EQ(px(1, 1), want) << "round " << round << " colour " << std::hex << c << " over " << start;
    }
    // Every channel settles: a 257th blend changes nothing, from any start, at any alpha.
    for (Color a = 1; a < 256; ++a) {
        for (Color v : {0u, 1u, 2u, 127u, 128u, 253u, 254u, 255u}) {
            // The three colour channels get different values derived from v, so that one blend
            // tests several targets at once.
            const Color c = (a << 24) | (v << 16) | ((255 - v) << 8) | (v ^ 0x5A);
            for (Color d : {0u, 1u, 128u, 254u, 255u}) {
                Color p = (d << 24) | (d << 16) | ((255 - d) << 8) | d;
                // 256 blends bring the pixel to rest, and the check after the loop asks that one
                // more changes nothing. This is what allows a huge grid to stop blending early
                // without altering the picture.
                for (int k = 0; k < 256; ++k) p = blend_color(p, c);
                ASSERT_EQ(blend_color(p, c), p) << "alpha " << a << " value " << v << " start " << d;
            }
        }
    }
    make_frame(4, 4);
    const int big = std::numeric_limits<int>::max();
    e.draw_grid(2, 2, big, big, 0, 0x80FFFFFF);
    Color settled = 0;
    // 1000 blends are far more than the 256 needed to settle, so this is the colour that two
    // billion would also reach.
    for (int k = 0; k < 1000; ++k) settled = blend_color(settled, 0x80FFFFFF);
    EXPECT_EQ(px(2, 2), settled);
}

// ---- Table and cells --------------------------------------------------------------------------

TEST_F(TilemapTest, NewMapIsEmptyAndClearDefaultsToEmpty) {
    int m = e.create_tilemap(5, 4, 16, tileset);
    ASSERT_EQ(m, 0);
    EXPECT_EQ(e.get_tilemap_cols(m), 5);
    EXPECT_EQ(e.get_tilemap_rows(m), 4);
    EXPECT_EQ(e.get_tile_size(m), 16);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(e.get_tile(m, c, r), -1);
    // The map is filled first, so that the clear has something to remove.
    e.fill_tile_rect(m, 0, 0, 5, 4, 2);
    e.clear_tilemap(m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(e.get_tile(m, c, r), -1);
    e.clear_tilemap(m, 3);
    EXPECT_EQ(e.get_tile(m, 4, 3), 3);
    // Values below -1 are refused, and the refusal leaves the cells as they were.
    e.clear_tilemap(m, -2);
    EXPECT_EQ(e.get_tile(m, 4, 3), 3);
}

TEST_F(TilemapTest, SetTileRules) {
    int m = e.create_tilemap(3, 3, 16, tileset);
    // A cell may hold an id that the tileset has no tile for; at 16 pixels this tileset has just
    // four. Such ids are kept here and skipped when drawing.
    e.set_tile(m, 1, 1, 1000000);
    EXPECT_EQ(e.get_tile(m, 1, 1), 1000000);
    e.set_tile(m, 1, 1, -2);
    EXPECT_EQ(e.get_tile(m, 1, 1), 1000000);
    e.set_tile(m, 1, 1, -1);
    EXPECT_EQ(e.get_tile(m, 1, 1), -1);
    // Column 3 is one past the end of a row. Cells are stored row by row, so an unchecked write
    // would land at index 3, which is cell (0, 1). The loop below looks for such strays.
    e.set_tile(m, 3, 0, 5);
    e.set_tile(m, -1, 0, 5);
    e.set_tile(m + 1, 0, 0, 5);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(e.get_tile(m, c, r), -1);
    // Reading outside the map, or from a map that does not exist, gives the same answer as an
    // empty cell.
    EXPECT_EQ(e.get_tile(m, 3, 0), -1);
    EXPECT_EQ(e.get_tile(99, 0, 0), -1);
}

TEST_F(TilemapTest, CreateRefusals) {
    int freed = e.create_sprite(32, 32);
    e.free_sprite(freed);
    // At 10 wide and 40 high, this sheet shows that a tile must fit both sides: size 11 would fit
    // the height but not the width, while size 10 is accepted.
    int small = e.create_sprite(10, 40);
    // Columns and rows may run from 1 to 4096, the tile size must be positive and no larger than
    // the tileset, and the tileset must exist.
    struct Case {
        int cols, rows, tile, set;
        bool ok;
    } cases[] = {
        {4097, 1, 16, tileset, false}, {1, 4097, 16, tileset, false}, {1, 1, 64, tileset, false},
        {0, 1, 16, tileset, false},    {1, 0, 16, tileset, false},    {1, 1, 0, tileset, false},
        {1, 1, -16, tileset, false},   {1, 1, 16, -1, false},         {1, 1, 16, freed, false},
        {1, 1, 16, 999, false},        {1, 1, 11, small, false},      {1, 1, 10, small, true},
        {1, 1, 32, tileset, true},     {4096, 1, 1, tileset, true},
    };
    for (const Case& c : cases) {
        int m = e.create_tilemap(c.cols, c.rows, c.tile, c.set);
        EXPECT_EQ(m >= 0, c.ok) << c.cols << " x " << c.rows << " tile " << c.tile << " set " << c.set;
        // Accepted maps are freed at once, so the final count would reveal a slot claimed by a
        // refused request.
        if (m >= 0) e.free_tilemap(m);
    }
    EXPECT_EQ(live_maps(), 0);
}

TEST_F(TilemapTest, LargestMapAndIdReuse) {
    // Both dimensions are at their limit, which makes 16,777,216 cells.
    int big = e.create_tilemap(4096, 4096, 16, tileset);
    ASSERT_EQ(big, 0);
    EXPECT_EQ(e.get_tile(big, 4095, 4095), -1);
    EXPECT_EQ(e.create_tilemap(2, 2, 16, tileset), 1);
    EXPECT_EQ(e.create_tilemap(2, 2, 16, tileset), 2);
    e.free_tilemap(0);
    e.free_tilemap(0);  // harmless
    // Freeing gives up the cells and the tileset id, but the slot itself remains in the table.
    EXPECT_EQ(e.tilemaps[0].tiles, nullptr);
    EXPECT_EQ(e.tilemaps[0].tileset_id, -1);
    EXPECT_EQ(e.get_tilemap_cols(0), 0);
    // The new map takes the freed slot 0 instead of a fourth one, so the ids 1 and 2 stay valid.
    EXPECT_EQ(e.create_tilemap(3, 3, 16, tileset), 0);
    EXPECT_EQ(e.tilemaps.size(), 3u);
}

TEST_F(TilemapTest, WorldToTileRoundsTowardMinusInfinity) {
    int m = e.create_tilemap(4, 4, 32, tileset);
    // C++ division rounds toward zero and would put pixel -1 into cell 0. The map needs -1 / 32 to
    // give -1 and -33 / 32 to give -2. The smallest int divides evenly and must not overflow on
    // the way.
    struct Case {
        int pos, cell;
    } cases[] = {{0, 0},     {31, 0},
                 {32, 1},    {-1, -1},
                 {-32, -1},  {-33, -2},
                 {1000, 31}, {std::numeric_limits<int>::min(), std::numeric_limits<int>::min() / 32}};
    for (const Case& c : cases) {
        EXPECT_EQ(e.world_to_tile_col(m, c.pos), c.cell) << c.pos;
        EXPECT_EQ(e.world_to_tile_row(m, c.pos), c.cell) << c.pos;
    }
    // An unknown map gives 0, which is also a real cell index, so the result alone does not tell
    // the two apart.
    EXPECT_EQ(e.world_to_tile_col(99, 5), 0);
    EXPECT_EQ(e.world_to_tile_row(-1, 5), 0);
    e.set_tile(m, 0, 0, 7);
    e.set_tile(m, 3, 2, 9);
    EXPECT_EQ(e.get_tile_at_pixel(m, 0, 0), 7);
    EXPECT_EQ(e.get_tile_at_pixel(m, 31, 31), 7);
    // Cell (3, 2) covers x from 96 to 127 and y from 64 to 95, so (100, 70) lies inside it.
    EXPECT_EQ(e.get_tile_at_pixel(m, 100, 70), 9);
    // Rounding toward zero would find cell (0, 0) here and answer 7.
    EXPECT_EQ(e.get_tile_at_pixel(m, -1, 0), -1);
    EXPECT_EQ(e.get_tile_at_pixel(m, 0, -1), -1);
    EXPECT_EQ(e.get_tile_at_pixel(m, 128, 0), -1);
    EXPECT_EQ(e.get_tile_at_pixel(99, 0, 0), -1);
}

TEST_F(TilemapTest, FillTileRectIsClippedToTheMap) {
    int m = e.create_tilemap(10, 10, 16, tileset);
    // The rectangle covers columns and rows -2 to 1, of which only 0 and 1 exist, so a 2 by 2
    // corner is filled.
    e.fill_tile_rect(m, -2, -2, 4, 4, 3);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(e.get_tile(m, c, r), (c < 2 && r < 2) ? 3 : -1) << c << "," << r;
    const int big = std::numeric_limits<int>::max();
    // Adding the size to the start, 8 + 2147483647, exceeds the int range, so the end has to be
    // limited without that sum overflowing.
    e.fill_tile_rect(m, 8, 8, big, big, 4);  // must not wrap around
    EXPECT_EQ(e.get_tile(m, 9, 9), 4);
    EXPECT_EQ(e.get_tile(m, 7, 9), -1);
    // None of the next four calls may change a cell: an empty width, a negative height, a tile id
    // below -1, and a start just past the last column.
    e.fill_tile_rect(m, 0, 0, 0, 5, 6);
    e.fill_tile_rect(m, 0, 0, 5, -1, 6);
    e.fill_tile_rect(m, 0, 0, 5, 5, -2);
    e.fill_tile_rect(m, 10, 0, 5, 5, 6);
    EXPECT_EQ(e.get_tile(m, 0, 0), 3);
    EXPECT_EQ(e.get_tile(m, 4, 4), -1);
}

// ---- Drawing -----------------------------------------------------------------------------------

// Draws every tile with per-pixel clipping: the picture draw_tilemap must reproduce.
std::vector<Color> tilemap_reference(const Vandrel& e, int m, int x, int y, int flags) {
    // Starts from the present framebuffer, so pixels that the map must leave alone are compared
    // too. It has to be called before draw_tilemap changes them.
    std::vector<Color> out(e.framebuffer.get(), e.framebuffer.get() + size_t(e.width) * e.height);
    const TilemapSlot& map = e.tilemaps[size_t(m)];
    const SpriteSlot& set = e.sprites[size_t(map.tileset_id)];
    // Integer division counts whole tiles only; leftover columns and rows of the sheet do not
    // belong to a tile.
    const int T = map.tile_size, tc = set.width / T, tr = set.height / T;
    for (int row = 0; row < map.rows; ++row) {
        for (int col = 0; col < map.cols; ++col) {
            int id = map.tiles[size_t(row) * map.cols + col];
            // Empty cells and ids beyond the last whole tile leave the background unchanged.
            if (id < 0 || id >= tc * tr) continue;
            for (int j = 0; j < T; ++j) {
                for (int i = 0; i < T; ++i) {
                    // Screen positions are 64-bit, so a map placed near the int limits would not
                    // wrap.
                    int64_t X = int64_t(x) + col * T + i, Y = int64_t(y) + row * T + j;
                    if (X < e.clip.x || X >= e.clip.x + e.clip.w || Y < e.clip.y || Y >= e.clip.y + e.clip.h)
                        continue;
                    // Tile ids run along the sheet row by row. With three tiles per row, id 4 is
                    // column 1 of row 1.
                    Color p = set.pixels[size_t((id / tc) * T + j) * set.width + (id % tc) * T + i];
                    Color& d = out[size_t(Y) * e.width + X];
                    // Bit 4 skips pixels equal to the sheet's colour key and bit 8 blends instead
                    // of copying. The key test comes first, so a key pixel is not blended when
                    // both are set.
                    if ((flags & 4) && p == set.color_key) continue;
                    d = (flags & 8) ? blend_color(d, p) : p;
                }
            }
        }
    }
    return out;
}

TEST_F(TilemapTest, DrawMatchesDrawingEveryTileRandomised) {
    make_frame(80, 60);
    std::mt19937 rng(321);
    for (int iter = 0; iter < 400; ++iter) {
        const int T = 1 + int(rng() % 12);
        // The sheet gets one to four tiles across and one to three down, plus up to T - 1 spare
        // pixels each way, so most sheets do not divide evenly.
        int set = e.create_sprite(T * (1 + int(rng() % 4)) + int(rng() % T),
                                  T * (1 + int(rng() % 3)) + int(rng() % T));
        const SpriteSlot& sp = e.sprites[size_t(set)];
        for (int k = 0; k < sp.width * sp.height; ++k) {
            Color c = Color(rng());
            // Fully transparent pixels and key-coloured ones are made common on purpose, as random
            // colours would rarely produce them and the flags would go untested.
            if (rng() % 4 == 0) c &= 0x00FFFFFF;
            if (rng() % 5 == 0) c = sp.color_key;
            sp.pixels[size_t(k)] = c;
        }
        int m = e.create_tilemap(1 + int(rng() % 20), 1 + int(rng() % 20), T, set);
        ASSERT_GE(m, 0);
        // Ids are drawn from -1 to tiles + 1. With 6 tiles that is -1 to 7, so empty cells and two
        // ids past the end are covered.
        const int tiles = (sp.width / T) * (sp.height / T);
        for (int r = 0; r < e.get_tilemap_rows(m); ++r)
            for (int c = 0; c < e.get_tilemap_cols(m); ++c) e.set_tile(m, c, r, int(rng() % (tiles + 3)) - 1);
        for (int k = 0; k < 80 * 60; ++k) e.framebuffer[size_t(k)] = Color(rng());
        // The clip starts inside the frame and its size is limited to what remains, so it is never
        // empty and never sticks out. At cx = 79 the width can only be 1.
        int cx = int(rng() % 80), cy = int(rng() % 60);
        e.clip = rng() % 3 ? Rect{cx, cy, 1 + int(rng() % (80 - cx)), 1 + int(rng() % (60 - cy))}
                           : Rect{0, 0, 80, 60};
        // The offset reaches from -60 to 79 across and -60 to 59 down, so maps get cut at every
        // side of the frame. The flags take all 16 values of the low four bits.
        int x = int(rng() % 140) - 60, y = int(rng() % 120) - 60, flags = int(rng() % 16);
        std::vector<Color> want = tilemap_reference(e, m, x, y, flags);
        e.draw_tilemap(m, x, y, flags);
        for (int k = 0; k < 80 * 60; ++k) {
            ASSERT_EQ(e.framebuffer[size_t(k)], want[size_t(k)])
                << "iteration " << iter << " pixel " << k % 80 << "," << k / 80 << " flags " << flags;
        }
        e.free_tilemap(m);
        e.free_sprite(set);
    }
}

// The raw tile copy has fixed-size paths for 8, 16 and 32 pixel tiles; each must cut tiles at every
// clip edge exactly as drawing the tiles one by one does.
TEST_F(TilemapTest, RawDrawWithCommonTileSizesMatchesDrawingEveryTile) {
    make_frame(160, 120);
    std::mt19937 rng(77);
    for (int tile : {8, 16, 32}) {
        // Five spare rows below the two whole tile rows make sure that the sheet height is not
        // taken for a multiple of the tile size.
        const int set = e.create_sprite(tile * 3, tile * 2 + 5);
        const SpriteSlot& sheet = e.sprites[size_t(set)];
        for (int k = 0; k < sheet.width * sheet.height; ++k) sheet.pixels[size_t(k)] = Color(rng());
        const int map = e.create_tilemap(12, 9, tile, set);
        ASSERT_GE(map, 0);
        for (int iter = 0; iter < 60; ++iter) {
            // Ids run from -1 to 7 while the sheet has six whole tiles, so empty cells and missing
            // tiles interrupt the runs of copied ones.
            for (int r = 0; r < 9; ++r)
                for (int c = 0; c < 12; ++c) e.set_tile(map, c, r, int(rng() % 9) - 1);
            for (int k = 0; k < 160 * 120; ++k) e.framebuffer[size_t(k)] = Color(rng());
            const int cx = int(rng() % 160), cy = int(rng() % 120);
            // Every third iteration clips to the full frame; the rest use a random rectangle that
            // can be narrower than one tile, cutting it on both sides.
            e.clip = iter % 3 ? Rect{cx, cy, 1 + int(rng() % (160 - cx)), 1 + int(rng() % (120 - cy))}
                              : Rect{0, 0, 160, 120};
            const int x = int(rng() % 200) - 100, y = int(rng() % 160) - 80;
            const std::vector<Color> want = tilemap_reference(e, map, x, y, 0);
            e.draw_tilemap(map, x, y, 0);
            for (int k = 0; k < 160 * 120; ++k) {
                ASSERT_EQ(e.framebuffer[size_t(k)], want[size_t(k)])
                    << "tile " << tile << " iteration " << iter << " pixel " << k % 160 << "," << k / 160;
            }
        }
        e.free_tilemap(map);
        e.free_sprite(set);
    }
}

TEST_F(TilemapTest, OnlyWholeTilesOfTheTilesetAreDrawn) {
    make_frame(200, 40);
    int set = e.create_sprite(100, 70);  // 3 x 2 whole tiles of 32
    // Each pixel stores its own position, y in the green byte and x in the blue one, so a drawn
    // pixel tells which sheet pixel it came from.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x) e.set_sprite_pixel(set, x, y, 0xFF000000u | (y << 8) | x);
    int m = e.create_tilemap(7, 1, 32, set);
    for (int c = 0; c < 7; ++c) e.set_tile(m, c, 0, c);
    e.draw_tilemap(m, 0, 0);
    // Samples one pixel inside each tile. Id 4 must show sheet position (33, 33), that is
    // 0xFF002121.
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(px(c * 32 + 1, 1), 0xFF000000u | ((c / 3) * 32 + 1) << 8 | ((c % 3) * 32 + 1));
    // Id 6 does not exist. Reading the spare strip of the sheet for it would leave a colour here.
    EXPECT_EQ(px(6 * 32 + 1, 1), 0u);
}

TEST_F(TilemapTest, FlipBitsAreIgnoredAndPlainTilesCopyTransparentPixelsRaw) {
    make_frame(64, 64);
    std::mt19937 rng(8);
    // Clearing the top bit keeps each alpha below 128, so blending by mistake would differ visibly
    // from a plain copy.
    for (int k = 0; k < 32 * 32; ++k)
        e.sprites[size_t(tileset)].pixels[size_t(k)] = Color(rng()) & 0x7FFFFFFF;
    e.sprites[size_t(tileset)].pixels[0] = 0;  // fully transparent, still copied without flags
    int m = e.create_tilemap(8, 8, 8, tileset);
    // The sheet holds 16 tiles of 8 pixels, ids 0 to 15. The remainder by 17 also yields 16, one
    // past the end.
    for (int k = 0; k < 64; ++k) e.set_tile(m, k % 8, k / 8, k % 17);
    std::fill_n(e.framebuffer.get(), 64 * 64, 0xFFABCDEF);
    e.draw_tilemap(m, 3, -2, 0);
    std::vector<Color> plain(e.framebuffer.get(), e.framebuffer.get() + 64 * 64);
    // With the map moved up by two, the top line of the screen shows row 2 of tile 0.
    EXPECT_EQ(px(3, 0), e.get_sprite_pixel(tileset, 0, 2));
    std::fill_n(e.framebuffer.get(), 64 * 64, 0xFFABCDEF);
    // The bits 1, 2 and 16 must make no difference, alone or together with plain copying.
    e.draw_tilemap(m, 3, -2, 1 | 2 | 16);
    EXPECT_EQ(std::vector<Color>(e.framebuffer.get(), e.framebuffer.get() + 64 * 64), plain);
    std::fill_n(e.framebuffer.get(), 64 * 64, 0xFFABCDEF);
    e.draw_tilemap(m, 0, 0, 0);
    // The transparent pixel replaces the background colour, which would still be there if it had
    // been skipped or blended.
    EXPECT_EQ(px(0, 0), 0u);
}

TEST_F(TilemapTest, NothingIsDrawnWithoutAClipOrALiveTileset) {
    int m = e.create_tilemap(4, 4, 8, tileset);
    e.clear_tilemap(m, 0);
    e.draw_tilemap(m, 0, 0);  // no framebuffer at all
    make_frame(32, 32);
    e.clip = Rect{0, 0, 0, 0};
    e.draw_tilemap(m, 0, 0);
    e.clip = Rect{0, 0, 32, 32};
    // The mark is set before the sprite is freed, so drawing from the old pixels would show up in
    // the frame.
    e.set_sprite_pixel(tileset, 0, 0, 0xFF123456);
    e.free_sprite(tileset);
    // The map outlives its tileset and must simply draw nothing, as must the unknown map after it.
    e.draw_tilemap(m, 0, 0);
    e.draw_tilemap(99, 0, 0);
    for (int k = 0; k < 32 * 32; ++k) ASSERT_EQ(e.framebuffer[size_t(k)], 0u);
    // A later sprite that takes the freed id becomes the tileset.
    int again = e.create_sprite(8, 8);
    // A map keeps only the id of its tileset and looks the sprite up when drawing, so reuse of the
    // id connects it to the new sprite.
    ASSERT_EQ(again, tileset);
    e.set_sprite_pixel(again, 0, 0, 0xFF654321);
    e.draw_tilemap(m, 0, 0);
    // Pixel (8, 8) is the first pixel of cell (1, 1), which shows that the marked tile is repeated
    // and not just drawn at the origin.
    EXPECT_EQ(px(8, 8), 0xFF654321u);
}

// ---- Files -------------------------------------------------------------------------------------

namespace {
// A memory stream over text; SDL refuses empty memory, so the empty text reads from a stream
// that is already at its end.
SDL_RWops* text_stream(const std::string& text) {
    // Static because the stream keeps a pointer to this byte after the function has returned.
    static const char kOne[1] = {'x'};
    if (!text.empty()) return SDL_RWFromConstMem(text.data(), int(text.size()));
    SDL_RWops* rw = SDL_RWFromConstMem(kOne, 1);
    SDL_RWseek(rw, 0, RW_SEEK_END);
    return rw;
}
}  // namespace

// A line ends at a line feed, and one carriage return directly before it is dropped, so "a\r\r\n"
// gives "a\r". Other carriage returns and zero bytes are ordinary content, and a last line without
// a line feed still counts.
TEST(ReadTextLine, SplitsLinesAsTheFormatDefines) {
    struct Case {
        std::string data;
        std::vector<std::string> lines;  // what successive calls answer until false
    } cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"\n\n", {"", ""}},
        {"\r\n", {""}},
        {"a\r\r\n", {"a\r"}},
        {"x\ry\n", {"x\ry"}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        // Four bytes fit the limit of four, with or without the carriage return; five do not.
        {"abcd\r\nabcde\n", {"abcd"}},
        {"abcd\nabcde", {"abcd"}},
    };
    for (const Case& c : cases) {
        SDL_RWops* rw = text_stream(c.data);
        // One reader serves all calls on a stream, so each call continues where the previous one
        // stopped.
        ByteReader reader(rw);
        std::string line;
        for (const std::string& want : c.lines) {
            ASSERT_TRUE(read_text_line(reader, line, 4)) << "data " << c.data;
            EXPECT_EQ(line, want);
        }
        // After the listed lines the next call must fail, either because the data has ended or
        // because the line has more than four bytes.
        EXPECT_FALSE(read_text_line(reader, line, 4)) << "data " << c.data;
        SDL_RWclose(rw);
    }
}

// A number may have blanks around it and a sign, and must be followed by a blank, a line end or
// the end of the data. A carriage return ends it only before a line feed or at the very end, so
// "7\r" passes and "7\rx" fails. A line with nothing but blanks is end_of_line, not an error.
TEST(ReadNumber, TheNumberRule) {
    struct Case {
        std::string text;
        NumberResult result;
        int32_t value;
    } cases[] = {
        {"12", NumberResult::ok, 12},
        {"  \t-1 ", NumberResult::ok, -1},
        {"+7\t", NumberResult::ok, 7},
        {"7\r\n8", NumberResult::ok, 7},
        {"7\r", NumberResult::ok, 7},
        {"7\n", NumberResult::ok, 7},
        {"2147483647", NumberResult::ok, 2147483647},
        {"-2147483648", NumberResult::ok, std::numeric_limits<int32_t>::min()},
        {"2147483648", NumberResult::format_error, 0},
        {"-2147483649", NumberResult::format_error, 0},
        {"99999999999999999999999", NumberResult::format_error, 0},
        {"12a", NumberResult::format_error, 0},
        {"12,", NumberResult::format_error, 0},
        {"7\rx", NumberResult::format_error, 0},
        {"-", NumberResult::format_error, 0},
        {"x", NumberResult::format_error, 0},
        {"1.5", NumberResult::format_error, 0},
        {"\r5", NumberResult::format_error, 0},
        {" \t ", NumberResult::end_of_line, 0},
        {" \r\n5", NumberResult::end_of_line, 0},
        {"\n5", NumberResult::end_of_line, 0},
        {"", NumberResult::end_of_line, 0},
    };
    for (const Case& c : cases) {
        SDL_RWops* rw = text_stream(c.text);
        ByteReader reader(rw);
        int32_t value = 0;
        EXPECT_EQ(read_number(reader, &value), c.result) << c.text;
        // The stored value is checked for successful reads only; the other results promise nothing
        // about it here.
        if (c.result == NumberResult::ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
        SDL_RWclose(rw);
    }
}

// A line may run on with blanks and ignored numbers as far as it likes: reading it keeps none of
// it, and a first line longer than "VDM1" is refused without reading on.
TEST_F(TilemapTest, LongLinesCostNoMemory) {
    // The header asks for one row of two columns. 48 MiB of blanks then follow the header numbers,
    // and 48 MiB of tabs separate the two cells, so storing either line would be plainly visible
    // in memory use.
    std::string text = "VDM1\n16 1 2";
    text.append(size_t(48) << 20, ' ');
    text += "junk\n3";
    text.append(size_t(48) << 20, '\t');
    text += "-1 7 8 9\n";
    // Taken after the text has been built, so its roughly 96 MiB are already part of the starting
    // figure. ru_maxrss is a peak and does not fall again.
    rusage start{};
    getrusage(RUSAGE_SELF, &start);
    const int map = e.load_tilemap_stream(SDL_RWFromConstMem(text.data(), int(text.size())), 0);
    rusage end{};
    getrusage(RUSAGE_SELF, &end);
    ASSERT_GE(map, 0);
    EXPECT_EQ(e.get_tile(map, 0, 0), 3);
    EXPECT_EQ(e.get_tile(map, 1, 0), -1);
    // Linux reports this figure in kilobytes, so the limit is 4 MiB, far below the length of
    // either line.
    EXPECT_LT(end.ru_maxrss - start.ru_maxrss, 4 * 1024) << "peak memory grew by kilobytes";

    // One MiB without a line feed: the first line never ends and cannot match the magic word.
    std::string header(size_t(1) << 20, 'V');
    EXPECT_EQ(e.load_tilemap_stream(SDL_RWFromConstMem(header.data(), int(header.size())), 0), -1);
}

TEST_F(TilemapTest, OnlyRegularFilesLoad) {
    // /dev/zero never runs out of bytes, so a loader that tried to read it to the end would hang.
    // The others are an empty device, a directory and the process's standard input.
    for (const char* path : {"/dev/zero", "/dev/null", "/tmp", "/proc/self/fd/0"}) {
        EXPECT_EQ(e.load_tilemap(path, 0), -1) << path;
    }
    for (const TilemapSlot& slot : e.tilemaps) EXPECT_FALSE(slot.in_use);
}

// Each case is a whole file; `tiles` lists the loaded map row by row, or is empty for a refusal.
struct FileCase {
    const char* name;
    std::string text;
    // Mind the order: the file header gives tile size, rows, columns, so "16 2 3" means three
    // columns and two rows here.
    int cols, rows, tile_size;
    std::vector<int> tiles;
};

// Missing cells and rows become -1, and whatever follows the last needed number of a line is not
// examined. A malformed number that is needed, or a tile id below -1, refuses the whole file.
TEST_F(TilemapTest, LoadToleratesAndRefusesAsTheFormatDefines) {
    const std::string bom = "\xEF\xBB\xBF";
    // The oversized numbers are chosen to look harmless if cut to 32 bits: 4294967296 would become
    // tile 0 and 4294967297 a width of 1.
    const std::vector<FileCase> cases = {
        {"plain", "VDM1\n16 2 2\n0 1\n2 3\n", 2, 2, 16, {0, 1, 2, 3}},
        {"crlf", "VDM1\r\n16 2 2\r\n0 1\r\n2 3\r\n", 2, 2, 16, {0, 1, 2, 3}},
        {"bom", bom + "VDM1\n16 2 2\n0 1\n2 3\n", 2, 2, 16, {0, 1, 2, 3}},
        {"no final line feed", "VDM1\n16 2 2\n0 1\n2 3", 2, 2, 16, {0, 1, 2, 3}},
        {"blanks", "VDM1\n \t16\t\t2  2\n\t 0 \t1\t\n  2 3   \n", 2, 2, 16, {0, 1, 2, 3}},
        {"short rows", "VDM1\n16 2 3\n5\n", 3, 2, 16, {5, -1, -1, -1, -1, -1}},
        {"empty row line", "VDM1\n16 2 2\n\n4 4\n", 2, 2, 16, {-1, -1, 4, 4}},
        {"extra numbers ignored", "VDM1\n16 1 2\n1 2 3 4\n", 2, 1, 16, {1, 2}},
        {"rest of row ignored", "VDM1\n16 1 2\n1 2 junk\n", 2, 1, 16, {1, 2}},
        {"extra lines not read", "VDM1\n16 1 1\n1\nnonsense\n", 1, 1, 16, {1}},
        {"text after header", "VDM1\n32 10 20 and more\n", 20, 10, 32, std::vector<int>(200, -1)},
        {"big tile ids kept", "VDM1\n16 1 2\n1000000 -1\n", 2, 1, 16, {1000000, -1}},
        {"no header numbers", "VDM1\n", 0, 0, 0, {}},
        {"two header numbers", "VDM1\n16 2\n0 1\n", 0, 0, 0, {}},
        {"empty header line", "VDM1\n\n16 2 2\n", 0, 0, 0, {}},
        {"header letter", "VDM1\n16 2x 2\n", 0, 0, 0, {}},
        {"magic with space", "VDM1 \n16 1 1\n0\n", 0, 0, 0, {}},
        {"magic lower case", "vdm1\n16 1 1\n0\n", 0, 0, 0, {}},
        {"magic wrong", "VDM2\n16 1 1\n0\n", 0, 0, 0, {}},
        {"magic short", "VD\n16 1 1\n0\n", 0, 0, 0, {}},
        {"bom only", bom + "\n16 1 1\n0\n", 0, 0, 0, {}},
        {"empty file", "", 0, 0, 0, {}},
        {"tile -2", "VDM1\n16 1 2\n0 -2\n", 0, 0, 0, {}},
        {"tile -2 in later row", "VDM1\n16 2 2\n0 1\n-2 0\n", 0, 0, 0, {}},
        {"tile followed by comma", "VDM1\n16 1 2\n0, 1\n", 0, 0, 0, {}},
        {"tile followed by letter", "VDM1\n16 1 2\n0 1a\n", 0, 0, 0, {}},
        {"tile beyond 32 bits", "VDM1\n16 1 1\n4294967296\n", 0, 0, 0, {}},
        {"size beyond 32 bits", "VDM1\n16 1 4294967297\n0\n", 0, 0, 0, {}},
        {"too many columns", "VDM1\n16 1 4097\n", 0, 0, 0, {}},
        {"zero rows", "VDM1\n16 0 2\n", 0, 0, 0, {}},
        {"tile larger than tileset", "VDM1\n64 1 1\n0\n", 0, 0, 0, {}},
        {"negative tile size", "VDM1\n-16 1 1\n0\n", 0, 0, 0, {}},
        {"binary junk", std::string("VDM1\n16 1 1\n\x01\x02\x03", 15), 0, 0, 0, {}},
    };
    for (const FileCase& c : cases) {
        int m = load_text(c.text, tileset);
        if (c.tiles.empty()) {
            EXPECT_EQ(m, -1) << c.name;
            // Some files fail only after good rows, such as a -2 in the second row, so a map
            // already begun has to be given back.
            EXPECT_EQ(live_maps(), 0) << c.name << ": a refused load leaves no map behind";
            continue;
        }
        ASSERT_GE(m, 0) << c.name;
        EXPECT_EQ(e.get_tilemap_cols(m), c.cols) << c.name;
        EXPECT_EQ(e.get_tilemap_rows(m), c.rows) << c.name;
        EXPECT_EQ(e.get_tile_size(m), c.tile_size) << c.name;
        // Cells are numbered row by row, so cell 3 of a map two columns wide is column 1, row 1.
        for (int k = 0; k < c.cols * c.rows; ++k)
            EXPECT_EQ(e.get_tile(m, k % c.cols, k / c.cols), c.tiles[size_t(k)]) << c.name << " cell " << k;
        // Freed so that the count of live maps is zero again for the refusals that follow.
        e.free_tilemap(m);
    }
    // The text itself is valid, so the missing tileset is the only possible reason for the
    // refusal.
    EXPECT_EQ(load_text("VDM1\n16 1 1\n0\n", 999), -1) << "the tileset must be live";
    EXPECT_EQ(e.load_tilemap_stream(nullptr, tileset), -1);
}

std::string temp_path(const char* name) {
    // The process id keeps test processes running at the same time from writing to each other's
    // file.
    return ::testing::TempDir() + "vandrel_tilemap_" + std::to_string(getpid()) + "_" + name;
}

std::string slurp(const std::string& path) {
    // Binary mode hands back the bytes unchanged, so line ends can be compared exactly. A file
    // that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(TilemapTest, SaveWritesTheExactTextAndLoadsBackWithAnotherTileset) {
    int m = e.create_tilemap(2, 2, 16, tileset);
    e.set_tile(m, 0, 0, 0);
    e.set_tile(m, 1, 0, 1);
    e.set_tile(m, 0, 1, 2);
    e.set_tile(m, 1, 1, 3);
    const std::string path = temp_path("map.vdm");
    ASSERT_TRUE(e.save_tilemap(path.c_str(), m));
    // The header is tile size, rows, columns. Numbers are separated by single spaces with none at
    // the end of a line, and the last line has its line feed too.
    EXPECT_EQ(slurp(path), "VDM1\n16 2 2\n0 1\n2 3\n");

    // The file does not record a tileset; the caller names one when loading, and here it differs
    // from the one used for saving.
    int other = e.create_sprite(64, 64);
    int loaded = e.load_tilemap(path.c_str(), other);
    ASSERT_GE(loaded, 0);
    EXPECT_NE(loaded, m);
    EXPECT_EQ(e.tilemaps[size_t(loaded)].tileset_id, other);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(e.get_tile(loaded, k % 2, k / 2), k);

    // A wide map with negative and large values round-trips cell for cell.
    std::mt19937 rng(3);
    int wide = e.create_tilemap(300, 7, 4, tileset);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 300; ++c) e.set_tile(wide, c, r, rng() % 3 ? int(rng() % 100000) : -1);
    // The very last cell gets the largest id, so a cut-off number or a lost end of file would
    // show.
    e.set_tile(wide, 299, 6, std::numeric_limits<int>::max());
    // Saving to the same path must replace the earlier, shorter file completely.
    ASSERT_TRUE(e.save_tilemap(path.c_str(), wide));
    int back = e.load_tilemap(path.c_str(), tileset);
    ASSERT_GE(back, 0);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 300; ++c) ASSERT_EQ(e.get_tile(back, c, r), e.get_tile(wide, c, r));
    std::remove(path.c_str());
}

TEST_F(TilemapTest, SaveAndLoadFailures) {
    int m = e.create_tilemap(2, 2, 16, tileset);
    const std::string path = temp_path("none.vdm");
    EXPECT_FALSE(e.save_tilemap(nullptr, m));
    EXPECT_FALSE(e.save_tilemap(path.c_str(), m + 1));
    EXPECT_FALSE(e.save_tilemap(path.c_str(), -1));
    EXPECT_FALSE(std::ifstream(path).good()) << "an invalid map creates no file";
    EXPECT_FALSE(e.save_tilemap("/nonexistent-dir/x.vdm", m));
    // Linux lets /dev/full be opened and then fails the writes for lack of space. Buffered output
    // may only notice that on flushing or closing, so a save must check those results too. Systems
    // without the device skip this step.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_FALSE(e.save_tilemap("/dev/full", m)) << "a full disk is a failure";
    }
    EXPECT_EQ(e.load_tilemap(nullptr, tileset), -1);
    // The path is valid but no file was ever created there, because the earlier saves to it were
    // refused.
    EXPECT_EQ(e.load_tilemap(path.c_str(), tileset), -1);
    // Only the map made at the top remains, so none of the failed loads has claimed a slot.
    EXPECT_EQ(live_maps(), 1);
}

}  // namespace
