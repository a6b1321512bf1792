// Image screening: one small function per format, chosen from a table of signatures.
//
// Each function reads the declared picture size from the header and, where the format allows,
// the least number of bytes that could code it; a file far smaller than that is refused before
// any decoder reserves the picture. Anything unexpected in the header is left to the decoder,
// which reports its own failure without allocating much.
#include "sprite/image_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "util/util.h"

namespace {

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

// The first bytes of a file and what is known about it.
struct Header {
    SDL_RWops* stream;
    const uint8_t* bytes;  // the first `got` bytes (at most 64)
    size_t got;
    int64_t file_size;  // -1 when the stream cannot tell
};

// What a format's header declares; sides of 1 stand for "not declared".
struct Verdict {
    int64_t width = 1, height = 1;
    bool ok = true;  // false: the file cannot hold what it declares
};

constexpr size_t kPngHeaderEnd = 8 + 8 + 13 + 4;  // signature, IHDR chunk

// PNG: deflate expands at most 1032-fold, so a file far smaller than its declared rows (counted
// without filter bytes, at the bit depth and channel count of its header) cannot hold them. And
// every chunk up to the end of the image data must lie inside the file: the decoder would
// otherwise read on into a chunk that claims up to 2 GiB.
Verdict screen_png(const Header& h) {
    Verdict v;
    // Shorter than the signature and the header chunk: the decoder would take the bytes after the
    // signature for a chunk of up to 4 GiB and spend a second skipping it.
    if (h.got < kPngHeaderEnd) {
        v.ok = false;
        return v;
    }
    v.width = be32(h.bytes + 16);
    v.height = be32(h.bytes + 20);
    static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const int channels = h.bytes[25] < 7 ? kChannels[h.bytes[25]] : 0;
    const int64_t row_bits = v.width * h.bytes[24] * channels;
    if (v.width >= 1 && v.width <= kMaxSpriteSide && v.height >= 1 && v.height <= kMaxSpriteSide &&
        h.file_size >= 0 && channels > 0) {
        const int64_t min_raw = (row_bits + 7) / 8 * v.height;
        if (h.file_size * 1040 + 65536 < min_raw) v.ok = false;
    }
    if (h.file_size < 0) return v;
    // Image data chunks come in one run; the walk ends after it (or at IEND), so chunks the
    // decoder never reads are not judged.
    bool in_image_data = false;
    for (int64_t pos = 8; pos + 8 <= h.file_size;) {
        uint8_t chunk[8];
        if (read_at(h.stream, pos, chunk, sizeof chunk) < sizeof chunk) break;
        const uint32_t length = be32(chunk);
        const bool image_data = std::memcmp(chunk + 4, "IDAT", 4) == 0;
        if (in_image_data && !image_data) break;
        if (length > 0x7FFFFFFFu || pos + 12 + int64_t(length) > h.file_size) {
            v.ok = false;
            break;
        }
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
        in_image_data = image_data;
        pos += 12 + int64_t(length);
    }
    return v;
}

// BMP: uncompressed or bit-field rows have a fixed size, so the file must contain all of them.
Verdict screen_bmp(const Header& h) {
    Verdict v;
    const uint32_t info = le32(h.bytes + 14);
    const uint32_t offset = le32(h.bytes + 10);
    int64_t bits = 0, compression = 0;
    if (info == 12) {
        v.width = le16(h.bytes + 18);
        v.height = le16(h.bytes + 20);
        bits = le16(h.bytes + 24);
    } else {
        v.width = int32_t(le32(h.bytes + 18));
        v.height = int32_t(le32(h.bytes + 22));
        if (v.height < 0) v.height = -v.height;
        bits = le16(h.bytes + 28);
        compression = h.got >= 34 ? le32(h.bytes + 30) : 0;
    }
    if (v.width >= 1 && v.width <= kMaxSpriteSide && v.height >= 1 && v.height <= kMaxSpriteSide &&
        (compression == 0 || compression == 3) && bits > 0 && bits <= 32) {
        const int64_t row = ((v.width * bits + 31) / 32) * 4;
        if (h.file_size >= 0 && int64_t(offset) + row * v.height > h.file_size) v.ok = false;
    }
    return v;
}

// Bytes of a stream by offset, read a block at a time.
struct WindowedBytes {
    explicit WindowedBytes(SDL_RWops* source) : stream(source) {}
    SDL_RWops* stream;
    uint8_t buffer[4096];
    int64_t start = -1;
    size_t length = 0;
    // The byte at pos, or -1 past the end of the data.
    int at(int64_t pos) {
        if (start < 0 || pos < start || pos >= start + int64_t(length)) {
            start = pos;
            length = read_at(stream, pos, buffer, sizeof buffer);
            if (length == 0) return -1;
        }
        return buffer[pos - start];
    }
};

// GIF: the decoder sizes the picture by the first image's own descriptor, which may be far larger
// than the logical screen in the header, so both are held to the side limit, and the file must be
// large enough to code the image. The walk follows the
// decoder: extensions are skipped by their sub-blocks, stray bytes one at a time, up to the first
// image descriptor or the trailer.
Verdict screen_gif(const Header& h) {
    Verdict v;
    v.width = le16(h.bytes + 6);
    v.height = le16(h.bytes + 8);
    int64_t pos = 13;
    if (h.bytes[10] & 0x80) pos += 3 * (int64_t(2) << (h.bytes[10] & 7));  // global colour table
    WindowedBytes bytes(h.stream);
    for (int c = bytes.at(pos); c >= 0 && c != ';'; c = bytes.at(pos)) {
        if (c == ',') {  // image descriptor: left, top, width, height
            uint8_t descriptor[9];
            for (int k = 0; k < 9; ++k) {
                const int b = bytes.at(pos + 1 + k);
                if (b < 0) return v;
                descriptor[k] = uint8_t(b);
            }
            v.width = std::max<int64_t>(v.width, le16(descriptor + 4));
            v.height = std::max<int64_t>(v.height, le16(descriptor + 6));
            // One LZW code of at least two bits stands for at most 4096 pixels, so a file codes
            // at most 16384 pixels a byte; the decoder reserves the image before it reads them.
            const int64_t pixels = int64_t(le16(descriptor + 4)) * le16(descriptor + 6);
            if (h.file_size >= 0 && h.file_size * 16384 + 65536 < pixels) v.ok = false;
            return v;
        }
        if (c != '!') {
            ++pos;
            continue;
        }
        // An extension: its label, then sub-blocks of one length byte each until a zero one.
        pos += 2;
        for (int length = bytes.at(pos); length > 0; length = bytes.at(pos)) pos += 1 + length;
        if (bytes.at(pos) < 0) return v;
        ++pos;
    }
    return v;
}

Verdict screen_qoi(const Header& h) {
    Verdict v;
    v.width = be32(h.bytes + 4);
    v.height = be32(h.bytes + 8);
    return v;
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

// Walks the marker segments up to the first scan. Stops quietly at anything unexpected.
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

// JPEG: the decoder pads a cut-off file with grey and reports success, so a file whose first scan
// has no end marker is refused as truncated. A Huffman-coded picture spends at least one bit per
// 8 x 8 block, so it cannot be much smaller than w x h / 512 bytes.
Verdict screen_jpeg(const Header& h) {
    Verdict v;
    const JpegLayout layout = jpeg_layout(h.stream);
    if (layout.width > 0) {
        v.width = layout.width;
        v.height = layout.height;
    }
    if (layout.has_scan && !layout.has_end) v.ok = false;
    if (layout.huffman && h.file_size >= 0 && h.file_size * 512 + 65536 < v.width * v.height) v.ok = false;
    return v;
}

// TGA has no signature: the image library takes a file for one by its name alone, and its reader
// fills whatever the file lacks with zeros, so a short file would still load after reserving (and
// clearing) the full picture. Only headers it would accept are judged.
Verdict screen_tga(const Header& h) {
    Verdict v;
    const int type = h.bytes[2], depth = h.bytes[16];
    const int64_t bytes_per_pixel = (depth + 7) / 8;
    const bool known_type = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    if (known_type && (depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32)) {
        v.width = le16(h.bytes + 12);
        v.height = le16(h.bytes + 14);
        const int64_t palette = h.bytes[1] ? int64_t(le16(h.bytes + 5)) * ((h.bytes[7] + 7) / 8) : 0;
        const int64_t pixels = v.width * v.height, head = 18 + int64_t(h.bytes[0]) + palette;
        // A run-length packet is one byte and at least one pixel value, and covers at most 128
        // pixels.
        const int64_t least =
            type < 9 ? pixels * bytes_per_pixel : (pixels + 127) / 128 * (1 + bytes_per_pixel);
        if (h.file_size >= 0 && head + least > h.file_size) v.ok = false;
    }
    return v;
}

// XCF, GIMP's working format, is refused whatever it holds. The image library's decoder for it
// writes through missing pixels when a side is 0, reads outside its buffers on other malformed
// files, and reserves and clears two canvas-sized pictures before reading a tile, so a file of a
// few bytes can crash the script or cost gigabytes. Games ship exported pictures (PNG) rather
// than GIMP files.
constexpr char kGimpMagic[] = "gimp xcf ";
constexpr size_t kGimpMagicLength = sizeof kGimpMagic - 1;
Verdict refuse_xcf(const Header&) {
    Verdict v;
    v.ok = false;
    return v;
}

struct Signature {
    const char* magic;
    size_t magic_length;
    size_t header_length;  // bytes needed before the screening function is asked
    Verdict (*screen)(const Header&);
};

const Signature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n", 8, 8, screen_png},
    {"BM", 2, 26, screen_bmp},
    {"GIF8", 4, 10, screen_gif},
    {"qoif", 4, 12, screen_qoi},
    {"\xFF\xD8\xFF", 3, 3, screen_jpeg},
    {kGimpMagic, kGimpMagicLength, kGimpMagicLength, refuse_xcf},
};
constexpr size_t kTgaHeaderLength = 18;

}  // namespace

