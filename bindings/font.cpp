// TrueType text methods, in the order of the module index. Each has two overloads, tried in this
// order: with font_name, then without it (which means the default font).
#include "bindings.h"

// Binds four TrueType text methods of the engine, each as two overloads under one name. The first
// of a pair is the member function itself and carries the docstring; the second is a lambda
// without font_name that calls the same member with nullptr in that place. pybind11 tries
// overloads in the order they are defined, so a call reaches the short form after the long one has
// refused it.
void register_font(Engine& cls) {
    cls.def("draw_text_font", &Vandrel::draw_text_font, doc("draw_text_font"), py::arg("x"), py::arg("y"),
            py::arg("text"), py::arg("color"), py::arg("font_name"), py::arg("font_size"));
    cls.def(
        "draw_text_font",
        [](Vandrel& engine, int x, int y, const char* text, Color color, int font_size) {
            engine.draw_text_font(x, y, text, color, nullptr, font_size);
        },
        py::arg("x"), py::arg("y"), py::arg("text"), py::arg("color"), py::arg("font_size"));
    cls.def("get_text_width_font", &Vandrel::get_text_width_font, doc("get_text_width_font"), py::arg("text"),
            py::arg("font_name"), py::arg("font_size"));
    // A call with two arguments leaves one of the three required parameters above unfilled, so it
    // ends up here.
    cls.def(
        "get_text_width_font",
        [](Vandrel& engine, const char* text, int font_size) {
            return engine.get_text_width_font(text, nullptr, font_size);
        },
        py::arg("text"), py::arg("font_size"));
    cls.def("get_text_height_font", &Vandrel::get_text_height_font, doc("get_text_height_font"),
            py::arg("text"), py::arg("font_name"), py::arg("font_size"));
    cls.def(
        "get_text_height_font",
        [](Vandrel& engine, const char* text, int font_size) {
            return engine.get_text_height_font(text, nullptr, font_size);
        },
        py::arg("text"), py::arg("font_size"));
    cls.def("draw_printf_font", &Vandrel::draw_printf_font, doc("draw_printf_font"), py::arg("x"),
            py::arg("y"), py::arg("color"), py::arg("font_name"), py::arg("font_size"), py::arg("text"));
    // Both forms keep text last, after the font size.
    cls.def(
        "draw_printf_font",
        [](Vandrel& engine, int x, int y, Color color, int font_size, const char* text) {
            engine.draw_printf_font(x, y, color, nullptr, font_size, text);
        },
        py::arg("x"), py::arg("y"), py::arg("color"), py::arg("font_size"), py::arg("text"));
}
