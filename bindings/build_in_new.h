// The engine classes of both modules build their C++ object in __new__.
//
// pybind11 makes the C++ object in __init__, so `Vandrel.__new__(Vandrel)` on its own would hand
// out an instance with nothing behind it, which every method would then use (garbage sizes, a
// crash in close, a double free in open). Here the class's __new__ builds the object at once with
// the class's own __init__; the __init__ that follows in a normal construction finds it built and,
// as pybind11 does for any second __init__, leaves it alone.
//
// Constructions by calling the class keep pybind11's own allocation and __init__: `Vandrel(5)`
// is refused for its argument, and a subclass whose __init__ never calls Vandrel.__init__ is
// refused by pybind11 at once, as before. Only an explicit __new__ call (or a subclass's own
// __new__ that calls it) comes here.
#pragma once

#include <pybind11/pybind11.h>

#include <cstring>
#include <new>
#include <string>

template <typename Class>
void build_in_new(Class& cls) {
    namespace py = pybind11;
    auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
    const newfunc allocate = type->tp_new;
    const py::handle base = cls;  // the class lives as long as its module
    py::cpp_function make(
        [allocate, base](py::handle subtype, const py::args&, const py::kwargs&) -> py::object {
            auto* asked = reinterpret_cast<PyTypeObject*>(subtype.ptr());
            if (!PyType_Check(subtype.ptr()) ||
                !PyType_IsSubtype(asked, reinterpret_cast<PyTypeObject*>(base.ptr())))
                throw py::type_error("Vandrel.__new__(X): X must be Vandrel or a subclass of it, not " +
                                     py::repr(subtype).cast<std::string>());
            const py::tuple no_arguments;
            auto self = py::reinterpret_steal<py::object>(allocate(asked, no_arguments.ptr(), nullptr));
            if (!self) throw py::error_already_set();
            base.attr("__init__")(self);
            return self;
        },
        py::name("__new__"), py::doc("Make a Vandrel object, ready to use."));
    // Into the class's dictionary itself: setting the attribute would also route `Vandrel()`'s own
    // allocation through this function.
    const auto as_static = py::reinterpret_steal<py::object>(PyStaticMethod_New(make.ptr()));
    if (!as_static || PyDict_SetItemString(type->tp_dict, "__new__", as_static.ptr()) != 0)
        throw py::error_already_set();
    // inspect.signature reads a class that has a __new__ of its own from the class's text
    // signature, which CPython takes from the front of the type's internal docstring; __doc__, which
    // help() shows, is kept apart in the class dictionary and stays as it is.
    const std::string internal =
        std::string(type->tp_name).substr(std::string(type->tp_name).rfind('.') + 1) + "()\n--\n\n" +
        (type->tp_doc ? type->tp_doc : "");
    char* text = static_cast<char*>(PyObject_Malloc(internal.size() + 1));
    if (!text) throw std::bad_alloc();
    std::memcpy(text, internal.c_str(), internal.size() + 1);
    PyObject_Free(const_cast<char*>(type->tp_doc));
    type->tp_doc = text;
    // A subclass would otherwise take its allocation from the __new__ above (CPython routes a
    // class whose ancestor defines __new__ through it); one that does not define its own __new__
    // gets pybind11's allocation back, so that the check for a skipped Vandrel.__init__ still
    // applies to it.
    PyObject* const defined = make.ptr();
    py::cpp_function subclassed(
        [allocate, defined](py::handle subclass) {
            if (py::getattr(subclass, "__new__").ptr() == defined)
                reinterpret_cast<PyTypeObject*>(subclass.ptr())->tp_new = allocate;
        },
        py::name("__init_subclass__"));
    const auto as_class_method = py::reinterpret_steal<py::object>(PyClassMethod_New(subclassed.ptr()));
    if (!as_class_method ||
        PyDict_SetItemString(type->tp_dict, "__init_subclass__", as_class_method.ptr()) != 0)
        throw py::error_already_set();
    PyType_Modified(type);
}
