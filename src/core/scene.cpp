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

    return vandrel::platform::message_box(window, caption.c_str(), body, buttons == vandrel::kMessageBoxYesNo,
                                          !cursor_visible);
}
