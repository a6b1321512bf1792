// vandrel's own methods for a second game, beyond the core's names: polygons, the camera and
// gamepads. (Rectangles, tile collisions and animations are Python, in vandrel/_play.py.)
//
// Sections:
//   1. polygons
//   2. camera
//   3. registration
#include <string>
#include <tuple>

#include "define.h"

namespace friendly {
namespace {

using Points = std::vector<vandrel::Point>;

// ---- 2. Camera -----------------------------------------------------------------------------------

void require_camera_part(const Spec& spec, const char* name, int value) {
    if (value < -Vandrel::kCameraLimit || value > Vandrel::kCameraLimit)
        raise(PyExc_ValueError, spec.name + "(): argument '" + name + "' must be between " +
                                    std::to_string(-Vandrel::kCameraLimit) + " and " +
                                    std::to_string(Vandrel::kCameraLimit) + ", got " + std::to_string(value));
}

void set_camera(Vandrel& engine, const Spec& spec, int x, int y) {
    require_camera_part(spec, "x", x);
    require_camera_part(spec, "y", y);
    engine.set_camera(x, y);
}

void reset_camera(Vandrel& engine, const Spec&) {
    engine.set_camera(0, 0);
}

std::tuple<int, int> get_camera(Vandrel& engine, const Spec&) {
    return {engine.camera_x, engine.camera_y};
}

std::tuple<int, int> get_world_mouse(Vandrel& engine, const Spec&) {
    return {engine.get_world_mouse_x(), engine.get_world_mouse_y()};
}

}  // namespace

// ---- 3. Registration -----------------------------------------------------------------------------

void register_play(GameClass& cls) {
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
}

}  // namespace friendly
