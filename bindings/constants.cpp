// Module constants (colours, keys, mouse buttons, message boxes, sprite flags) and the colour
// functions, in their documented order.
#include "bindings.h"

namespace {

void add(py::module_& m, const char* name, long long value) { m.attr(name) = py::int_(value); }

}  // namespace

void register_constants(py::module_& m) {
    add(m, "COLOR_BLACK", 0xFF000000);
    add(m, "COLOR_WHITE", 0xFFFFFFFF);
    add(m, "COLOR_RED", 0xFFFF0000);
    add(m, "COLOR_GREEN", 0xFF00FF00);
    add(m, "COLOR_BLUE", 0xFF0000FF);
    add(m, "COLOR_YELLOW", 0xFFFFFF00);
    add(m, "COLOR_CYAN", 0xFF00FFFF);
    add(m, "COLOR_MAGENTA", 0xFFFF00FF);
    add(m, "COLOR_ORANGE", 0xFFFF8800);
    add(m, "COLOR_PINK", 0xFFFF88CC);
    add(m, "COLOR_PURPLE", 0xFF8800FF);
    add(m, "COLOR_GRAY", 0xFF888888);
    add(m, "COLOR_DARK_GRAY", 0xFF444444);
    add(m, "COLOR_LIGHT_GRAY", 0xFFCCCCCC);
    add(m, "COLOR_DARK_RED", 0xFF880000);
    add(m, "COLOR_DARK_GREEN", 0xFF008800);
    add(m, "COLOR_DARK_BLUE", 0xFF000088);
    add(m, "COLOR_SKY_BLUE", 0xFF87CEEB);
    add(m, "COLOR_BROWN", 0xFF8B4513);
    add(m, "COLOR_GOLD", 0xFFFFD700);
    add(m, "COLOR_TRANSPARENT", 0);
    add(m, "COLORKEY_DEFAULT", 0xFFFF00FF);

    m.def(
        "COLOR_RGB",
        [](int r, int g, int b) -> Color {
            return 0xFF000000u | (Color(r & 0xFF) << 16) | (Color(g & 0xFF) << 8) | Color(b & 0xFF);
        },
        doc("COLOR_RGB"), py::arg("r"), py::arg("g"), py::arg("b"));
    m.def(
        "COLOR_ARGB",
        [](int a, int r, int g, int b) -> Color {
            return (Color(a & 0xFF) << 24) | (Color(r & 0xFF) << 16) | (Color(g & 0xFF) << 8) |
                   Color(b & 0xFF);
        },
        doc("COLOR_ARGB"), py::arg("a"), py::arg("r"), py::arg("g"), py::arg("b"));
    m.def("COLOR_GET_A", [](Color c) -> int { return int(c >> 24); }, doc("COLOR_GET_A"), py::arg("color"), py::pos_only());
    m.def("COLOR_GET_R", [](Color c) -> int { return int((c >> 16) & 0xFF); }, doc("COLOR_GET_R"), py::arg("color"), py::pos_only());
    m.def("COLOR_GET_G", [](Color c) -> int { return int((c >> 8) & 0xFF); }, doc("COLOR_GET_G"), py::arg("color"), py::pos_only());
    m.def("COLOR_GET_B", [](Color c) -> int { return int(c & 0xFF); }, doc("COLOR_GET_B"), py::arg("color"), py::pos_only());

    add(m, "KEY_LEFT", 37);
    add(m, "KEY_RIGHT", 39);
    add(m, "KEY_UP", 38);
    add(m, "KEY_DOWN", 40);
    add(m, "KEY_SPACE", 32);
    add(m, "KEY_ENTER", 13);
    add(m, "KEY_ESCAPE", 27);
    add(m, "KEY_TAB", 9);
    add(m, "KEY_SHIFT", 16);
    add(m, "KEY_CONTROL", 17);
    add(m, "KEY_BACK", 8);
    for (char c = 'A'; c <= 'Z'; ++c) add(m, (std::string("KEY_") + c).c_str(), c);
    for (char c = '0'; c <= '9'; ++c) add(m, (std::string("KEY_") + c).c_str(), c);
    for (int f = 1; f <= 12; ++f) add(m, ("KEY_F" + std::to_string(f)).c_str(), 111 + f);
    add(m, "KEY_ADD", 110);
    add(m, "KEY_SUBTRACT", 109);

    add(m, "MOUSE_LEFT", 0);
    add(m, "MOUSE_RIGHT", 1);
    add(m, "MOUSE_MIDDLE", 2);

    add(m, "MESSAGEBOX_OK", 0);
    add(m, "MESSAGEBOX_YESNO", 1);
    add(m, "MESSAGEBOX_RESULT_OK", 1);
    add(m, "MESSAGEBOX_RESULT_YES", 2);
    add(m, "MESSAGEBOX_RESULT_NO", 3);

    add(m, "SPRITE_FLIP_H", 1);
    add(m, "SPRITE_FLIP_V", 2);
    add(m, "SPRITE_COLORKEY", 4);
    add(m, "SPRITE_ALPHA", 8);
}
