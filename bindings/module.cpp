// The _pyselvane extension module. Registration order is the module's documented order: docstring,
// constants and colour functions, the Vandrel class with its methods, then the free functions.
#include "bindings.h"
#include "build_in_new.h"
#include "method_order.h"

PYBIND11_MODULE(_pyselvane, m) {
    m.doc() = doc("_pyselvane");
    register_constants(m);

    Engine cls(m, "Vandrel", doc("Vandrel"));
    cls.def(py::init<>());
    build_in_new(cls);
    register_methods(cls);

    register_save(m);
    register_util(m);
    add_text_signatures(m);
    add_direct_calls(cls);
}
