// GIF sprites: decoded by giflib, they must give exactly the pixels SDL2_image's own reader gives
// for sound files, and files that crashed that reader must load or fail without harm.
#include <SDL.h>
#include <SDL_image.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first, as GIF stores its 16-bit fields: 300 becomes 0x2C, 0x01. Bits above
// the sixteenth are dropped.
void put16(Bytes& b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Packs codes of growing widths, least significant bit first, as GIF's LZW streams are.
struct BitWriter {
    Bytes bytes;
    // Holds the bits that don't yet fill a byte. put() leaves fewer than 8 here, so with codes of
    // at most 12 bits it never holds more than 19.
    uint32_t pending = 0;
    int pending_bits = 0;
    void put(int code, int width) {
        // New codes go above the waiting bits. Codes 4, 0 and 5 at width 3 give 4 + (5 << 6) =
        // 0x144, nine bits: byte 0x44 goes out and a single 1 bit waits.
        pending |= uint32_t(code) << pending_bits;
        pending_bits += width;
        while (pending_bits >= 8) {
            bytes.push_back(uint8_t(pending));
            pending >>= 8;
            pending_bits -= 8;
        }
    }
    // Pads the last partial byte with zero bits. The pending bits aren't reset, so call it once,
    // after the last put().
    Bytes finish() {
        if (pending_bits > 0) bytes.push_back(uint8_t(pending));
        return bytes;
    }
};

// A real LZW coder (growing code widths, a clear code when the table fills), so that the
// decoders meet what GIF writers produce.
Bytes lzw(const std::vector<uint8_t>& indices, int min_code_size) {
    // Every index must be below `clear`, or it would be read as a control code. With a minimum
    // size of 2, pixels are codes 0 to 3, clear is 4, end is 5, the first new string is 6 and
    // codes start 3 bits wide.
    const int clear = 1 << min_code_size, end = clear + 1;
    BitWriter out;
    // Maps a string's code plus the index that follows it to the code of the longer string.
    std::map<std::pair<int, int>, int> table;
    int width = min_code_size + 1, next = end + 1;
    out.put(clear, width);
    int prefix = -1;
    for (uint8_t index : indices) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        auto found = table.find({prefix, index});
        if (found != table.end()) {
            // The longer string is already known, so nothing is written yet; the match keeps
            // growing until an unknown pair turns up.
            prefix = found->second;
            continue;
        }
        out.put(prefix, width);
        table[{prefix, index}] = next++;
        // The test is > and not >= because a decoder adds each string one code later than this
        // coder does. At width 3 the width grows once code 8 has been assigned (next is 9);
        // growing at 8 would put the two out of step.
        if (next > (1 << width) && width < 12) ++width;
        if (next >= 4094) {  // start afresh well before the table is full
            // The clear code must go out at the old width, before the reset, since the decoder
            // narrows its codes only after reading it.
            out.put(clear, width);
            table.clear();
            width = min_code_size + 1;
            next = end + 1;
        }
        prefix = index;
    }
    // Writes the string still being matched. For empty input the prefix is still -1, and the
    // stream is just the clear and end codes.
    if (prefix >= 0) out.put(prefix, width);
    out.put(end, width);
    return out.finish();
}

// `indices` must hold width * height entries, because gif() cuts rows out of it by these sizes.
// Code that changes the default 4 by 3 must fill it to match.
struct Frame {
    int left = 0, top = 0, width = 4, height = 3;
    Bytes local_table;  // RGB triples; empty for none
    bool interlaced = false;
    std::vector<uint8_t> indices;  // row-major, in display order
    Bytes before;                  // extensions written before the descriptor
};

// Size field of a colour table: 2 << field entries hold `colors`.
int table_field(size_t colors) {
    // Five colours need field 2, a table of eight; one or two colours give 0. The field has three
    // bits in the file, so 256 colours (field 7) is the limit.
    int field = 0;
    while ((size_t(2) << field) < colors) ++field;
    return field;
}

