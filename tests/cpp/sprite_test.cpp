// Sprite table and sprite drawing. Drawing tests run on a framebuffer set up directly on the engine
// (no window) and compare against straightforward per-pixel versions of each blitter's rules.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "draw/blend.h"
#include "engine.h"
#include "framebuffer.h"
#include "sprite/image_screen.h"

namespace {

// Single bits, so the flags of a draw combine with | and rng() % 16 in the random tests reaches
// the sixteen combinations. For example, 5 is a horizontal mirror with the key test.
constexpr int kFlipH = 1, kFlipV = 2, kKey = 4, kAlpha = 8;

// A framebuffer copy plus the sprite pixel rule, applied one pixel at a time.
struct Reference {
    // w is also the row stride of px, and clip is in frame coordinates. The clip has to lie inside
    // the frame, because put checks a position against the clip alone before it indexes px.
    int w, h;
    Rect clip;
    std::vector<Color> px;
    // Takes 64-bit coordinates so that the reference blitters can pass sums of ints that would not
    // fit in 32 bits. Positions off the frame are allowed, since the clip test drops them before
    // px is indexed.
    void put(int64_t X, int64_t Y, Color p, Color key, int flags) {
        if (X < clip.x || X >= clip.x + clip.w || Y < clip.y || Y >= clip.y + clip.h) return;
        Color& d = px[size_t(Y * w + X)];
        // Tested before the blend, so with both flags set a key pixel leaves the destination alone
        // even when its own alpha would have changed it.
        if ((flags & kKey) && p == key) return;
        // Without kAlpha the pixel is stored raw, alpha byte included; with it, the result depends
        // on what the destination held before.
        d = (flags & kAlpha) ? blend_color(d, p) : p;
    }
};

// GoogleTest builds a new fixture for each test, so sprite ids start again at 0 and the frame is
// 64 x 48 unless a test calls make_frame. The random tests share one pattern: set up the frame and
// clip, take reference(), apply the written-out rule to that copy, draw with the engine, then
// compare.
class SpriteTest : public ::testing::Test {
protected:
    Vandrel e;

    // Several tests compare untouched pixels with 0 without filling the frame first, so they
    // depend on attach_framebuffer providing a zeroed one.
    void SetUp() override { make_frame(64, 48); }

    void make_frame(int w, int h) { attach_framebuffer(e, w, h); }
    // No bounds check: the caller keeps x and y inside the frame. The cast comes before the
    // multiplication, so the index is computed in size_t.
    Color px(int x, int y) const { return e.framebuffer[size_t(y) * e.width + x]; }
    // Writes straight to the framebuffer, so it covers the whole frame whatever the clip is.
    void fill_frame(Color c) { std::fill_n(e.framebuffer.get(), size_t(e.width) * e.height, c); }

    // A sprite with distinct opaque pixels 0xFF000000 | (y << 8) | x, or random ones.
    int make_sprite(int w, int h, std::mt19937* rng = nullptr) {
        // Without rng a pixel encodes its own position, (5, 3) being 0xFF000305, so a wrong value
        // in a failed comparison names the source pixel that was drawn instead. That holds for x
        // below 256; beyond it, x spills into the bits that carry y.
        int id = e.create_sprite(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                e.set_sprite_pixel(id, x, y, rng ? Color((*rng)()) : Color(0xFF000000u | (y << 8) | x));
            }
        }
        return id;
    }
    // Copies the frame and the clip as they are at the moment of the call. Call it after both are
    // set and before the draw under test; taken later, it would already contain the engine's own
    // output.
    Reference reference() const {
        return Reference{
            e.width, e.height, e.clip,
            std::vector<Color>(e.framebuffer.get(), e.framebuffer.get() + size_t(e.width) * e.height)};
    }
    // Pixels outside the drawn area are compared too, so a stray write fails as well as a missing
    // one. The ASSERT leaves just this helper, which is why looping callers check
    // HasFatalFailure() afterwards.
    void expect_frame_equals(const Reference& ref, const std::string& what) {
        for (int y = 0; y < e.height; ++y) {
            for (int x = 0; x < e.width; ++x) {
                ASSERT_EQ(px(x, y), ref.px[size_t(y) * e.width + x])
                    << what << " at (" << x << ", " << y << ")";
            }
        }
    }
};

// ---- Sprite table ----------------------------------------------------------------------------

TEST_F(SpriteTest, IdsAreReusedLowestFirstAndTheTableNeverShrinks) {
    EXPECT_EQ(e.create_sprite(4, 4), 0);
    EXPECT_EQ(e.create_sprite(4, 4), 1);
    EXPECT_EQ(e.create_sprite(4, 4), 2);
    // Freed in the order 0, 1 on purpose for the check below: a table that handed out the most
    // recently freed slot first would answer 1 instead of 0.
    e.free_sprite(0);
    e.free_sprite(1);
    EXPECT_EQ(e.sprites.size(), 3u);
    EXPECT_EQ(e.create_sprite(2, 2), 0);
    EXPECT_EQ(e.create_sprite(2, 2), 1);
    // Slots 0 to 2 are live again here, so the table has to grow and the next id is 3.
    EXPECT_EQ(e.create_sprite(2, 2), 3);
}

TEST_F(SpriteTest, SizeLimits) {
    // Both sides must lie in 1 to 16384. The cases stand on either side of that limit for width
    // and height separately: 16384 x 1 is accepted, 16385 x 1 is not.
    struct Case {
        int w, h;
        bool ok;
    } cases[] = {{0, 10, false}, {16385, 1, false}, {-1, 5, false},   {1, 16385, false},
                 {1, 0, false},  {16384, 1, true},  {1, 16384, true}, {1, 1, true}};
    for (const Case& c : cases) {
        // A new engine per case makes the expected slot count exactly 1 or 0, independent of the
        // cases before it.
        Vandrel fresh;
        int id = fresh.create_sprite(c.w, c.h);
        EXPECT_EQ(id >= 0, c.ok) << c.w << " x " << c.h;
        EXPECT_EQ(fresh.sprites.size(), c.ok ? 1u : 0u) << "a refused size adds no slot";
    }
}

