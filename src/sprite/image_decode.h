// The decoding behind load_sprite, shared with the image fuzz harness so that both walk the same
// path: the header screening, giflib for GIF, SDL2_image for every other format, then SDL's BMP
// reader as the fallback.
#pragma once

#include <SDL.h>

// Decodes the image in a seekable stream as load_sprite decodes the file `filename` (the name
// only matters for TGA, which is known by its extension). Answers the decoded surface, in
// whatever format its decoder chose, or null. The stream stays open. Allocation ceilings are the
// caller's: see util/sdl_alloc_cap.h.
SDL_Surface* decode_sprite_image(SDL_RWops* stream, const char* filename);