void put_table(Bytes& b, const Bytes& rgb) {
    b.insert(b.end(), rgb.begin(), rgb.end());
    // b already includes the triples here, so their size is taken off again: five colours append
    // 15 bytes, then the table is filled with black to 24.
    b.resize(b.size() + 3 * (size_t(2) << table_field(rgb.size() / 3)) - rgb.size(), 0);
}

// Builds a whole extension block with its zero terminator. With `flag` false the index is still
// written but not marked as in use. `length` must be at least 4; anything above that adds zero
// bytes after the index.
Bytes graphic_control(int transparent, bool flag = true, int length = 4) {
    Bytes b = {0x21, 0xF9, uint8_t(length), uint8_t(flag ? 1 : 0), 0, 0, uint8_t(transparent)};
    b.resize(b.size() + size_t(length - 4), 0);
    b.push_back(0);
    return b;
}

Bytes gif(int screen_w, int screen_h, const Bytes& global_table, const std::vector<Frame>& frames,
          const char* version = "89a", int screen_flags = -1) {
    Bytes b = {'G', 'I', 'F', uint8_t(version[0]), uint8_t(version[1]), uint8_t(version[2])};
    put16(b, screen_w);
    put16(b, screen_h);
    // 0x80 says a global table follows and the low three bits give its size, so four colours give
    // 0xF1. A caller's own value changes only this byte: whether a table is written depends on
    // global_table alone.
    if (screen_flags < 0)
        screen_flags = global_table.empty() ? 0 : 0x80 | 0x70 | table_field(global_table.size() / 3);
    b.push_back(uint8_t(screen_flags));
    b.push_back(0);
    b.push_back(0);
    if (!global_table.empty()) put_table(b, global_table);
    for (const Frame& f : frames) {
        b.insert(b.end(), f.before.begin(), f.before.end());
        b.push_back(',');
        put16(b, f.left);
        put16(b, f.top);
        put16(b, f.width);
        put16(b, f.height);
        int flags = f.interlaced ? 0x40 : 0;
        if (!f.local_table.empty()) flags |= 0x80 | table_field(f.local_table.size() / 3);
        b.push_back(uint8_t(flags));
        if (!f.local_table.empty()) put_table(b, f.local_table);
        // The code size follows the pixels and not the colour table, so images with no table or
        // with indices past its end still get a valid stream. It starts at 2, the least GIF
        // allows: a highest index of 3 gives 2, and 4 gives 3.
        int highest = 1;
        for (uint8_t i : f.indices) highest = std::max<int>(highest, i);
        int min_code_size = 2;
        while ((1 << min_code_size) <= highest) ++min_code_size;
        std::vector<uint8_t> stored;  // interlaced images store rows in four passes
        if (f.interlaced) {
            // For 11 rows the passes store 0, 8, then 4, then 2, 6, 10, then 1, 3, 5, 7, 9.
            const int first[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = first[pass]; y < f.height; y += step[pass])
                    stored.insert(stored.end(), f.indices.begin() + y * f.width,
                                  f.indices.begin() + (y + 1) * f.width);
        } else {
            stored = f.indices;
        }
        b.push_back(uint8_t(min_code_size));
        const Bytes data = lzw(stored, min_code_size);
        // Image data travels in blocks of at most 255 bytes, each after its length byte: 600 bytes
        // become 255, 255 and 90. The zero length after the loop ends the image.
        for (size_t at = 0; at < data.size(); at += 255) {
            const size_t n = std::min<size_t>(255, data.size() - at);
            b.push_back(uint8_t(n));
            b.insert(b.end(), data.begin() + long(at), data.begin() + long(at + n));
        }
        b.push_back(0);
    }
    b.push_back(';');
    return b;
}