TEST_F(SpriteTest, NewSpriteIsTransparentBlackWithTheDefaultKey) {
    int id = e.create_sprite(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(e.get_sprite_pixel(id, x, y), 0u);
    // The default key is opaque magenta, not the 0 that new pixels hold, so an untouched sprite
    // drawn with the key flag still overwrites what is under it.
    EXPECT_EQ(e.get_sprite_color_key(id), 0xFFFF00FFu);
    EXPECT_EQ(e.get_sprite_width(id), 5);
    EXPECT_EQ(e.get_sprite_height(id), 3);
}

TEST_F(SpriteTest, PixelAccessIsRawAndBoundsChecked) {
    int id = e.create_sprite(4, 2);
    e.set_sprite_pixel(id, 0, 0, 0x80FF0000);
    EXPECT_EQ(e.get_sprite_pixel(id, 0, 0), 0x80FF0000u);
    e.set_sprite_pixel(id, 0, 0, 0x10000000);  // overwritten, not blended
    EXPECT_EQ(e.get_sprite_pixel(id, 0, 0), 0x10000000u);
    // One position just past each side. With width 4, an unchecked write at (4, 0) would land on
    // index 4, which is pixel (0, 1); the scan after this loop would find it.
    for (auto [x, y] : {std::pair{4, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        e.set_sprite_pixel(id, x, y, 0xFFFFFFFF);
        EXPECT_EQ(e.get_sprite_pixel(id, x, y), 0u);
    }
    // x + y is 0 just at (0, 0), the one pixel written inside the sprite; the other seven must
    // still be 0.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(e.get_sprite_pixel(id, x, y), x + y == 0 ? 0x10000000u : 0u);
}

TEST_F(SpriteTest, InvalidAndFreedIdsAnswerDefaults) {
    int id = make_sprite(3, 3);
    // A key other than the default makes its reset on free visible in the checks below.
    e.set_sprite_color_key(id, 0x12345678);
    EXPECT_EQ(e.get_sprite_color_key(id), 0x12345678u);
    e.free_sprite(id);
    e.free_sprite(id);  // harmless
    // A freed slot, a negative id and an id past the end of the table. Getters must answer their
    // defaults, while setters and draws must do nothing.
    for (int bad : {id, -1, 999}) {
        EXPECT_EQ(e.get_sprite_width(bad), 0);
        EXPECT_EQ(e.get_sprite_height(bad), 0);
        EXPECT_EQ(e.get_sprite_pixel(bad, 0, 0), 0u);
        EXPECT_EQ(e.get_sprite_color_key(bad), 0xFFFF00FFu);
        e.set_sprite_color_key(bad, 1);
        e.set_sprite_pixel(bad, 0, 0, 1);
        e.draw_sprite(bad, 0, 0);
        e.draw_sprite_rotated(bad, 5, 5, 30.0);
        e.draw_sprite_scaled(bad, 0, 0, 9, 9);
    }
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) ASSERT_EQ(px(x, y), 0u);
    // The sprite was the first one, so its slot is 0 and stays in the table after the free. Its
    // key being the default shows two things: freeing reset it, and the later
    // set_sprite_color_key(id, 1) did not reach the dead slot.
    EXPECT_EQ(e.sprites[0].pixels, nullptr);
    EXPECT_EQ(e.sprites[0].color_key, 0xFFFF00FFu);
}

// ---- Loading -----------------------------------------------------------------------------------

std::string temp_path(const char* name) {
    // The process id keeps test processes running side by side from sharing a file. Within one
    // process the same name gives the same path, so a test can rewrite its file and must remove it
    // at the end.
    return ::testing::TempDir() + "vandrel_sprite_" + std::to_string(getpid()) + "_" + name;
}

// Opening with "wb" empties an existing file, which the truncation tests rely on when they write a
// shorter version to the same path. The ASSERT returns from this helper, not from the calling
// test.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // An empty vector may have a null data pointer, so the write is skipped; the file still
    // exists, with length 0.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Stores v with its lowest byte first, the order BMP uses: 16000 (0x3E80) becomes 80 3E 00 00. The
// caller makes sure that at + 3 is inside the vector.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
}

// A 24-bit bottom-up BMP of w x h pixels, rows padded to 4 bytes; pixel (x, y) is blue x, green y,
// red 0x40.
std::vector<uint8_t> bmp24(int w, int h) {
    // Rounds the row up to a multiple of 4 bytes: 5 pixels take 15 bytes and become 16, 2 pixels
    // take 6 and become 8.
    const size_t row = (size_t(w) * 3 + 3) / 4 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header. Fields not set below stay 0,
    // which for the compression field means uncompressed pixels.
    std::vector<uint8_t> b(54 + row * h, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    // Width is at offset 18 and height at 22. The forged-size tests patch these two offsets, so
    // they must change together with this layout.
    put32(b, 18, uint32_t(w));
    put32(b, 22, uint32_t(h));
    b[26] = 1;
    b[28] = 24;
    put32(b, 34, uint32_t(row * h));
    for (int y = 0; y < h; ++y) {
        // The last picture row is stored first. For a 5 x 3 picture, y = 0 goes to row 2 of the
        // data and starts at 54 + 2 * 16 = 86.
        uint8_t* p = &b[54 + row * size_t(h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            // Blue and green keep the low 8 bits of the position, so pixels are distinct up to 256
            // on a side.
            p[3 * x] = uint8_t(x);
            p[3 * x + 1] = uint8_t(y);
            p[3 * x + 2] = 0x40;
        }
    }
    return b;
}

TEST_F(SpriteTest, Bmp24LoadsOpaqueWithPaddedRowsThroughBothLoaders) {
    std::string path = temp_path("rgb.bmp");
    write_file(path, bmp24(5, 3));  // 15 bytes per row, padded to 16
    for (int use_bmp_loader = 0; use_bmp_loader < 2; ++use_bmp_loader) {
        // A new engine per loader, so that the id must be 0 and image_ready shows what this one
        // loader did.
        Vandrel fresh;
        int id = use_bmp_loader ? fresh.load_sprite_bmp(path.c_str()) : fresh.load_sprite(path.c_str());
        ASSERT_EQ(id, 0);
        EXPECT_EQ(fresh.image_ready, !use_bmp_loader) << "only load_sprite records the image library";
        ASSERT_EQ(fresh.get_sprite_width(id), 5);
        ASSERT_EQ(fresh.get_sprite_height(id), 3);
        // The file has no alpha channel, so the loader has to supply 0xFF. Pixel (4, 2) must come
        // out as 0xFF400204; swapped channels, an upside-down picture or padding read as pixels
        // would each change some value.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(fresh.get_sprite_pixel(id, x, y), 0xFF400000u | (y << 8) | x) << x << "," << y;
    }
    std::remove(path.c_str());
}

// A TGA header (no id, no palette, origin top-left) followed by `data`; 32-bit pixels are B, G, R, A.
std::vector<uint8_t> tga(int type, int w, int h, const std::vector<uint8_t>& data, int depth = 32) {
    // The header takes 18 bytes and data follows directly. The declared w and h are not checked
    // against the length of data, which lets the tests build files that claim far more pixels than
    // they hold.
    std::vector<uint8_t> out(18 + data.size(), 0);
    // Width and height are 16-bit, low byte first, so 65535 is the largest side this can declare.
    // In the last byte, 0x20 puts the origin at the top left and the low bits, 8, give the alpha
    // depth.
    const uint8_t head[] = {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), uint8_t(depth), 0x28};
    // Type 2 is uncompressed true colour and type 10 is the run-length coded form.
    out[2] = uint8_t(type);
    std::copy(std::begin(head), std::end(head), out.begin() + 12);
    std::copy(data.begin(), data.end(), out.begin() + 18);
    return out;
}

// Hostile or broken files: each must answer -1, leave no live sprite and not take long (a forged
// size must not make anything allocate the declared picture).
TEST_F(SpriteTest, BrokenAndHostileImagesAreRefused) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.push_back({"empty", {}});
    files.push_back({"garbage", std::vector<uint8_t>(300, 0xA7)});
    // A 40 x 40 picture has rows of 120 bytes and a file of 4854. Cut to 2427, it keeps an intact
    // header but about half of its pixels.
    std::vector<uint8_t> truncated = bmp24(40, 40);
    truncated.resize(truncated.size() / 2);
    files.push_back({"truncated bmp", truncated});
    std::vector<uint8_t> huge_bmp = bmp24(2, 2);  // header claims 16000 x 16000 in a tiny file
    put32(huge_bmp, 18, 16000);
    put32(huge_bmp, 22, 16000);
    files.push_back({"forged bmp size", huge_bmp});
    std::vector<uint8_t> wide_bmp = bmp24(2, 2);
    // 100000 is over the 16384 limit on a sprite's side, so this one must be refused on its width
    // whatever the file holds.
    put32(wide_bmp, 18, 100000);
    files.push_back({"bmp wider than a sprite", wide_bmp});
    std::vector<uint8_t> png = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0, 0,
                                13,   'I',  'H', 'D', 'R',  0,    1,    0x86, 0xA0, 0, 1,
                                0x86, 0xA0, 8,   6,   0,    0,    0,    0,    0,    0, 0};
    files.push_back({"png claiming 100000 x 100000", png});
    // Big-endian width and height start at bytes 16 and 20 of a PNG. Rewriting the low three bytes
    // of each turns 100000 into 64, an ordinary size, so what remains wrong is that the picture
    // data is absent.
    std::vector<uint8_t> png_cut = png;
    png_cut[17] = 0;
    png_cut[18] = 0;
    png_cut[19] = 64;
    png_cut[21] = 0;
    png_cut[22] = 0;
    png_cut[23] = 64;
    files.push_back({"truncated 64 x 64 png", png_cut});
    // The signature, then what the decoder would take for a chunk of 1.2 GB, which it spent a
    // second skipping.
    const uint8_t short_png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 'G',
                                 'I',  'F', '<', 's', 'v',  'g',  'G',  0xF0, 'N'};
    files.push_back(
        {"png cut inside its first chunk", std::vector<uint8_t>(std::begin(short_png), std::end(short_png))});
    using namespace std::string_literals;
    // GIMP files are refused, well-formed or not: a 16 x 16 canvas without layers, and one whose
    // canvas is 0 x 0, which the image library's decoder would go on to write through (these bytes
    // crashed it).
    const std::string xcf_plain = "gimp xcf v011"s + std::string(4, '\0') + "\x10"s + std::string(3, '\0') +
                                  "\x10"s + std::string(32, '\0');
    files.push_back({"well-formed gimp file", std::vector<uint8_t>(xcf_plain.begin(), xcf_plain.end())});
    // The s suffix matters for the pieces with a zero inside: as plain C strings they would end at
    // that zero and the file would lose the bytes after it.
    const std::string xcf = "gimp xcf 8"s + std::string(19, '\0') + "\x01"s + std::string(4, '\0') +
                            std::string(4, '\xFF') + '\0' + std::string(30, '\xFF') +
                            "\xA5GIF8-8-Igd8uu\0!\x10\x01"s + std::string(8, '\xFF') + "u\0!"s;
    files.push_back({"gimp canvas of 0 x 0", std::vector<uint8_t>(xcf.begin(), xcf.end())});

    for (const auto& [name, bytes] : files) {
        std::string path = temp_path("bad.img");
        write_file(path, bytes);
        // A new engine per file, so the slots examined below can come from these two loads alone.
        Vandrel fresh;
        // The two-second limit covers both loaders together, and is wide enough that a slow
        // machine does not fail a prompt refusal.
        const Uint64 start = SDL_GetTicks64();
        EXPECT_EQ(fresh.load_sprite(path.c_str()), -1) << name;
        EXPECT_EQ(fresh.load_sprite_bmp(path.c_str()), -1) << name;
        EXPECT_LT(SDL_GetTicks64() - start, 2000u) << name;
        // A refused load may leave a slot in the table, provided that it is released: not in use
        // and without pixels. An empty table passes as well.
        for (const SpriteSlot& slot : fresh.sprites) {
            EXPECT_FALSE(slot.in_use) << name;
            EXPECT_EQ(slot.pixels, nullptr) << name;
        }
        std::remove(path.c_str());
    }
    Vandrel fresh;
    EXPECT_EQ(fresh.load_sprite(nullptr), -1);
    EXPECT_EQ(fresh.load_sprite_bmp(nullptr), -1);
    EXPECT_EQ(fresh.load_sprite(temp_path("missing.png").c_str()), -1);
    // Stricter than the loop above: a null path or a missing file must not add even a released
    // slot.
    EXPECT_TRUE(fresh.sprites.empty());
}

