// A pybind11 module for the Python benchmarks: functions that do nothing, the floor against which
// the cost of a Vandrel method call from Python is measured, and the machine line that every
// benchmark prints (the processor and the kernel path the engine's dispatcher takes here).
#include <pybind11/pybind11.h>

#include <cstdlib>
#include <string>

#include "util/simd_path.h"

namespace {

// The cheapest call CPython has for a C function: METH_FASTCALL, no argument parsing, no binding
// library in between. The floor under any drawing call, whoever binds it.
PyObject* fastcall_noop(PyObject*, PyObject* const*, Py_ssize_t) {
    Py_RETURN_NONE;
}

PyMethodDef fastcall_noop_definition = {
    "fastcall_noop", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&fastcall_noop)),
    METH_FASTCALL, "Takes any positional arguments and does nothing."};

}  // namespace

PYBIND11_MODULE(_vandrel_bench_noop, m) {
    m.add_object("fastcall_noop", pybind11::reinterpret_steal<pybind11::object>(PyCFunction_NewEx(
                                      &fastcall_noop_definition, nullptr, m.attr("__name__").ptr())));
    m.def("noop", []() {});
    m.def("noop4", [](int, int, int, int) {});
    m.def("noop3", [](int, int, unsigned) {});
    m.def("processor", []() { return processor_model(); });
    m.def("kernel_path", []() { return std::string(simd_path_name(simd_path())); });
    m.def("best_path", []() { return std::string(simd_path_name(simd_processor_path())); });
}
