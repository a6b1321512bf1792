// vandrel's own methods for a second game, beyond the core's names: polygons, the camera and
// gamepads. (Rectangles, tile collisions and animations are Python, in vandrel/_play.py.)
//
// Sections:
//   1. camera
//   2. gamepads
//   3. registration
#include <string>
#include <tuple>

#include "define.h"

namespace friendly {
namespace {

using Points = std::vector<vandrel::Point>;

// ---- 1. Camera -----------------------------------------------------------------------------------

void require_camera_part(const Spec& spec, const char* name, int value) {
    // Both limits are themselves allowed, and negative positions are as valid as positive ones.
    // The message prints the same constants the test uses, so a changed limit needs no edit to the
    // text.
    if (value < -Vandrel::kCameraLimit || value > Vandrel::kCameraLimit)
        raise(PyExc_ValueError, spec.name + "(): argument '" + name + "' must be between " +
                                    std::to_string(-Vandrel::kCameraLimit) + " and " +
                                    std::to_string(Vandrel::kCameraLimit) + ", got " + std::to_string(value));
}

void set_camera(Vandrel& engine, const Spec& spec, int x, int y) {
    // Both parts are checked before the engine is touched, so camera(10, y) with y out of range
    // raises and leaves the old position whole instead of moving x alone. This relies on raise not
    // returning.
    require_camera_part(spec, "x", x);
    require_camera_part(spec, "y", y);
    engine.set_camera(x, y);
}

// The form of camera() without arguments. "No camera" is not a separate state: it is the position
// (0, 0), so this does the same as camera(0, 0), and get_camera cannot tell the two apart.
void reset_camera(Vandrel& engine, const Spec&) {
    engine.set_camera(0, 0);
}

std::tuple<int, int> get_camera(Vandrel& engine, const Spec&) {
    return {engine.camera_x, engine.camera_y};
}

// World coordinates are the window position plus the camera's: with the camera at (100, 50) and
// the mouse at (20, 30) in the window, the result is (120, 80).
std::tuple<int, int> get_world_mouse(Vandrel& engine, const Spec&) {
    return {engine.get_world_mouse_x(), engine.get_world_mouse_y()};
}

// ---- 2. Gamepads ---------------------------------------------------------------------------------

// The constants' names, in SDL's order of buttons and axes.
const char* const kButtonNames[vandrel::kPadButtons] = {
    "PAD_A",
    "PAD_B",
    "PAD_X",
    "PAD_Y",
    "PAD_BACK",
    "PAD_GUIDE",
    "PAD_START",
    "PAD_LEFT_STICK",
    "PAD_RIGHT_STICK",
    "PAD_LEFT_SHOULDER",
    "PAD_RIGHT_SHOULDER",
    "PAD_UP",
    "PAD_DOWN",
    "PAD_LEFT",
    "PAD_RIGHT",
};
// A name's index is the number Python gets for it and the code passed on to Gamepads, so the order
// matters. The first and last names also appear in the error text of pad_axis.
const char* const kAxisNames[vandrel::kPadAxes] = {
    "PAD_LEFT_X", "PAD_LEFT_Y", "PAD_RIGHT_X", "PAD_RIGHT_Y", "PAD_LEFT_TRIGGER", "PAD_RIGHT_TRIGGER",
};

// Checks the number only, not whether a pad is plugged in: a free slot within the range passes.
void require_pad(const Spec& spec, int pad) {
    if (pad < 0 || pad >= vandrel::kMaxPads)
        raise(PyExc_ValueError, spec.name + "(): argument 'pad' must be between 0 and " +
                                    std::to_string(vandrel::kMaxPads - 1) +
                                    " (pads are numbered from 0), got " + std::to_string(pad));
}

// Shared by buttons and axes. Only count decides what passes; what, first and last just fill in
// the message. With the 15 button names above, 14 is accepted and 15 is refused.
void require_code(const Spec& spec, const char* what, int code, int count, const char* first,
                  const char* last) {
    if (code < 0 || code >= count)
        raise(PyExc_ValueError, spec.name + "(): argument '" + what + "' must be one of the constants vd." +
                                    first + " .. vd." + last + " (0 to " + std::to_string(count - 1) +
                                    "), got " + std::to_string(code));
}

// The way in for each query that takes a pad number. The number is checked before gamepads() is
// called, so a bad one raises without reaching the pads. The result is a reference to the engine's
// own object, not a copy.
vandrel::Gamepads& pads_for(Vandrel& engine, const Spec& spec, int pad) {
    require_pad(spec, pad);
    return engine.gamepads();
}

// The query is a template argument, so down, pressed and released each become a separate plain
// function with the same signature, which method() can register like the others while the checks
// are written once.
template <bool (vandrel::Gamepads::*query)(int, int) const>
bool pad_button(Vandrel& engine, const Spec& spec, int button, int pad) {
    // The pad is checked first, so when both arguments are wrong the error names the pad.
    vandrel::Gamepads& pads = pads_for(engine, spec, pad);
    require_code(spec, "button", button, vandrel::kPadButtons, kButtonNames[0],
                 kButtonNames[vandrel::kPadButtons - 1]);
    // Python passes button before pad, but Gamepads takes the pad first. Both are int, so the
    // compiler would not notice if they were swapped.
    return (pads.*query)(pad, button);
}

double pad_axis(Vandrel& engine, const Spec& spec, int axis, int pad) {
    vandrel::Gamepads& pads = pads_for(engine, spec, pad);
    require_code(spec, "axis", axis, vandrel::kPadAxes, kAxisNames[0], kAxisNames[vandrel::kPadAxes - 1]);
    // The same change of order as in pad_button: axis comes first from Python, pad comes first
    // here.
    return pads.axis(pad, axis);
}

int pad_count(Vandrel& engine, const Spec&) {
    return engine.gamepads().count();
}

bool pad_connected(Vandrel& engine, const Spec& spec, int pad) {
    return pads_for(engine, spec, pad).connected(pad);
}

std::string pad_name(Vandrel& engine, const Spec& spec, int pad) {
    return pads_for(engine, spec, pad).name(pad);
}

void set_dead_zone(Vandrel& engine, const Spec& spec, double zone) {
    // Written as a negated range so that NaN is refused too: each comparison with NaN is false,
    // and the plainer test zone < 0.0 || zone >= 1.0 would let it through. The message uses
    // Python's repr because std::to_string keeps only six decimals: -1e-09 would be shown as
    // -0.000000, which looks like an allowed value.
    if (!(zone >= 0.0 && zone < 1.0))
        raise(PyExc_ValueError, spec.name + "(): argument 'zone' must be at least 0 and below 1, got " +
                                    py::repr(py::float_(zone)).cast<std::string>());
    engine.gamepads().set_dead_zone(zone);
}

double get_dead_zone(Vandrel& engine, const Spec&) {
    return engine.gamepads().get_dead_zone();
}

// The hooks at the end of register_play are bound with a bare m.def and take the Game itself, so
// they look for the engine here. A closed game has none, and the caller gets a Python ValueError
// instead of a null dereference.
Vandrel& scripted_engine(Game& game) {
    if (!game.engine) throw py::value_error("this game was closed");
    return *game.engine;
}

}  // namespace

// ---- 3. Registration -----------------------------------------------------------------------------

void register_play(GameClass& cls, py::module_& m) {
    // Vandrel's own member functions can be registered directly; the wrappers above exist where
    // arguments need checking against a Spec or results need packing.
    method(
        cls, "draw_polygon", kWindow, &Vandrel::draw_polygon,
        R"doc(Draw the outline of a polygon through points, a list of (x, y) pairs; the last point joins the first.

Each edge is the line of pixels closest to it and includes its end points; every pixel is drawn
once, so a translucent colour shows no darker corners or crossings. Clipped to the clip rectangle.
One point draws a pixel, two a line.

Example: v.draw_polygon([(100, 40), (130, 100), (70, 100)], "white"))doc",
        py::arg("points"), py::arg("color"));
    method(cls, "fill_polygon", kWindow, &Vandrel::fill_polygon,
           R"doc(Fill a polygon through points, a list of (x, y) pairs, outline included.

The inside follows the nonzero rule (as SVG and web pages fill): a point is inside when the edges
wind around it at least once, so a star drawn through its five tips in one stroke is solid, and a
shape traced inside another in the opposite direction is a hole. The filled pixels are the inside
and exactly the pixels draw_polygon draws, each drawn once; concave and self-crossing polygons are
fine. Clipped to the clip rectangle.

Example: v.fill_polygon([(0, -12), (8, 10), (0, 5), (-8, 10)], "orange"))doc",
           py::arg("points"), py::arg("color"));

    // Two overloads share the name "camera". They differ in the number of arguments, two or none,
    // so a call fits at most one of them, and camera(5) fits neither. done() comes after both have
    // been added.
    OverloadSet camera(cls);
    camera.add(def_method(cls, "camera", kAnytime, &set_camera, py::arg("x"), py::arg("y")));
    camera.add(def_method(cls, "camera", kAnytime, &reset_camera));
    camera.done();
    method(cls, "get_camera", kAnytime, &get_camera,
           "Return the camera's position (x, y) as camera(x, y) set it; (0, 0) without a camera.\n\n"
           "Example: cx, cy = v.get_camera()");
    method(cls, "get_world_mouse", kWindow, &get_world_mouse,
           "Return the mouse position (x, y) in world coordinates: the window position plus the camera's, "
           "the point to compare with things drawn under the camera.\n\n"
           "Example: wx, wy = v.get_world_mouse()");

    // The constants go on the module, not on the class, so scripts write vd.PAD_A. Each value is
    // its index in the table: PAD_A is 0 and PAD_X is 2.
    for (int button = 0; button < vandrel::kPadButtons; ++button) m.attr(kButtonNames[button]) = button;
    for (int axis = 0; axis < vandrel::kPadAxes; ++axis) m.attr(kAxisNames[axis]) = axis;
    method(cls, "get_pad_count", kWindow, &pad_count,
           R"doc(Return how many gamepads are connected.

Pads are numbered by slot from 0: a pad plugged in takes the lowest free number and keeps it until
it is unplugged, so player 2's pad stays number 1 when player 1's is unplugged. Up to 8 pads;
plugging and unplugging while the game runs is fine. The first question about pads starts SDL's
game-controller support, so games without pads never pay for it.

Example: if v.get_pad_count() == 0: v.draw_text(4, 4, "Plug in a gamepad", "white"))doc");
    method(cls, "is_pad_connected", kWindow, &pad_connected,
           "Return True when a gamepad has number pad (0 to 7).\n\nExample: if v.is_pad_connected(1): ...",
           py::arg("pad") = 0);
    method(cls, "get_pad_name", kWindow, &pad_name,
           "Return the name of the gamepad with number pad, or \"\" when there is none.\n\n"
           "Example: v.draw_text(4, 4, v.get_pad_name(), \"white\")",
           py::arg("pad") = 0);
    // pad comes last because it has a default and button does not; is_pad_down(vd.PAD_A) therefore
    // asks about pad 0.
    method(cls, "is_pad_down", kWindow, &pad_button<&vandrel::Gamepads::down>,
           R"doc(Return True while button is held on gamepad pad (0 for the first).

Buttons are the constants PAD_A, PAD_B, PAD_X, PAD_Y, PAD_BACK, PAD_GUIDE, PAD_START,
PAD_LEFT_STICK and PAD_RIGHT_STICK (pressing a stick in), PAD_LEFT_SHOULDER, PAD_RIGHT_SHOULDER and
the d-pad's PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, named by their place on an Xbox pad (on others,
PAD_A is the bottom face button). A pad that is not connected has no button down. Like keys, the
state is read once per update: a press that begins and ends between two updates still counts as
down, and pressed, for one frame.

