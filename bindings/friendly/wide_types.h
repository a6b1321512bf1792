// The wider argument types of the vandrel package and their pybind11 casters.
//
// Each caster accepts everything the core module accepts for the same parameter plus the beginner
// forms (floats for whole numbers, colour tuples, names and hex strings). A caster never raises:
// when it says no, the method's fallback overload runs and explain() below says what was wrong, so
// the common case costs one type check more than the core at most.
//
// Sections:
//   1. the wide types and how they reach the engine
//   2. the checks shared by the casters and the explanations
//   3. the pybind11 casters
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine.h"

namespace py = pybind11;

namespace friendly {

// ---- 1. Wide types ------------------------------------------------------------------------------

struct WideInt {  // an int, or a float rounded half away from zero
    int value = 0;
    operator int() const { return value; }
};
struct WideByte {  // a colour part, 0..255
    int value = 0;
    operator int() const { return value; }
};
struct WideKey {  // a key code, or a key name such as "space" or "KEY_A"
    int value = 0;
    operator int() const { return value; }
};
struct WideButton {  // a mouse button code, or "left", "right", "middle"
    int value = 0;
    operator int() const { return value; }
};
struct WideColor {  // an int, a tuple or list of parts, a name or "#rrggbb[aa]"
    Color value = 0;
    operator Color() const { return value; }
};
struct WideFloat {  // any real number, ints included
    double value = 0.0;
    operator double() const { return value; }
};
struct WideBool {  // True/False, None, or a number taken by its truth value
    bool value = false;
    operator bool() const { return value; }
};
struct WideText {  // a str, or None for the missing string; points into the str object
    const char* value = nullptr;
    size_t length = 0;  // in bytes; more than strlen(value) when the str holds a NUL
    operator const char*() const { return value; }
    bool holds_nul() const { return value && std::strlen(value) != length; }
};
struct WideTextList {
    std::vector<std::string> value;
    operator const std::vector<std::string>&() const { return value; }
};
struct WideColorList {
    std::vector<Color> value;
    operator const std::vector<Color>&() const { return value; }
};
struct WidePointList {  // (x, y) pairs, each part a whole number or a rounded float
    std::vector<vandrel::Point> value;
    operator const std::vector<vandrel::Point>&() const { return value; }
};

struct RectParts {
    int x = 0, y = 0, w = 0, h = 0;
};
struct WideRect {  // a vd.Rect, or a tuple or list (x, y, w, h); each part a whole number or a rounded float
    RectParts value;
};

// What a parameter accepts, for the fallback overload's explanations and the text signatures.
enum class Kind { Int, Byte, Color, Float, Bool, Text, TextList, ColorList, Key, Button, PointList, Rect };

// The wide type standing for each engine parameter type, and what it accepts.
template <typename WideType, Kind accepted>
struct WideAs {
    using type = WideType;
    static constexpr Kind kind = accepted;
};
template <typename T>
struct Wide;
template <>
struct Wide<int> : WideAs<WideInt, Kind::Int> {};
template <>
struct Wide<Color> : WideAs<WideColor, Kind::Color> {};
template <>
struct Wide<double> : WideAs<WideFloat, Kind::Float> {};
template <>
struct Wide<bool> : WideAs<WideBool, Kind::Bool> {};
template <>
struct Wide<const char*> : WideAs<WideText, Kind::Text> {};
template <>
struct Wide<const std::vector<std::string>&> : WideAs<WideTextList, Kind::TextList> {};
template <>
struct Wide<const std::vector<Color>&> : WideAs<WideColorList, Kind::ColorList> {};
template <>
struct Wide<const std::vector<vandrel::Point>&> : WideAs<WidePointList, Kind::PointList> {};
template <>
struct Wide<WideByte> : WideAs<WideByte, Kind::Byte> {};
template <>
struct Wide<WideKey> : WideAs<WideKey, Kind::Key> {};
template <>
struct Wide<WideButton> : WideAs<WideButton, Kind::Button> {};
template <>
struct Wide<WideRect> : WideAs<WideRect, Kind::Rect> {};
template <typename T>
using wide_t = typename Wide<T>::type;

// ---- 2. Checks ---------------------------------------------------------------------------------

// Every check answers the converted value, or nothing when the object is not acceptable.
std::optional<int> whole_number(PyObject* obj);
std::optional<Color> color_value(PyObject* obj);
std::optional<double> real_number(PyObject* obj);
std::optional<bool> truth_value(PyObject* obj);
std::optional<int> key_value(PyObject* obj);
std::optional<int> button_value(PyObject* obj);
std::optional<vandrel::Point> point_value(PyObject* obj);  // a list or tuple of two whole numbers
std::optional<RectParts> rect_value(PyObject* obj);        // a vd.Rect, or a list or tuple of four

// Why `obj` is not acceptable as `kind`: the exception type to raise and a message tail such as
// "must be a number, got 'abc' (a str)". Only called after a check refused the object.
struct Refusal {
    PyObject* exception_type;
    std::string message;
};
Refusal explain(Kind kind, py::handle obj);
// Whether obj is a str that float() reads as a finite number ("42", " 2.5 ").
bool holds_number(py::handle obj);
// "got 'abc' (a str)": the value as Python shows it, shortened, and its type with an article.
std::string got(py::handle obj);
// The COLOR_* names in lower case with their values, in the module's order.
struct NamedColor {
    const char* name;
    Color value;
};
const std::vector<NamedColor>& color_names();
// Edits (insert, delete, replace a letter) from a to b, letters compared regardless of case; the
// suggestions for a misspelt colour name or argument name are the nearest ones.
size_t edit_distance(const std::string& a, const std::string& b);

// The casters' fast path for an exact int: its value when it lies in [lo, hi], else nothing (the
// slower readers then explain or accept what it is).
inline std::optional<long long> exact_int_in(PyObject* obj, long long lo, long long hi) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
    if (overflow || v < lo || v > hi) return std::nullopt;
    return v;
}

}  // namespace friendly

