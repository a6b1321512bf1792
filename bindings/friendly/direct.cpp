// The hot calls of vandrel go through the same direct entry as the core's. Exact ints, floats and
// strs are taken as both layers take them, and exact floats for whole numbers and exact ints for
// real numbers as vandrel's casters take them (a game keeps its positions in floats, so those are
// the common call); the gate adds what vandrel checks before the engine may run (an open window, a
// sprite id that names a sprite) and leaves every call that fails a check to the pybind11
// overloads, which raise the explained error. Everything wider (colour tuples and names, numpy
// numbers, key names) goes there too.
#include "define.h"
#include "direct_call.h"

namespace friendly {
namespace {

Vandrel* open_engine(PyObject* self) {
    Game* game = direct::value_of<Game>(self);
    if (game == nullptr || !game->engine || !game->engine->framebuffer) return nullptr;
    return game->engine.get();
}

// Only exact types, so that no Python code runs before the engine does: a call the direct path
// declines is read again from the start by the pybind11 overload.
struct WideArguments {
    static bool load(PyObject* object, int& out) {
        if (!PyFloat_CheckExact(object)) return direct::load(object, out);
        const std::optional<int> whole = rounded(PyFloat_AS_DOUBLE(object));
        if (whole) out = *whole;
        return whole.has_value();
    }
    static bool load(PyObject* object, double& out) {
        if (!PyLong_CheckExact(object)) return direct::load(object, out);
        out = PyLong_AsDouble(object);
        if (out == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();  // too large for a float: the overload explains
            return false;
        }
        return true;
    }
    template <typename T>
    static bool load(PyObject* object, T& out) {
        return direct::load(object, out);
    }
};

struct OpenWindow {
    template <typename Args>
    static Vandrel* engine(PyObject* self, const Args&) {
        return open_engine(self);
    }
};

// The sprite id comes first; its flags are at FlagsIndex, or there are none (-1). The sprite's
// hints are looked at as the pybind11 overload does.
template <int FlagsIndex, const char* Name>
struct OpenWindowSprite {
    template <typename Args>
    static Vandrel* engine(PyObject* self, const Args& args) {
        Vandrel* engine = open_engine(self);
        const int id = std::get<0>(args);
        if (engine == nullptr || !engine->live_sprite(id)) return nullptr;
        int flags = 0;
        if constexpr (FlagsIndex >= 0) flags = std::get<FlagsIndex>(args);
        sprite_drawn(*direct::value_of<Game>(self), *engine, id, flags, Name);
        return engine;
    }
};

template <auto Method, size_t Required = direct::MethodTraits<decltype(Method)>::kArity>
using Drawing = direct::Direct<OpenWindow, Method, Required, WideArguments>;
template <auto Method, int FlagsIndex, const char* Name,
          size_t Required = direct::MethodTraits<decltype(Method)>::kArity>
using SpriteDrawing = direct::Direct<OpenWindowSprite<FlagsIndex, Name>, Method, Required, WideArguments>;

constexpr char kDrawSprite[] = "draw_sprite";
constexpr char kDrawSpriteEx[] = "draw_sprite_ex";
constexpr char kDrawSpriteScaled[] = "draw_sprite_scaled";
constexpr char kDrawSpriteRotated[] = "draw_sprite_rotated";
constexpr char kDrawSpriteFrame[] = "draw_sprite_frame";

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
    SpriteDrawing<&Vandrel::draw_sprite, -1, kDrawSprite>::install(cls, kDrawSprite);
    SpriteDrawing<&Vandrel::draw_sprite_ex, 3, kDrawSpriteEx>::install(cls, kDrawSpriteEx);
    SpriteDrawing<&Vandrel::draw_sprite_scaled, 5, kDrawSpriteScaled, 5>::install(cls, kDrawSpriteScaled);
    SpriteDrawing<&Vandrel::draw_sprite_rotated, 4, kDrawSpriteRotated, 4>::install(cls, kDrawSpriteRotated);
    SpriteDrawing<&Vandrel::draw_sprite_frame, 6, kDrawSpriteFrame, 6>::install(cls, kDrawSpriteFrame);
    Drawing<&Vandrel::get_width>::install(cls, "get_width");
    Drawing<&Vandrel::get_height>::install(cls, "get_height");
    Drawing<&Vandrel::is_key_down>::install(cls, "is_key_down");
    Drawing<&Vandrel::is_key_pressed>::install(cls, "is_key_pressed");
    Drawing<&Vandrel::is_mouse_down>::install(cls, "is_mouse_down");
    Drawing<&Vandrel::get_mouse_x>::install(cls, "get_mouse_x");
    Drawing<&Vandrel::get_mouse_y>::install(cls, "get_mouse_y");
}

}  // namespace friendly