bool image_declared_size_acceptable(SDL_RWops* stream, const char* filename) {
    if (!stream) return true;  // the decoder reports the failure itself
    uint8_t bytes[64] = {};
    const size_t got = read_at(stream, 0, bytes, sizeof bytes);
    const Header header{stream, bytes, got, int64_t(SDL_RWsize(stream))};
    const Signature* match = nullptr;
    for (const Signature& s : kSignatures) {
        if (got >= s.header_length && std::memcmp(bytes, s.magic, s.magic_length) == 0) {
            match = &s;
            break;
        }
    }
    // The image library hands a file with a TGA name to its TGA reader whatever the file's
    // signature, and the BMP fallback may read the same file after that reader gave up, so such a
    // file must pass both screenings.
    Verdict verdicts[2];
    if (match) verdicts[0] = match->screen(header);
    if (got >= kTgaHeaderLength && filename && has_extension(filename, "tga"))
        verdicts[1] = screen_tga(header);
    // Zero sizes are left to the decoder, which refuses them without allocating.
    for (const Verdict& verdict : verdicts) {
        if (!verdict.ok || verdict.width < 0 || verdict.height < 0 || verdict.width > kMaxSpriteSide ||
            verdict.height > kMaxSpriteSide)
            return false;
    }
    return true;
}

bool image_is_gimp_file(const char* filename) {
    SDL_RWops* rw = filename ? SDL_RWFromFile(filename, "rb") : nullptr;
    if (!rw) return false;
    uint8_t bytes[kGimpMagicLength] = {};
    const bool gimp = read_at(rw, 0, bytes, sizeof bytes) == sizeof bytes &&
                      std::memcmp(bytes, kGimpMagic, kGimpMagicLength) == 0;
    SDL_RWclose(rw);
    return gimp;
}
