// The desktop back-end: SDL2's window, renderer, event queue, audio device and message boxes.
#include <string>

#include "platform/desktop/window.h"

namespace vandrel::platform {

// ---- Window and presentation -------------------------------------------------------------------

bool start_video() {
    // This program does not enter through SDL's own main wrapper, so SDL has to be told that setup
    // is done before SDL_Init, which could otherwise refuse to start.
    SDL_SetMainReady();
    return SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) == 0;
}

void stop_video() {
    // SDL counts subsystem starts, so this undoes one successful start_video and leaves alone the
    // audio holds taken in audio.cpp.
    SDL_QuitSubSystem(SDL_INIT_TIMER | SDL_INIT_VIDEO);
}

bool video_running() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// On failure returns null with *error telling the stage: -2 window, -3 renderer, -4 texture. On
// success *error is left untouched and the caller owns the result, to be released with
// destroy_window.
Window* create_window(const char* title, int width, int height, bool center, bool resizable, int* error) {
    Window* window = new Window;
    // SDL reads this hint when a texture is created, so it must be set before SDL_CreateTexture
    // below. "0" selects nearest-pixel sampling, which keeps a scaled frame hard-edged instead of
    // blurred.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    const int pos = center ? int(SDL_WINDOWPOS_CENTERED) : int(SDL_WINDOWPOS_UNDEFINED);
    const Uint32 flags = SDL_WINDOW_SHOWN | (resizable ? SDL_WINDOW_RESIZABLE : 0);
    window->sdl = SDL_CreateWindow(title, pos, pos, width, height, flags);
    if (!window->sdl) {
        *error = -2;
        // Also used for a half-built window: destroy_window skips null handles, so the ones not
        // created yet must be null here.
        destroy_window(window);
        return nullptr;
    }
    window->renderer = SDL_CreateRenderer(window->sdl, -1, SDL_RENDERER_ACCELERATED);
    // Without a usable accelerated driver the software renderer still gives a picture; only when
    // both fail is it an error.
    if (!window->renderer) window->renderer = SDL_CreateRenderer(window->sdl, -1, SDL_RENDERER_SOFTWARE);
    if (!window->renderer) {
        *error = -3;
        destroy_window(window);
        return nullptr;
    }
    // SDL_RenderClear paints with this colour, so clears are black until present sets a bar
    // colour.
    SDL_SetRenderDrawColor(window->renderer, 0, 0, 0, 255);
    // The texture has the size of the frame, not of the window: resize_window leaves it alone and
    // present scales it to the placement.
    window->texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!window->texture) {
        *error = -4;
        destroy_window(window);
        return nullptr;
    }
    return window;
}

void destroy_window(Window* window) {
    if (!window) return;
    // Children go before their parents: destroying the renderer also frees its textures, so a
    // texture destroyed after it would already be gone.
    if (window->texture) SDL_DestroyTexture(window->texture);
    if (window->renderer) SDL_DestroyRenderer(window->renderer);
    if (window->sdl) SDL_DestroyWindow(window->sdl);
    delete window;
}

void set_window_title(Window* window, const char* title) {
    SDL_SetWindowTitle(window->sdl, title);
}

void get_window_size(Window* window, int* width, int* height) {
    SDL_GetWindowSize(window->sdl, width, height);
}

void resize_window(Window* window, int width, int height) {
    // Both bits must be set, hence the comparison with the whole mask. Restoring comes before the
    // new size because it brings back the window's earlier size, which would otherwise replace the
    // requested one.
    if ((SDL_GetWindowFlags(window->sdl) & (SDL_WINDOW_RESIZABLE | SDL_WINDOW_MAXIMIZED)) ==
        (SDL_WINDOW_RESIZABLE | SDL_WINDOW_MAXIMIZED))
        SDL_RestoreWindow(window->sdl);
    SDL_SetWindowSize(window->sdl, width, height);
}

void get_window_position(Window* window, int* x, int* y) {
    SDL_GetWindowPosition(window->sdl, x, y);
}

void move_window(Window* window, int x, int y) {
    SDL_SetWindowPosition(window->sdl, x, y);
}

void set_window_maximized(Window* window, bool maximized) {
    if (maximized) {
        SDL_MaximizeWindow(window->sdl);
    } else {
        SDL_RestoreWindow(window->sdl);
    }
}

void show_cursor(bool show) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void present(Window* window, const Color* pixels, int width, int /*height*/, const Placement& placement) {
    SDL_Renderer* renderer = window->renderer;
    // The pitch is in bytes: a row of 320 four-byte pixels gives 1280. The null rectangle means
    // the whole texture, so pixels must hold as many rows as the texture has.
    SDL_UpdateTexture(window->texture, nullptr, pixels, width * int(sizeof(Color)));
    if (placement.empty) {
        SDL_RenderClear(renderer);
    } else if (placement.fill) {
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, window->texture, nullptr, nullptr);
    } else {
        const Color bars = placement.bars;
        // Bars are packed as 0xRRGGBB, so 0x102030 gives 16, 32, 48; the casts drop the higher
        // bits. The colour must be set before the clear that paints it.
        SDL_SetRenderDrawColor(renderer, Uint8(bars >> 16), Uint8(bars >> 8), Uint8(bars), 255);
        SDL_RenderClear(renderer);
        const SDL_Rect dst{placement.x, placement.y, placement.w, placement.h};
        SDL_RenderCopy(renderer, window->texture, nullptr, &dst);
    }
    SDL_RenderPresent(renderer);
}

// ---- Events and input state --------------------------------------------------------------------

