// Widget methods, registered in the order of the module index. Widgets report their extra results
// through output parameters; they are packed into tuples here, in the order of the index.
#include "bindings.h"

using Items = std::vector<std::string>;

// Exposes the widget calls of Vandrel to Python as methods of the class object it is given. Calls
// that need nothing but their return value are bound straight to the member function, while those
// with output pointers go through a lambda that owns the local storage, makes one engine call and
// returns the values. No widget state is kept here: a script passes the current value in, gets the
// next one back and has to pass that in on its next call. The argument names are matched to C++
// parameters by position, and self has no entry among them.
void register_gui(Engine& cls) {
    cls.def("button", &Vandrel::button, doc("button"), py::arg("x"), py::arg("y"), py::arg("w"), py::arg("h"),
            py::arg("text"), py::arg("color"));
    cls.def(
        "checkbox",
        [](Vandrel& engine, int x, int y, const char* text, bool checked) {
            // The local starts as the caller's own state, so the returned tuple is meaningful even
            // if the engine writes nothing: checked=True with no write and no change gives (False,
            // True). The lambdas below seed their locals in the same way.
            bool out = checked;
            const bool changed = engine.checkbox(x, y, text, checked, &out);
            return py::make_tuple(changed, out);
        },
        doc("checkbox"), py::arg("x"), py::arg("y"), py::arg("text"), py::arg("checked"));
    cls.def(
        "radio_box",
        [](Vandrel& engine, int x, int y, const char* text, int value, int index) {
            int out = value;
            // Both value and index are plain ints, so swapping them would still compile. Only
            // value seeds the result: with value=2 and index=0, a call that writes nothing returns
            // 2, not 0.
            const bool changed = engine.radio_box(x, y, text, value, index, &out);
            return py::make_tuple(changed, out);
        },
        doc("radio_box"), py::arg("x"), py::arg("y"), py::arg("text"), py::arg("value"), py::arg("index"));
    cls.def(
        "toggle_button",
        [](Vandrel& engine, int x, int y, int w, int h, const char* text, bool toggled, Color color) {
            bool out = toggled;
            // The current state travels by value and the result by pointer, so the engine can
            // write out and still compare it with the toggled it was given.
            const bool changed = engine.toggle_button(x, y, w, h, text, toggled, color, &out);
            return py::make_tuple(changed, out);
        },
        doc("toggle_button"), py::arg("x"), py::arg("y"), py::arg("w"), py::arg("h"), py::arg("text"),
        py::arg("toggled"), py::arg("color"));
    cls.def(
        "slider",
        [](Vandrel& engine, int x, int y, int w, int value, int min_val, int max_val) {
            // The seed is not clamped to min_val and max_val here. With value=15 and a range of 0
            // to 10, an engine call that leaves out alone hands 15 back to the script.
            int out = value;
            const bool changed = engine.slider(x, y, w, value, min_val, max_val, &out);
            return py::make_tuple(changed, out);
        },
        doc("slider"), py::arg("x"), py::arg("y"), py::arg("w"), py::arg("value"), py::arg("min_val"),
        py::arg("max_val"));
    // Bound directly because it has no output pointer to hide; whatever the member function
    // returns reaches Python without a tuple around it.
    cls.def("progress_bar", &Vandrel::progress_bar, doc("progress_bar"), py::arg("x"), py::arg("y"),
            py::arg("w"), py::arg("h"), py::arg("value"), py::arg("max_val"), py::arg("color"));
    cls.def(
        "spinner",
        [](Vandrel& engine, int x, int y, int w, int value, int min_val, int max_val, int step) {
            int out = value;
            // The three ints after value go in the order min_val, max_val, step. Since they share
            // a type, the compiler cannot catch a mix-up between this call and the argument names
            // below.
            const bool changed = engine.spinner(x, y, w, value, min_val, max_val, step, &out);
            return py::make_tuple(changed, out);
        },
        doc("spinner"), py::arg("x"), py::arg("y"), py::arg("w"), py::arg("value"), py::arg("min_val"),
        py::arg("max_val"), py::arg("step"));
    cls.def("separator", &Vandrel::separator, doc("separator"), py::arg("x"), py::arg("y"), py::arg("w"));
    cls.def("label", &Vandrel::label, doc("label"), py::arg("x"), py::arg("y"), py::arg("w"), py::arg("h"),
            py::arg("text"), py::arg("bg_color"), py::arg("text_color"));
    cls.def("v_separator", &Vandrel::v_separator, doc("v_separator"), py::arg("x"), py::arg("y"),
            py::arg("h"));
    cls.def(
        "text_input",
        [](Vandrel& engine, int x, int y, int w, const char* buffer, bool focused) {
            // This buffer holds the edited text, at most 255 bytes plus the terminating NUL.
            // Unlike the other locals it has no starting value, so the engine has to write a
            // terminated string on every call, also when nothing changed. The 256 must stay in
            // step with the size the engine writes to, because only a bare pointer is passed and
            // the length is not.
            char text[256];
            bool out = focused;
            const bool changed = engine.text_input(x, y, w, buffer, focused, text, &out);
            // py::str copies the characters into a Python object before the stack buffer goes
            // away. It decodes them as UTF-8, so bytes cut in the middle of a character would
            // raise an error instead of returning a tuple.
            return py::make_tuple(changed, py::str(text), out);
        },
        doc("text_input"), py::arg("x"), py::arg("y"), py::arg("w"), py::arg("buffer"), py::arg("focused"));
    cls.def(
        "dropdown",
        [](Vandrel& engine, int x, int y, int w, const Items& items, int selected_index, bool open) {
            // Two independent pieces of state come back beside the flag. Both are returned
            // whatever changed says, so a script can store them after each call without testing it
            // first.
            int selected = selected_index;
            bool is_open = open;
            const bool changed = engine.dropdown(x, y, w, items, selected_index, open, &selected, &is_open);
            return py::make_tuple(changed, selected, is_open);
        },
        doc("dropdown"), py::arg("x"), py::arg("y"), py::arg("w"), py::arg("items"),
        py::arg("selected_index"), py::arg("open"));
    cls.def(
        "tab_bar",
        [](Vandrel& engine, int x, int y, int w, const Items& tabs, int selected_tab) {
            int selected = selected_tab;
            const bool changed = engine.tab_bar(x, y, w, tabs, selected_tab, &selected);
            return py::make_tuple(changed, selected);
        },
        doc("tab_bar"), py::arg("x"), py::arg("y"), py::arg("w"), py::arg("tabs"), py::arg("selected_tab"));
    cls.def("tooltip", &Vandrel::tooltip, doc("tooltip"), py::arg("x"), py::arg("y"), py::arg("text"));
    cls.def("image_button", &Vandrel::image_button, doc("image_button"), py::arg("x"), py::arg("y"),
            py::arg("w"), py::arg("h"), py::arg("sprite_id"), py::arg("color"));
    cls.def(
        "list_box",
        [](Vandrel& engine, int x, int y, int w, int h, const Items& items, int selected_index,
           int scroll_offset) {
            // Selection and scroll position are seeded separately, so one can move while the other
            // keeps its value: from (2, 5), a call that writes only scroll=6 returns 2 and 6.
            int selected = selected_index, scroll = scroll_offset;
            const bool changed =
                engine.list_box(x, y, w, h, items, selected_index, scroll_offset, &selected, &scroll);
            return py::make_tuple(changed, selected, scroll);
        },
        doc("list_box"), py::arg("x"), py::arg("y"), py::arg("w"), py::arg("h"), py::arg("items"),
        py::arg("selected_index"), py::arg("scroll_offset"));
    cls.def(
        "collapsible",
        [](Vandrel& engine, int x, int y, int w, const char* title, bool open) {
            bool out = open;
            const bool changed = engine.collapsible(x, y, w, title, open, &out);
            return py::make_tuple(changed, out);
        },
        doc("collapsible"), py::arg("x"), py::arg("y"), py::arg("w"), py::arg("title"), py::arg("open"));
    cls.def(
        "color_picker",
        [](Vandrel& engine, int x, int y, const std::vector<Color>& colors, int selected_index) {
            int selected = selected_index;
            const bool changed = engine.color_picker(x, y, colors, selected_index, &selected);
            return py::make_tuple(changed, selected);
        },
        doc("color_picker"), py::arg("x"), py::arg("y"), py::arg("colors"), py::arg("selected_index"));
    cls.def(
        "knob",
        [](Vandrel& engine, int x, int y, int size, int value, int min_val, int max_val) {
            int out = value;
            const bool changed = engine.knob(x, y, size, value, min_val, max_val, &out);
            return py::make_tuple(changed, out);
        },
        doc("knob"), py::arg("x"), py::arg("y"), py::arg("size"), py::arg("value"), py::arg("min_val"),
        py::arg("max_val"));
    cls.def(
        "menu",
        [](Vandrel& engine, int x, int y, const Items& items, bool open) {
            bool out = open;
            // Here the first tuple item is an int from the engine, not a changed flag, so a script
            // must not test it for truth as it would with the other widgets: an item index of 0
            // would count as false.
            const int clicked = engine.menu(x, y, items, open, &out);
            return py::make_tuple(clicked, out);
        },
        doc("menu"), py::arg("x"), py::arg("y"), py::arg("items"), py::arg("open"));
    cls.def(
        "tab_panel",
        [](Vandrel& engine, int x, int y, int w, int h, const Items& tabs, int selected_tab) {
            // These have no input to start from, so they begin at zero; if the engine writes none
            // of them, the script receives an empty rectangle at (0, 0) rather than indeterminate
            // values.
            int content_x = 0, content_y = 0, content_w = 0, content_h = 0;
            // The selected tab is the return value itself, so there is no changed flag; a script
            // detects a switch by comparing the first item with the selected_tab it passed in.
            const int selected = engine.tab_panel(x, y, w, h, tabs, selected_tab, &content_x, &content_y,
                                                  &content_w, &content_h);
            return py::make_tuple(selected, content_x, content_y, content_w, content_h);
        },
        doc("tab_panel"), py::arg("x"), py::arg("y"), py::arg("w"), py::arg("h"), py::arg("tabs"),
        py::arg("selected_tab"));
}
