// The direct entry for hot engine methods, shared by _pyselvane and vandrel._vandrel.
//
// pybind11's general dispatcher costs several times what a set_pixel or a small circle does: it
// builds an argument loader, tries each overload twice (strict, then converting), and Python
// creates a bound method object on every `v.set_pixel(...)`. `Direct` turns such a method into a
// plain CPython method descriptor with the vectorcall convention. When every argument is of the
// exact type the engine method declares (an exact int in range, an exact float, a str) and the
// module's `Gate` lets the call through, the engine is called at once; anything else - keywords,
// bools where ints go, int subclasses, out-of-range ints, floats where ints go - goes to the
// pybind11 function unchanged, so conversions, defaults and error messages stay exactly theirs.
// The docstring and text signature are the pybind11 function's.
#pragma once

#include <Python.h>
#include <pybind11/pybind11.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine.h"

namespace direct {

namespace py = pybind11;

// ---- arguments: accept only what pybind11's first, non-converting pass accepts as is --------------

inline bool load(PyObject* object, int& out) {
    if (!PyLong_CheckExact(object)) return false;
    int overflow = 0;
    const long value = PyLong_AsLongAndOverflow(object, &overflow);
    if (overflow != 0 || value < INT_MIN || value > INT_MAX) return false;
    out = int(value);
    return true;
}

inline bool load(PyObject* object, uint32_t& out) {
    if (!PyLong_CheckExact(object)) return false;
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(object, &overflow);
    if (overflow != 0 || value < 0 || value > int64_t(UINT32_MAX)) return false;
    out = uint32_t(value);
    return true;
}

inline bool load(PyObject* object, double& out) {
    if (!PyFloat_CheckExact(object)) return false;
    out = PyFloat_AS_DOUBLE(object);
    return true;
}

inline bool load(PyObject* object, const char*& out) {
    if (!PyUnicode_CheckExact(object)) return false;
    out = PyUnicode_AsUTF8(object);  // cached on the str object, alive as long as the argument
    if (out == nullptr) {
        PyErr_Clear();  // e.g. lone surrogates: pybind11 reports those its own way
        return false;
    }
    return true;
}

// The loads above, for Direct's `Arguments`: a layer that takes more as it is names its own.
struct ExactArguments {
    template <typename T>
    static bool load(PyObject* object, T& out) {
        return direct::load(object, out);
    }
};

// ---- results ----------------------------------------------------------------------------------------

inline PyObject* result(int value) {
    return PyLong_FromLong(value);
}
inline PyObject* result(uint32_t value) {
    return PyLong_FromUnsignedLong(value);
}
inline PyObject* result(bool value) {
    return PyBool_FromLong(value);
}

// ---- the engine behind `self` -------------------------------------------------------------------

// The C++ object inside a pybind11 instance of class T (the descriptor has already checked the type).
// Null for a subclass instance whose __init__ never ran Vandrel.__init__: pybind11 explains that one.
template <typename T>
T* value_of(PyObject* self) {
    auto* instance = reinterpret_cast<py::detail::instance*>(self);
    if (!instance->simple_layout || !instance->simple_holder_constructed) return nullptr;
    return static_cast<T*>(instance->simple_value_holder[0]);
}

// Hands a call the direct entry declined to the original pybind11 function, `self` first.
inline PyObject* call_original(PyObject* original, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames) {
    const Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    std::vector<PyObject*> stack(size_t(1 + nargs + keywords));
    stack[0] = self;
    for (Py_ssize_t i = 0; i < nargs + keywords; ++i) stack[size_t(1 + i)] = args[i];
    return PyObject_Vectorcall(original, stack.data(), size_t(1 + nargs), kwnames);
}

template <typename Signature>
struct MethodTraits;
template <typename R, typename... A>
struct MethodTraits<R (Vandrel::*)(A...)> {
    using Result = R;
    using Args = std::tuple<std::decay_t<A>...>;
    static constexpr size_t kArity = sizeof...(A);
};
template <typename R, typename... A>
struct MethodTraits<R (Vandrel::*)(A...) const> : MethodTraits<R (Vandrel::*)(A...)> {};

// `Gate::engine(self, args)` gives the engine to call, or null to leave the call to pybind11.
// `Required` is how many leading arguments a call must give; the rest default to zero, which is what
// the engine declares for every method installed with fewer. `Arguments::load(object, value)` reads
// one argument, or declines it.
template <typename Gate, auto Method, size_t Required = MethodTraits<decltype(Method)>::kArity,
          typename Arguments = ExactArguments>
struct Direct {
    using Traits = MethodTraits<decltype(Method)>;
    using Args = typename Traits::Args;
    static constexpr size_t kArity = Traits::kArity;

    static inline PyObject* original = nullptr;  // the pybind11 function, kept for every other call
    static inline PyMethodDef definition{};
    static inline std::string doc;

    template <size_t... I>
    static bool load_given(PyObject* const* args, size_t given, Args& values, std::index_sequence<I...>) {
        return ((I >= given || Arguments::load(args[I], std::get<I>(values))) && ...);
    }

    static PyObject* call(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        if (kwnames == nullptr && size_t(nargs) >= Required && size_t(nargs) <= kArity) {
            Args values{};
            Vandrel* engine = nullptr;
            if (load_given(args, size_t(nargs), values, std::make_index_sequence<kArity>{}) &&
                (engine = Gate::engine(self, values)) != nullptr) {
                try {
                    if constexpr (std::is_void_v<typename Traits::Result>) {
                        std::apply([engine](auto... a) { (engine->*Method)(a...); }, values);
                        Py_RETURN_NONE;
                    } else {
                        return result(
                            std::apply([engine](auto... a) { return (engine->*Method)(a...); }, values));
                    }
                } catch (...) {
                    py::detail::try_translate_exceptions();
                    return nullptr;
                }
            }
        }
        return call_original(original, self, args, nargs, kwnames);
    }

    template <typename Class>
    static void install(Class& cls, const char* name) {
        py::object function = py::reinterpret_borrow<py::object>(py::detail::get_function(cls.attr(name)));
        auto* pybind_definition = reinterpret_cast<PyCFunctionObject*>(function.ptr())->m_ml;
        original = function.release().ptr();  // lives as long as the process, like the class
        definition.ml_name = pybind_definition->ml_name;
        definition.ml_meth = reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&call));
        definition.ml_flags = METH_FASTCALL | METH_KEYWORDS;
        // "name(self, /, ...)" becomes "name($self, /, ...)": the mark by which inspect drops `self`
        // from a bound built-in method, as it does for pybind11's bound methods.
        doc = pybind_definition->ml_doc ? pybind_definition->ml_doc : "";
        const std::string unmarked = std::string(name) + "(self, /";
        if (doc.compare(0, unmarked.size(), unmarked) == 0) doc.insert(std::strlen(name) + 1, "$");
        definition.ml_doc = doc.c_str();
        auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
        py::object descriptor = py::reinterpret_steal<py::object>(PyDescr_NewMethod(type, &definition));
        if (!descriptor) throw py::error_already_set();
        cls.attr(name) = descriptor;
    }
};

}  // namespace direct
