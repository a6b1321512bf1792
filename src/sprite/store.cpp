// The sprite table: creation, loading from image files, freeing, pixel access and colour keys.
//
// Sections: slot lookup and creation; image files (size screening, surface adoption, loaders);
// pixel access and colour keys.
#include <SDL_image.h>

#include <cstring>
#include <new>

#include "engine.h"
#include "util/sdl_alloc_cap.h"
#include "util/util.h"

namespace {

constexpr int32_t kMaxSpriteSide = 16384;
constexpr Color kDefaultColorKey = 0xFFFF00FF;

bool side_ok(int64_t n) {
    return n >= 1 && n <= kMaxSpriteSide;
}

// Reads up to n bytes at offset; answers how many arrived.
size_t read_at(SDL_RWops* rw, Sint64 offset, uint8_t* buf, size_t n) {
    if (SDL_RWseek(rw, offset, RW_SEEK_SET) < 0) return 0;
    size_t got = 0;
    while (got < n) {
        size_t r = SDL_RWread(rw, buf + got, 1, n - got);
        if (r == 0) break;
        got += r;
    }
    return got;
}

// What the marker segments of a JPEG file say before its first scan.
struct JpegLayout {
    int64_t width = 0, height = 0;  // from the frame header, 0 when none was found
    bool huffman = false;           // Huffman coded (not arithmetic coded)
    bool has_scan = false;          // a start-of-scan segment was reached
    bool has_end = false;           // an end-of-image marker follows the first scan
};

// Whether the bytes from `from` on contain an end-of-image marker (FF D9). Entropy-coded data
// never holds one: a coded FF is always followed by 00 or a restart marker.
bool jpeg_has_end(SDL_RWops* rw, Sint64 from) {
    if (SDL_RWseek(rw, from, RW_SEEK_SET) < 0) return false;
    uint8_t buf[65536];
    bool last_ff = false;
    for (;;) {
        size_t got = SDL_RWread(rw, buf, 1, sizeof buf);
        if (got == 0) return false;
        for (size_t k = 0; k < got; ++k) {
            if (last_ff && buf[k] == 0xD9) return true;
            last_ff = buf[k] == 0xFF;
        }
    }
}

// Walks the marker segments up to the first scan. Stops quietly at anything unexpected: the
// decoder then judges the file on its own.
JpegLayout jpeg_layout(SDL_RWops* rw) {
    JpegLayout layout;
    Sint64 pos = 2;
    for (int guard = 0; guard < 65536; ++guard) {
        uint8_t m[9];
        if (read_at(rw, pos, m, 4) < 4 || m[0] != 0xFF) return layout;
        const uint8_t marker = m[1];
        if (marker == 0xFF) {  // fill byte
            pos += 1;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        const uint16_t length = be16(m + 2);
        if (marker == 0xD9 || length < 2) return layout;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (read_at(rw, pos, m, 9) < 9) return layout;
            layout.height = be16(m + 5);
            layout.width = be16(m + 7);
            layout.huffman = marker < 0xC8;
        } else if (marker == 0xDA) {
            layout.has_scan = layout.width > 0;
            layout.has_end = layout.has_scan && jpeg_has_end(rw, pos + 2 + length);
            return layout;
        }
        pos += 2 + length;
    }
    return layout;
}

// Decoders allocate the whole picture before they notice that a file is truncated, so a forged
// header could make them reserve gigabytes. A sprite side is at most 16384 pixels anyway, so files
// whose header already declares more are refused before any decoder sees them; an uncompressed BMP
// must be long enough to hold the rows it declares, a PNG long enough to inflate to them, a JPEG
// complete and long enough to code its blocks, and a TGA long enough for its pixels or, when run-
// length coded, for the packets they need. Other formats are only held to the side limit, or pass
// through when not recognised.
bool declared_size_acceptable(const char* filename) {
    SDL_RWops* rw = SDL_RWFromFile(filename, "rb");
    if (!rw) return true;  // the decoder reports the failure itself
    uint8_t h[64] = {};
    size_t got = read_at(rw, 0, h, sizeof h);
    Sint64 file_size = SDL_RWsize(rw);
    bool ok = true;
    int64_t w = 1, hgt = 1;
    if (got >= 26 && std::memcmp(h, "\x89PNG\r\n\x1a\n", 8) == 0) {
        w = be32(h + 16);
        hgt = be32(h + 20);
        // Deflate expands at most 1032-fold, so a file far smaller than its declared rows
        // (counted without filter bytes, at the bit depth and channel count of its header) cannot
        // hold them, whatever the decoder would make of it.
        static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
        const int channels = h[25] < 7 ? kChannels[h[25]] : 0;
        const int64_t row_bits = w * h[24] * channels;
        if (side_ok(w) && side_ok(hgt) && file_size >= 0 && channels > 0) {
            const int64_t min_raw = (row_bits + 7) / 8 * hgt;
            if (file_size * 1040 + 65536 < min_raw) ok = false;
        }
    } else if (got >= 26 && h[0] == 'B' && h[1] == 'M') {
        uint32_t info = le32(h + 14);
        uint32_t offset = le32(h + 10);
        int64_t bits = 0, compression = 0;
        if (info == 12) {
            w = le16(h + 18);
            hgt = le16(h + 20);
            bits = le16(h + 24);
        } else {
            w = int32_t(le32(h + 18));
            hgt = int32_t(le32(h + 22));
            if (hgt < 0) hgt = -hgt;
            bits = le16(h + 28);
            compression = got >= 34 ? le32(h + 30) : 0;
        }
        // Uncompressed or bit-field rows have a fixed size, so the file must contain all of them.
        if (side_ok(w) && side_ok(hgt) && (compression == 0 || compression == 3) && bits > 0 && bits <= 32) {
            int64_t row = ((w * bits + 31) / 32) * 4;
            if (file_size >= 0 && int64_t(offset) + row * hgt > file_size) ok = false;
        }
    } else if (got >= 10 && std::memcmp(h, "GIF8", 4) == 0) {
        w = le16(h + 6);
        hgt = le16(h + 8);
    } else if (got >= 12 && std::memcmp(h, "qoif", 4) == 0) {
        w = be32(h + 4);
        hgt = be32(h + 8);
    } else if (got >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) {
        // The JPEG decoder pads a cut-off file with grey and reports success, so a file whose
        // first scan has no end marker is refused here as truncated. A Huffman-coded picture
        // spends at least one bit per 8 x 8 block, so it cannot be much smaller than w x h / 512
        // bytes.
        const JpegLayout layout = jpeg_layout(rw);
        if (layout.width > 0) {
            w = layout.width;
            hgt = layout.height;
        }
        if (layout.has_scan && !layout.has_end) ok = false;
        if (layout.huffman && file_size >= 0 && file_size * 512 + 65536 < w * hgt) ok = false;
    } else if (got >= 18 && has_extension(filename, "tga")) {
        // TGA has no signature: the image library takes a file for one by its name alone, and its
        // reader fills whatever the file lacks with zeros, so a short file would still load after
        // reserving (and clearing) the full picture. Only headers it would accept are judged.
        const int type = h[2], depth = h[16];
        const int64_t bytes_per_pixel = (depth + 7) / 8;
        const bool known_type = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
        if (known_type && (depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32)) {
            w = le16(h + 12);
            hgt = le16(h + 14);
            const int64_t palette = h[1] ? int64_t(le16(h + 5)) * ((h[7] + 7) / 8) : 0;
            const int64_t pixels = w * hgt, head = 18 + int64_t(h[0]) + palette;
            // A run-length packet is one byte and at least one pixel value, and covers at most 128
            // pixels.
            const int64_t least =
                type < 9 ? pixels * bytes_per_pixel : (pixels + 127) / 128 * (1 + bytes_per_pixel);
            if (file_size >= 0 && head + least > file_size) ok = false;
        }
    }
    // Zero sizes are left to the decoder, which refuses them without allocating.
    if (w > kMaxSpriteSide || hgt > kMaxSpriteSide || w < 0 || hgt < 0) ok = false;
    SDL_RWclose(rw);
    return ok;
}

}  // namespace

