// A pybind11 module for the Python benchmarks: functions that do nothing, the floor against which
// the cost of a Vandrel method call from Python is measured, and the machine line that every
// benchmark prints (the processor and the kernel path the engine's dispatcher takes here).
#include <pybind11/pybind11.h>

#include <cstdlib>
#include <string>

#include "util/simd_path.h"

PYBIND11_MODULE(_vandrel_bench_noop, m) {
    m.def("noop", []() {});
    m.def("noop3", [](int, int, unsigned) {});
    m.def("processor", []() { return processor_model(); });
    m.def("kernel_path", []() { return std::string(simd_path_name(simd_path())); });
    m.def("best_path", []() { return std::string(simd_path_name(simd_processor_path())); });
}