namespace {

// The platform event an SDL event stands for; false for one this window does not hear.
bool translate(const SDL_Event& sdl, Uint32 window_id, Event* event) {
    switch (sdl.type) {
        case SDL_QUIT:
            // A quit request belongs to no window, so it is accepted without an id check.
            event->type = Event::kQuit;
            return true;
        case SDL_WINDOWEVENT:
            if (sdl.window.windowID != window_id) return false;
            switch (sdl.window.event) {
                // A minimized window comes back through a restored or maximized event, so these
                // count as shown just as minimized counts as hidden.
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_RESTORED:
                    event->type = Event::kShown;
                    return true;
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    event->type = Event::kHidden;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    event->type = Event::kFocusGained;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    event->type = Event::kFocusLost;
                    return true;
                case SDL_WINDOWEVENT_CLOSE:
                    event->type = Event::kClose;
                    return true;
                default:
                    return false;
            }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so a held key yields one kKeyDown until it is released.
            if (sdl.key.windowID != window_id || sdl.key.repeat) return false;
            event->type = sdl.type == SDL_KEYDOWN ? Event::kKeyDown : Event::kKeyUp;
            // Scancodes name the key's physical position, whatever the keyboard layout, and are
            // also the indices of keyboard_state.
            event->value = sdl.key.keysym.scancode;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (sdl.button.windowID != window_id) return false;
            event->type = sdl.type == SDL_MOUSEBUTTONDOWN ? Event::kButtonDown : Event::kButtonUp;
            // Buttons are renumbered left 0, right 1, middle 2, matching the bit positions in
            // mouse_state. Type is already written when another button returns false, so the
            // caller must reset the event before the next try.
            switch (sdl.button.button) {
                case SDL_BUTTON_LEFT:
                    event->value = 0;
                    return true;
                case SDL_BUTTON_RIGHT:
                    event->value = 1;
                    return true;
                case SDL_BUTTON_MIDDLE:
                    event->value = 2;
                    return true;
                default:
                    return false;
            }
        case SDL_MOUSEWHEEL:
            if (sdl.wheel.windowID != window_id) return false;
            event->type = Event::kWheel;
            event->value = sdl.wheel.y;
            return true;
        default:
            return false;
    }
}

}  // namespace

bool poll_event(Window* window, Event* event) {
    const Uint32 window_id = SDL_GetWindowID(window->sdl);
    SDL_Event sdl;
    // Unwanted events are taken off the queue and skipped, so false means the queue is empty, not
    // that one event was ignored.
    while (SDL_PollEvent(&sdl)) {
        *event = Event{};
        if (translate(sdl, window_id, event)) return true;
    }
    return false;
}

const uint8_t* keyboard_state(int* count) {
    // The array belongs to SDL and must not be freed. It changes as events are pumped, which
    // poll_event does.
    return SDL_GetKeyboardState(count);
}

uint32_t mouse_state(int* x, int* y) {
    const Uint32 mask = SDL_GetMouseState(x, y);
    // SDL's mask is rearranged to left 1, right 2, middle 4, so left and middle held together give
    // 5.
    return ((mask & SDL_BUTTON_LMASK) ? 1u : 0u) | ((mask & SDL_BUTTON_RMASK) ? 2u : 0u) |
           ((mask & SDL_BUTTON_MMASK) ? 4u : 0u);
}

// ---- Clock and sleeping ------------------------------------------------------------------------

uint64_t counter() {
    return SDL_GetPerformanceCounter();
}

uint64_t counter_frequency() {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    // Callers can divide by the result, so zero is never returned.
    return frequency == 0 ? 1 : frequency;
}

void sleep_ms(uint32_t ms) {
    SDL_Delay(ms);
}

// The audio output is in audio.cpp.

// ---- Files for the player ----------------------------------------------------------------------

// The file is on the player's disk already.
void offer_file(const char*) {}

// ---- Message boxes -----------------------------------------------------------------------------

int message_box(Window* parent, const char* title, const char* text, bool yes_no, bool cursor_hidden) {
    // The box can be shown before any window exists; this remembers whether video was started
    // here, so that only then is it stopped again.
    bool started_video = false;
    if (!video_running()) {
        SDL_SetMainReady();
        started_video = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    // A hidden cursor would make the box impossible to answer with the mouse.
    const bool rehide_cursor = cursor_hidden && video_running();
    if (rehide_cursor) SDL_ShowCursor(SDL_ENABLE);

    SDL_Window* window = parent ? parent->sdl : nullptr;
    int result;
    if (yes_no) {
        // The button ids are the result constants themselves, so the chosen id can be returned
        // unchanged. Return answers Yes and Escape answers No.
        const SDL_MessageBoxButtonData choices[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kMessageResultYes, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kMessageResultNo, "No"},
        };
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        data.window = window;
        data.title = title;
        data.message = text;
        data.numbuttons = 2;
        data.buttons = choices;
        data.colorScheme = nullptr;
        // SDL reports -1 when the box is closed without a button. That, like a failed call, falls
        // through to No, so Yes needs an actual choice.
        int chosen = -1;
        if (SDL_ShowMessageBox(&data, &chosen) == 0 &&
            (chosen == kMessageResultYes || chosen == kMessageResultNo)) {
            result = chosen;
        } else {
            result = kMessageResultNo;
        }
    } else {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, text, window);
        result = kMessageResultOk;
    }

    // The cursor is hidden again before video may be stopped, since cursor calls need the video
    // subsystem.
    if (rehide_cursor) SDL_ShowCursor(SDL_DISABLE);
    if (started_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return result;
}

}  // namespace vandrel::platform
