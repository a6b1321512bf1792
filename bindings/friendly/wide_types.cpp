// The checks behind the wide casters, and the explanations the fallback overloads raise with.
#include "wide_types.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "input_names.h"

namespace friendly {

namespace {

// The values of the core's COLOR_* constants; the names are theirs in lower case.
const std::vector<NamedColor> kNamedColors = {
    {"black", 0xFF000000},      {"white", 0xFFFFFFFF},      {"red", 0xFFFF0000},
    {"green", 0xFF00FF00},      {"blue", 0xFF0000FF},       {"yellow", 0xFFFFFF00},
    {"cyan", 0xFF00FFFF},       {"magenta", 0xFFFF00FF},    {"orange", 0xFFFF8800},
    {"pink", 0xFFFF88CC},       {"purple", 0xFF8800FF},     {"gray", 0xFF888888},
    {"dark_gray", 0xFF444444},  {"light_gray", 0xFFCCCCCC}, {"dark_red", 0xFF880000},
    {"dark_green", 0xFF008800}, {"dark_blue", 0xFF000088},  {"sky_blue", 0xFF87CEEB},
    {"brown", 0xFF8B4513},      {"gold", 0xFFFFD700},       {"transparent", 0x00000000},
};

// Rounds half away from zero (std::round's rule) and keeps the result inside int.
std::optional<int> rounded(double d) {
    // NaN has to be stopped here: it compares false with both limits below, and converting it to
    // int is undefined.
    if (!std::isfinite(d)) return std::nullopt;
    const double r = std::round(d);
    // The limits are tested after rounding, so 2147483647.4 becomes 2147483647 and passes, while
    // 2147483647.5 becomes 2147483648 and is refused.
    if (r < double(INT_MIN) || r > double(INT_MAX)) return std::nullopt;
    return int(r);
}

// Takes an int, a bool, or any object with __index__ (numpy's integers among them); a float gives
// nothing. A value beyond long long is pinned to the nearer limit instead of refused, so callers'
// range checks still reject it and the explanations still see a number.
std::optional<long long> exact_integer(PyObject* obj) {
    if (!PyLong_Check(obj) && !PyIndex_Check(obj)) return std::nullopt;
    PyObject* number = PyNumber_Index(obj);
    if (!number) {
        // An object's own __index__ may raise. The error is cleared because a check answers "no"
        // without leaving a Python exception pending.
        PyErr_Clear();
        return std::nullopt;
    }
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(number, &overflow);
    Py_DECREF(number);
    // On overflow v is -1, which would pass for a real value, so the sign of overflow picks the
    // limit instead.
    if (overflow) return overflow > 0 ? LLONG_MAX : LLONG_MIN;
    return v;
}

// A float or anything Python can turn into one (numpy's scalars), but not a str.
std::optional<double> float_like(PyObject* obj) {
    if (PyFloat_Check(obj)) return PyFloat_AS_DOUBLE(obj);
    // A str subclass may define __float__, so text is turned away before the slot test below could
    // accept it.
    if (PyUnicode_Check(obj) || PyBytes_Check(obj)) return std::nullopt;
    PyNumberMethods* number = Py_TYPE(obj)->tp_as_number;
    // PyFloat_AsDouble can also fall back on __index__. Asking for nb_float first leaves objects
    // that only have __index__ to exact_integer.
    if (!number || !number->nb_float) return std::nullopt;
    const double d = PyFloat_AsDouble(obj);
    // -1.0 is both a legal value and the error signal, so only a pending exception tells them
    // apart. An int too large for a double ends here as well.
    if (d == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        return std::nullopt;
    }
    return d;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// What `lookup(text, size)` answers for the UTF-8 of a str; nothing for a str without one.
template <typename Lookup>
auto by_name(PyObject* str, Lookup lookup) -> decltype(lookup("", 0)) {
    Py_ssize_t size = 0;
    // The text belongs to the str and is not freed here; it stays valid for the lookup because the
    // caller holds the object. A str with a lone surrogate has no UTF-8 form and raises, which is
    // cleared below.
    const char* text = PyUnicode_AsUTF8AndSize(str, &size);
    if (!text) {
        PyErr_Clear();
        return std::nullopt;
    }
    return lookup(text, size_t(size));
}

// "#rrggbb" or "#rrggbbaa"; alpha defaults to opaque.
std::optional<Color> hex_color(const char* text, size_t size) {
    // The sizes include the '#', which the caller has already checked; the digits therefore start
    // at index 1.
    if (size != 7 && size != 9) return std::nullopt;
    uint32_t v = 0;
    for (size_t i = 1; i < size; ++i) {
        const int d = hex_digit(text[i]);
        if (d < 0) return std::nullopt;
        // Each digit adds four bits, so eight digits fill the 32 bits exactly and nothing is
        // shifted out.
        v = v << 4 | uint32_t(d);
    }
    if (size == 7) return 0xFF000000u | v;
    // "#ff000080" reads as v = 0xFF000080; v << 24 is 0x80000000 and v >> 8 is 0x00FF0000,
    // together 0x80FF0000: red at half alpha.
    return (v << 24) | (v >> 8);  // rrggbbaa -> aarrggbb
}

// Lower case, with spaces and hyphens as underscores: "Sky Blue" and "sky-blue" name sky_blue.
std::string color_key(const char* text, size_t size) {
    // Built from the size and not up to the first NUL, so a str with a NUL inside cannot match a
    // shorter name.
    std::string key(text, size);
    for (char& c : key) {
        if (c == ' ' || c == '-') c = '_';
        // The cast matters for UTF-8 bytes above 127: where char is signed they are negative, and
        // std::tolower is undefined for those.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

std::optional<Color> named_color(const char* text, size_t size) {
    // A leading '#' settles the form: bad digits or a wrong length give nothing, with no second
    // try as a name.
    if (size > 0 && text[0] == '#') return hex_color(text, size);
    const std::string key = color_key(text, size);
    for (const NamedColor& named : kNamedColors)
        if (key == named.name) return named.value;
    return std::nullopt;
}

// Parts that all lie from 0 to 1, not all whole, are the fractions other tools use: (1.0, 0.5, 0.0)
// would be rounded to a nearly black (1, 1, 0). Their 0..255 form, for the refusal to show.
std::optional<std::vector<int>> fraction_parts(PyObject* seq) {
    // seq must already be known to be a list or tuple, since these macros do no type check. The
    // same holds in parts_color.
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq);
    if (n != 3 && n != 4) return std::nullopt;
    std::vector<int> parts;
    bool fractional = false;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* part = PySequence_Fast_GET_ITEM(seq, i);
        // float_like alone would miss an object that only has __index__; real_number covers it, so
        // whole parts and fractions can be mixed.
        const std::optional<double> d = exact_integer(part) ? real_number(part) : float_like(part);
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!d || !(*d >= 0.0 && *d <= 1.0)) return std::nullopt;
        // One part strictly between 0 and 1 is enough. (1, 0, 0) and (1.0, 0.0, 0.0) have none and
        // stay ordinary colours on the 0..255 scale.
        fractional = fractional || *d != std::floor(*d);
        parts.push_back(int(std::round(*d * 255.0)));
    }
    if (!fractional) return std::nullopt;
    return parts;
}

std::optional<Color> parts_color(PyObject* seq) {
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq);
    if (n != 3 && n != 4) return std::nullopt;
    // This has to come before the rounding below, which would accept each of the fractions as 0 or
    // 1.
    if (fraction_parts(seq)) return std::nullopt;
    int parts[4] = {0, 0, 0, 255};
    for (Py_ssize_t i = 0; i < n; ++i) {
        auto part = whole_number(PySequence_Fast_GET_ITEM(seq, i));
        // The range applies to the rounded part: 255.4 counts as 255 and is accepted, 255.5
        // becomes 256 and is refused.
        if (!part || *part < 0 || *part > 255) return std::nullopt;
        parts[i] = *part;
    }
    // Packed as alpha, red, green, blue from the top byte down: (255, 136, 0) with the default
    // alpha 255 gives 0xFFFF8800, the table's "orange".
    return Color(parts[3]) << 24 | Color(parts[0]) << 16 | Color(parts[1]) << 8 | Color(parts[2]);
}

std::string all_color_names() {
    std::string names;
    for (const NamedColor& named : kNamedColors) {
        if (!names.empty()) names += ", ";
        names += named.name;
    }
    return names;
}

const char* const kColorForms =
    "a colour: an int like 0xFFFF0000, (r, g, b) or (r, g, b, a) with parts 0..255, a name like "
    "\"red\" or a string like \"#ff0000\"";

// The PyExc_ objects are borrowed and live as long as the interpreter, so a Refusal can be copied
// without touching reference counts.
Refusal type_error(const std::string& message) {
    return {PyExc_TypeError, message};
}
Refusal value_error(const std::string& message) {
    return {PyExc_ValueError, message};
}

}  // namespace

