// Text signatures for the module's built-in functions. CPython's inspect.signature (and with it
// help(), editors and mypy's stubtest) reads a built-in function's parameters from a first
// docstring line of the form "name(a, b=1)" followed by a "--" line; pybind11 writes a typed line
// without that marker instead. We rebuild each docstring once at import: the marker line first, then
// pybind11's typed line with its types shortened to what a script passes (int, float, str | None),
// then the docstring from docs.cpp.
#include <Python.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "docs.h"

namespace py = pybind11;

namespace {

// pybind11 names what its casters accept; scripts only need the plain type.
std::string plain_type(std::string type) {
    static const char* const kRenames[][2] = {
        {"typing.SupportsInt | typing.SupportsIndex", "int"},
        {"typing.SupportsFloat | typing.SupportsIndex", "float"},
        {"collections.abc.Sequence", "Sequence"},
    };
    for (const auto& rename : kRenames) {
        const size_t length = std::strlen(rename[0]);
        for (size_t at = type.find(rename[0]); at != std::string::npos; at = type.find(rename[0], at)) {
            type.replace(at, length, rename[1]);
        }
    }
    return type;
}

// Splits "a: int, b: list[int, str] = 3" at the commas that are not inside brackets.
std::vector<std::string> split_parameters(const std::string& list) {
    std::vector<std::string> parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const char c = list[i];
        if (c == '[' || c == '(') ++depth;
        if (c == ']' || c == ')') --depth;
        if (c == ',' && depth == 0) {
            parts.push_back(list.substr(start, i - start));
            start = i + 2;  // pybind11 separates with ", "
        }
    }
    if (start < list.size()) parts.push_back(list.substr(start));
    return parts;
}

struct Rewritten {
    std::string text_signature;  // "(self, /, x, y=0)": names and defaults only, as inspect wants
    std::string typed;           // "(self, x: int, y: int = 0) -> None"
};

// `signature` is pybind11's "(self: _pyselvane.Vandrel, x: typing.SupportsInt | ..., y: ... = 0) -> None".
Rewritten rewrite(const std::string& signature) {
    int depth = 0;
    size_t close = std::string::npos;
    for (size_t i = 0; i < signature.size(); ++i) {
        if (signature[i] == '(' || signature[i] == '[') ++depth;
        if (signature[i] == ')' || signature[i] == ']') {
            if (--depth == 0 && signature[i] == ')') {
                close = i;
                break;
            }
        }
    }
    Rewritten out;
    if (signature.empty() || signature[0] != '(' || close == std::string::npos) return out;
    std::vector<std::string> names, typed;
    bool has_self = false, has_slash = false;
    for (const std::string& parameter : split_parameters(signature.substr(1, close - 1))) {
        const size_t colon = parameter.find(": ");
        if (colon == std::string::npos) {  // "/", "*", "*args", "**kwargs" or an untyped name
            if (parameter == "/") has_slash = true;
            names.push_back(parameter);
            typed.push_back(parameter);
            continue;
        }
        const std::string name = parameter.substr(0, colon);
        const size_t equals = parameter.find(" = ", colon);
        std::string type = plain_type(parameter.substr(
            colon + 2, equals == std::string::npos ? std::string::npos : equals - colon - 2));
        const std::string value = equals == std::string::npos ? "" : parameter.substr(equals + 3);
        if (name == "self" && names.empty()) {
            has_self = true;
            names.push_back(name);
            typed.push_back(name);
            continue;
        }
        // Every text parameter of the engine is a C string, which pybind11 fills from None too.
        if (type == "str") type = "str | None";
        names.push_back(value.empty() ? name : name + "=" + value);
        typed.push_back(name + ": " + type + (value.empty() ? "" : " = " + value));
    }
    // Methods take self by position only; saying so keeps inspect from offering self=... .
    if (has_self && !has_slash) names.insert(names.begin() + 1, "/");
    auto join = [](const std::vector<std::string>& parts) {
        std::string text = "(";
        for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
        return text + ")";
    };
    out.text_signature = join(names);
    out.typed = join(typed) + plain_type(signature.substr(close + 1));
    return out;
}

// The rebuilt docstring, or an empty string when `old_doc` is not in the shape pybind11 writes.
std::string rebuild(const char* name, const std::string& old_doc) {
    const std::string prefix = std::string(name) + "(";
    if (old_doc.compare(0, prefix.size(), prefix) != 0) return "";
    std::string result;
    size_t line = 0;
    bool overloaded = false;
    const std::string generic = prefix + "*args, **kwargs)\nOverloaded function.\n";
    if (old_doc.compare(0, generic.size(), generic) == 0) {
        overloaded = true;
        const bool method = old_doc.find("(self: ") != std::string::npos;
        result = prefix + (method ? "self, /, " : "") + "*args, **kwargs)\n--\n\nOverloaded function.\n";
        line = generic.size();
    }
    // Rewrite every typed signature line: the only line of a plain function, the numbered lines
    // ("1. name(...)") of an overloaded one. Docstring paragraphs pass through unchanged.
    while (line < old_doc.size()) {
        size_t end = old_doc.find('\n', line);
        if (end == std::string::npos) end = old_doc.size();
        std::string text = old_doc.substr(line, end - line);
        size_t at = text.find(prefix);
        const bool numbered = overloaded && at != std::string::npos && at >= 3 && text[at - 2] == '.' &&
                              text.find_first_not_of("0123456789") == at - 2;
        if ((line == 0 && !overloaded) || numbered) {
            const Rewritten parts = rewrite(text.substr(at + prefix.size() - 1));
            if (parts.text_signature.empty()) return "";
            if (!overloaded)
                result += prefix.substr(0, prefix.size() - 1) + parts.text_signature + "\n--\n\n";
            text = text.substr(0, at) + name + parts.typed;
        }
        result += text;
        if (end < old_doc.size()) result += '\n';
        line = end + 1;
    }
    return result;
}

void rewrite_function(PyObject* object) {
    if (PyInstanceMethod_Check(object)) object = PyInstanceMethod_GET_FUNCTION(object);
    if (!PyCFunction_Check(object)) return;
    PyMethodDef* def = reinterpret_cast<PyCFunctionObject*>(object)->m_ml;
    if (def->ml_doc == nullptr) return;
    const std::string doc_text = rebuild(def->ml_name, def->ml_doc);
    if (doc_text.empty()) return;
    // pybind11 allocated the old text with strdup and frees whatever is there with free.
    char* old = const_cast<char*>(def->ml_doc);
    def->ml_doc = strdup(doc_text.c_str());
    std::free(old);
}

// `scope` is the module or a class; a class's __dict__ is a read-only proxy, so go through items().
void rewrite_namespace(py::handle scope) {
    for (py::handle pair : scope.attr("__dict__").attr("items")()) {
        const py::tuple item = py::reinterpret_borrow<py::tuple>(pair);
        const std::string key = py::str(item[0]);
        if (key.rfind("_pybind11", 0) == 0) continue;  // pybind11's own plumbing
        if (PyType_Check(item[1].ptr())) {
            rewrite_namespace(item[1]);
        } else {
            rewrite_function(item[1].ptr());
        }
    }
}

}  // namespace

void add_text_signatures(py::module_& m) {
    rewrite_namespace(m);
}