// The CRC-32 that PNG chunks carry, computed one bit at a time. PNG takes it over the chunk's type
// and data but not its length, so callers pass exactly those bytes.
uint32_t crc32(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        // 0 - (crc & 1) is a mask: all ones when the low bit is 1, so the polynomial is applied,
        // and 0 when it is not. That gives a conditional xor without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A 64 x 48 JPEG made by the image library itself.
std::vector<uint8_t> jpeg_bytes() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
    // The multiplication scatters the colours so that the picture does not compress to almost
    // nothing. The shift by 8 clears the top byte, which leaves alpha at 0xFF.
    for (int k = 0; k < 64 * 48; ++k)
        static_cast<Uint32*>(surface->pixels)[k] = 0xFF000000u | (k * 2654435761u >> 8);
    std::vector<uint8_t> bytes(1 << 20);
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), int(bytes.size()));
    // The 0 after rw tells the library not to close the stream, because the length is read from
    // its position afterwards.
    const bool saved = IMG_SaveJPG_RW(surface, rw, 0, 90) == 0;
    // The position after saving is the length of the JPEG. A failed save gives an empty vector,
    // which the callers' ASSERT_GT checks turn into a test failure.
    bytes.resize(saved ? size_t(SDL_RWtell(rw)) : 0);
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    return bytes;
}

// Offset of the frame header's height field in a JPEG (the first FF C0 is the frame header: coded
// data never holds FF followed by C0).
size_t jpeg_height_offset(const std::vector<uint8_t>& jpeg) {
    // Writing the bound as k + 1 < size keeps it correct for an empty vector, where size - 1 would
    // wrap around.
    for (size_t k = 0; k + 1 < jpeg.size(); ++k) {
        // The marker's two bytes, the two-byte segment length and one byte of precision come
        // before the height, hence 5. The width follows the height directly. A found offset is at
        // least 5, so 0 can stand for "not found".
        if (jpeg[k] == 0xFF && jpeg[k + 1] == 0xC0) return k + 5;
    }
    return 0;
}

TEST_F(SpriteTest, JpegLoadsWholeButNotTruncated) {
    const std::vector<uint8_t> jpeg = jpeg_bytes();
    ASSERT_GT(jpeg.size(), 200u);
    std::string path = temp_path("pic.jpg");
    write_file(path, jpeg);
    Vandrel fresh;
    int id = fresh.load_sprite(path.c_str());
    ASSERT_EQ(id, 0);
    EXPECT_EQ(fresh.get_sprite_width(id), 64);
    EXPECT_EQ(fresh.get_sprite_height(id), 48);
    // JPEG does not keep colours exactly, so the check is limited to alpha, which must be opaque
    // because the format stores none.
    EXPECT_EQ(fresh.get_sprite_pixel(id, 10, 10) >> 24, 0xFFu);
    // Three depths of damage: half the file, everything but the two-byte end marker, and little
    // more than the start. The middle one matters because a decoder can still produce a picture
    // from such a file.
    for (size_t cut : {jpeg.size() / 2, jpeg.size() - 2, size_t(300)}) {
        write_file(path, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(cut)));
        EXPECT_EQ(fresh.load_sprite(path.c_str()), -1) << "cut at " << cut;
    }
    // The three refused loads must not add to the table; the one slot is the complete picture
    // loaded first.
    EXPECT_EQ(fresh.sprites.size(), 1u);
    std::remove(path.c_str());
}

