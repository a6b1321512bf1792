// What vandrel.testing needs from the engine behind a game object: the deterministic clock,
// scripted input and the framebuffer's bytes. Private names (a leading underscore) of the module
// that defines the game class, because only that module can take its objects as arguments.
#include "define.h"
#include "hints.h"

namespace friendly {

namespace {

Vandrel& engine_of(Game& game) {
    if (!game.engine) throw py::value_error("this game was closed");
    return *game.engine;
}

}  // namespace

void register_testing(py::module_& m) {
    m.def("_test_mode", [](Game& game, bool on) {
        engine_of(game).set_test_mode(on);
        if (on) quiet_loop_hints();
    });
    m.def("_seed_random", [](unsigned seed) { Vandrel::seed_random(seed); });
    m.def("_script_key",
          [](Game& game, int key, bool down) { return engine_of(game).script_key(key, down); });
    m.def("_script_mouse_button", [](Game& game, int button, bool down) {
        return engine_of(game).script_mouse_button(button, down);
    });
    m.def("_script_mouse_move", [](Game& game, int x, int y) { engine_of(game).script_mouse_move(x, y); });
    m.def("_script_wheel", [](Game& game, int notches) { engine_of(game).script_wheel(notches); });
    m.def("_release_scripted_input", [](Game& game) { engine_of(game).release_scripted_input(); });
    // (width, height, bytes): B, G, R, A per pixel, rows top to bottom; (0, 0, b"") before open.
    m.def("_frame_bytes", [](Game& game) -> py::tuple {
        const Vandrel& engine = engine_of(game);
        if (!engine.framebuffer) return py::make_tuple(0, 0, py::bytes());
        const size_t size = size_t(engine.width) * size_t(engine.height) * sizeof(Color);
        return py::make_tuple(engine.width, engine.height,
                              py::bytes(reinterpret_cast<const char*>(engine.framebuffer.get()), size));
    });
}

}  // namespace friendly