bool holds_number(py::handle obj) {
    if (!PyUnicode_Check(obj.ptr())) return false;
    PyObject* number = PyFloat_FromString(obj.ptr());
    if (!number) {
        PyErr_Clear();
        return false;
    }
    // float() also reads "nan" and "inf". Those are ruled out so that the advice to convert the
    // text is given only where it leads to a usable number.
    const bool finite = std::isfinite(PyFloat_AS_DOUBLE(number));
    Py_DECREF(number);
    return finite;
}

namespace {

// Works from the fact that the object was refused: an integer that gets here must be out of range,
// so no comparison is made. Integers are asked about before floats because an int passes
// float_like too and would get the "once rounded" wording.
Refusal explain_whole(py::handle obj, long long low, long long high) {
    const std::string range = "between " + std::to_string(low) + " and " + std::to_string(high);
    if (auto exact = exact_integer(obj.ptr())) return value_error("must be " + range + ", " + got(obj));
    if (auto d = float_like(obj.ptr())) {
        if (!std::isfinite(*d)) return value_error("must be a finite number, " + got(obj));
        return value_error("must be " + range + " once rounded, " + got(obj));
    }
    if (holds_number(obj))
        return type_error("must be a number, " + got(obj) +
                          "; int(text) or float(text) turns text into a number");
    return type_error("must be a number, " + got(obj));
}

// Anything but a str is explained as a whole number over the full int range, the same range the
// casters accept, with a reminder of the named forms appended. The exception type of that
// explanation is kept.
Refusal explain_input(py::handle obj, bool key) {
    if (!PyUnicode_Check(obj.ptr())) {
        const Refusal whole = explain_whole(obj, INT_MIN, INT_MAX);
        return {whole.exception_type,
                whole.message + (key ? "; a key is a KEY_* constant or a name such as 'space'"
                                     : "; a button is a MOUSE_* constant or 'left', "
                                       "'right' or 'middle'")};
    }
    const std::string text = obj.cast<std::string>();
    return value_error(std::string("is not a ") + (key ? "key" : "mouse button") + " name, " + got(obj) +
                       "; " + (key ? unknown_key_hint(text) : unknown_button_hint(text)));
}

Refusal explain_color(py::handle obj) {
    PyObject* ptr = obj.ptr();
    if (PyBool_Check(ptr) || exact_integer(ptr))
        return value_error("must be a colour between 0 and 4294967295 (0xFFFFFFFF), " + got(obj));
    if (PyList_Check(ptr) || PyTuple_Check(ptr)) {
        const Py_ssize_t n = PySequence_Fast_GET_SIZE(ptr);
        if (n != 3 && n != 4)
            return value_error("must have 3 parts (r, g, b) or 4 parts (r, g, b, a), " + got(obj));
        // Fractions need their own answer before the loop: each of them rounds to 0 or 1, so the
        // loop would find no bad part. For (1.0, 0.5, 0.0) the message proposes (255, 128, 0).
        if (auto parts = fraction_parts(ptr)) {
            std::string fixed;
            for (int part : *parts) fixed += (fixed.empty() ? "" : ", ") + std::to_string(part);
            return value_error("has parts from 0 to 1, but each part goes from 0 to 255: write (" + fixed +
                               ") instead; " + got(obj));
        }
        static const char* const part_names[] = {"red", "green", "blue", "alpha"};
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyObject* part = PySequence_Fast_GET_ITEM(ptr, i);
            auto value = whole_number(part);
            if (value && *value >= 0 && *value <= 255) continue;
            const std::string shown = part_names[i] + std::string(" = ") + py::repr(part).cast<std::string>();
            // whole_number gives nothing for infinity, NaN and integers beyond int as well as for
            // non-numbers. The two further tests sort those out, so numbers get a ValueError and
            // only the rest a TypeError.
            if (value || float_like(part) || exact_integer(part))
                return value_error("has " + shown + ", but each part must be from 0 to 255; " + got(obj));
            return type_error("has " + shown + ", which is not a number; " + got(obj));
        }
    }
    if (PyUnicode_Check(ptr)) {
        const std::string text = obj.cast<std::string>();
        if (!text.empty() && text[0] == '#')
            return value_error("must be \"#rrggbb\" or \"#rrggbbaa\" with hexadecimal digits, " + got(obj));
        // Normalised as in the lookup, so a difference in case, spaces or hyphens does not count
        // as an edit.
        const std::string key = color_key(text.data(), text.size());
        const NamedColor* nearest = nullptr;
        size_t best = 3;  // suggest only names within two edits
        for (const NamedColor& named : kNamedColors) {
            const size_t d = edit_distance(key, named.name);
            // Strictly less, so a tie keeps the earlier table entry. For "grey", red comes first
            // with distance 2, green also has 2 and does not replace it, and gray wins with 1.
            if (d < best) best = d, nearest = &named;
        }
        std::string message = "is not a colour name, " + got(obj);
        if (nearest) message += "; did you mean '" + std::string(nearest->name) + "'?";
        return value_error(message + " Known names: " + all_color_names());
    }
    return type_error("must be " + std::string(kColorForms) + ", " + got(obj));
}

