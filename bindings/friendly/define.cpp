// The Game object's lifetime, the per-call checks and the fallback overloads' explanations.
#include "define.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "docs.h"

namespace friendly {

namespace {

int overloads_defined = -1;  // while an OverloadSet is open: how many of its overloads exist

// ---- Game ----------------------------------------------------------------------------------------

long long frame_limit_from_environment() {
    const char* text = std::getenv("VANDREL_MAX_FRAMES");
    if (!text || !*text) return -1;
    char* end = nullptr;
    const long long limit = std::strtoll(text, &end, 10);
    return (*end == '\0' && limit >= 0) ? limit : -1;
}

void forget(Game* game) {
    auto& games = open_games();
    games.erase(std::remove(games.begin(), games.end(), game), games.end());
}

// ---- Explanations --------------------------------------------------------------------------------

template <typename WideType>
bool loads(py::handle value) {
    return py::detail::make_caster<WideType>().load(value, true);
}

// The casters by Kind, in the enum's order.
constexpr bool (*kLoaders[])(py::handle) = {
    &loads<WideInt>,  &loads<WideByte>,     &loads<WideColor>,     &loads<WideFloat>,     &loads<WideBool>,
    &loads<WideText>, &loads<WideTextList>, &loads<WideColorList>, &loads<WidePointList>,
};
static_assert(std::size(kLoaders) == size_t(Kind::PointList) + 1, "one caster for every Kind");

bool accepts(Kind kind, py::handle value) {
    return kLoaders[size_t(kind)](value);
}

std::string param_list(const Spec& spec) {
    std::string names;
    for (const Param& param : spec.params) {
        if (!names.empty()) names += ", ";
        names += param.name;
    }
    return "(" + names + ")";
}

std::string default_text(const Param& param) {
    if (param.kind == Kind::Color) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", param.default_value.cast<Color>());
        return hex;
    }
    return py::repr(param.default_value).cast<std::string>();
}

std::string closest_name(const Spec& spec, const std::string& wrong) {
    // Suggest a parameter that differs by a letter or two, or only in case.
    std::string best;
    size_t best_distance = 3;
    for (const Param& param : spec.params) {
        const size_t distance = edit_distance(wrong, param.name);
        if (distance < best_distance) best_distance = distance, best = param.name;
    }
    return best;
}

std::string plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

Game::Game() : frame_limit(frame_limit_from_environment()) {
    if (const char* shot = std::getenv("VANDREL_SCREENSHOT")) limit_shot = shot;
}

Game::~Game() {
    forget(this);
}

void Game::close() {
    forget(this);
    engine.reset();
}

std::vector<Game*>& open_games() {
    static std::vector<Game*> games;
    return games;
}

OverloadSet::OverloadSet(py::class_<Game>& cls) : cls(cls) {
    overloads_defined = 0;
}

const Spec& OverloadSet::add(const Spec& spec) {
    specs.push_back(&spec);
    return spec;
}

void OverloadSet::done() {
    overloads_defined = -1;
    def_fallback(cls, specs);
}

int next_overload() {
    return overloads_defined < 0 ? -1 : overloads_defined++;
}

Spec& new_spec() {
    // Never destroyed: the defaults are Python objects, which must not be released after the
    // interpreter has finalised.
    static auto* specs = new std::deque<Spec>();
    return specs->emplace_back();
}

namespace {

// Where vandrel behaves differently from the core, its docstring says so after the core's text.
const std::pair<const char*, const char*> kDifferences[] = {
    {"open", "In vandrel, a failure raises RuntimeError with the reason instead of returning a code."},
    {"is_closed",
     "In vandrel, also True after close(), and after VANDREL_MAX_FRAMES updates when that is set."},
    {"update",
     "In vandrel, with VANDREL_MAX_FRAMES=N set, the N-th update ends the game (is_closed() turns "
     "True) and saves the frame to VANDREL_SCREENSHOT when that is set."},
    {"wait_frame", "In vandrel, it does not sleep while VANDREL_MAX_FRAMES is set."},
    {"screenshot", "In vandrel, a name ending in .png writes a PNG; any other name a BMP."},
    {"load_sprite", "In vandrel, a missing file raises FileNotFoundError, an unreadable one ValueError."},
    {"load_sprite_bmp", "In vandrel, a missing file raises FileNotFoundError, an unreadable one ValueError."},
    {"load_tilemap", "In vandrel, a missing file raises FileNotFoundError, an unreadable one ValueError."},
    {"play_wav", "In vandrel, a missing file raises FileNotFoundError, an unreadable one ValueError."},
    {"play_music", "In vandrel, a missing file raises FileNotFoundError, an unreadable one ValueError."},
    {"close",
     "Close the window and release everything the game holds, as dropping it would; later calls "
     "raise RuntimeError. A with block calls it at its end.\n\nExample: v.close()"},
    // vandrel's own overloaded methods: their description lives here, with their common fallback.
    {"camera",
     R"doc(Shift everything drawn from now on by (-x, -y): the world point (x, y) shows at the top-left
corner of the window. camera() with no arguments puts it back to (0, 0).

Draw the world with the camera set, then call camera() and draw the score and the buttons, which
then stay in place on the screen. Drawing under a camera gives exactly the pixels that drawing at
(x - camera_x, y - camera_y) gives without one, and is clipped as always. Widgets follow the camera
too, both their picture and where clicks hit them. get_pixel, set_clip, clear and screenshot work on
the window's own pixels and ignore it. The camera stays set from frame to frame until it is changed.
Each part must be between -1073741824 and 1073741824.

Example: v.camera(player_x - 160, 0); v.draw_tilemap(level, 0, 0); v.camera(); v.draw_text(4, 4, "Score", "white"))doc"},
};

}  // namespace

std::string described(const std::string& name) {
    const char* core_text = doc(name.c_str());
    std::string text = core_text ? core_text : "";
    for (const auto& [method, difference] : kDifferences) {
        if (name != method) continue;
        if (!text.empty()) text += "\n\n";
        text += difference;
    }
    return text;
}

namespace {

// "(self, cx: float | int, color: ColorLike = 0xFF000000)" for the typed line, or
// "(self, /, cx, color=0xFF000000)" for inspect.signature, which must not offer self=... .
std::string parameter_list(const Spec& spec, bool typed) {
    std::string text = "(";
    auto add = [&text](const std::string& part) { text += (text.size() > 1 ? ", " : "") + part; };
    if (spec.is_method) add("self");
    bool slash_due = spec.is_method && !typed;
    for (const Param& param : spec.params) {
        if (slash_due && !param.positional_only) add("/");
        slash_due = param.positional_only;
        const std::string value = param.default_value ? default_text(param) : "";
        if (typed)
            add(param.name + ": " + param.type + (value.empty() ? "" : " = " + value));
        else
            add(param.name + (value.empty() ? "" : "=" + value));
    }
    if (slash_due) add("/");
    return text + ")";
}

}  // namespace

std::string signature_doc(const Spec& spec) {
    const std::string typed = spec.name + parameter_list(spec, true) + " -> " + spec.result;
    if (spec.overload > 0) return typed;
    // pybind11 joins the typed lines of overloads into one docstring; the first carries the text
    // signature that all of them share, as the core's overloads have it.
    if (spec.overload == 0) return spec.name + "(self, /, *args, **kwargs)\n--\n\n" + typed;
    return spec.name + parameter_list(spec, false) + "\n--\n\n" + typed + "\n\n" + spec.description;
}

std::string returned_type(const char* caster_name) {
    // io_name writes "@argument type@result type@"; a result shows the second.
    std::string text = caster_name, out;
    for (size_t at = 0; at < text.size();) {
        if (text[at] != '@') {
            out += text[at++];
            continue;
        }
        const size_t middle = text.find('@', at + 1), end = text.find('@', middle + 1);
        out += text.substr(middle + 1, end - middle - 1);
        at = end + 1;
    }
    return out;
}

void raise(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

Vandrel& engine_for(Game& game, const Spec& spec) {
    if (!game.engine)
        raise(PyExc_RuntimeError,
              spec.name + "(): this Vandrel was closed; make a new one with vd.Vandrel()");
    if (spec.needs.window && !game.engine->framebuffer)
        raise(PyExc_RuntimeError,
              spec.name + "(): there is no window yet; call open(width, height, title) first");
    return *game.engine;
}

namespace {

// Raises ValueError unless parameter `index` names something live; `what` and `makers` complete
// "which names no sprite; sprite ids come from load_sprite() or create_sprite()".
void check_id(const Spec& spec, int index, int id, bool live, const char* what, const char* prefix,
              const char* makers) {
    if (!live)
        raise(PyExc_ValueError, spec.name + "(): argument '" + spec.params[size_t(index)].name + "' is " +
                                    std::to_string(id) + ", which names no " + what + "; " + prefix +
                                    " ids come from " + makers);
}

}  // namespace

void check_ids(const Vandrel& engine, const Spec& spec, const int* ints) {
    if (const int at = spec.needs.sprite_arg; at >= 0)
        check_id(spec, at, ints[at], engine.live_sprite(ints[at]) != nullptr, "sprite", "sprite",
                 "load_sprite() or create_sprite()");
    if (const int at = spec.needs.map_arg; at >= 0)
        check_id(spec, at, ints[at], engine.live_tilemap(ints[at]) != nullptr, "tilemap", "map",
                 "create_tilemap() or load_tilemap()");
}

void refuse(const Spec& spec, const py::args& args, const py::kwargs& kwargs) {
    const std::string name = spec.name + "()";
    const size_t count = spec.params.size();
    if (args.size() > count)
        raise(PyExc_TypeError, name + " takes " + plural(count, "argument") + " " + param_list(spec) +
                                   " but " + std::to_string(args.size()) +
                                   (args.size() == 1 ? " was" : " were") + " given");
    std::vector<py::handle> bound(count);
    for (size_t i = 0; i < args.size(); ++i) bound[i] = args[i];
    for (auto item : kwargs) {
        const std::string key = py::str(item.first);
        auto param = std::find_if(spec.params.begin(), spec.params.end(),
                                  [&](const Param& p) { return p.name == key; });
        if (param == spec.params.end()) {
            std::string message = name + " has no argument called '" + key + "'";
            const std::string near = closest_name(spec, key);
            if (!near.empty()) message += "; did you mean '" + near + "'?";
            raise(PyExc_TypeError, message + " Its arguments are " + param_list(spec));
        }
        if (param->positional_only)
            raise(PyExc_TypeError,
                  name + " takes '" + key + "' by position only: write " + spec.name + "(value)");
        const size_t index = size_t(param - spec.params.begin());
        if (bound[index])
            raise(PyExc_TypeError, name + " got argument '" + key + "' twice, by position and by name");
        bound[index] = item.second;
    }
    for (size_t i = 0; i < count; ++i)
        if (!bound[i] && !spec.params[i].default_value)
            raise(PyExc_TypeError,
                  name + " is missing argument '" + spec.params[i].name + "'; it needs " + param_list(spec));
    for (size_t i = 0; i < count; ++i) {
        if (!bound[i] || accepts(spec.params[i].kind, bound[i])) continue;
        const Refusal why = explain(spec.params[i].kind, bound[i]);
        raise(why.exception_type, name + ": argument '" + spec.params[i].name + "' " + why.message);
    }
    raise(PyExc_TypeError, name + " cannot be called with these arguments; it needs " + param_list(spec));
}

namespace {

// Of several overloads, the one a call means: the one whose parameter count it matches, or the one
// with a parameter it names, or the first.
const Spec& meant(const std::vector<const Spec*>& specs, const py::args& args, const py::kwargs& kwargs) {
    const size_t given = args.size() + kwargs.size();
    for (const Spec* spec : specs)
        if (spec->params.size() == given) {
            bool names_fit = true;
            for (auto item : kwargs) {
                const std::string key = py::str(item.first);
                names_fit = names_fit && std::any_of(spec->params.begin(), spec->params.end(),
                                                     [&](const Param& p) { return p.name == key; });
            }
            if (names_fit) return *spec;
        }
    for (const Spec* spec : specs)
        for (auto item : kwargs) {
            const std::string key = py::str(item.first);
            if (std::any_of(spec->params.begin(), spec->params.end(),
                            [&](const Param& p) { return p.name == key; }))
                return *spec;
        }
    return *specs.front();
}

}  // namespace

void def_fallback(GameClass& cls, std::vector<const Spec*> specs) {
    // pybind11 joins the overloads' docstrings with line breaks: the signature lines, then this.
    const std::string doc = specs.size() > 1 ? "\n" + described(specs.front()->name) : "";
    cls.def(
        specs.front()->name.c_str(),
        [specs](py::handle, const py::args& args, const py::kwargs& kwargs) {
            refuse(meant(specs, args, kwargs), args, kwargs);
        },
        py::doc(doc.c_str()));
}

void def_fallback(py::module_& m, std::vector<const Spec*> specs) {
    m.def(specs.front()->name.c_str(), [specs](const py::args& args, const py::kwargs& kwargs) {
        refuse(meant(specs, args, kwargs), args, kwargs);
    });
}

}  // namespace friendly
