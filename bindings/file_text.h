// Text arguments of the functions that take a file name. A C string ends at its first NUL, so
// save_int("other.sav\0junk", ...) would quietly write other.sav: in these functions a str that
// holds a NUL arrives as a missing string, which each answers with its failure value (False, -1,
// the default, nothing written), as it answers None.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "engine.h"

struct FileText {
    std::string text;
    bool missing = true;  // None, or a str that holds a NUL
    operator const char*() const { return missing ? nullptr : text.c_str(); }
};

namespace pybind11::detail {

// Accepts what the caster of const char* accepts, under the same name, so signatures and stubs
// do not change.
template <>
struct type_caster<FileText> {
    PYBIND11_TYPE_CASTER(FileText, const_name("str"));
    bool load(handle src, bool convert) {
        value.missing = true;
        if (src.is_none()) return convert;
        make_caster<std::string> text;
        if (!text.load(src, convert)) return false;
        value.text = cast_op<std::string&&>(std::move(text));
        value.missing = value.text.find('\0') != std::string::npos;
        return true;
    }
};

}  // namespace pybind11::detail

// The engine method or free function F with every text parameter taken as FileText.
template <typename P>
struct FileParameter {
    using type = P;
};
template <>
struct FileParameter<const char*> {
    using type = const FileText&;
};

template <auto F>
struct FileCall;
template <typename R, typename... P, R (Vandrel::*F)(P...)>
struct FileCall<F> {
    static R call(Vandrel& engine, typename FileParameter<P>::type... args) { return (engine.*F)(args...); }
};
template <typename R, typename... P, R (*F)(P...)>
struct FileCall<F> {
    static R call(typename FileParameter<P>::type... args) { return F(args...); }
};
