// Core runtime methods: window and lifecycle, frame loop, input, scenes and message boxes.
#include "bindings.h"

// Attaches the window, timing, input and scene methods of Vandrel to its Python class, in three
// groups that each add to the class object they are given. Every def joins a Python name, a member
// pointer and the docstring that doc() finds under that same name, so renaming a method means
// renaming its entry in the docs table too. The py::arg names belong to the Python interface,
// since scripts may pass them as keywords. Defaults must be spelled out here, because a call
// through a member pointer does not see the defaults of a C++ declaration.
void register_window(Engine& cls) {
    // Only the first three arguments are required; a plain open(320, 240, "My game") passes false
    // for both center and resizable.
    cls.def("open", &Vandrel::open, doc("open"), py::arg("width"), py::arg("height"), py::arg("title"),
            py::arg("center") = false, py::arg("resizable") = false);
    cls.def("is_closed", &Vandrel::is_closed, doc("is_closed"));
    cls.def("update", &Vandrel::update, doc("update"));
    // fps has no default, so wait_frame() without it is a TypeError; the documented fallback to 60
    // is reached by passing 0 or less.
    cls.def("wait_frame", &Vandrel::wait_frame, doc("wait_frame"), py::arg("fps"));
    cls.def("get_delta_time", &Vandrel::get_delta_time, doc("get_delta_time"));
    cls.def("get_fps", &Vandrel::get_fps, doc("get_fps"));
    cls.def("get_time", &Vandrel::get_time, doc("get_time"));
    cls.def("get_width", &Vandrel::get_width, doc("get_width"));
    cls.def("get_height", &Vandrel::get_height, doc("get_height"));
    cls.def("win_resize", &Vandrel::win_resize, doc("win_resize"), py::arg("width"), py::arg("height"));
    cls.def("set_maximized", &Vandrel::set_maximized, doc("set_maximized"), py::arg("maximized"));
    cls.def("set_title", &Vandrel::set_title, doc("set_title"), py::arg("title"));
    cls.def("show_fps", &Vandrel::show_fps, doc("show_fps"), py::arg("show"));
    cls.def("show_mouse", &Vandrel::show_mouse, doc("show_mouse"), py::arg("show"));
    // arg_v gives the default's text for the signature by hand; otherwise help() would show the
    // colour as 4278190080. This default is not zero, so the direct entry in direct_call.h, which
    // fills left-out arguments with zero, could not stand in for a call that omits the colour.
    cls.def("aspect_lock", &Vandrel::aspect_lock, doc("aspect_lock"), py::arg("lock"),
            py::arg_v("color", Color(0xFF000000), "0xFF000000"));
    // The 0 for buttons is the number documented for MESSAGEBOX_OK; it is written as a literal, so
    // it does not follow a change of that constant.
    cls.def("show_message", &Vandrel::show_message, doc("show_message"), py::arg("text"),
            py::arg("title") = py::none(), py::arg("buttons") = 0);
}

// key and button are plain numbers, meant to be the KEY_* and MOUSE_* values set on the module.
// direct::Direct::install looks a method up by its name on the class, so a method that is to get
// the direct entry must have been defined here first.
void register_input(Engine& cls) {
    cls.def("is_key_down", &Vandrel::is_key_down, doc("is_key_down"), py::arg("key"));
    cls.def("is_key_pressed", &Vandrel::is_key_pressed, doc("is_key_pressed"), py::arg("key"));
    cls.def("is_key_released", &Vandrel::is_key_released, doc("is_key_released"), py::arg("key"));
    cls.def("get_mouse_x", &Vandrel::get_mouse_x, doc("get_mouse_x"));
    cls.def("get_mouse_y", &Vandrel::get_mouse_y, doc("get_mouse_y"));
    cls.def("is_mouse_down", &Vandrel::is_mouse_down, doc("is_mouse_down"), py::arg("button"));
    cls.def("is_mouse_pressed", &Vandrel::is_mouse_pressed, doc("is_mouse_pressed"), py::arg("button"));
    cls.def("is_mouse_released", &Vandrel::is_mouse_released, doc("is_mouse_released"), py::arg("button"));
    cls.def("get_mouse_wheel_delta", &Vandrel::get_mouse_wheel_delta, doc("get_mouse_wheel_delta"));
    cls.def("is_active", &Vandrel::is_active, doc("is_active"));
}

// As documented, set_scene only files a request that the next update() carries out, so a
// get_scene() straight after it still gives the old number.
void register_scene(Engine& cls) {
    cls.def("set_scene", &Vandrel::set_scene, doc("set_scene"), py::arg("scene"));
    cls.def("get_scene", &Vandrel::get_scene, doc("get_scene"));
    cls.def("is_scene_changed", &Vandrel::is_scene_changed, doc("is_scene_changed"));
    cls.def("get_previous_scene", &Vandrel::get_previous_scene, doc("get_previous_scene"));
}
