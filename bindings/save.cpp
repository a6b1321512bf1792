// Free functions of this subsystem are registered here, in the order of the module index.
#include "bindings.h"

void register_save(py::module_& m) { (void)m; }