// Headers within the sprite size limit but far larger than the file could hold: the decoders would
// reserve (and clear) the whole declared picture before finding the data missing.
TEST_F(SpriteTest, ForgedSizesDoNotReachTheDecoders) {
    // A well-formed PNG start (signature, IHDR with its checksum, an IDAT chunk header) declaring
    // 16384 x 16384 RGBA, followed by 200 bytes instead of the gigabyte it would need.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one well-formed chunk: length, type, data, checksum. PNG numbers have their high
    // byte first, so these loops count k down, the opposite of put32.
    auto chunk = [&png](const char* kind, std::vector<uint8_t> data) {
        std::vector<uint8_t> body(kind, kind + 4);
        body.insert(body.end(), data.begin(), data.end());
        for (int k = 3; k >= 0; --k) png.push_back(uint8_t(data.size() >> (8 * k)));
        png.insert(png.end(), body.begin(), body.end());
        const uint32_t crc = crc32(body);
        for (int k = 3; k >= 0; --k) png.push_back(uint8_t(crc >> (8 * k)));
    };
    // 0x4000 is 16384, exactly the largest side a sprite may have. The size limit lets it through,
    // so the refusal has to come from comparing the declared picture with the file's length.
    chunk("IHDR", {0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 6, 0, 0, 0});
    chunk("IDAT", std::vector<uint8_t>(200, 0x5A));
    // TGA is known by its name only, and its reader pads a short file with zeros, so these tiny
    // files would load as pictures of up to 17 GB.
    const std::vector<uint8_t> tga_raw = tga(2, 16000, 16000, std::vector<uint8_t>(200, 0x5A));
    // A run-length packet here is 5 bytes and covers at most 128 pixels, so 200 bytes could
    // describe 5120 pixels at best, against the 256 million declared.
    const std::vector<uint8_t> tga_rle = tga(10, 16000, 16000, std::vector<uint8_t>(200, 0xFF));
    const std::vector<uint8_t> tga_huge = tga(2, 65535, 65535, {});
    // An SVG is drawn at the size it declares, or at the bounds of its shapes when it declares none.
    auto text = [](const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); };
    const std::vector<uint8_t> svg_declared =
        text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"30000\"></svg>");
    const std::vector<uint8_t> svg_bounds =
        text("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"60000\" height=\"60000\"/></svg>");
    // A GIF whose logical screen is 1 x 1 but whose image, after stray bytes the decoder skips,
    // is 65535 pixels wide.
    const std::vector<uint8_t> gif = {'G',  'I',  'F', '8', '9',  'a',  1, 0,    1,    0, 0x80, 0,    0,
                                      0,    0,    0,   0,   0xFF, 0xFF, 0, 0xFF, ',',  0, 0,    0xFB, 0xFF,
                                      0xFF, 0xFF, 1,   0,   0,    0,    2, 2,    0x44, 1, 0,    ';'};
    // A GIF of 42 bytes whose image is 16384 x 16384: a byte of image data codes at most 16384
    // pixels, so the decoder must not reserve the 256 MB picture.
    const std::vector<uint8_t> gif_huge = {'G', 'I',  'F', '8',  '9', 'a', 1, 0,    1, 0, 0x80, 0,
                                           0,   0,    0,   0,    0,   0,   0, ',',  0, 0, 0,    0,
                                           0,   0x40, 0,   0x40, 0,   2,   2, 0x44, 1, 0, ';'};
    // The TGA reader takes a file with a TGA name whatever its first bytes, even those of a BMP.
    std::vector<uint8_t> tga_bm = tga(10, 16000, 16000, std::vector<uint8_t>(200, 0xFF), 16);
    tga_bm[0] = 'B';
    tga_bm[1] = 'M';
    // A GIMP canvas 32 pixels wide and 8388666 rows high, in 45 bytes.
    std::vector<uint8_t> xcf = text("gimp xcf GI*");
    // Growing the vector fills it with zeros, so just the non-zero bytes of the two sizes need
    // setting. Width occupies bytes 14 to 17 and height 18 to 21, high byte first: 0x00000020 is
    // 32 and 0x0080003A is 8388666.
    xcf.resize(45);
    xcf[17] = 0x20;
    xcf[19] = 0x80;
    xcf[21] = 0x3A;
    std::vector<uint8_t> bmp = bmp24(2, 2);
    // 16384 x 16384 at 3 bytes per pixel is 805,306,368 bytes, claimed by a file of 70.
    put32(bmp, 18, 16384);
    put32(bmp, 22, 16384);
    std::vector<uint8_t> jpeg = jpeg_bytes();  // complete, but claiming 16000 x 16000
    const size_t at = jpeg_height_offset(jpeg);
    ASSERT_GT(at, 0u);
    // 16000 is 0x3E80, stored high byte first. Height is at at and at + 1, width at at + 2 and at
    // + 3, so both sides are forged in two statements.
    jpeg[at] = jpeg[at + 2] = 16000 >> 8;
    jpeg[at + 1] = jpeg[at + 3] = 16000 & 0xFF;
    rusage before{};
    // Read after the test files are built, so that making them does not count. ru_maxrss is a peak
    // and does not fall when memory is released, which is why a decoder's short-lived picture
    // would still show in the difference.
    getrusage(RUSAGE_SELF, &before);
    // The names matter: TGA has no signature at its start, so the extension decides. Both .TGA and
    // .tga appear, which also covers the case of the letters.
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"forged.png", png},          {"forged.bmp", bmp},        {"forged.jpg", jpeg},
        {"forged.TGA", tga_raw},      {"forged.tga", tga_rle},    {"forged.tga", tga_huge},
        {"forged.svg", svg_declared}, {"forged.svg", svg_bounds}, {"forged.gif", gif},
        {"forged.xcf", xcf},          {"huge.gif", gif_huge},     {"bmp-signed.tga", tga_bm}};
    for (const auto& [name, bytes] : files) {
        std::string path = temp_path(name);
        write_file(path, bytes);
        Vandrel fresh;
        EXPECT_EQ(fresh.load_sprite(path.c_str()), -1) << name;
        EXPECT_EQ(fresh.load_sprite_bmp(path.c_str()), -1) << name;
        std::remove(path.c_str());
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // 256 * 1024 kilobytes is 256 MB. Several of the pictures declared above would need far more
    // than that once cleared or filled.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "peak memory grew by kilobytes";
}

