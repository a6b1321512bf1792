// The hot drawing, sprite and input calls of _pyselvane go through the direct entry.
#include "bindings.h"
#include "direct_call.h"

namespace {

// The core lets every call through once `self` holds an engine.
struct AnyEngine {
    // The arguments are a parameter of the policy but stay unnamed, because the choice of engine
    // depends on self alone. Leaving their type a template lets one policy serve methods with
    // different parameter lists.
    template <typename Args>
    static Vandrel* engine(PyObject* self, const Args&) {
        return direct::value_of<Vandrel>(self);
    }
};

// Required defaults to the method's arity, so a plain Direct<&Vandrel::set_pixel> needs x, y and
// color. A smaller number is given where trailing arguments may be left out. Method is a template
// argument, so each method gets its own instantiation with the target fixed at compile time.
template <auto Method, size_t Required = direct::MethodTraits<decltype(Method)>::kArity>
using Direct = direct::Direct<AnyEngine, Method, Required>;

}  // namespace

// Called once the docstrings carry their final text signatures, so the descriptors show the same.
void add_direct_calls(Engine& cls) {
    // The string has to be the Python name the method was registered under. Drawing calls not
    // listed here, such as draw_ellipse and draw_triangle, keep their pybind11 entry.
    Direct<&Vandrel::set_pixel>::install(cls, "set_pixel");
    Direct<&Vandrel::get_pixel>::install(cls, "get_pixel");
    Direct<&Vandrel::draw_line>::install(cls, "draw_line");
    Direct<&Vandrel::draw_rect>::install(cls, "draw_rect");
    Direct<&Vandrel::fill_rect>::install(cls, "fill_rect");
    Direct<&Vandrel::draw_circle>::install(cls, "draw_circle");
    Direct<&Vandrel::fill_circle>::install(cls, "fill_circle");
    Direct<&Vandrel::fill_ellipse>::install(cls, "fill_ellipse");
    Direct<&Vandrel::fill_triangle>::install(cls, "fill_triangle");
    Direct<&Vandrel::draw_text>::install(cls, "draw_text");
    Direct<&Vandrel::draw_text_font>::install(cls, "draw_text_font");
    Direct<&Vandrel::draw_sprite>::install(cls, "draw_sprite");
    Direct<&Vandrel::draw_sprite_ex>::install(cls, "draw_sprite_ex");
    // Five arguments must be given and the rest are optional. The count is a literal, so it has to
    // be updated by hand whenever a parameter gains or loses its default.
    Direct<&Vandrel::draw_sprite_scaled, 5>::install(cls, "draw_sprite_scaled");
    Direct<&Vandrel::draw_sprite_rotated, 4>::install(cls, "draw_sprite_rotated");
    Direct<&Vandrel::draw_sprite_region, 7>::install(cls, "draw_sprite_region");
    Direct<&Vandrel::draw_sprite_frame, 6>::install(cls, "draw_sprite_frame");
    Direct<&Vandrel::draw_tilemap, 3>::install(cls, "draw_tilemap");
    Direct<&Vandrel::get_width>::install(cls, "get_width");
    Direct<&Vandrel::get_height>::install(cls, "get_height");
    Direct<&Vandrel::is_key_down>::install(cls, "is_key_down");
    Direct<&Vandrel::is_key_pressed>::install(cls, "is_key_pressed");
    Direct<&Vandrel::is_mouse_down>::install(cls, "is_mouse_down");
    Direct<&Vandrel::get_mouse_x>::install(cls, "get_mouse_x");
    Direct<&Vandrel::get_mouse_y>::install(cls, "get_mouse_y");
}
