// Save-file functions, registered as free functions in the order of the module index.
#include "save/save.h"

#include "bindings.h"
#include "file_text.h"

void register_save(py::module_& m) {
    m.def("save_int", &FileCall<&save_int>::call, doc("save_int"), py::arg("filename"), py::arg("key"),
          py::arg("value"));
    m.def("save_float", &FileCall<&save_float>::call, doc("save_float"), py::arg("filename"), py::arg("key"),
          py::arg("value"));
    m.def("save_string", &FileCall<&save_string>::call, doc("save_string"), py::arg("filename"),
          py::arg("key"), py::arg("value"));
    m.def("load_int", &FileCall<&load_int>::call, doc("load_int"), py::arg("filename"), py::arg("key"),
          py::arg("default_value") = 0);
    m.def("load_float", &FileCall<&load_float>::call, doc("load_float"), py::arg("filename"), py::arg("key"),
          py::arg("default_value") = 0.0);
    // The std::string result is decoded strictly, so a hand-edited value that is not UTF-8 raises
    // UnicodeDecodeError.
    m.def("load_string", &FileCall<&load_string>::call, doc("load_string"), py::arg("filename"),
          py::arg("key"), py::arg("default_value") = "");
    m.def("has_save_key", &FileCall<&has_save_key>::call, doc("has_save_key"), py::arg("filename"),
          py::arg("key"));
    m.def("delete_save_key", &FileCall<&delete_save_key>::call, doc("delete_save_key"), py::arg("filename"),
          py::arg("key"));
    m.def("delete_save", &FileCall<&delete_save>::call, doc("delete_save"), py::arg("filename"));
}