Example: if v.is_pad_down(vd.PAD_RIGHT): x += 2)doc",
           py::arg("button"), py::arg("pad") = 0);
    method(cls, "is_pad_pressed", kWindow, &pad_button<&vandrel::Gamepads::pressed>,
           "Return True in the frame that button went down on gamepad pad; see is_pad_down for the "
           "buttons.\n\nExample: if v.is_pad_pressed(vd.PAD_A): jump()",
           py::arg("button"), py::arg("pad") = 0);
    method(cls, "is_pad_released", kWindow, &pad_button<&vandrel::Gamepads::released>,
           "Return True in the frame that button came up on gamepad pad; see is_pad_down for the "
           "buttons.\n\nExample: if v.is_pad_released(vd.PAD_B): stop_charging()",
           py::arg("button"), py::arg("pad") = 0);
    method(
        cls, "get_pad_axis", kWindow, &pad_axis,
        R"doc(Return where a stick or trigger of gamepad pad is: -1.0 to 1.0 for a stick, 0.0 to 1.0 for a trigger.

Axes are the constants PAD_LEFT_X, PAD_LEFT_Y, PAD_RIGHT_X, PAD_RIGHT_Y (y grows downwards, as on
the screen), PAD_LEFT_TRIGGER and PAD_RIGHT_TRIGGER. Each axis has a dead zone (see
set_pad_dead_zone): a stick resting slightly off centre reads exactly 0.0, and beyond the dead zone
the reading is stretched so that full travel still reads 1.0. A pad that is not connected reads 0.0.

Example: x += 3 * v.get_pad_axis(vd.PAD_LEFT_X))doc",
        py::arg("axis"), py::arg("pad") = 0);
    method(cls, "set_pad_dead_zone", kWindow, &set_dead_zone,
           "Set how far (0 to just below 1, of full travel) a stick or trigger may move from rest and still "
           "read 0.0, for every pad and axis; each axis is taken on its own. The default is 0.2.\n\n"
           "Example: v.set_pad_dead_zone(0.1)",
           py::arg("zone"));
    method(cls, "get_pad_dead_zone", kWindow, &get_dead_zone,
           "Return the dead zone of the sticks and triggers, 0.2 unless set_pad_dead_zone changed it.\n\n"
           "Example: zone = v.get_pad_dead_zone()");

    // vandrel.testing's hooks for scripted pads (virtual pads in test mode).
    m.def("_script_pad_button", [](Game& game, int pad, int button, bool down) {
        // The hooks take pad before button or axis, as Gamepads does and unlike the public
        // methods.
        return scripted_engine(game).gamepads().script_button(pad, button, down);
    });
    m.def("_script_pad_axis", [](Game& game, int pad, int axis, double value) {
        return scripted_engine(game).gamepads().script_axis(pad, axis, value);
    });
    m.def("_script_pad_connect",
          [](Game& game, int pad) { return scripted_engine(game).gamepads().script_connect(pad); });
    // Recording a session: the player's own pads count although the game runs in test mode.
    m.def("_record_real_pads", [](Game& game) { return scripted_engine(game).gamepads().start(false); });
    // [(number, buttons down, buttons bounced, axes before the dead zone)] of the connected pads.
    m.def("_pad_state", [](Game& game) {
        const vandrel::Gamepads& pads = scripted_engine(game).gamepads();
        py::list state;
        for (int pad = 0; pad < vandrel::kMaxPads; ++pad) {
            // Free slots are left out, so an entry's place in the list is not its pad number. With
            // pads 0 and 2 connected, the list has two entries and the second one carries the
            // number 2.
            if (!pads.connected(pad)) continue;
            py::list down, bounced, axes;
            for (int button = 0; button < vandrel::kPadButtons; ++button) {
                if (pads.down(pad, button)) down.append(button);
                // A button that reads down, pressed and released at once was tapped between two
                // updates. It is listed in down as well, and bounced is what tells the tap from a
                // button still held.
                if (pads.down(pad, button) && pads.pressed(pad, button) && pads.released(pad, button))
                    bounced.append(button);
            }
            // Raw readings keep the state independent of set_pad_dead_zone: a stick at 0.1 is
            // reported as moved here, although get_pad_axis reads 0.0 with the default zone of
            // 0.2.
            for (int axis = 0; axis < vandrel::kPadAxes; ++axis) axes.append(pads.raw_axis(pad, axis));
            state.append(py::make_tuple(pad, down, bounced, py::tuple(axes)));
        }
        // With no pad connected this is an empty list, not None.
        return state;
    });
}

}  // namespace friendly
