// The camera: a shift of everything drawn, applied once where the writers get their canvas
// (Vandrel::canvas), so no writer knows of it and an unset camera costs one test per call.
#include <algorithm>

#include "engine.h"

void Vandrel::set_camera(int x, int y) {
    camera_x = std::clamp(x, -kCameraLimit, kCameraLimit);
    camera_y = std::clamp(y, -kCameraLimit, kCameraLimit);
}
