// The _pyselvane extension module. Registration order is the module's documented order: docstring,
// constants and colour functions, the Vandrel class with its methods, then the free functions.
#include "bindings.h"

PYBIND11_MODULE(_pyselvane, m) {
    m.doc() = doc("_pyselvane");
    register_constants(m);

    Engine cls(m, "Vandrel", doc("Vandrel"));
    cls.def(py::init<>());
    register_window(cls);
    register_draw(cls);
    register_font(cls);
    register_sprite(cls);
    register_tilemap(cls);
    register_input(cls);
    register_audio(cls);
    register_scene(cls);
    register_gui(cls);

    register_save(m);
    register_util(m);
    add_text_signatures(m);
    add_direct_calls(cls);
}