// ---- 3. Casters ----------------------------------------------------------------------------------
// `convert` is ignored on purpose: the fast overload must take every acceptable value in pybind11's
// first, no-conversion pass, or the fallback overload (which accepts anything) would run instead.
// The names given to PYBIND11_TYPE_CASTER are the types the docstrings and the stub show.

namespace friendly {

// Stores a check's answer in a caster's value; true when there was one.
template <typename Wide, typename T>
bool take(Wide& wide, const std::optional<T>& answer) {
    if (answer) wide.value = static_cast<decltype(wide.value)>(*answer);
    return answer.has_value();
}

// A list or tuple whose every item `read` accepts, into `items`; anything else is refused.
template <typename Item, typename Read>
bool take_items(PyObject* obj, std::vector<Item>& items, Read read) {
    if (!PyList_Check(obj) && !PyTuple_Check(obj)) return false;
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(obj);
    items.clear();
    items.reserve(size_t(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        auto item = read(PySequence_Fast_GET_ITEM(obj, i));
        if (!item) return false;
        items.push_back(std::move(*item));
    }
    return true;
}

inline std::optional<std::string> text_item(PyObject* item) {
    if (!PyUnicode_Check(item)) return std::nullopt;
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(item, &size);
    if (!text) {
        PyErr_Clear();
        return std::nullopt;
    }
    return std::string(text, size_t(size));
}

}  // namespace friendly

namespace pybind11::detail {

template <>
struct type_caster<friendly::WideInt> {
    PYBIND11_TYPE_CASTER(friendly::WideInt, const_name("float | int"));
    bool load(handle src, bool) {
        PyObject* obj = src.ptr();
        // The common case without a call.
        if (PyLong_CheckExact(obj))
            return friendly::take(value, friendly::exact_int_in(obj, INT32_MIN, INT32_MAX));
        return friendly::take(value, friendly::whole_number(obj));
    }
};

template <>
struct type_caster<friendly::WideByte> {
    PYBIND11_TYPE_CASTER(friendly::WideByte, const_name("float | int"));
    bool load(handle src, bool) {
        auto v = friendly::whole_number(src.ptr());
        if (v && (*v < 0 || *v > 255)) v.reset();
        return friendly::take(value, v);
    }
};

// Key and button names are looked up only when the argument is not an exact int.
template <typename Input, std::optional<int> (*read)(PyObject*)>
struct input_caster {
    PYBIND11_TYPE_CASTER(Input, const_name("int | str"));
    bool load(handle src, bool) {
        PyObject* obj = src.ptr();
        if (PyLong_CheckExact(obj))
            return friendly::take(value, friendly::exact_int_in(obj, INT32_MIN, INT32_MAX));
        return friendly::take(value, read(obj));
    }
};
template <>
struct type_caster<friendly::WideKey> : input_caster<friendly::WideKey, friendly::key_value> {};
template <>
struct type_caster<friendly::WideButton> : input_caster<friendly::WideButton, friendly::button_value> {};

template <>
struct type_caster<friendly::WideColor> {
    PYBIND11_TYPE_CASTER(friendly::WideColor, const_name("ColorLike"));
    bool load(handle src, bool) {
        PyObject* obj = src.ptr();
        if (PyLong_CheckExact(obj))
            return friendly::take(value, friendly::exact_int_in(obj, 0, 0xFFFFFFFFLL));
        return friendly::take(value, friendly::color_value(obj));
    }
};

template <>
struct type_caster<friendly::WideFloat> {
    PYBIND11_TYPE_CASTER(friendly::WideFloat, const_name("float | int"));
    bool load(handle src, bool) {
        if (PyFloat_CheckExact(src.ptr())) {
            value.value = PyFloat_AS_DOUBLE(src.ptr());
            return true;
        }
        return friendly::take(value, friendly::real_number(src.ptr()));
    }
};

template <>
struct type_caster<friendly::WideBool> {
    PYBIND11_TYPE_CASTER(friendly::WideBool, const_name("bool"));
    bool load(handle src, bool) { return friendly::take(value, friendly::truth_value(src.ptr())); }
};

template <>
struct type_caster<friendly::WideText> {
    PYBIND11_TYPE_CASTER(friendly::WideText, const_name("str | None"));
    bool load(handle src, bool) {
        PyObject* obj = src.ptr();
        if (obj == Py_None) {
            value.value = nullptr;
            return true;
        }
        if (!PyUnicode_Check(obj)) return false;
        // The UTF-8 form is cached inside the str, which the call's argument tuple keeps alive.
        Py_ssize_t length = 0;
        value.value = PyUnicode_AsUTF8AndSize(obj, &length);
        value.length = size_t(length);
        if (!value.value) PyErr_Clear();
        return value.value != nullptr;
    }
};

template <>
struct type_caster<friendly::WideTextList> {
    PYBIND11_TYPE_CASTER(friendly::WideTextList, const_name("Sequence[str]"));
    bool load(handle src, bool) { return friendly::take_items(src.ptr(), value.value, friendly::text_item); }
};

template <>
struct type_caster<friendly::WideColorList> {
    PYBIND11_TYPE_CASTER(friendly::WideColorList, const_name("Sequence[ColorLike]"));
    bool load(handle src, bool) {
        return friendly::take_items(src.ptr(), value.value, friendly::color_value);
    }
};

template <>
struct type_caster<friendly::WidePointList> {
    PYBIND11_TYPE_CASTER(friendly::WidePointList, const_name("Sequence[tuple[float | int, float | int]]"));
    bool load(handle src, bool) {
        return friendly::take_items(src.ptr(), value.value, friendly::point_value);
    }
};

template <>
struct type_caster<friendly::WideRect> {
    PYBIND11_TYPE_CASTER(friendly::WideRect, const_name("RectLike"));
    bool load(handle src, bool) { return friendly::take(value, friendly::rect_value(src.ptr())); }
};

}  // namespace pybind11::detail
