// GIF decoding through giflib, in place of SDL2_image's own GIF reader, which frees memory it
// never allocated on some damaged files.
#pragma once

#include <SDL.h>

// Whether the stream starts like a file SDL2_image would take for a GIF ("GIF87a" or "GIF89a").
// Leaves the stream at an unspecified position.
bool is_gif_stream(SDL_RWops* stream);

// Decodes the first image of the GIF in the stream, read from its start, into an 8-bit
// palettised surface exactly like the one SDL2_image's reader answers for a sound file: the
// image's own size (its place on the logical screen is ignored), the colour table it uses (its
// own, else the global one, else black) in the first entries of a 256-colour palette whose other
// entries are white, and the transparent index of the last graphic control extension before the
// image as the colour key. So converting it gives the same pixels, transparent ones with alpha 0.
// Answers null for a file giflib reports as damaged or cut short. Leaves the stream open at an
// unspecified position.
SDL_Surface* decode_gif(SDL_RWops* stream);
