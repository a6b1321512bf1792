// Screening of image files before SDL2_image decodes them, shared by the sprite loaders and the
// image fuzz harness.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "core/constants.h"

// Largest sprite side in pixels; no decoder is asked for a bigger picture.
constexpr int32_t kMaxSpriteSide = vandrel::kMaxImageSide;

// Whether the image in a seekable stream may be handed to a decoder. Decoders allocate the whole
// picture before they notice that a file is truncated or forged, so a header that declares more
// than a sprite can hold (16384 pixels a side), or more than the file could possibly code, is
// refused here. The format is chosen by the file's signature; TGA, which has none, by the name's
// extension (filename may be null), and a file with a TGA name that also bears another format's
// signature is held to both. Unrecognised files pass: the decoder judges them. Reads from
// the stream and leaves it at an unspecified position. GIMP's own files (XCF) are always refused.
bool image_declared_size_acceptable(SDL_RWops* stream, const char* filename);

// Whether the named file is a GIMP file (XCF), which the screening above refuses; lets a caller
// explain the refusal.
bool image_is_gimp_file(const char* filename);