// PNG chunks are screened against the file's size: a chunk that claims more bytes than remain
// (the image data of a 177-byte file claiming 2 GiB) is refused before the decoder reads on,
// while real files, also with chunks after the image data that the decoder never reads, pass.
TEST_F(SpriteTest, PngChunksMustFitTheFile) {
    // Unlike a well-formed writer, this one takes the length field separately from the data. The
    // checksum is computed over the bytes really present, so a false length is the one thing wrong
    // with a forged chunk.
    auto chunk = [](std::vector<uint8_t>& png, const char* kind, const std::vector<uint8_t>& data,
                    uint32_t claimed) {
        std::vector<uint8_t> body(kind, kind + 4);
        body.insert(body.end(), data.begin(), data.end());
        for (int k = 3; k >= 0; --k) png.push_back(uint8_t(claimed >> (8 * k)));
        png.insert(png.end(), body.begin(), body.end());
        const uint32_t crc = crc32(body);
        for (int k = 3; k >= 0; --k) png.push_back(uint8_t(crc >> (8 * k)));
    };
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width 8, height 8, 8 bits per channel, RGBA. A size this small passes a check on dimensions,
    // so a refusal must come from the chunk lengths.
    const std::vector<uint8_t> ihdr = {0, 0, 0, 8, 0, 0, 0, 8, 8, 6, 0, 0, 0};
    std::vector<uint8_t> forged = signature;
    chunk(forged, "IHDR", ihdr, 13);
    chunk(forged, "IDAT", std::vector<uint8_t>(132, 0x78), 0x7FFFFFFF);
    // 8 bytes of signature, 12 + 13 for IHDR and 12 + 132 for IDAT make 177; a chunk costs 12
    // bytes besides its data.
    ASSERT_EQ(forged.size(), 177u);
    std::vector<uint8_t> beyond_limit = signature;
    chunk(beyond_limit, "IHDR", ihdr, 13);
    // One more than the largest length PNG allows, and the first value that turns negative if it
    // is held in a signed 32-bit integer.
    chunk(beyond_limit, "IDAT", std::vector<uint8_t>(132, 0x78), 0x80000000u);
    std::vector<uint8_t> cut_ancillary = signature;
    chunk(cut_ancillary, "IHDR", ihdr, 13);
    // Holds 20 bytes and claims 4000. It stands before the image data, so a decoder would have to
    // get past it to reach a picture.
    chunk(cut_ancillary, "tEXt", std::vector<uint8_t>(20, 'a'), 4000);

    // A real picture from the image library, then the same with a cut chunk after its image data.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int k = 0; k < 40 * 30; ++k) static_cast<Uint32*>(surface->pixels)[k] = k * 2654435761u;
    // The raw pixels are 40 * 30 * 4 = 4800 bytes, so 64 KiB leaves ample room for the encoded
    // file.
    std::vector<uint8_t> real(1 << 16);
    SDL_RWops* out = SDL_RWFromMem(real.data(), int(real.size()));
    ASSERT_EQ(IMG_SavePNG_RW(surface, out, 0), 0);
    // The position is read before the stream is closed; the 0 in the save call above leaves it
    // open for this.
    real.resize(size_t(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    std::vector<uint8_t> trailing = real;
    // IEND has no data, so it is 12 bytes: length, type and checksum.
    trailing.resize(trailing.size() - 12);  // drop IEND
    chunk(trailing, "tEXt", std::vector<uint8_t>(10, 'b'), 900);

    const struct {
        const char* name;
        // A reference, not a copy: the vectors above have to stay alive and unchanged while the
        // table is in use.
        const std::vector<uint8_t>& bytes;
        bool acceptable;
    } cases[] = {
        {"image data claiming 2 GiB - 1", forged, false},
        {"chunk length beyond 2^31 - 1", beyond_limit, false},
        {"cut chunk before the image data", cut_ancillary, false},
        {"real picture", real, true},
        {"real picture, cut chunk after its image data", trailing, true},
    };
    for (const auto& c : cases) {
        SDL_RWops* rw = SDL_RWFromConstMem(c.bytes.data(), int(c.bytes.size()));
        // Asks the screen directly before loading the same bytes. A load could also fail inside
        // the decoder, so a refusal by load_sprite alone would not show that the screen made it.
        EXPECT_EQ(image_declared_size_acceptable(rw, "x.png"), c.acceptable) << c.name;
        SDL_RWclose(rw);
        const std::string path = temp_path("chunks.png");
        write_file(path, c.bytes);
        Vandrel fresh;
        EXPECT_EQ(fresh.load_sprite(path.c_str()) >= 0, c.acceptable) << c.name;
        std::remove(path.c_str());
    }
}

// The screening above must not refuse real TGA files: raw and run-length coded pictures that hold
// all their pixels load with them. A raw file one byte short of its pixels is refused; a run-length
// file can only be held to the least its packets could take.
TEST_F(SpriteTest, CompleteTgaFilesLoad) {
    // Bytes are in B, G, R, A order, so these become 0xFFFF0000 and 0x8000FF00. The alpha of 128
    // shows that the file's own alpha is kept.
    const std::vector<uint8_t> red = {0, 0, 255, 255}, green = {0, 255, 0, 128};
    std::vector<uint8_t> raw;
    // Both vectors are const, so the conditional yields the vector itself and not a copy. That is
    // what makes it valid to take begin and end in two separate expressions.
    for (int k = 0; k < 6; ++k)
        raw.insert(raw.end(), (k % 2 ? green : red).begin(), (k % 2 ? green : red).end());
    // Run-length: a run of 4 red pixels (0x83), then a raw packet of 2 green ones (0x01).
    std::vector<uint8_t> rle = {0x83};
    rle.insert(rle.end(), red.begin(), red.end());
    // A packet's low seven bits hold its pixel count minus 1, and the top bit marks a run. So 0x83
    // is a run of 4 and 0x01 is 2 literal pixels, together the 6 pixels of a 3 x 2 picture.
    rle.push_back(0x01);
    for (int k = 0; k < 2; ++k) rle.insert(rle.end(), green.begin(), green.end());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        Color at[6];
    } cases[] = {
        {"raw", tga(2, 3, 2, raw), {0xFFFF0000, 0x8000FF00, 0xFFFF0000, 0x8000FF00, 0xFFFF0000, 0x8000FF00}},
        {"run-length",
         tga(10, 3, 2, rle),
         {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0x8000FF00, 0x8000FF00}},
    };
    for (const auto& c : cases) {
        const std::string path = temp_path("pic.tga");
        write_file(path, c.bytes);
        Vandrel fresh;
        const int id = fresh.load_sprite(path.c_str());
        ASSERT_GE(id, 0) << c.name;
        ASSERT_EQ(fresh.get_sprite_width(id), 3) << c.name;
        ASSERT_EQ(fresh.get_sprite_height(id), 2) << c.name;
        // The expected pixels are listed row by row from the top: k = 4 is column 1 of row 1.
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(fresh.get_sprite_pixel(id, k % 3, k / 3), c.at[k]) << c.name << " " << k;
        // Byte 2 of the header is the type, so this branch is for the raw file. Its 24 bytes of
        // pixels lose one, and 23 can no longer hold the picture.
        if (c.bytes[2] == 2) {
            std::vector<uint8_t> cut = c.bytes;
            cut.pop_back();
            write_file(path, cut);
            EXPECT_EQ(fresh.load_sprite(path.c_str()), -1) << c.name;
        }
        std::remove(path.c_str());
    }
}

// Decoding goes through allocation hooks that refuse only blocks no sprite could need: a picture
// of the largest sprite side still decodes, and other SDL allocations pass through untouched.
TEST_F(SpriteTest, LargeButAllowedSvgStillLoads) {
    const char* svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16384\" height=\"3\">"
        "<rect width=\"16384\" height=\"3\" fill=\"#ff0000\"/></svg>";
    const std::string path = temp_path("wide.svg");
    write_file(path, std::vector<uint8_t>(svg, svg + std::strlen(svg)));
    Vandrel fresh;
    const int id = fresh.load_sprite(path.c_str());
    ASSERT_GE(id, 0);
    EXPECT_EQ(fresh.get_sprite_width(id), 16384);
    EXPECT_EQ(fresh.get_sprite_height(id), 3);
    // A pixel near the right end shows that the whole width was drawn, not just a part that fitted
    // some smaller buffer.
    EXPECT_EQ(fresh.get_sprite_pixel(id, 16000, 1), 0xFFFF0000u);
    // 3 * 2^29 is 1.5 GiB, more than the 1 GiB that a 16384 x 16384 sprite of 4-byte pixels takes.
    // A hook still active after the load would refuse it. The size_t is needed because the shift
    // would overflow an int.
    void* block = SDL_malloc(size_t(3) << 29);  // outside a decode, nothing is refused
    EXPECT_NE(block, nullptr);
    SDL_free(block);
    std::remove(path.c_str());
}

// ---- Region blit -----------------------------------------------------------------------------

TEST_F(SpriteTest, TransparentSpriteOverwritesRawButNotWhenBlended) {
    int id = e.create_sprite(4, 4);
    fill_frame(0xFF112233);
    // New pixels have alpha 0, so blending leaves the frame as it was, while the plain draw below
    // stores 0 over it.
    e.draw_sprite_ex(id, 1, 1, kAlpha);
    EXPECT_EQ(px(1, 1), 0xFF112233u);
    e.draw_sprite(id, 1, 1);
    EXPECT_EQ(px(1, 1), 0u);
    // At (1, 1) a 4 x 4 sprite covers 1 to 4 on both axes: (4, 4) is its last pixel, and (5, 5)
    // and (0, 0) lie just outside.
    EXPECT_EQ(px(4, 4), 0u);
    EXPECT_EQ(px(5, 5), 0xFF112233u);
    EXPECT_EQ(px(0, 0), 0xFF112233u);
}

TEST_F(SpriteTest, ColorKeyComparesAllThirtyTwoBits) {
    int id = e.create_sprite(3, 1);
    e.set_sprite_pixel(id, 0, 0, 0xFFFF00FF);
    // Differs from the default key in a single alpha bit. A comparison that ignored alpha, or
    // looked at colour alone, would skip this pixel.
    e.set_sprite_pixel(id, 1, 0, 0xFEFF00FF);
    e.set_sprite_pixel(id, 2, 0, 0x80FF0000);
    fill_frame(0xFF0000FF);
    e.draw_sprite_ex(id, 0, 0, kKey);
    EXPECT_EQ(px(0, 0), 0xFF0000FFu);
    EXPECT_EQ(px(1, 0), 0xFEFF00FFu);
    EXPECT_EQ(px(2, 0), 0x80FF0000u);  // raw copy, alpha byte included
    // The frame is filled again because the blend reads the destination, and the first draw has
    // already replaced two of its pixels.
    fill_frame(0xFF0000FF);
    e.draw_sprite_ex(id, 0, 0, kKey | kAlpha);
    EXPECT_EQ(px(0, 0), 0xFF0000FFu);
    EXPECT_EQ(px(1, 0), blend_color(0xFF0000FF, 0xFEFF00FF));
    EXPECT_EQ(px(2, 0), blend_color(0xFF0000FF, 0x80FF0000));
}

TEST_F(SpriteTest, RegionStickingOutOfTheSpriteKeepsItsPlaceAndFlipsWhole) {
    int id = make_sprite(8, 2);
    const Color p0 = e.get_sprite_pixel(id, 0, 0), p1 = e.get_sprite_pixel(id, 1, 0);
    // The region starts at column -2 and is 4 wide, so it covers columns -2, -1, 0 and 1.
    // Unflipped, p0 and p1 come third and fourth. Mirrored as a whole it reads 1, 0, -1, -2, so
    // they move to the front; cutting the region to the sprite before mirroring would leave them
    // at 12 and 13.
    struct Case {
        int flags;
        Color at10, at11, at12, at13;
    } cases[] = {{0, 0, 0, p0, p1}, {kFlipH, p1, p0, 0, 0}};
    for (const Case& c : cases) {
        fill_frame(0);
        e.draw_sprite_region_ex(id, 10, 10, -2, 0, 4, 1, c.flags);
        EXPECT_EQ(px(10, 10), c.at10) << c.flags;
        EXPECT_EQ(px(11, 10), c.at11) << c.flags;
        EXPECT_EQ(px(12, 10), c.at12) << c.flags;
        EXPECT_EQ(px(13, 10), c.at13) << c.flags;
    }
}

// Walks the destination region and works back to the source pixel, mirroring within the requested
// region before testing against the sprite. x and y are 64-bit because rotated_reference passes a
// position already reduced by half the size. A negative or zero sw or sh runs no iterations, so
// nothing is drawn.
void region_reference(Reference& ref, const Vandrel& e, int id, int64_t x, int64_t y, int sx, int sy, int sw,
                      int sh, int flags) {
    const SpriteSlot& s = e.sprites[size_t(id)];
    for (int64_t j = 0; j < sh; ++j) {
        for (int64_t i = 0; i < sw; ++i) {
            int64_t col = (flags & kFlipH) ? int64_t(sx) + sw - 1 - i : sx + i;
            int64_t row = (flags & kFlipV) ? int64_t(sy) + sh - 1 - j : sy + j;
            // Skips one pixel instead of ending the row, since a region may start outside the
            // sprite and enter it further along.
            if (col < 0 || col >= s.width || row < 0 || row >= s.height) continue;
            ref.put(x + i, y + j, s.pixels[size_t(row * s.width + col)], s.color_key, flags);
        }
    }
}

// Random sprites carry random alphas, so every flag combination exercises its rule; one pixel
// value is made the colour key and planted several times.
int random_sprite(Vandrel& e, std::mt19937& rng, int w, int h) {
    int id = e.create_sprite(w, h);
    std::uniform_int_distribution<int> alpha_kind(0, 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Color c = Color(rng()) & 0x00FFFFFF;
            int k = alpha_kind(rng);
            // Kinds 0 and 1 give alpha 0 and 255; kinds 2 and 3 both give a random value, so about
            // half the pixels are translucent.
            Color a = k == 0 ? 0 : k == 1 ? 255 : (rng() & 0xFF);
            e.set_sprite_pixel(id, x, y, c | (a << 24));
        }
    }
    // Taking the key from the sprite means at least one pixel matches it. The order in which the
    // two arguments are evaluated is unspecified, so a seed can give other sprites with another
    // compiler; the comparisons still hold, because the reference reads the same sprite.
    Color key = e.get_sprite_pixel(id, int(rng() % w), int(rng() % h));
    e.set_sprite_color_key(id, key);
    // Plants up to one key pixel in eight, fewer when positions repeat. A sprite of less than 8
    // pixels gets none beyond the one the key came from.
    for (int k = 0; k < (w * h) / 8; ++k) e.set_sprite_pixel(id, int(rng() % w), int(rng() % h), key);
    return id;
}

