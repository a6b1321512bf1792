// Scene bookkeeping and modal message boxes.
#include <string>

#include "engine.h"

void Vandrel::set_scene(int scene) {
    next_scene = scene;
    scene_pending = true;
}

void Vandrel::scene_step() {
    scene_changed = scene_pending;
    if (scene_pending) {
        previous_scene = current_scene;
        current_scene = next_scene;
        scene_pending = false;
    }
}

int Vandrel::show_message(const char* text, const char* box_title, int buttons) {
    const char* body = text ? text : "";
    std::string caption = box_title ? box_title : "";
    if (caption.empty()) caption = title.empty() ? "Vandrel" : title;

    bool started_video = false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_SetMainReady();
        started_video = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    // A hidden cursor would make the box impossible to answer with the mouse.
    bool rehide_cursor = false;
    if (!cursor_visible && SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_ShowCursor(SDL_ENABLE);
        rehide_cursor = true;
    }

    int result;
    if (buttons == vandrel::kMessageBoxYesNo) {
        const SDL_MessageBoxButtonData choices[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, vandrel::kMessageResultYes, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, vandrel::kMessageResultNo, "No"},
        };
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        data.window = window;
        data.title = caption.c_str();
        data.message = body;
        data.numbuttons = 2;
        data.buttons = choices;
        data.colorScheme = nullptr;
        int chosen = -1;
        if (SDL_ShowMessageBox(&data, &chosen) == 0 &&
            (chosen == vandrel::kMessageResultYes || chosen == vandrel::kMessageResultNo)) {
            result = chosen;
        } else {
            result = vandrel::kMessageResultNo;
        }
    } else {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), body, window);
        result = vandrel::kMessageResultOk;
    }

    if (rehide_cursor) SDL_ShowCursor(SDL_DISABLE);
    if (started_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return result;
}
