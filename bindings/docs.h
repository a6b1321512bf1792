// The docstrings of the Python surface, kept in one table (docs.cpp) so that every module built on
// the engine shows the same texts, and so that scripts/gen_docs.py can turn the same table into the
// typed stub and docs/reference.md.
#pragma once

#include <pybind11/pybind11.h>

// The docstring of a module, class, method or function by its Python name ("fill_circle",
// "Vandrel", "_pyselvane"), or nullptr when the table has none (a test reports such names).
const char* doc(const char* name);

// Gives every function and method of the module a text signature ("name(self, /, x, y)" ahead of a
// "--" line), which is what inspect.signature reads from a built-in function, and shortens the
// typed signature lines that pybind11 writes into the docstring to the types a script may pass.
// Call once, after everything is registered.
void add_text_signatures(pybind11::module_& m);
