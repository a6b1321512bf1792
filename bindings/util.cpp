// Random and geometry helpers, registered as free functions in the order of the module index.
#include "util/util.h"

#include "bindings.h"

// Adds number and geometry helpers to the module itself, so scripts call them without a Vandrel
// object; all are bound directly.
void register_util(py::module_& m) {
    // The cast picks the overload taking two ints. The C library on POSIX systems declares its own
    // random with no parameters, so a bare &random would be ambiguous there.
    m.def("random", static_cast<int (*)(int, int)>(&random), doc("random"), py::arg("min_val"),
          py::arg("max_val"));
    m.def("rect_overlap", &rect_overlap, doc("rect_overlap"), py::arg("x1"), py::arg("y1"), py::arg("w1"),
          py::arg("h1"), py::arg("x2"), py::arg("y2"), py::arg("w2"), py::arg("h2"));
    m.def("circle_overlap", &circle_overlap, doc("circle_overlap"), py::arg("cx1"), py::arg("cy1"),
          py::arg("r1"), py::arg("cx2"), py::arg("cy2"), py::arg("r2"));
    m.def("point_in_rect", &point_in_rect, doc("point_in_rect"), py::arg("px"), py::arg("py"), py::arg("x"),
          py::arg("y"), py::arg("w"), py::arg("h"));
    m.def("distance", &distance, doc("distance"), py::arg("x1"), py::arg("y1"), py::arg("x2"), py::arg("y2"));
}
