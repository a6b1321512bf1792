// Methods of this subsystem are registered here, in the order of the module index.
#include <tuple>

#include "bindings.h"
#include "file_text.h"

// Binds the engine's clearing, pixel, clip, screenshot, shape and text calls to the Python class
// it is given. Each entry looks up its docstring under the same string it registers, so renaming a
// method means changing both strings and the table key; a missed key yields nullptr. pybind11
// pairs the py::arg names with the C++ parameters by position, so they must follow the method's
// declaration. Swapping two names still compiles, and then keyword calls put the values in the
// wrong parameters.
void register_draw(Engine& cls) {
    // pybind11 converts the default to a Python object during this call, so the conversion for
    // Color must already work here. The last string is what the signature shows in place of the
    // object's repr, and has to be kept equal to the value by hand.
    cls.def("clear", &Vandrel::clear, doc("clear"), py::arg_v("color", Color(0xFF000000), "0xFF000000"));
    cls.def("set_pixel", &Vandrel::set_pixel, doc("set_pixel"), py::arg("x"), py::arg("y"), py::arg("color"));
    cls.def("get_pixel", &Vandrel::get_pixel, doc("get_pixel"), py::arg("x"), py::arg("y"));
    cls.def("set_clip", &Vandrel::set_clip, doc("set_clip"), py::arg("x"), py::arg("y"), py::arg("w"),
            py::arg("h"));
    cls.def("clear_clip", &Vandrel::clear_clip, doc("clear_clip"));
    // The engine method reports through four pointers, which a script can't pass, so this wrapper
    // collects the values and returns them as one Python tuple.
    cls.def(
        "get_clip",
        [](const Vandrel& engine) {
            int x = 0, y = 0, w = 0, h = 0;
            engine.get_clip(&x, &y, &w, &h);
            // Order is x, y, w, h, the same as set_clip takes, so a script can restore a saved
            // clip with set_clip(*saved).
            return std::make_tuple(x, y, w, h);
        },
        doc("get_clip"));
    cls.def("get_clip_x", &Vandrel::get_clip_x, doc("get_clip_x"));
    cls.def("get_clip_y", &Vandrel::get_clip_y, doc("get_clip_y"));
    cls.def("get_clip_w", &Vandrel::get_clip_w, doc("get_clip_w"));
    cls.def("get_clip_h", &Vandrel::get_clip_h, doc("get_clip_h"));
    cls.def("screenshot", &FileCall<&Vandrel::screenshot>::call, doc("screenshot"), py::arg("filename"));
    cls.def("draw_line", &Vandrel::draw_line, doc("draw_line"), py::arg("x1"), py::arg("y1"), py::arg("x2"),
            py::arg("y2"), py::arg("color"));
    cls.def("draw_rect", &Vandrel::draw_rect, doc("draw_rect"), py::arg("x"), py::arg("y"), py::arg("w"),
            py::arg("h"), py::arg("color"));
    cls.def("fill_rect", &Vandrel::fill_rect, doc("fill_rect"), py::arg("x"), py::arg("y"), py::arg("w"),
            py::arg("h"), py::arg("color"));
    cls.def("draw_circle", &Vandrel::draw_circle, doc("draw_circle"), py::arg("cx"), py::arg("cy"),
            py::arg("r"), py::arg("color"));
    cls.def("fill_circle", &Vandrel::fill_circle, doc("fill_circle"), py::arg("cx"), py::arg("cy"),
            py::arg("r"), py::arg("color"));
    cls.def("draw_ellipse", &Vandrel::draw_ellipse, doc("draw_ellipse"), py::arg("cx"), py::arg("cy"),
            py::arg("rx"), py::arg("ry"), py::arg("color"));
    cls.def("fill_ellipse", &Vandrel::fill_ellipse, doc("fill_ellipse"), py::arg("cx"), py::arg("cy"),
            py::arg("rx"), py::arg("ry"), py::arg("color"));
    cls.def("draw_triangle", &Vandrel::draw_triangle, doc("draw_triangle"), py::arg("x1"), py::arg("y1"),
            py::arg("x2"), py::arg("y2"), py::arg("x3"), py::arg("y3"), py::arg("color"));
    cls.def("fill_triangle", &Vandrel::fill_triangle, doc("fill_triangle"), py::arg("x1"), py::arg("y1"),
            py::arg("x2"), py::arg("y2"), py::arg("x3"), py::arg("y3"), py::arg("color"));
    cls.def("draw_text", &Vandrel::draw_text, doc("draw_text"), py::arg("x"), py::arg("y"), py::arg("text"),
            py::arg("color"));
    cls.def("draw_number", &Vandrel::draw_number, doc("draw_number"), py::arg("x"), py::arg("y"),
            py::arg("number"), py::arg("color"));
    cls.def("draw_text_scale", &Vandrel::draw_text_scale, doc("draw_text_scale"), py::arg("x"), py::arg("y"),
            py::arg("text"), py::arg("color"), py::arg("w"), py::arg("h"));
    // Here color comes before text, the reverse of draw_text, so positional arguments can't be
    // carried over from one to the other.
    cls.def("draw_printf", &Vandrel::draw_printf, doc("draw_printf"), py::arg("x"), py::arg("y"),
            py::arg("color"), py::arg("text"));
    cls.def("draw_printf_scale", &Vandrel::draw_printf_scale, doc("draw_printf_scale"), py::arg("x"),
            py::arg("y"), py::arg("color"), py::arg("w"), py::arg("h"), py::arg("text"));
}
