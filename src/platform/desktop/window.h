// The desktop window: SDL's window, its renderer and the streaming texture frames go through.
// Only this back-end and the desktop tests look inside.
#pragma once

#include <SDL.h>

#include "platform/platform.h"

namespace vandrel::platform {

struct Window {
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;  // ARGB8888, framebuffer size
};

}  // namespace vandrel::platform