void random_clip(Vandrel& e, std::mt19937& rng) {
    int x = int(rng() % e.width), y = int(rng() % e.height);
    // x is below the width, so e.width - x is at least 1 and the modulo is defined. The rectangle
    // ends at the frame's edge at the latest, as Reference::put needs.
    int w = 1 + int(rng() % (e.width - x)), h = 1 + int(rng() % (e.height - y));
    // One time in three the clip is the whole frame, so that drawing cut by the frame's own edges
    // is covered too.
    e.clip = (rng() % 3 == 0) ? Rect{0, 0, e.width, e.height} : Rect{x, y, w, h};
}

void random_frame(Vandrel& e, std::mt19937& rng) {
    for (int k = 0; k < e.width * e.height; ++k) e.framebuffer[size_t(k)] = Color(rng());
}

TEST_F(SpriteTest, RegionBlitMatchesThePerPixelRuleRandomised) {
    std::mt19937 rng(1234);
    for (int iter = 0; iter < 3000; ++iter) {
        int w = 1 + int(rng() % 40), h = 1 + int(rng() % 30);
        int id = random_sprite(e, rng, w, h);
        random_frame(e, rng);
        random_clip(e, rng);
        // The start runs from 10 before the sprite to 9 past its end, so the region can miss the
        // sprite altogether.
        int sx = int(rng() % (w + 20)) - 10, sy = int(rng() % (h + 20)) - 10;
        // Sizes start at -2, so zero and negative regions occur, and reach past the sprite's far
        // side.
        int sw = int(rng() % (w + 12)) - 2, sh = int(rng() % (h + 12)) - 2;
        int x = int(rng() % 100) - 30, y = int(rng() % 80) - 20;
        int flags = int(rng() % 16);
        // Must stay after random_frame and random_clip and before the draw, since it copies both
        // the pixels and the clip.
        Reference ref = reference();
        region_reference(ref, e, id, x, y, sx, sy, sw, sh, flags);
        e.draw_sprite_region_ex(id, x, y, sx, sy, sw, sh, flags);
        expect_frame_equals(ref, "region iteration " + std::to_string(iter));
        // Without this the loop would go on after a failed comparison and report iteration after
        // iteration.
        if (HasFatalFailure()) return;
        // Freeing lets the next iteration take slot 0 again; otherwise the table would grow by a
        // sprite per iteration.
        e.free_sprite(id);
    }
}

TEST_F(SpriteTest, NothingIsDrawnWithoutAClipOrFramebuffer) {
    int id = make_sprite(4, 4);
    // An empty clip with the framebuffer still present, so the frame can be inspected afterwards
    // for stray pixels.
    e.clip = Rect{0, 0, 0, 0};
    e.draw_sprite(id, 0, 0);
    e.draw_sprite_scaled(id, 0, 0, 8, 8);
    e.draw_sprite_rotated(id, 5, 5, 45.0);
    // An angle of 0 follows the unrotated rule instead of the formula, so it needs its own check
    // beside 45 degrees.
    e.draw_sprite_rotated(id, 5, 5, 0.0);
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) ASSERT_EQ(px(x, y), 0u);
    // This engine was given no framebuffer, so there is nothing to compare: the three draws pass
    // by returning.
    Vandrel no_window;
    int other = no_window.create_sprite(4, 4);
    no_window.draw_sprite(other, 0, 0);  // must not touch a missing framebuffer
    no_window.draw_sprite_rotated(other, 0, 0, 30.0, kAlpha);
    no_window.draw_sprite_scaled(other, 0, 0, 9, 9, kKey);
}

TEST_F(SpriteTest, ExtremePositionsDoNotOverflow) {
    int id = make_sprite(16, 16);
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    for (int flags : {0, kFlipH | kKey, kAlpha}) {
        // The region would end at twice the largest int, a sum that has to be formed in more than
        // 32 bits. If it wrapped to a small number, the clipping could let pixels through.
        e.draw_sprite_region_ex(id, big, big, 0, 0, big, big, flags);
        // The smallest int plus the largest is -1, so this destination ends just left of column 0
        // and the frame must stay empty.
        e.draw_sprite_region_ex(id, small, small, small, small, big, big, flags);
        e.draw_sprite_scaled(id, small, small, big, big, flags);
        e.draw_sprite_scaled(id, big - 1, big - 1, big, big, flags);
        e.draw_sprite_rotated(id, big, small, 0.0, flags);
        e.draw_sprite_rotated(id, small, big, 33.0, flags);
    }
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) ASSERT_EQ(px(x, y), 0u);
    // Positions are products beyond 32 bits: half the range to the left, stretched over the whole
    // range, the frame's first two columns fall on source columns 7 and 8.
    e.draw_sprite_scaled(id, -(big / 2), 0, big, 16, 0);
    EXPECT_EQ(px(0, 0), e.get_sprite_pixel(id, 7, 0));
    EXPECT_EQ(px(1, 0), e.get_sprite_pixel(id, 8, 0));
}

// ---- Scaled blit -----------------------------------------------------------------------------

void scaled_reference(Reference& ref, const Vandrel& e, int id, int x, int y, int sx, int sy, int sw, int sh,
                      int w, int h, int flags) {
    const SpriteSlot& s = e.sprites[size_t(id)];
    // Returns before the loops because h and w are divisors below.
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
    for (int64_t Y = y; Y < int64_t(y) + h; ++Y) {
        // Y - y is not negative here, so the division rounds down. A height of 5 stretched to 10
        // maps step 3 to 15 / 10 = 1.
        int64_t q = int64_t(sh) * (Y - y) / h;
        int64_t row = (flags & kFlipV) ? sy + sh - q - 1 : sy + q;
        if (row < 0 || row >= s.height) continue;
        for (int64_t X = x; X < int64_t(x) + w; ++X) {
            int64_t p = (X - x) * sw / w;
            // Mirrors the source column after scaling, not the destination. With 3 columns
            // stretched to 4, p runs 0, 0, 1, 2 and the mirrored columns are 2, 2, 1, 0: the
            // doubled column stays at the left.
            int64_t col = (flags & kFlipH) ? sx + sw - p - 1 : sx + p;
            if (col < 0 || col >= s.width) continue;
            ref.put(X, Y, s.pixels[size_t(row * s.width + col)], s.color_key, flags);
        }
    }
}

