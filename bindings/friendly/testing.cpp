// What vandrel.testing needs from the engine behind a game object: the deterministic clock,
// scripted input and the framebuffer's bytes. Private names (a leading underscore) of the module
// that defines the game class, because only that module can take its objects as arguments.
#ifdef VANDREL_TESTING_STANDALONE
#include <pybind11/pybind11.h>

#include "engine.h"

namespace py = pybind11;
using Subject = Vandrel;  // the core's class, while the toolkit is built on its own
static Vandrel& engine_of(Vandrel& engine) { return engine; }
#else
#include "define.h"

using Subject = friendly::Game;
static Vandrel& engine_of(friendly::Game& game) {
    if (!game.engine) throw py::value_error("this game was closed");
    return *game.engine;
}
#endif

void register_testing(py::module_& m) {
    m.def("_test_mode", [](Subject& game, bool on) { engine_of(game).set_test_mode(on); });
    m.def("_seed_random", [](unsigned seed) { Vandrel::seed_random(seed); });
    m.def("_script_key", [](Subject& game, int key, bool down) { return engine_of(game).script_key(key, down); });
    m.def("_script_mouse_button",
          [](Subject& game, int button, bool down) { return engine_of(game).script_mouse_button(button, down); });
    m.def("_script_mouse_move", [](Subject& game, int x, int y) { engine_of(game).script_mouse_move(x, y); });
    m.def("_script_wheel", [](Subject& game, int notches) { engine_of(game).script_wheel(notches); });
    m.def("_release_scripted_input", [](Subject& game) { engine_of(game).release_scripted_input(); });
    // (width, height, bytes): B, G, R, A per pixel, rows top to bottom; empty before open.
    m.def("_frame_bytes", [](Subject& game) {
        const Vandrel& engine = engine_of(game);
        const size_t size = engine.framebuffer ? size_t(engine.width) * size_t(engine.height) * 4 : 0;
        const char* data = reinterpret_cast<const char*>(engine.framebuffer.get());
        return py::make_tuple(engine.width, engine.height, py::bytes(data ? data : "", size));
    });
    m.def("_frame_counter", [](Subject& game) { return engine_of(game).frame_counter; });
}

#ifdef VANDREL_TESTING_STANDALONE
PYBIND11_MODULE(_vandrel_testing, m) { register_testing(m); }
#endif
