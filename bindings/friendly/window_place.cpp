// Where a game's window sits on the desktop, so that `python -m vandrel run --watch` can reopen a
// restarted game's window where the player left it.
#include "define.h"
#include "platform/platform.h"

namespace friendly {

void register_window_place(py::module_& m) {
    // (x, y) of the window's top-left corner, or None before open or on drivers without windows.
    m.def("_window_position", [](Game& game) -> py::object {
        if (!game.engine || !game.engine->window) return py::none();
        int x = 0, y = 0;
        vandrel::platform::get_window_position(game.engine->window, &x, &y);
        return py::make_tuple(x, y);
    });
    m.def("_move_window", [](Game& game, int x, int y) {
        if (game.engine && game.engine->window) vandrel::platform::move_window(game.engine->window, x, y);
    });
}

}  // namespace friendly
