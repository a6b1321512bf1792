// How the vandrel package binds a method or function: one fast overload over the wide types, and
// a fallback overload taking anything, which only runs when the fast one refused its arguments and
// then raises an error naming the method, the argument, what it got and what it needs.
//
// Sections:
//   1. Game: the Python-facing object, which owns the engine until close()
//   2. Spec: the names, kinds and defaults of one method's parameters, and what it checks
//   3. def_method / def_function: the two overloads from one engine function
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "wide_types.h"

namespace friendly {

// ---- 1. Game -------------------------------------------------------------------------------------

struct Game {
    std::unique_ptr<Vandrel> engine = std::make_unique<Vandrel>();  // null after close()
    long long frame_limit = -1;   // VANDREL_MAX_FRAMES: updates before is_closed() turns True; -1 none
    long long frames_shown = 0;   // update() calls since construction
    std::string limit_shot;       // VANDREL_SCREENSHOT: where the last allowed frame is saved

    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void close();  // releases the engine as destruction does
};

// Games with an open window, oldest first; the crash screen uses the newest.
std::vector<Game*>& open_games();

// ---- 2. Spec -------------------------------------------------------------------------------------

// What a method needs before the engine may run it.
struct Needs {
    bool window = false;   // drawing, input, update: open() must have succeeded
    int sprite_arg = -1;   // index of a parameter that must name a live sprite
    int map_arg = -1;      // index of a parameter that must name a live tilemap
};
inline constexpr Needs kAnytime{};
inline constexpr Needs kWindow{true};
inline constexpr Needs sprite_at(int index, bool window = false) { return {window, index, -1}; }
inline constexpr Needs map_at(int index, bool window = false) { return {window, -1, index}; }

struct Param {
    std::string name;
    Kind kind;
    py::object default_value;  // null when required
    bool positional_only = false;
};

struct Spec {
    std::string name;            // as scripts call it
    std::vector<Param> params;   // without self
    Needs needs;
    bool is_method = true;
    std::string doc;             // text signature line(s), then the description
    bool overloaded = false;     // one of several fast overloads of the same name
};

// While an OverloadSet is alive, the methods defined are documented as overloads of one name;
// done() registers their common fallback, which explains against the overload the call looks
// meant for.
struct OverloadSet {
    explicit OverloadSet(py::class_<Game>& cls);
    const Spec& add(const Spec& spec);
    void done();

