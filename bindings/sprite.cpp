// Sprite methods, registered in the order of the module index.
#include "bindings.h"
#include "file_text.h"

// Exposes sprite creation, loading, drawing, pixel access and colour keys as Python methods.
// Nearly everything is bound straight to the member function, so arguments and results pass
// through pybind11's own conversions; the two loaders that take a filename go through FileCall
// instead. A sprite is named by an integer-like id that comes first in each call that works on an
// existing one.
void register_sprite(Engine& cls) {
    cls.def("create_sprite", &Vandrel::create_sprite, doc("create_sprite"), py::arg("width"),
            py::arg("height"));
    cls.def("load_sprite", &FileCall<&Vandrel::load_sprite>::call, doc("load_sprite"), py::arg("filename"));
    cls.def("load_sprite_bmp", &FileCall<&Vandrel::load_sprite_bmp>::call, doc("load_sprite_bmp"),
            py::arg("filename"));
    cls.def("free_sprite", &Vandrel::free_sprite, doc("free_sprite"), py::arg("id"));
    cls.def("draw_sprite", &Vandrel::draw_sprite, doc("draw_sprite"), py::arg("id"), py::arg("x"),
            py::arg("y"));
    // flags has no default here, unlike in the longer drawing calls below, so leaving it out
    // raises TypeError; draw_sprite is the form without flags.
    cls.def("draw_sprite_ex", &Vandrel::draw_sprite_ex, doc("draw_sprite_ex"), py::arg("id"), py::arg("x"),
            py::arg("y"), py::arg("flags"));
    cls.def("draw_sprite_region", &Vandrel::draw_sprite_region, doc("draw_sprite_region"), py::arg("id"),
            py::arg("x"), py::arg("y"), py::arg("sx"), py::arg("sy"), py::arg("sw"), py::arg("sh"));
    // A member pointer does not carry C++ default arguments, so the default has to be spelled out
    // here. It also shows up in the Python signature as flags=0, which means changing it alters
    // both behaviour and help text.
    cls.def("draw_sprite_region_ex", &Vandrel::draw_sprite_region_ex, doc("draw_sprite_region_ex"),
            py::arg("id"), py::arg("x"), py::arg("y"), py::arg("sx"), py::arg("sy"), py::arg("sw"),
            py::arg("sh"), py::arg("flags") = 0);
    cls.def("draw_sprite_scaled", &Vandrel::draw_sprite_scaled, doc("draw_sprite_scaled"), py::arg("id"),
            py::arg("x"), py::arg("y"), py::arg("w"), py::arg("h"), py::arg("flags") = 0);
    // Position is named cx and cy here and in draw_sprite_frame_rotated, where the unrotated calls
    // have x and y, so keyword calls cannot be switched from one to the other unchanged.
    cls.def("draw_sprite_rotated", &Vandrel::draw_sprite_rotated, doc("draw_sprite_rotated"), py::arg("id"),
            py::arg("cx"), py::arg("cy"), py::arg("angle_deg"), py::arg("flags") = 0);
    cls.def("draw_sprite_frame", &Vandrel::draw_sprite_frame, doc("draw_sprite_frame"), py::arg("id"),
            py::arg("x"), py::arg("y"), py::arg("frame_w"), py::arg("frame_h"), py::arg("frame_index"),
            py::arg("flags") = 0);
    // The frame size and index come before the drawn size: in (id, 0, 0, 16, 16, 3, 32, 32) the
    // 16s are frame_w and frame_h, 3 is frame_index and the 32s are w and h.
    cls.def("draw_sprite_frame_scaled", &Vandrel::draw_sprite_frame_scaled, doc("draw_sprite_frame_scaled"),
            py::arg("id"), py::arg("x"), py::arg("y"), py::arg("frame_w"), py::arg("frame_h"),
            py::arg("frame_index"), py::arg("w"), py::arg("h"), py::arg("flags") = 0);
    cls.def("draw_sprite_frame_rotated", &Vandrel::draw_sprite_frame_rotated,
            doc("draw_sprite_frame_rotated"), py::arg("id"), py::arg("cx"), py::arg("cy"), py::arg("frame_w"),
            py::arg("frame_h"), py::arg("frame_index"), py::arg("angle_deg"), py::arg("flags") = 0);
    cls.def("set_sprite_pixel", &Vandrel::set_sprite_pixel, doc("set_sprite_pixel"), py::arg("id"),
            py::arg("x"), py::arg("y"), py::arg("color"));
    cls.def("get_sprite_pixel", &Vandrel::get_sprite_pixel, doc("get_sprite_pixel"), py::arg("id"),
            py::arg("x"), py::arg("y"));
    cls.def("get_sprite_width", &Vandrel::get_sprite_width, doc("get_sprite_width"), py::arg("id"));
    cls.def("get_sprite_height", &Vandrel::get_sprite_height, doc("get_sprite_height"), py::arg("id"));
    cls.def("set_sprite_color_key", &Vandrel::set_sprite_color_key, doc("set_sprite_color_key"),
            py::arg("id"), py::arg("color"));
    cls.def("get_sprite_color_key", &Vandrel::get_sprite_color_key, doc("get_sprite_color_key"),
            py::arg("id"));
}
