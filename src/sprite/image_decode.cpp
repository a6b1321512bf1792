#include "sprite/image_decode.h"

#include <SDL_image.h>

#include <cstring>

#include "sprite/gif_decode.h"
#include "sprite/image_screen.h"
#include "util/util.h"

SDL_Surface* decode_sprite_image(SDL_RWops* stream, const char* filename) {
    if (!stream || !image_declared_size_acceptable(stream, filename)) return nullptr;
    // SDL2_image hands a file to the TGA reader by its name before it looks at any signature, so
    // a GIF named .tga stays with that reader, as it always did.
    const bool tga_name = filename && has_extension(filename, "tga");
    SDL_Surface* decoded = nullptr;
    if (!tga_name && is_gif_stream(stream)) {
        decoded = decode_gif(stream);
    } else if (SDL_RWseek(stream, 0, RW_SEEK_SET) == 0) {
        // The text after the last '.', as IMG_Load passes it.
        const char* dot = filename ? std::strrchr(filename, '.') : nullptr;
        decoded = IMG_LoadTyped_RW(stream, 0, dot ? dot + 1 : nullptr);
    }
    if (!decoded && SDL_RWseek(stream, 0, RW_SEEK_SET) == 0) decoded = SDL_LoadBMP_RW(stream, 0);
    return decoded;
}
