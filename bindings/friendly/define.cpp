// The Game object's lifetime, the per-call checks and the fallback overloads' explanations.
#include "define.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace friendly {

namespace {

bool overloading = false;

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

bool accepts(Kind kind, py::handle value) {
    using py::detail::make_caster;
    switch (kind) {
        case Kind::Int:
            return make_caster<WideInt>().load(value, true);
        case Kind::Byte:
            return make_caster<WideByte>().load(value, true);
        case Kind::Color:
            return make_caster<WideColor>().load(value, true);
        case Kind::Float:
            return make_caster<WideFloat>().load(value, true);
        case Kind::Bool:
            return make_caster<WideBool>().load(value, true);
        case Kind::Text:
            return make_caster<WideText>().load(value, true);
        case Kind::TextList:
            return make_caster<WideTextList>().load(value, true);
        case Kind::ColorList:
            return make_caster<WideColorList>().load(value, true);
    }
    return false;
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
        const std::string& name = param.name;
        std::vector<size_t> row(name.size() + 1);
        for (size_t j = 0; j <= name.size(); ++j) row[j] = j;
        for (size_t i = 1; i <= wrong.size(); ++i) {
            size_t diagonal = row[0];
            row[0] = i;
            for (size_t j = 1; j <= name.size(); ++j) {
                const size_t above = row[j];
                const bool same = std::tolower(wrong[i - 1]) == std::tolower(name[j - 1]);
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
                diagonal = above;
            }
        }
        if (row[name.size()] < best_distance) best_distance = row[name.size()], best = name;
    }
    return best;
}

std::string plural(size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

}  // namespace

Game::Game() : frame_limit(frame_limit_from_environment()) {
    if (const char* shot = std::getenv("VANDREL_SCREENSHOT")) limit_shot = shot;
}

Game::~Game() { forget(this); }

void Game::close() {
    forget(this);
    engine.reset();
}

std::vector<Game*>& open_games() {
    static std::vector<Game*> games;
    return games;
}

OverloadSet::OverloadSet(py::class_<Game>& cls) : cls(cls) { overloading = true; }

const Spec& OverloadSet::add(const Spec& spec) {
    specs.push_back(&spec);
    return spec;
}

void OverloadSet::done() {
    overloading = false;
    def_fallback(cls, specs);
}

bool defining_overloads() { return overloading; }

Spec& new_spec() {
    // Never destroyed: the defaults are Python objects, which must not be released after the
    // interpreter has finalised.
    static auto* specs = new std::deque<Spec>();
    return specs->emplace_back();
}

std::string text_signature(const Spec& spec) {
    std::string text = spec.name + "(";
    bool first = true;
    auto separate = [&] {
        if (!first) text += ", ";
        first = false;
    };
    if (spec.is_method && !spec.overloaded) {
        separate();
        text += "$self";
    }
    bool slash_due = spec.is_method && !spec.overloaded;
    for (const Param& param : spec.params) {
        if (slash_due && !param.positional_only) {
            separate();
            text += "/";
            slash_due = false;
        }
        separate();
        text += param.name;
        if (param.default_value) text += "=" + default_text(param);
        if (param.positional_only) slash_due = true;
    }
    if (slash_due && !spec.params.empty()) {
        separate();
        text += "/";
    } else if (slash_due) {
        text += ", /";
    }
    text += ")";
    // Overloads have no single signature: their lines are joined into one docstring instead.
    return spec.overloaded ? text : text + "\n--\n\n";
}

void raise(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

Vandrel& engine_for(Game& game, const Spec& spec) {
    if (!game.engine)
        raise(PyExc_RuntimeError, spec.name + "(): this Vandrel was closed; make a new one with vd.Vandrel()");
    if (spec.needs.window && !game.engine->framebuffer)
        raise(PyExc_RuntimeError,
              spec.name + "(): there is no window yet; call open(width, height, title) first");
    return *game.engine;
}

void check_ids(const Vandrel& engine, const Spec& spec, const int* ints) {
    if (spec.needs.sprite_arg >= 0) {
        const int id = ints[spec.needs.sprite_arg];
        if (!engine.live_sprite(id))
            raise(PyExc_ValueError, spec.name + "(): argument '" + spec.params[spec.needs.sprite_arg].name +
                                        "' is " + std::to_string(id) +
                                        ", which names no sprite; sprite ids come from load_sprite() or "
                                        "create_sprite()");
    }
    if (spec.needs.map_arg >= 0) {
        const int id = ints[spec.needs.map_arg];
        if (!engine.live_tilemap(id))
            raise(PyExc_ValueError, spec.name + "(): argument '" + spec.params[spec.needs.map_arg].name +
                                        "' is " + std::to_string(id) +
                                        ", which names no tilemap; map ids come from create_tilemap() or "
                                        "load_tilemap()");
    }
}

void refuse(const Spec& spec, const py::args& args, const py::kwargs& kwargs) {
    const std::string name = spec.name + "()";
    const size_t count = spec.params.size();
    if (args.size() > count)
        raise(PyExc_TypeError, name + " takes " + plural(count, "argument") + " " + param_list(spec) + " but " +
                                   std::to_string(args.size()) + (args.size() == 1 ? " was" : " were") + " given");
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
            raise(PyExc_TypeError, name + " takes '" + key + "' by position only: write " + spec.name + "(value)");
        const size_t index = size_t(param - spec.params.begin());
        if (bound[index])
            raise(PyExc_TypeError, name + " got argument '" + key + "' twice, by position and by name");
        bound[index] = item.second;
    }
    for (size_t i = 0; i < count; ++i)
        if (!bound[i] && !spec.params[i].default_value)
            raise(PyExc_TypeError, name + " is missing argument '" + spec.params[i].name + "'; it needs " +
                                       param_list(spec));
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
            if (std::any_of(spec->params.begin(), spec->params.end(), [&](const Param& p) { return p.name == key; }))
                return *spec;
        }
    return *specs.front();
}

}  // namespace

void def_fallback(GameClass& cls, std::vector<const Spec*> specs) {
    cls.def(specs.front()->name.c_str(), [specs](py::handle, const py::args& args, const py::kwargs& kwargs) {
        refuse(meant(specs, args, kwargs), args, kwargs);
    });
}

void def_fallback(py::module_& m, std::vector<const Spec*> specs) {
    m.def(specs.front()->name.c_str(), [specs](const py::args& args, const py::kwargs& kwargs) {
        refuse(meant(specs, args, kwargs), args, kwargs);
    });
}

}  // namespace friendly
