// Module constants (colours, keys, mouse buttons, message boxes, sprite flags) and the colour
// functions, in their documented order: the colours, then the colour functions, then the rest.
#include "core/constants.h"

#include <cstddef>
#include <iterator>
#include <string_view>

#include "bindings.h"

namespace {

using namespace vandrel;

// Publishes fixed numbers and small colour helpers as attributes of a Python module.
// register_constants walks kConstants from front to back and sets one attribute per row; when it
// reaches index kColourCount it first calls register_colour_functions, which adds the helpers
// between two rows. A module keeps its attributes in the order they were set, so a row's place in
// the table decides its place in the module. The static_asserts tie kColourCount and the table's
// length to its contents, so the build stops when they drift apart.
struct NamedValue {
    // A string_view compares by its characters with ==, also at compile time, which the
    // static_asserts on row names below rely on.
    std::string_view name;
    // Wider than 32 bits and signed: white is 0xFFFFFFFF, 4294967295, which a 32-bit int cannot
    // hold, and Python must see that positive number.
    long long value;
};

// Being constexpr, the table takes only values known at compile time, key_letter and its like
// included. A name entered twice would compile if the length still matched, and the later row
// would then replace the earlier value in the module.
constexpr NamedValue kConstants[] = {
    {"COLOR_BLACK", 0xFF000000},
    {"COLOR_WHITE", 0xFFFFFFFF},
    {"COLOR_RED", 0xFFFF0000},
    {"COLOR_GREEN", 0xFF00FF00},
    {"COLOR_BLUE", 0xFF0000FF},
    {"COLOR_YELLOW", 0xFFFFFF00},
    {"COLOR_CYAN", 0xFF00FFFF},
    {"COLOR_MAGENTA", 0xFFFF00FF},
    {"COLOR_ORANGE", 0xFFFF8800},
    {"COLOR_PINK", 0xFFFF88CC},
    {"COLOR_PURPLE", 0xFF8800FF},
    {"COLOR_GRAY", 0xFF888888},
    {"COLOR_DARK_GRAY", 0xFF444444},
    {"COLOR_LIGHT_GRAY", 0xFFCCCCCC},
    {"COLOR_DARK_RED", 0xFF880000},
    {"COLOR_DARK_GREEN", 0xFF008800},
    {"COLOR_DARK_BLUE", 0xFF000088},
    {"COLOR_SKY_BLUE", 0xFF87CEEB},
    {"COLOR_BROWN", 0xFF8B4513},
    {"COLOR_GOLD", 0xFFFFD700},
    {"COLOR_TRANSPARENT", 0},
    {"COLORKEY_DEFAULT", kDefaultColorKey},
    // The colour functions are registered here.
    {"KEY_LEFT", kKeyLeft},
    {"KEY_RIGHT", kKeyRight},
    {"KEY_UP", kKeyUp},
    {"KEY_DOWN", kKeyDown},
    {"KEY_SPACE", kKeySpace},
    {"KEY_ENTER", kKeyEnter},
    {"KEY_ESCAPE", kKeyEscape},
    {"KEY_TAB", kKeyTab},
    {"KEY_SHIFT", kKeyShift},
    {"KEY_CONTROL", kKeyControl},
    {"KEY_BACK", kKeyBack},
    {"KEY_A", key_letter('A')},
    {"KEY_B", key_letter('B')},
    {"KEY_C", key_letter('C')},
    {"KEY_D", key_letter('D')},
    {"KEY_E", key_letter('E')},
    {"KEY_F", key_letter('F')},
    {"KEY_G", key_letter('G')},
    {"KEY_H", key_letter('H')},
    {"KEY_I", key_letter('I')},
    {"KEY_J", key_letter('J')},
    {"KEY_K", key_letter('K')},
    {"KEY_L", key_letter('L')},
    {"KEY_M", key_letter('M')},
    {"KEY_N", key_letter('N')},
    {"KEY_O", key_letter('O')},
    {"KEY_P", key_letter('P')},
    {"KEY_Q", key_letter('Q')},
    {"KEY_R", key_letter('R')},
    {"KEY_S", key_letter('S')},
    {"KEY_T", key_letter('T')},
    {"KEY_U", key_letter('U')},
    {"KEY_V", key_letter('V')},
    {"KEY_W", key_letter('W')},
    {"KEY_X", key_letter('X')},
    {"KEY_Y", key_letter('Y')},
    {"KEY_Z", key_letter('Z')},
    {"KEY_0", key_digit('0')},
    {"KEY_1", key_digit('1')},
    {"KEY_2", key_digit('2')},
    {"KEY_3", key_digit('3')},
    {"KEY_4", key_digit('4')},
    {"KEY_5", key_digit('5')},
    {"KEY_6", key_digit('6')},
    {"KEY_7", key_digit('7')},
    {"KEY_8", key_digit('8')},
    {"KEY_9", key_digit('9')},
    {"KEY_F1", key_function(1)},
    {"KEY_F2", key_function(2)},
    {"KEY_F3", key_function(3)},
    {"KEY_F4", key_function(4)},
    {"KEY_F5", key_function(5)},
    {"KEY_F6", key_function(6)},
    {"KEY_F7", key_function(7)},
    {"KEY_F8", key_function(8)},
    {"KEY_F9", key_function(9)},
    {"KEY_F10", key_function(10)},
    {"KEY_F11", key_function(11)},
    {"KEY_F12", key_function(12)},
    {"KEY_ADD", kKeyAdd},
    {"KEY_SUBTRACT", kKeySubtract},
    {"MOUSE_LEFT", kMouseLeft},
    {"MOUSE_RIGHT", kMouseRight},
    {"MOUSE_MIDDLE", kMouseMiddle},
    {"MESSAGEBOX_OK", kMessageBoxOk},
    {"MESSAGEBOX_YESNO", kMessageBoxYesNo},
    {"MESSAGEBOX_RESULT_OK", kMessageResultOk},
    {"MESSAGEBOX_RESULT_YES", kMessageResultYes},
    {"MESSAGEBOX_RESULT_NO", kMessageResultNo},
    {"SPRITE_FLIP_H", kSpriteFlipH},
    {"SPRITE_FLIP_V", kSpriteFlipV},
    {"SPRITE_COLORKEY", kSpriteColorKey},
    {"SPRITE_ALPHA", kSpriteAlpha},
};

// The colour functions follow the colours, so the first key comes right after them.
constexpr size_t kColourCount = 22;
// Index 21 is the last row before the functions; a colour added or removed without changing
// kColourCount moves this row and fails here.
static_assert(kConstants[kColourCount - 1].name == "COLORKEY_DEFAULT");
// Index 22 pins the boundary from the other side, and proves that a row exists there: were
// kColourCount equal to the table's length, the loop would never reach it and the colour functions
// would never be registered.
static_assert(kConstants[kColourCount].name == "KEY_LEFT");
// 22 rows before the functions and 73 after them. A row added or lost among the later ones shifts
// neither name checked above, so only this count notices it; two rows swapped inside a group pass
// all three checks.
static_assert(std::size(kConstants) == 95);

// The two makers take their parts by position or keyword; the four getters end in py::pos_only(),
// so COLOR_GET_A(color=c) raises a TypeError.
void register_colour_functions(py::module_& m) {
    m.def(
        "COLOR_RGB",
        [](int r, int g, int b) -> Color {
            // Each part is cut to 8 bits before it is shifted, so it cannot spill into its
            // neighbour: 256 becomes 0 and -1 becomes 255. COLOR_RGB(255, 136, 0) gives 0xFF000000
            // | 0xFF0000 | 0x8800 = 0xFFFF8800, the same value as COLOR_ORANGE.
            return 0xFF000000u | (Color(r & 0xFF) << 16) | (Color(g & 0xFF) << 8) | Color(b & 0xFF);
        },
        doc("COLOR_RGB"), py::arg("r"), py::arg("g"), py::arg("b"));
    m.def(
        "COLOR_ARGB",
        [](int a, int r, int g, int b) -> Color {
            // The cast to Color comes before the shift because 255 << 24 does not fit a 32-bit
            // int. COLOR_ARGB(128, 255, 0, 0) gives 0x80FF0000.
            return (Color(a & 0xFF) << 24) | (Color(r & 0xFF) << 16) | (Color(g & 0xFF) << 8) |
                   Color(b & 0xFF);
        },
        doc("COLOR_ARGB"), py::arg("a"), py::arg("r"), py::arg("g"), py::arg("b"));
    // Alpha is the top byte, so the shift alone leaves it, without a mask; this holds as long as
    // Color is an unsigned 32-bit type.
    m.def(
        "COLOR_GET_A", [](Color color) -> int { return int(color >> 24); }, doc("COLOR_GET_A"),
        py::arg("color"), py::pos_only());
    // The mask drops the alpha bits that the shift leaves above red: 0xFFFF8800 >> 16 is 0xFFFF,
    // and & 0xFF makes it 255.
    m.def(
        "COLOR_GET_R", [](Color color) -> int { return int((color >> 16) & 0xFF); }, doc("COLOR_GET_R"),
        py::arg("color"), py::pos_only());
    m.def(
        "COLOR_GET_G", [](Color color) -> int { return int((color >> 8) & 0xFF); }, doc("COLOR_GET_G"),
        py::arg("color"), py::pos_only());
    m.def(
        "COLOR_GET_B", [](Color color) -> int { return int(color & 0xFF); }, doc("COLOR_GET_B"),
        py::arg("color"), py::pos_only());
}

}  // namespace

void register_constants(py::module_& m) {
    for (size_t i = 0; i < std::size(kConstants); ++i) {
        // Checked before the row is set, so the functions land after COLORKEY_DEFAULT (index 21)
        // and ahead of KEY_LEFT (index 22). The index passes 22 once, so they are registered once.
        if (i == kColourCount) register_colour_functions(m);
        // The copy into a std::string supplies the terminating NUL that attr() needs and a
        // string_view does not promise.
        m.attr(std::string(kConstants[i].name).c_str()) = py::int_(kConstants[i].value);
    }
}
