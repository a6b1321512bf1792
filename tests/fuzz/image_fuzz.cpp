// libFuzzer harness for the decoding behind load_sprite: the header screening, giflib for GIF,
// SDL2_image for the other formats and the BMP fallback. The first byte chooses the file's name
// (TGA is known by its name alone); the rest is decoded from a memory stream under an allocation
// ceiling.
// Besides sanitizer reports and the fuzzer's memory limit, it checks that a picture in one of the
// formats known by a signature and sized by the header the screening reads (PNG, BMP, QOI, JPEG,
// and GIF, whose first image descriptor both the screening and giflib find by the same walk)
// never decodes larger than a sprite may be. Files with a TGA name are left out of that check,
// since the TGA reader takes them whatever their signature; such pictures are refused by the
// sprite table, and the allocation ceiling bounds what decoding them costs.
//
// The ceiling is lower than the sprite loaders' own: a picture of an allowed size can take
// seconds and a gigabyte to decode (an SVG of a few bytes may declare a 16384-pixel-square
// picture), and that is the price of a large picture, not a fault. Wide or tall pictures still
// fit under it, so a screening that let too long a side through would still be caught by the
// size check.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sprite/image_decode.h"
#include "sprite/image_screen.h"
#include "util/sdl_alloc_cap.h"

namespace {

constexpr size_t kFuzzLargestBlock = size_t(256) << 20;

bool sized_by_screened_header(const uint8_t* data, size_t size) {
    static const char* const kMagics[] = {"\x89PNG\r\n\x1a\n", "BM",     "qoif",
                                          "\xFF\xD8\xFF",      "GIF87a", "GIF89a"};
    for (const char* magic : kMagics) {
        const size_t n = std::strlen(magic);
        if (size >= n && std::memcmp(data, magic, n) == 0) return true;
    }
    return false;
}

}  // namespace

// SDL2_image's SVG reader leaks a few bytes on some malformed files. Its allocations go through
// SDL_malloc, and SDL's libraries carry no frame pointers, so their leak reports end in libSDL2:
// those are the library's, not this project's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2-2.0.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool tga_name = (data[0] & 1) != 0;
    ++data;
    --size;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) return 0;
    SDL_Surface* picture = nullptr;
    {
        SdlAllocationCap cap(kFuzzLargestBlock);
        picture = decode_sprite_image(rw, tga_name ? "fuzz.tga" : "fuzz.img");
    }
    if (picture) {
        if (!tga_name && sized_by_screened_header(data, size) &&
            (picture->w > kMaxSpriteSide || picture->h > kMaxSpriteSide)) {
            std::abort();
        }
        SDL_FreeSurface(picture);
    }
    SDL_RWclose(rw);
    return 0;
}