std::vector<uint8_t> pattern(int w, int h, int colors) {
    std::vector<uint8_t> v(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v[size_t(y * w + x)] = uint8_t((x + 2 * y) % colors);
    return v;
}

// Values wrap modulo 256. As 37 is odd, the red values of up to 256 entries all differ, so a pixel
// that takes the wrong entry shows a different colour.
Bytes palette(int colors, int seed) {
    Bytes rgb;
    for (int i = 0; i < colors; ++i) {
        rgb.push_back(uint8_t(i * 37 + seed));
        rgb.push_back(uint8_t(i * 91 + 2 * seed));
        rgb.push_back(uint8_t(255 - i * 13 - seed));
    }
    return rgb;
}

Frame frame(int w, int h, int colors) {
    Frame f;
    f.width = w;
    f.height = h;
    f.indices = pattern(w, h, colors);
    return f;
}

std::string temp_path(const std::string& name) {
    // The process id keeps test processes running at the same time from sharing a file. Within one
    // process the same name is reused from case to case.
    return ::testing::TempDir() + "vandrel_gif_" + std::to_string(getpid()) + "_" + name;
}

void write_file(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE leaves only this function, not the calling test, and it compiles only because the
    // function returns void.
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// What SDL2_image's own GIF reader makes of a file, converted as load_sprite converts.
struct Picture {
    int w = 0, h = 0;
    std::vector<Color> pixels;
};

// Appends to out->pixels, so pass a fresh Picture. Returns false if the file can't be opened,
// decoded or converted.
bool reference_picture(const std::string& path, Picture* out) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    SDL_Surface* decoded = IMG_LoadGIF_RW(rw);
    // The GIF reader doesn't close the stream it is given, so it is closed here before the result
    // is checked.
    SDL_RWclose(rw);
    if (!decoded) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!argb) return false;
    out->w = argb->w;
    out->h = argb->h;
    for (int y = 0; y < argb->h; ++y) {
        // Rows are found through the pitch, which may be larger than the width in bytes; one copy
        // of the whole buffer could take in padding.
        const auto* row =
            reinterpret_cast<const Color*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        out->pixels.insert(out->pixels.end(), row, row + argb->w);
    }
    SDL_FreeSurface(argb);
    return true;
}

struct GifCase {
    const char* name;
    Bytes bytes;
};

std::vector<GifCase> sound_gifs() {
    std::vector<GifCase> cases;
    const Bytes four = palette(4, 3);
    cases.push_back({"global table", gif(4, 3, four, {frame(4, 3, 4)})});
    cases.push_back({"GIF87a", gif(4, 3, four, {frame(4, 3, 4)}, "87a")});
    Frame local = frame(5, 4, 5);
    local.local_table = palette(5, 40);  // five colours padded to eight
    cases.push_back({"local table over a global one", gif(5, 4, four, {local})});
    Frame keyed = frame(4, 3, 4);
    keyed.before = graphic_control(1);
    cases.push_back({"transparent index", gif(4, 3, four, {keyed})});
    Frame last_wins = frame(4, 3, 4);
    last_wins.before = graphic_control(2);
    // The three blocks name index 2 with the flag, 1 with the flag, then 3 without it. The key
    // should stay 1: a later flagged block replaces it, an unflagged one doesn't.
    const Bytes then = graphic_control(1), cleared = graphic_control(3, false);
    last_wins.before.insert(last_wins.before.end(), then.begin(), then.end());
    last_wins.before.insert(last_wins.before.end(), cleared.begin(), cleared.end());
    cases.push_back({"last flagged control block wins", gif(4, 3, four, {last_wins})});
    Frame long_control = frame(4, 3, 4);
    long_control.before = graphic_control(2, true, 5);
    cases.push_back({"control block of five bytes", gif(4, 3, four, {long_control})});
    Frame beyond_key = frame(4, 3, 4);
    beyond_key.before = graphic_control(9);
    cases.push_back({"transparent index no pixel uses", gif(4, 3, four, {beyond_key})});
    Frame extensions = frame(4, 3, 4);
    // A comment "hi!", then an application block with a three-byte sub-block, then a control block
    // that makes index 2 transparent. A reader that skips the first two wrongly would miss the
    // key.
    extensions.before = {0x21, 0xFE, 3,    'h',  'i', '!', 0,   0x21, 0xFF, 11, 'N', 'E',
                         'T',  'S',  'C',  'A',  'P', 'E', '2', '.',  '0',  3,  1,   0,
                         0,    0,    0x21, 0xF9, 4,   1,   0,   0,    2,    0};
    cases.push_back({"comment and application blocks", gif(4, 3, four, {extensions})});
    cases.push_back({"no colour table", gif(4, 3, {}, {frame(4, 3, 4)})});
    // Size field 3 would mean sixteen entries, but bit 0x80 is off and no table bytes follow. The
    // pixels use indices 0 to 7.
    cases.push_back({"no colour table, size field 3", gif(4, 3, {}, {frame(4, 3, 16)}, "89a", 0x03)});
    cases.push_back({"indices past the table", gif(4, 3, palette(2, 9), {frame(4, 3, 4)})});
    Frame interlaced = frame(5, 11, 7);
    interlaced.interlaced = true;
    cases.push_back({"interlaced", gif(5, 11, palette(7, 1), {interlaced})});
    Frame placed = frame(4, 3, 4);
    placed.left = 3;
    placed.top = 2;
    cases.push_back({"image placed on a larger screen", gif(10, 9, four, {placed})});
    cases.push_back({"image larger than the screen", gif(2, 2, four, {frame(6, 5, 4)})});
    Frame second = frame(4, 3, 2);
    second.before = graphic_control(0);
    cases.push_back({"second image ignored", gif(4, 3, four, {frame(4, 3, 4), second})});
    // Random indices over 256 colours: the code width grows to 12 bits and the table is cleared.
    Frame noisy = frame(181, 97, 256);
    // The fixed seed gives the same noise on every run. There are 17557 pixels, while a table
    // takes at most 3836 new strings before lzw() clears it.
    std::mt19937 rng(20);
    for (uint8_t& i : noisy.indices) i = uint8_t(rng() % 256);
    noisy.before = graphic_control(77);
    cases.push_back({"256 colours of noise", gif(181, 97, palette(256, 5), {noisy})});
    // Long runs: strings of hundreds of pixels per code.
    Frame flat = frame(300, 200, 2);
    // Runs of 7000 pixels alternate between indices 0 and 1. They aren't a multiple of the
    // 300-pixel width, so colours change in the middle of rows.
    for (size_t k = 0; k < flat.indices.size(); ++k) flat.indices[k] = uint8_t(k / 7000 % 2);
    cases.push_back({"long runs", gif(300, 200, four, {flat})});
    return cases;
}

