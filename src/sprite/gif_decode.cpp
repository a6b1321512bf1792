// GIF decoding through giflib's record-level reader: screen descriptor, then extensions up to
// the first image descriptor, then that image line by line.
#include "sprite/gif_decode.h"

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kScreenDescriptorLength = 13;  // signature, version and logical screen
constexpr int kGraphicControlLength = 4;
constexpr uint8_t kTransparentFlag = 0x01;

int read_from_stream(GifFileType* gif, GifByteType* buffer, int length) {
    auto* stream = static_cast<SDL_RWops*>(gif->UserData);
    if (length <= 0) return 0;
    return int(SDL_RWread(stream, buffer, 1, size_t(length)));
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

struct SurfaceCloser {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// Skips the extension whose first sub-block giflib has just handed over (null: it had none),
// noting a transparent index from a graphic control extension. Answers false on a read error.
bool read_extension(GifFileType* gif, int code, GifByteType* block, int* transparent) {
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= kGraphicControlLength &&
        (block[1] & kTransparentFlag)) {
        // A later control block without the flag leaves an earlier index in force.
        *transparent = block[4];
    }
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

// The palette: the colour table (or `black_entries` of black when there is none) first, the rest
// of the 256 entries white, which is what a fresh SDL palette holds.
void fill_palette(SDL_Palette* palette, const ColorMapObject* table, int black_entries) {
    SDL_Color colors[256];
    for (SDL_Color& c : colors) c = SDL_Color{255, 255, 255, 255};
    if (table) {
        for (int i = 0; i < table->ColorCount && i < 256; ++i) {
            const GifColorType& entry = table->Colors[i];
            colors[i] = SDL_Color{entry.Red, entry.Green, entry.Blue, 255};
        }
    } else {
        for (int i = 0; i < black_entries && i < 256; ++i) colors[i] = SDL_Color{0, 0, 0, 255};
    }
    SDL_SetPaletteColors(palette, colors, 0, 256);
}

// Reads the image whose descriptor giflib has just parsed into the rows of `surface`, putting the
// rows of an interlaced image (stored in four passes) back in their order.
bool read_rows(GifFileType* gif, SDL_Surface* surface) {
    const int width = gif->Image.Width, height = gif->Image.Height;
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    auto row = [&](int y) { return pixels + size_t(y) * size_t(surface->pitch); };
    if (!gif->Image.Interlace) {
        for (int y = 0; y < height; ++y) {
            if (DGifGetLine(gif, row(y), width) == GIF_ERROR) return false;
        }
        return true;
    }
    static const int kFirst[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kFirst[pass]; y < height; y += kStep[pass]) {
            if (DGifGetLine(gif, row(y), width) == GIF_ERROR) return false;
        }
    }
    return true;
}

}  // namespace

bool is_gif_stream(SDL_RWops* stream) {
    char signature[6] = {};
    if (!stream || SDL_RWseek(stream, 0, RW_SEEK_SET) < 0 || SDL_RWread(stream, signature, 1, 6) != 6)
        return false;
    return std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0;
}

SDL_Surface* decode_gif(SDL_RWops* stream) {
    // giflib keeps no trace of the global table's size field when the table is absent; the black
    // palette of such a file has that many entries, so the field is read here.
    uint8_t screen[kScreenDescriptorLength];
    if (!stream || SDL_RWseek(stream, 0, RW_SEEK_SET) < 0 ||
        SDL_RWread(stream, screen, 1, sizeof screen) != sizeof screen ||
        SDL_RWseek(stream, 0, RW_SEEK_SET) < 0) {
        return nullptr;
    }
    const int black_entries = 2 << (screen[10] & 7);

    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(stream, read_from_stream, &error));
    if (!gif) return nullptr;
    int transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return nullptr;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR ||
                !read_extension(gif.get(), code, block, &transparent)) {
                return nullptr;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) return nullptr;  // the trailer before any image
        break;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return nullptr;
    const GifImageDesc& image = gif->Image;
    if (image.Width < 1 || image.Height < 1) return nullptr;
    std::unique_ptr<SDL_Surface, SurfaceCloser> surface(
        SDL_CreateRGBSurfaceWithFormat(0, image.Width, image.Height, 8, SDL_PIXELFORMAT_INDEX8));
    if (!surface) return nullptr;
    fill_palette(surface->format->palette, image.ColorMap ? image.ColorMap : gif->SColorMap, black_entries);
    if (transparent >= 0) SDL_SetColorKey(surface.get(), SDL_TRUE, Uint32(transparent));
    if (!read_rows(gif.get(), surface.get())) return nullptr;
    return surface.release();
}