    py::class_<Game>& cls;
    std::vector<const Spec*> specs;
};

// True between an OverloadSet's construction and its done().
bool defining_overloads();

// Specs live as long as the module (the bound functions keep pointers to them).
Spec& new_spec();

// "fill_circle($self, /, cx, cy, r, color)\n--\n\n": help() and inspect.signature read it.
std::string text_signature(const Spec& spec);

// The fallback overload's body: finds the first argument that is wrong and raises for it.
[[noreturn]] void refuse(const Spec& spec, const py::args& args, const py::kwargs& kwargs);

// Raises RuntimeError when the Game was closed or when the method needs a window that is not open.
Vandrel& engine_for(Game& game, const Spec& spec);
// Raises ValueError when an id parameter names nothing.
void check_ids(const Vandrel& engine, const Spec& spec, const int* ints);

[[noreturn]] void raise(PyObject* type, const std::string& message);

// ---- 3. Definition -------------------------------------------------------------------------------

namespace detail {

template <typename T>
int as_int(const T& value) {
    if constexpr (std::is_same_v<T, WideInt>) {
        return value.value;
    } else {
        return 0;
    }
}

inline void add_extra(Spec& spec, std::vector<Kind>::const_iterator& kind, const py::arg& arg) {
    spec.params.push_back({arg.name, *kind++, py::object(), false});
}
inline void add_extra(Spec& spec, std::vector<Kind>::const_iterator& kind, const py::arg_v& arg) {
    spec.params.push_back({arg.name, *kind++, arg.value, false});
}
inline void add_extra(Spec& spec, std::vector<Kind>::const_iterator&, const py::pos_only&) {
    for (Param& param : spec.params) param.positional_only = true;
}

template <typename... P, typename... Extra>
Spec& make_spec(const char* name, Needs needs, bool is_method, const Extra&... extra) {
    Spec& spec = new_spec();
    spec.name = name;
    spec.needs = needs;
    spec.is_method = is_method;
    spec.overloaded = defining_overloads();
    const std::vector<Kind> kinds = {Wide<P>::kind...};
    auto kind = kinds.cbegin();
    (add_extra(spec, kind, extra), ...);
    (void)kind;  // methods without parameters
    spec.doc = text_signature(spec);
    return spec;
}

// Runs `call` on the engine once the Game is usable and the id parameters name something.
template <typename Call, typename... A>
decltype(auto) guarded(Game& game, const Spec& spec, Call&& call, const A&... args) {
    Vandrel& engine = engine_for(game, spec);
    if (spec.needs.sprite_arg >= 0 || spec.needs.map_arg >= 0) {
        const int ints[] = {as_int(args)..., 0};
        check_ids(engine, spec, ints);
    }
    return call(engine);
}

}  // namespace detail

using GameClass = py::class_<Game>;

// A method of the engine itself, called with the wide arguments narrowed back.
template <typename R, typename... P, typename... Extra>
const Spec& def_method(GameClass& cls, const char* name, Needs needs, R (Vandrel::*method)(P...),
                       const Extra&... extra) {
    const Spec& spec = detail::make_spec<P...>(name, needs, true, extra...);
    cls.def(
        name,
        [spec = &spec, method](Game& game, wide_t<P>... args) -> R {
            return detail::guarded(
                game, *spec, [&](Vandrel& engine) -> R { return (engine.*method)(args...); }, args...);
        },
        extra..., py::doc(spec.doc.c_str()));
    return spec;
}

template <typename R, typename... P, typename... Extra>
const Spec& def_method(GameClass& cls, const char* name, Needs needs, R (Vandrel::*method)(P...) const,
                       const Extra&... extra) {
    const Spec& spec = detail::make_spec<P...>(name, needs, true, extra...);
    cls.def(
        name,
        [spec = &spec, method](Game& game, wide_t<P>... args) -> R {
            return detail::guarded(
                game, *spec, [&](Vandrel& engine) -> R { return (engine.*method)(args...); }, args...);
        },
        extra..., py::doc(spec.doc.c_str()));
    return spec;
}

// A function over the engine (tuples, file checks, ...), run after the same checks.
template <typename R, typename... P, typename... Extra>
const Spec& def_method(GameClass& cls, const char* name, Needs needs, R (*function)(Vandrel&, const Spec&, P...),
                       const Extra&... extra) {
    const Spec& spec = detail::make_spec<P...>(name, needs, true, extra...);
    cls.def(
        name,
        [spec = &spec, function](Game& game, wide_t<P>... args) -> R {
            return detail::guarded(
                game, *spec, [&](Vandrel& engine) -> R { return function(engine, *spec, args...); }, args...);
        },
        extra..., py::doc(spec.doc.c_str()));
    return spec;
}

// A method of the Game (lifecycle, frame limit), which checks `needs` itself through engine_for.
template <typename R, typename... P, typename... Extra>
const Spec& def_method(GameClass& cls, const char* name, Needs needs, R (*function)(Game&, const Spec&, P...),
                       const Extra&... extra) {
    const Spec& spec = detail::make_spec<P...>(name, needs, true, extra...);
    cls.def(
        name, [spec = &spec, function](Game& game, wide_t<P>... args) -> R { return function(game, *spec, args...); },
        extra..., py::doc(spec.doc.c_str()));
    return spec;
}

// Registers the fallback of `name` once all its fast overloads are defined; `specs` lists them in
// the order they were defined.
void def_fallback(GameClass& cls, std::vector<const Spec*> specs);
void def_fallback(py::module_& m, std::vector<const Spec*> specs);

// A module-level function.
template <typename R, typename... P, typename... Extra>
const Spec& def_function(py::module_& m, const char* name, R (*function)(P...), const Extra&... extra) {
    const Spec& spec = detail::make_spec<P...>(name, kAnytime, false, extra...);
    m.def(
        name, [function](wide_t<P>... args) -> R { return function(args...); }, extra...,
        py::doc(spec.doc.c_str()));
    return spec;
}

// The usual case: one fast overload and its fallback.
template <typename... Args>
void method(GameClass& cls, const char* name, Args&&... args) {
    def_fallback(cls, {&def_method(cls, name, std::forward<Args>(args)...)});
}
template <typename... Args>
void function(py::module_& m, const char* name, Args&&... args) {
    def_fallback(m, {&def_function(m, name, std::forward<Args>(args)...)});
}

}  // namespace friendly