TEST(SpriteGif, SoundFilesGiveTheImageLibrarysPixels) {
    for (const GifCase& c : sound_gifs()) {
        const std::string path = temp_path("sound.gif");
        write_file(path, c.bytes);
        Picture reference;
        // The reference is checked first, so a badly built test file is reported as such and not
        // as a failure of load_sprite. The stream insertion adds the case name, as all cases share
        // one path.
        ASSERT_TRUE(reference_picture(path, &reference)) << c.name << ": the reference reader refused it";
        Vandrel e;
        const int id = e.load_sprite(path.c_str());
        ASSERT_GE(id, 0) << c.name;
        ASSERT_EQ(e.get_sprite_width(id), reference.w) << c.name;
        ASSERT_EQ(e.get_sprite_height(id), reference.h) << c.name;
        for (int y = 0; y < reference.h; ++y)
            for (int x = 0; x < reference.w; ++x)
                ASSERT_EQ(e.get_sprite_pixel(id, x, y), reference.pixels[size_t(y * reference.w + x)])
                    << c.name << " at (" << x << ", " << y << ")";
        std::remove(path.c_str());
    }
}

TEST(SpriteGif, ColoursTransparencyAndInterlaceComeOutAsWritten) {
    // Independent of the reference reader: the colours of the table, alpha 0 for the key.
    Frame f;
    f.width = 3;
    f.height = 9;
    // Interlacing stores row 8 second. Row 8 starts with index 2 and row 1 with index 1, so rows
    // left in stored order would fail the comparison.
    f.interlaced = true;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 3; ++x) f.indices.push_back(uint8_t((y + x) % 3));
    f.before = graphic_control(2);
    const Bytes rgb = {0x10, 0x20, 0x30, 0xA0, 0xB0, 0xC0, 0x01, 0x02, 0x03};
    const std::string path = temp_path("colours.gif");
    write_file(path, gif(3, 9, rgb, {f}));
    Vandrel e;
    const int id = e.load_sprite(path.c_str());
    ASSERT_GE(id, 0);
    // The third entry is the key: its colour must survive, with only alpha at 0.
    const Color expected[3] = {0xFF102030u, 0xFFA0B0C0u, 0x00010203u};
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(e.get_sprite_pixel(id, x, y), expected[(y + x) % 3]) << x << ", " << y;
    std::remove(path.c_str());
}

