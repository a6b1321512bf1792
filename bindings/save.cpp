// Save-file functions, registered as free functions in the order of the module index.
#include "save/save.h"

#include "bindings.h"

void register_save(py::module_& m) {
    m.def("save_int", &save_int, doc("save_int"), py::arg("filename"), py::arg("key"), py::arg("value"));
    m.def("save_float", &save_float, doc("save_float"), py::arg("filename"), py::arg("key"),
          py::arg("value"));
    m.def("save_string", &save_string, doc("save_string"), py::arg("filename"), py::arg("key"),
          py::arg("value"));
    m.def("load_int", &load_int, doc("load_int"), py::arg("filename"), py::arg("key"),
          py::arg("default_value") = 0);
    m.def("load_float", &load_float, doc("load_float"), py::arg("filename"), py::arg("key"),
          py::arg("default_value") = 0.0);
    // The std::string result is decoded strictly, so a hand-edited value that is not UTF-8 raises
    // UnicodeDecodeError.
    m.def("load_string", &load_string, doc("load_string"), py::arg("filename"), py::arg("key"),
          py::arg("default_value") = "");
    m.def("has_save_key", &has_save_key, doc("has_save_key"), py::arg("filename"), py::arg("key"));
    m.def("delete_save_key", &delete_save_key, doc("delete_save_key"), py::arg("filename"), py::arg("key"));
    m.def("delete_save", &delete_save, doc("delete_save"), py::arg("filename"));
}
