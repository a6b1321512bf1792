// A pybind11 module with one function that does nothing: the floor against which the cost of a
// Vandrel method call from Python is measured.
#include <pybind11/pybind11.h>

PYBIND11_MODULE(_vandrel_bench_noop, m) {
    m.def("noop", []() {});
    m.def("noop3", [](int, int, unsigned) {});
}