Refusal explain_list(py::handle obj, Kind item_kind) {
    const char* what = item_kind == Kind::Text ? "a list of str" : "a list of colours";
    PyObject* ptr = obj.ptr();
    if (!PyList_Check(ptr) && !PyTuple_Check(ptr))
        return type_error("must be " + std::string(what) + ", " + got(obj));
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(ptr); ++i) {
        py::handle item = PySequence_Fast_GET_ITEM(ptr, i);
        const bool fine =
            item_kind == Kind::Text ? PyUnicode_Check(item.ptr()) != 0 : color_value(item.ptr()).has_value();
        if (fine) continue;
        if (item_kind == Kind::Text) {
            if (PyUnicode_Check(item.ptr()))
                return value_error("item " + std::to_string(i) + " is not valid text, " + got(item));
            return type_error("must be " + std::string(what) + ", but item " + std::to_string(i) +
                              " is not text, " + got(item));
        }
        // The first refused colour is explained as if passed alone, then prefixed with its index
        // counted from 0: ["red", -5] gives "item 1 must be a colour between 0 and ...".
        const Refusal why = explain_color(item);
        return {why.exception_type, "item " + std::to_string(i) + " " + why.message};
    }
    return type_error("must be " + std::string(what) + ", " + got(obj));
}

Refusal explain_points(py::handle obj) {
    const char* what = "a list of (x, y) points";
    PyObject* ptr = obj.ptr();
    if (PyList_Check(ptr) || PyTuple_Check(ptr)) {
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(ptr); ++i) {
            py::handle item = PySequence_Fast_GET_ITEM(ptr, i);
            // The same check the point list's caster applies to each item, so the item reported is
            // the first one that made loading fail.
            if (point_value(item.ptr())) continue;
            const bool pair = (PyList_Check(item.ptr()) || PyTuple_Check(item.ptr())) &&
                              PySequence_Fast_GET_SIZE(item.ptr()) == 2;
            if (!pair)
                return type_error("must be " + std::string(what) + ", but item " + std::to_string(i) +
                                  " is not a pair (x, y), " + got(item));
            // The item is a pair with at least one bad coordinate, and x is tested first. When
            // both are bad, only x is reported.
            for (Py_ssize_t k = 0; k < 2; ++k) {
                py::handle part = PySequence_Fast_GET_ITEM(item.ptr(), k);
                if (whole_number(part.ptr())) continue;
                const Refusal why = explain_whole(part, INT_MIN, INT_MAX);
                return {why.exception_type,
                        "item " + std::to_string(i) + (k == 0 ? " x " : " y ") + why.message};
            }
        }
    }
    return type_error("must be " + std::string(what) + ", " + got(obj));
}

}  // namespace

