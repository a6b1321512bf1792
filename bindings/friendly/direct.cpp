// The hot calls of vandrel go through the same direct entry as the core's. Exact ints, floats and
// strs are what both layers accept as they are, so the engine sees the same values; the gate adds
// what vandrel checks before the engine may run (an open window, a sprite id that names a sprite)
// and leaves every call that fails a check to the pybind11 overloads, which raise the explained
// error. Everything wider (floats for ints, colour tuples and names) goes there too.
#include "define.h"
#include "direct_call.h"

namespace friendly {
namespace {

Vandrel* open_engine(PyObject* self) {
    Game* game = direct::value_of<Game>(self);
    if (game == nullptr || !game->engine || !game->engine->framebuffer) return nullptr;
    return game->engine.get();
}

struct OpenWindow {
    template <typename Args>
    static Vandrel* engine(PyObject* self, const Args&) {
        return open_engine(self);
    }
};

// The sprite id comes first.
struct OpenWindowSprite {
    template <typename Args>
    static Vandrel* engine(PyObject* self, const Args& args) {
        Vandrel* engine = open_engine(self);
        return engine != nullptr && engine->live_sprite(std::get<0>(args)) ? engine : nullptr;
    }
};

template <auto Method, size_t Required = direct::MethodTraits<decltype(Method)>::kArity>
using Drawing = direct::Direct<OpenWindow, Method, Required>;
template <auto Method, size_t Required = direct::MethodTraits<decltype(Method)>::kArity>
using SpriteDrawing = direct::Direct<OpenWindowSprite, Method, Required>;

}  // namespace

// Called last, once every docstring is final.
void add_direct_calls(GameClass& cls) {
    Drawing<&Vandrel::set_pixel>::install(cls, "set_pixel");
    Drawing<&Vandrel::get_pixel>::install(cls, "get_pixel");
    Drawing<&Vandrel::draw_line>::install(cls, "draw_line");
    Drawing<&Vandrel::draw_rect>::install(cls, "draw_rect");
    Drawing<&Vandrel::fill_rect>::install(cls, "fill_rect");
    Drawing<&Vandrel::draw_circle>::install(cls, "draw_circle");
    Drawing<&Vandrel::fill_circle>::install(cls, "fill_circle");
    Drawing<&Vandrel::fill_ellipse>::install(cls, "fill_ellipse");
    Drawing<&Vandrel::fill_triangle>::install(cls, "fill_triangle");
    Drawing<&Vandrel::draw_text>::install(cls, "draw_text");
    SpriteDrawing<&Vandrel::draw_sprite>::install(cls, "draw_sprite");
    SpriteDrawing<&Vandrel::draw_sprite_ex>::install(cls, "draw_sprite_ex");
    SpriteDrawing<&Vandrel::draw_sprite_scaled, 5>::install(cls, "draw_sprite_scaled");
    SpriteDrawing<&Vandrel::draw_sprite_rotated, 4>::install(cls, "draw_sprite_rotated");
    SpriteDrawing<&Vandrel::draw_sprite_frame, 6>::install(cls, "draw_sprite_frame");
    Drawing<&Vandrel::get_width>::install(cls, "get_width");
    Drawing<&Vandrel::get_height>::install(cls, "get_height");
    Drawing<&Vandrel::is_key_down>::install(cls, "is_key_down");
    Drawing<&Vandrel::is_key_pressed>::install(cls, "is_key_pressed");
    Drawing<&Vandrel::is_mouse_down>::install(cls, "is_mouse_down");
    Drawing<&Vandrel::get_mouse_x>::install(cls, "get_mouse_x");
    Drawing<&Vandrel::get_mouse_y>::install(cls, "get_mouse_y");
}

}  // namespace friendly