TEST(SpriteGif, DamagedFilesAreRefused) {
    const Bytes good = gif(8, 6, palette(4, 0), {frame(8, 6, 4)});
    std::vector<GifCase> cases;
    // 13 bytes are the signature and the screen descriptor, whose flags still promise a colour
    // table.
    cases.push_back({"header only", Bytes(good.begin(), good.begin() + 13)});
    // Drops the trailer, the zero that ends the image data and the last four bytes of the data
    // itself.
    cases.push_back({"cut inside the image data", Bytes(good.begin(), good.end() - 6)});
    Bytes zero_width = gif(8, 6, palette(4, 0), {frame(8, 6, 4)});
    // The header takes 13 bytes and the four-colour table 12, so the descriptor's comma is at 25.
    // Left and top fill 26 to 29, and the width is at 30 and 31.
    zero_width[13 + 12 + 5] = 0;  // the descriptor's width
    zero_width[13 + 12 + 6] = 0;
    cases.push_back({"image 0 pixels wide", zero_width});
    cases.push_back({"trailer before any image", gif(8, 6, palette(4, 0), {})});
    Bytes wrong_record = good;
    wrong_record[13 + 12] = 'x';
    cases.push_back({"unknown record", wrong_record});
    for (const GifCase& c : cases) {
        const std::string path = temp_path("damaged.gif");
        write_file(path, c.bytes);
        Vandrel e;
        // EXPECT and not ASSERT, so one accepted file doesn't hide the results of the cases after
        // it.
        EXPECT_EQ(e.load_sprite(path.c_str()), -1) << c.name;
        std::remove(path.c_str());
    }
}

// The committed seeds of the image fuzz harness include GIF files that crashed the image
// library's own reader (bad and double frees); each must now load or be refused, and the test
// process must live to say so. The harness's first byte chooses the name; the rest is the file.
TEST(SpriteGif, FilesThatCrashedTheOldReaderLoadOrFail) {
    const std::string folder = std::string(VANDREL_SOURCE_DIR) + "/tests/fuzz/corpus/image_fuzz";
    DIR* listing = opendir(folder.c_str());
    ASSERT_NE(listing, nullptr) << folder;
    int seen = 0;
    while (const dirent* entry = readdir(listing)) {
        if (std::strncmp(entry->d_name, "gif_crash_", 10) != 0) continue;
        FILE* f = std::fopen((folder + "/" + entry->d_name).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        Bytes bytes;
        // fgetc's result stays an int until it has been compared with EOF; narrowed first, a 0xFF
        // byte could no longer be told from the end.
        for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) bytes.push_back(uint8_t(c));
        std::fclose(f);
        // The first byte is read and skipped below, which needs at least one byte. A seed of
        // exactly one byte becomes an empty file.
        ASSERT_FALSE(bytes.empty()) << entry->d_name;
        // An odd first byte gives the name ending in .tga, an even one .img.
        const std::string path = temp_path((bytes[0] & 1) ? "seed.tga" : "seed.img");
        write_file(path, Bytes(bytes.begin() + 1, bytes.end()));
        Vandrel e;
        const int id = e.load_sprite(path.c_str());
        // Refusal is as good a result as loading; a sprite that does load must have a non-zero
        // area.
        if (id >= 0) {
            EXPECT_GT(e.get_sprite_width(id) * e.get_sprite_height(id), 0) << entry->d_name;
        }
        std::remove(path.c_str());
        ++seen;
    }
    closedir(listing);
    // Without this count, a folder with no matching files would let the test pass having checked
    // nothing.
    EXPECT_GT(seen, 0) << "no crash seeds in " << folder;
}

}  // namespace