TEST_F(SpriteTest, ScaledBlitMatchesThePerPixelRuleRandomised) {
    std::mt19937 rng(99);
    for (int iter = 0; iter < 2000; ++iter) {
        int w = 1 + int(rng() % 30), h = 1 + int(rng() % 30);
        int id = random_sprite(e, rng, w, h);
        random_frame(e, rng);
        random_clip(e, rng);
        int sx = int(rng() % (w + 10)) - 5, sy = int(rng() % (h + 10)) - 5;
        // Source and destination sizes can both be zero or negative here, which must draw nothing,
        // and the source region can reach past the sprite.
        int sw = int(rng() % (w + 8)) - 1, sh = int(rng() % (h + 8)) - 1;
        int dw = int(rng() % 90) - 2, dh = int(rng() % 70) - 2;
        int x = int(rng() % 100) - 30, y = int(rng() % 80) - 20;
        int flags = int(rng() % 16);
        Reference ref = reference();
        scaled_reference(ref, e, id, x, y, sx, sy, sw, sh, dw, dh, flags);
        e.draw_region_scaled(id, x, y, sx, sy, sw, sh, dw, dh, flags);
        expect_frame_equals(ref, "scaled iteration " + std::to_string(iter));
        if (HasFatalFailure()) return;
        e.free_sprite(id);
    }
}

TEST_F(SpriteTest, ScaledAtOwnSizeEqualsUnscaledAndDoubleMakesBlocks) {
    std::mt19937 rng(5);
    int id = random_sprite(e, rng, 7, 5);
    for (int flags : {0, kFlipH, kFlipV | kKey, kAlpha | kFlipH}) {
        random_frame(e, rng);
        Reference ref = reference();
        // At its own size the scaling divides out exactly, so the plain region rule serves as the
        // reference under mirroring, key and blending alike.
        region_reference(ref, e, id, 3, 4, 0, 0, 7, 5, flags);
        e.draw_sprite_scaled(id, 3, 4, 7, 5, flags);
        expect_frame_equals(ref, "own size, flags " + std::to_string(flags));
    }
    fill_frame(0);
    e.draw_sprite_scaled(id, 2, 2, 14, 10);
    // At twice the size, source pixel (x / 2, y / 2) fills a 2 x 2 block.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 14; ++x) ASSERT_EQ(px(2 + x, 2 + y), e.get_sprite_pixel(id, x / 2, y / 2));
    fill_frame(0);
    // A zero width, then a negative height, on a cleared frame: neither may leave a pixel.
    e.draw_sprite_scaled(id, 2, 2, 0, 10);
    e.draw_sprite_scaled(id, 2, 2, 10, -1);
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) ASSERT_EQ(px(x, y), 0u);
}

// ---- Frames ------------------------------------------------------------------------------------

TEST_F(SpriteTest, FramesOfASheet) {
    // Frames are 16 x 16 on a sheet 32 high. A width of 64 gives 4 columns and 8 frames, so index
    // 5 is column 1 of row 1, at (16, 16), and 8 is past the end. A width of 70 still has 4 whole
    // columns; counting the leftover 6 pixels as a fifth would shift index 5 to another place.
    struct Case {
        int sheet_w, frame_index;
        bool drawn;
        int fx, fy;
    } cases[] = {{64, 0, true, 0, 0},   {64, 5, true, 16, 16}, {64, 7, true, 48, 16}, {64, 8, false, 0, 0},
                 {64, -1, false, 0, 0}, {70, 5, true, 16, 16}, {70, 7, true, 48, 16}, {70, 8, false, 0, 0}};
    for (const Case& c : cases) {
        Vandrel fresh;
        attach_framebuffer(fresh, 64, 48);
        int id = fresh.create_sprite(c.sheet_w, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < c.sheet_w; ++x) fresh.set_sprite_pixel(id, x, y, 0xFF000000u | (y << 8) | x);
        fresh.draw_sprite_frame(id, 2, 3, 16, 16, c.frame_index);
        // The doubled frame covers columns 30 to 61 and the plain one 2 to 17, so the two draws do
        // not overlap and can be checked in one frame.
        fresh.draw_sprite_frame_scaled(id, 30, 3, 16, 16, c.frame_index, 32, 32);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                Color want = c.drawn ? 0xFF000000u | ((c.fy + y) << 8) | (c.fx + x) : 0u;
                ASSERT_EQ(fresh.framebuffer[size_t(3 + y) * 64 + 2 + x], want)
                    << c.sheet_w << " #" << c.frame_index;
                // Looks at the top-left pixel of each 2 x 2 block of the doubled frame.
                ASSERT_EQ(fresh.framebuffer[size_t(3 + 2 * y) * 64 + 30 + 2 * x], want);
            }
        }
    }
}

TEST_F(SpriteTest, FrameCallsRefuseBadFrameSizes) {
    int id = make_sprite(32, 32);
    // One side is wrong at a time while the other stays a valid 16: zero, one more than the 32 x
    // 32 sprite, or negative.
    for (auto [fw, fh] : {std::pair{0, 16}, {16, 0}, {33, 16}, {16, 33}, {-16, 16}}) {
        e.draw_sprite_frame(id, 0, 0, fw, fh, 0);
        e.draw_sprite_frame_scaled(id, 0, 0, fw, fh, 0, 20, 20);
        e.draw_sprite_frame_rotated(id, 20, 20, fw, fh, 0, 45.0);
    }
    // The frame is valid here; the destination width of 0 is what must stop the draw.
    e.draw_sprite_frame_scaled(id, 0, 0, 16, 16, 0, 0, 20);
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) ASSERT_EQ(px(x, y), 0u);
}

// ---- Rotated blit ------------------------------------------------------------------------------

// The rotated blit written exactly as its formula reads, recomputing everything per pixel.
void rotated_reference(Reference& ref, const Vandrel& e, int id, int cx, int cy, int sx, int sy, int sw,
                       int sh, double angle, int flags) {
    const SpriteSlot& sp = e.sprites[size_t(id)];
    // fmod keeps the sign of the angle and gives NaN for an infinite one, so the next test covers
    // NaN and both infinities.
    double a = std::fmod(angle, 360.0);
    if (std::isnan(a)) return;
    if (a < 0) a += 360.0;
    // Tested after the reduction, so that whole turns such as 360 and -720 come here too; -720
    // reduces to -0.0, which also compares equal to 0.
    if (a == 0.0) {
        // The formula below would not give the same picture for even sizes. With width 4, the
        // leftmost sample would be -2 + 1.5 = -0.5, which rounds to -1 and falls outside, so
        // column 0 would be lost. Placing the region by integer halves keeps every column.
        region_reference(ref, e, id, int64_t(cx) - sw / 2, int64_t(cy) - sh / 2, sx, sy, sw, sh, flags);
        return;
    }
    double r = a * 0.017453292519943295;
    double s = std::sin(r), c = std::cos(r);
    double hw = sw * 0.5, hh = sh * 0.5;
    // The four corners of the region, turned about its centre. Their smallest and largest
    // coordinates bound the area that can receive pixels.
    double xs[4] = {-hw * c - hh * s, hw * c - hh * s, hw * c + hh * s, -hw * c + hh * s};
    double ys[4] = {-hw * s - hh * c, hw * s - hh * c, hw * s + hh * c, -hw * s + hh * c};
    double minx = std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3]));
    double maxx = std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3]));
    double miny = std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]));
    double maxy = std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]));
    // Rounded outwards, down at the start and up at the end, so that no partly covered column is
    // lost, then cut to the clip. X1 is exclusive, and an empty range simply runs no iterations.
    int64_t X0 = std::max<int64_t>(int64_t(std::floor(cx + minx)), ref.clip.x);
    int64_t X1 = std::min<int64_t>(int64_t(std::ceil(cx + maxx)), ref.clip.x + ref.clip.w);
    int64_t Y0 = std::max<int64_t>(int64_t(std::floor(cy + miny)), ref.clip.y);
    int64_t Y1 = std::min<int64_t>(int64_t(std::ceil(cy + maxy)), ref.clip.y + ref.clip.h);
    for (int64_t Y = Y0; Y < Y1; ++Y) {
        for (int64_t X = X0; X < X1; ++X) {
            double V = double(X - cx), Q = double(Y - cy);
            // Turns the frame offset backwards into the region, then adds the region's centre
            // measured in pixel indices: (sw - 1) * 0.5 is 1 for 3 columns and 1.5 for 4.
            double u = c * V + s * Q + (sw - 1) * 0.5;
            double v = c * Q - s * V + (sh - 1) * 0.5;
            // Rounds to nearest with halves going away from zero, because the cast cuts towards
            // zero. So -0.4 becomes 0 and is inside, while -0.5 becomes -1 and is outside. Adding
            // 0.5 for both signs would place -0.5 at 0.
            int64_t iu = int64_t(u >= 0 ? u + 0.5 : u - 0.5);
            int64_t iv = int64_t(v >= 0 ? v + 0.5 : v - 0.5);
            // The region is tested before mirroring and the sprite after it. Both tests are
            // needed: a region that sticks out of the sprite has samples that pass this one and
            // fail the other.
            if (iu < 0 || iu >= sw || iv < 0 || iv >= sh) continue;
            int64_t col = (flags & kFlipH) ? sx + sw - 1 - iu : sx + iu;
            int64_t row = (flags & kFlipV) ? sy + sh - 1 - iv : sy + iv;
            if (col < 0 || col >= sp.width || row < 0 || row >= sp.height) continue;
            ref.put(X, Y, sp.pixels[size_t(row * sp.width + col)], sp.color_key, flags);
        }
    }
}