std::optional<vandrel::Point> point_value(PyObject* obj) {
    // The type is tested first because the size and item macros are valid only on a list or tuple.
    // Other sequences, a str of two characters included, are refused.
    if ((!PyList_Check(obj) && !PyTuple_Check(obj)) || PySequence_Fast_GET_SIZE(obj) != 2)
        return std::nullopt;
    const auto x = whole_number(PySequence_Fast_GET_ITEM(obj, 0));
    const auto y = whole_number(PySequence_Fast_GET_ITEM(obj, 1));
    if (!x || !y) return std::nullopt;
    return vandrel::Point{*x, *y};
}

namespace {

// vandrel._play.Rect, looked up at the first rectangle a call passes (the package is imported by
// then); null when it cannot be had.
PyObject* rect_class() {
    // The static runs the lookup once and keeps its result, null included, so a failed import is
    // not tried again. The class reference is never released, which keeps cls valid for later
    // calls.
    static PyObject* cls = [] {
        PyObject* module = PyImport_ImportModule("vandrel._play");
        PyObject* found = module ? PyObject_GetAttrString(module, "Rect") : nullptr;
        Py_XDECREF(module);
        if (!found) PyErr_Clear();
        return found;  // kept for the life of the process
    }();
    return cls;
}

constexpr const char* kRectParts[] = {"x", "y", "w", "h"};

// The four parts of a Rect or of a list or tuple of four, as new references; false for anything else.
bool rect_part_objects(PyObject* obj, PyObject* parts[4]) {
    if (PyList_Check(obj) || PyTuple_Check(obj)) {
        if (PySequence_Fast_GET_SIZE(obj) != 4) return false;
        for (int i = 0; i < 4; ++i) {
            parts[i] = PySequence_Fast_GET_ITEM(obj, i);
            // List and tuple items are borrowed, while attributes fetched below arrive as new
            // references. Taking a reference here lets callers release the parts the same way in
            // both cases.
            Py_INCREF(parts[i]);
        }
        return true;
    }
    PyObject* cls = rect_class();
    // PyObject_IsInstance answers -1 with an exception set when it fails, so anything but 1 counts
    // as "no" and the error is cleared.
    if (!cls || PyObject_IsInstance(obj, cls) != 1) {
        PyErr_Clear();
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        parts[i] = PyObject_GetAttrString(obj, kRectParts[i]);
        if (!parts[i]) {
            PyErr_Clear();
            // Only the parts fetched so far are released. After false the caller owns nothing and
            // must not touch the array.
            for (int k = 0; k < i; ++k) Py_DECREF(parts[k]);
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<RectParts> rect_value(PyObject* obj) {
    PyObject* parts[4];
    if (!rect_part_objects(obj, parts)) return std::nullopt;
    std::optional<int> values[4];
    // All four parts are converted before any is judged, so that every reference is released even
    // when an early part is bad.
    for (int i = 0; i < 4; ++i) {
        values[i] = whole_number(parts[i]);
        Py_DECREF(parts[i]);
    }
    if (!values[0] || !values[1] || !values[2] || !values[3]) return std::nullopt;
    return RectParts{*values[0], *values[1], *values[2], *values[3]};
}

// Integers take the exact path and floats the rounding one: 2.5 gives 3 and -2.5 gives -3. An
// integer outside int is refused at once and never retried as a float.
std::optional<int> whole_number(PyObject* obj) {
    if (auto exact = exact_integer(obj)) {
        if (*exact < INT_MIN || *exact > INT_MAX) return std::nullopt;
        return int(*exact);
    }
    if (auto d = float_like(obj)) return rounded(*d);
    return std::nullopt;
}

// An int is taken as it stands, alpha included: 0xFF0000 has alpha 0, while "#ff0000" is opaque. A
// plain float matches no branch and is refused, although floats are fine as parts of a tuple.
std::optional<Color> color_value(PyObject* obj) {
    if (auto exact = exact_integer(obj)) {
        // Tested in long long before narrowing; a cast to Color first would wrap -1 into opaque
        // white.
        if (*exact < 0 || *exact > 0xFFFFFFFFLL) return std::nullopt;
        return Color(*exact);
    }
    if (PyUnicode_Check(obj)) return by_name(obj, named_color);
    if (PyList_Check(obj) || PyTuple_Check(obj)) return parts_color(obj);
    return std::nullopt;
}

// Unlike whole_number this lets infinity and NaN through. An int too large for a double, such as
// 10**400, gives nothing.
std::optional<double> real_number(PyObject* obj) {
    if (PyLong_Check(obj)) {
        const double d = PyLong_AsDouble(obj);
        if (d == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            return std::nullopt;
        }
        return d;
    }
    if (auto d = float_like(obj)) return d;
    if (auto exact = exact_integer(obj)) return double(*exact);
    return std::nullopt;
}

// A str is looked up by name and everything else is read as a number, so 65.0 works as code 65.
// Beyond fitting an int, the code is not checked here.
std::optional<int> key_value(PyObject* obj) {
    return PyUnicode_Check(obj) ? by_name(obj, key_by_name) : whole_number(obj);
}

std::optional<int> button_value(PyObject* obj) {
    return PyUnicode_Check(obj) ? by_name(obj, button_by_name) : whole_number(obj);
}

std::optional<bool> truth_value(PyObject* obj) {
    if (obj == Py_True) return true;
    if (obj == Py_False || obj == Py_None) return false;
    // Numbers count by their truth value, as in the core (numpy's bool_ among them).
    PyNumberMethods* number = Py_TYPE(obj)->tp_as_number;
    // nb_bool is what separates numbers from containers: a list or dict has a length but no such
    // slot, so an empty list is refused and not read as False.
    if (!number || !number->nb_bool || PyUnicode_Check(obj)) return std::nullopt;
    const int truth = PyObject_IsTrue(obj);
    // __bool__ may raise, as it does for a numpy array of several elements. That counts as a
    // refusal.
    if (truth < 0) {
        PyErr_Clear();
        return std::nullopt;
    }
    return truth != 0;
}

std::string got(py::handle obj) {
    if (obj.is_none()) return "got None";
    std::string shown = py::repr(obj).cast<std::string>();
    // 57 characters kept plus the three dots make 60, the longest form shown.
    if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
    std::string type = Py_TYPE(obj.ptr())->tp_name;
    // The article follows the first letter of the type's name: "an int", "a str".
    const bool vowel = std::strchr("aeiouAEIOU", type[0]) != nullptr;
    return "got " + shown + " (" + (vowel ? "an " : "a ") + type + ")";
}

size_t edit_distance(const std::string& a, const std::string& b) {
    auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    };
    // One row of the usual edit distance table is enough: after pass i, row[j] is the distance
    // from the first i letters of a to the first j of b. It starts as the row for an empty a,
    // where reaching j letters takes j inserts.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is the next column's diagonal, so it must be saved before the line
            // below overwrites it.
            const size_t above = row[j];
            // The three choices are deleting a letter of a, inserting one of b, and replacing,
            // which is free when the letters match. "gray" to "grey" comes to 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

const std::vector<NamedColor>& color_names() {
    return kNamedColors;
}

namespace {

Refusal explain_rect(py::handle obj) {
    PyObject* parts[4];
    if (!rect_part_objects(obj.ptr(), parts))
        return type_error("must be a vd.Rect or four numbers (x, y, w, h) in a tuple or list, " + got(obj));
    // A null exception_type means that no bad part has been found yet.
    Refusal why{nullptr, ""};
    for (int i = 0; i < 4; ++i) {
        // Only the first bad part is explained, but the loop runs on because each of the four
        // references still has to be released.
        if (!why.exception_type && !whole_number(parts[i])) {
            const Refusal part = explain_whole(parts[i], INT_MIN, INT_MAX);
            why = {part.exception_type, std::string("part ") + kRectParts[i] + " " + part.message};
        }
        Py_DECREF(parts[i]);
    }
    // The parts are read afresh here, so a Rect attribute could answer differently than it did for
    // the caster. If all four now pass, the general message is used.
    return why.exception_type ? why : type_error("was not accepted, " + got(obj));
}

}  // namespace

// Each case matches the check that refused the object and relies on that refusal; none of them
// tests first whether the object would in fact be acceptable.
Refusal explain(Kind kind, py::handle obj) {
    switch (kind) {
        case Kind::Int:
            return explain_whole(obj, INT_MIN, INT_MAX);
        case Kind::Byte:
            return explain_whole(obj, 0, 255);
        case Kind::Color:
            return explain_color(obj);
        case Kind::Float:
            return type_error("must be a number, " + got(obj));
        case Kind::Bool:
            return type_error("must be True or False, " + got(obj));
        case Kind::Text:
            // The text caster takes any str that has a UTF-8 form, so a str refused by it can only
            // be one without, such as a lone surrogate.
            if (PyUnicode_Check(obj.ptr())) return value_error("is not valid text, " + got(obj));
            if (real_number(obj.ptr()))
                return type_error("must be text (a str), " + got(obj) +
                                  "; str(...) turns a number into text");
            return type_error("must be text (a str), " + got(obj));
        case Kind::TextList:
            return explain_list(obj, Kind::Text);
        case Kind::ColorList:
            return explain_list(obj, Kind::Color);
        case Kind::Key:
            return explain_input(obj, true);
        case Kind::Button:
            return explain_input(obj, false);
        case Kind::PointList:
            return explain_points(obj);
        case Kind::Rect:
            return explain_rect(obj);
    }
    // Reached only for a value outside the enumerators, since each case above returns.
    return type_error("was not accepted, " + got(obj));
}

}  // namespace friendly
