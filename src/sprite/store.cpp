// The sprite table: creation, loading from image files, freeing, pixel access and colour keys.
//
// Sections: slot lookup and creation; image files (surface adoption, loaders; the decoding lives in
// image_decode.cpp, the header screening in image_screen.cpp); pixel access and colour keys.
#include <cstring>
#include <new>

#include "engine.h"
#include "sprite/image_decode.h"
#include "sprite/image_screen.h"
#include "sprite/spans.h"
#include "util/sdl_alloc_cap.h"
#include "util/slot_table.h"
#include "util/util.h"

namespace {

using vandrel::kDefaultColorKey;

bool side_ok(int64_t n) {
    return n >= 1 && n <= kMaxSpriteSide;
}

// The header screening of image_screen.h on a named file.
bool declared_size_acceptable(const char* filename) {
    SDL_RWops* rw = SDL_RWFromFile(filename, "rb");
    const bool ok = image_declared_size_acceptable(rw, filename);
    if (rw) SDL_RWclose(rw);
    return ok;
}

}  // namespace

// ---- Slot lookup and creation -----------------------------------------------------------------

SpriteSlot* Vandrel::live_sprite(int id) {
    return vandrel::live_slot(sprites, id);
}

const SpriteSlot* Vandrel::live_sprite(int id) const {
    return vandrel::live_slot(sprites, id);
}

int Vandrel::create_sprite(int width, int height) {
    if (!side_ok(width) || !side_ok(height)) return -1;
    const int index = vandrel::free_slot(sprites);
    if (index < 0) return -1;
    // calloc: a fresh sprite is transparent black, and big ones cost nothing until drawn into.
    PixelPtr pixels(static_cast<Color*>(std::calloc(size_t(width) * size_t(height), sizeof(Color))));
    if (!pixels) return -1;  // the chosen (possibly appended) slot stays free
    SpriteSlot& slot = sprites[size_t(index)];
    slot.width = width;
    slot.height = height;
    slot.pixels = std::move(pixels);
    slot.color_key = kDefaultColorKey;
    slot.in_use = true;
    sprite_pixels_changed(slot);  // a reused slot may keep the spans of its last sprite
    return index;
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
    sprite_pixels_changed(slot);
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
    if (!is_regular_file(filename)) return -1;
    SDL_RWops* rw = SDL_RWFromFile(filename, "rb");
    if (!rw) return -1;
    SDL_Surface* decoded = nullptr;
    {
        // Some decoders size the picture from what they parse (an SVG from its shapes), past the
        // header screening.
        SdlAllocationCap cap;
        decoded = decode_sprite_image(rw, filename);
    }
    SDL_RWclose(rw);
    if (!decoded) return -1;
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
    sprite_pixels_changed(*slot);
    slot->width = 0;
    slot->height = 0;
    slot->color_key = kDefaultColorKey;
    slot->in_use = false;
}

// ---- Pixel access and colour keys ------------------------------------------------------------

void Vandrel::set_sprite_pixel(int id, int x, int y, Color color) {
    SpriteSlot* slot = live_sprite(id);
    if (!slot) return;
    Color* pixel = vandrel::grid_cell(slot->pixels.get(), slot->width, slot->height, x, y);
    if (!pixel) return;
    *pixel = color;  // stored raw, never blended
    sprite_row_changed(*slot, y);
}

Color Vandrel::get_sprite_pixel(int id, int x, int y) const {
    const SpriteSlot* slot = live_sprite(id);
    const Color* pixel =
        slot ? vandrel::grid_cell(slot->pixels.get(), slot->width, slot->height, x, y) : nullptr;
    return pixel ? *pixel : 0;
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