// ---- Slot lookup and creation -----------------------------------------------------------------

SpriteSlot* Vandrel::live_sprite(int id) {
    if (id < 0 || size_t(id) >= sprites.size() || !sprites[size_t(id)].in_use) return nullptr;
    return &sprites[size_t(id)];
}

const SpriteSlot* Vandrel::live_sprite(int id) const {
    if (id < 0 || size_t(id) >= sprites.size() || !sprites[size_t(id)].in_use) return nullptr;
    return &sprites[size_t(id)];
}

int Vandrel::create_sprite(int width, int height) {
    if (!side_ok(width) || !side_ok(height)) return -1;
    size_t index = 0;
    while (index < sprites.size() && sprites[index].in_use) ++index;
    if (index == sprites.size()) {
        try {
            sprites.emplace_back();
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    // calloc: a fresh sprite is transparent black, and big ones cost nothing until drawn into.
    PixelPtr pixels(static_cast<Color*>(std::calloc(size_t(width) * size_t(height), sizeof(Color))));
    if (!pixels) return -1;  // the chosen (possibly appended) slot stays free
    SpriteSlot& slot = sprites[index];
    slot.width = width;
    slot.height = height;
    slot.pixels = std::move(pixels);
    slot.color_key = kDefaultColorKey;
    slot.in_use = true;
    return int(index);
}

// ---- Image files ------------------------------------------------------------------------------

namespace {

// Converts a decoded surface to ARGB8888, copies it into a new sprite and releases the surface.
// Answers the sprite id or -1.
int adopt_surface(Vandrel& engine, SDL_Surface* decoded) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!converted) return -1;
    int id = engine.create_sprite(converted->w, converted->h);  // refuses sides beyond the limit
    if (id < 0 || SDL_LockSurface(converted) != 0) {
        SDL_FreeSurface(converted);
        if (id >= 0) engine.free_sprite(id);
        return -1;
    }
    SpriteSlot& slot = engine.sprites[size_t(id)];
    const size_t row_bytes = size_t(slot.width) * sizeof(Color);
    const auto* src = static_cast<const uint8_t*>(converted->pixels);
    for (int32_t y = 0; y < slot.height; ++y) {
        // The surface pitch may include padding beyond width x 4 bytes.
        std::memcpy(slot.pixels.get() + size_t(y) * size_t(slot.width),
                    src + size_t(y) * size_t(converted->pitch), row_bytes);
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return id;
}

// SDL's own BMP reader, for a file that has passed the size screening.
int load_screened_bmp(Vandrel& engine, const char* filename) {
    SDL_RWops* rw = SDL_RWFromFile(filename, "rb");
    if (!rw) return -1;
    SDL_Surface* decoded = nullptr;
    {
        SdlAllocationCap cap;
        decoded = SDL_LoadBMP_RW(rw, 1);  // closes the stream on every path
    }
    if (!decoded) return -1;
    return adopt_surface(engine, decoded);
}

}  // namespace

int Vandrel::load_sprite(const char* filename) {
    if (!filename) return -1;
    image_ready = true;  // only recorded, so that destruction calls IMG_Quit
    if (!is_regular_file(filename) || !declared_size_acceptable(filename)) return -1;
    SDL_Surface* decoded = nullptr;
    {
        // Some decoders size the picture from what they parse (an SVG from its shapes), past the
        // header screening above.
        SdlAllocationCap cap;
        decoded = IMG_Load(filename);
    }
    if (!decoded) return load_screened_bmp(*this, filename);
    return adopt_surface(*this, decoded);
}

int Vandrel::load_sprite_bmp(const char* filename) {
    if (!filename || !is_regular_file(filename) || !declared_size_acceptable(filename)) return -1;
    return load_screened_bmp(*this, filename);
}

void Vandrel::free_sprite(int id) {
    SpriteSlot* slot = live_sprite(id);
    if (!slot) return;
    slot->pixels.reset();
    slot->width = 0;
    slot->height = 0;
    slot->color_key = kDefaultColorKey;
    slot->in_use = false;
}

// ---- Pixel access and colour keys ------------------------------------------------------------

void Vandrel::set_sprite_pixel(int id, int x, int y, Color color) {
    SpriteSlot* slot = live_sprite(id);
    if (!slot || x < 0 || y < 0 || x >= slot->width || y >= slot->height) return;
    slot->pixels[size_t(y) * size_t(slot->width) + size_t(x)] = color;  // stored raw, never blended
}

Color Vandrel::get_sprite_pixel(int id, int x, int y) const {
    const SpriteSlot* slot = live_sprite(id);
    if (!slot || x < 0 || y < 0 || x >= slot->width || y >= slot->height) return 0;
    return slot->pixels[size_t(y) * size_t(slot->width) + size_t(x)];
}

int Vandrel::get_sprite_width(int id) const {
    const SpriteSlot* slot = live_sprite(id);
    return slot ? slot->width : 0;
}

int Vandrel::get_sprite_height(int id) const {
    const SpriteSlot* slot = live_sprite(id);
    return slot ? slot->height : 0;
}

void Vandrel::set_sprite_color_key(int id, Color color) {
    if (SpriteSlot* slot = live_sprite(id)) slot->color_key = color;
}

Color Vandrel::get_sprite_color_key(int id) const {
    const SpriteSlot* slot = live_sprite(id);
    return slot ? slot->color_key : kDefaultColorKey;
}