// Angles that put many sample points exactly on rounding boundaries (quarter turns, where sin or cos
// is almost 0 and even sizes give half-integer centres) mixed with arbitrary ones.
double random_angle(std::mt19937& rng) {
    std::uniform_real_distribution<double> any(-1000.0, 1000.0);
    switch (rng() % 6) {
        case 0:
            return any(rng);
        case 1:
            return 90.0 * int(rng() % 9) - 360.0;
        case 2:
            return 45.0 * int(rng() % 17) - 360.0;
        case 3:
            return double(int(rng() % 721) - 360);
        case 4:
            // The casts to int are needed: rng() is unsigned, and subtracting 1 from 0 would wrap
            // to a huge number. The result is a quarter turn, or one missed by 1e-9 degrees either
            // way.
            return 90.0 * int(rng() % 5) + (int(rng() % 3) - 1) * 1e-9;
        default:
            // The closest double above or below a quarter turn. For 0 that can be the smallest
            // negative number, which is not a whole turn and so must go through the formula.
            return std::nextafter(90.0 * int(rng() % 5), rng() % 2 ? 1e9 : -1e9);
    }
}

TEST_F(SpriteTest, RotatedBlitEqualsTheFormulaComputedPerPixelRandomised) {
    std::mt19937 rng(4242);
    for (int iter = 0; iter < 4000; ++iter) {
        int w = 1 + int(rng() % 40), h = 1 + int(rng() % 40);
        int id = random_sprite(e, rng, w, h);
        random_frame(e, rng);
        random_clip(e, rng);
        int sx = 0, sy = 0, sw = w, sh = h;
        if (rng() % 2) {  // a region, possibly sticking out of the sprite
            sx = int(rng() % (w + 6)) - 3;
            sy = int(rng() % (h + 6)) - 3;
            sw = 1 + int(rng() % (w + 4));
            sh = 1 + int(rng() % (h + 4));
        }
        // The centre can lie outside the frame on any side, so sprites are also drawn partly or
        // wholly off it.
        int cx = int(rng() % 100) - 18, cy = int(rng() % 90) - 20;
        int flags = int(rng() % 16);
        double angle = random_angle(rng);
        Reference ref = reference();
        rotated_reference(ref, e, id, cx, cy, sx, sy, sw, sh, angle, flags);
        e.draw_region_rotated(id, cx, cy, sx, sy, sw, sh, angle, flags);
        // to_string prints six decimals, so an angle that misses 90 by 1e-9 reads as 90.000000
        // here; the iteration number is what identifies the case.
        expect_frame_equals(ref,
                            "rotated iteration " + std::to_string(iter) + " angle " + std::to_string(angle));
        if (HasFatalFailure()) return;
        e.free_sprite(id);
    }
}

// Long rows: the stepped coordinates must not drift over a wide frame.
TEST_F(SpriteTest, RotatedBlitEqualsTheFormulaOnLargeSprites) {
    // Replaces the 64 x 48 frame from SetUp; px and reference read the size from the engine and
    // follow it.
    make_frame(700, 600);
    std::mt19937 rng(77);
    for (int iter = 0; iter < 12; ++iter) {
        int w = 200 + int(rng() % 300), h = 150 + int(rng() % 300);
        int id = random_sprite(e, rng, w, h);
        random_frame(e, rng);
        // The full frame as the clip gives the longest rows that this sprite and angle allow.
        e.clip = Rect{0, 0, e.width, e.height};
        double angle = random_angle(rng);
        int flags = int(rng() % 16);
        Reference ref = reference();
        rotated_reference(ref, e, id, 350, 300, 0, 0, w, h, angle, flags);
        e.draw_sprite_rotated(id, 350, 300, angle, flags);
        expect_frame_equals(ref, "large rotated, angle " + std::to_string(angle));
        if (HasFatalFailure()) return;
        e.free_sprite(id);
    }
}

TEST_F(SpriteTest, ThreeByThreeQuarterTurns) {
    int id = make_sprite(3, 3);
    auto src = [&](int x, int y) { return e.get_sprite_pixel(id, x, y); };
    e.draw_sprite_rotated(id, 10, 10, 90.0);
    EXPECT_EQ(px(10, 10), src(1, 1));
    // Worked through the formula: the offset from the centre is (1, -1), and at 90 degrees u = -1
    // + 1 = 0 and v = -1 + 1 = 0, source pixel (0, 0). The source's top row therefore becomes the
    // right column, read downwards.
    EXPECT_EQ(px(11, 9), src(0, 0));
    EXPECT_EQ(px(11, 10), src(1, 0));
    EXPECT_EQ(px(11, 11), src(2, 0));
    EXPECT_EQ(px(9, 9), src(0, 2));
    // Columns 8 and 12 lie just beyond the 3 x 3 picture centred on 10.
    EXPECT_EQ(px(8, 10), 0u);
    EXPECT_EQ(px(12, 10), 0u);
    // The same turn written two ways; a negative angle has to be brought into 0 to 360 first.
    for (double angle : {270.0, -90.0}) {
        fill_frame(0);
        e.draw_sprite_rotated(id, 10, 10, angle);
        EXPECT_EQ(px(10, 10), src(1, 1)) << angle;
        // top row as the left column read upward
        EXPECT_EQ(px(9, 11), src(0, 0)) << angle;
        EXPECT_EQ(px(9, 10), src(1, 0)) << angle;
        EXPECT_EQ(px(9, 9), src(2, 0)) << angle;
        EXPECT_EQ(px(11, 11), src(0, 2)) << angle;
    }
}

TEST_F(SpriteTest, WholeTurnsDrawUnrotatedAndNonFiniteAnglesDrawNothing) {
    int id = make_sprite(5, 4);
    for (double angle : {0.0, -0.0, 360.0, -720.0}) {
        fill_frame(0);
        e.draw_sprite_rotated(id, 20, 20, angle);
        // The first pixel is at 20 - 5 / 2 = 18 across and 20 - 4 / 2 = 18 down, with integer
        // division.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) ASSERT_EQ(px(18 + x, 18 + y), e.get_sprite_pixel(id, x, y)) << angle;
        EXPECT_EQ(px(17, 18), 0u);
    }
    fill_frame(0);
    // NaN compares false with everything, so it has to be caught explicitly, and an infinite angle
    // has no remainder. The frame was cleared once before the loop, so a pixel from any of the
    // three would remain visible.
    for (double angle :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        e.draw_sprite_rotated(id, 20, 20, angle);
        e.draw_sprite_frame_rotated(id, 20, 20, 5, 4, 0, angle);
    }
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) ASSERT_EQ(px(x, y), 0u);
}

}  // namespace
