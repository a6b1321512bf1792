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
    long long frame_limit = -1;         // VANDREL_MAX_FRAMES: updates before is_closed() turns True; -1 none
    long long frames_shown = 0;         // update() calls since construction
    std::string limit_shot;             // VANDREL_SCREENSHOT: where the last allowed frame is saved
    std::vector<uint8_t> sprite_notes;  // by sprite id: SpriteNote bits, what its pixels need hinted

    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void close();  // releases the engine as destruction does
};

// Games with an open window, oldest first; the crash screen uses the newest.
std::vector<Game*>& open_games();

// What is known of one sprite's pixels, for the hints about drawing flags (hints.cpp). The bits
// that say which flag its pixels need are the flags' own values.
enum SpriteNote : uint8_t {
    kScanned = 1,        // the need bits describe its current pixels
    kNeedsColorKey = 4,  // some pixel equals its colour key, and the hint was not given yet
    kNeedsAlpha = 8,     // some pixel has alpha below 255, and the hint was not given yet
    kSaidColorKey = 16,  // the SPRITE_COLORKEY hint was given
    kSaidAlpha = 32,     // the SPRITE_ALPHA hint was given
};
inline constexpr uint8_t kNeeds = kNeedsColorKey | kNeedsAlpha;

// A sprite was drawn with `flags` (0 for the methods without them); `method` names the call. Once
// the sprite's pixels are known, a draw that needs no hint costs one byte test.
void sprite_drawn_slow(Game& game, const Vandrel& engine, int id, int flags, const char* method);
inline void sprite_drawn(Game& game, const Vandrel& engine, int id, int flags, const char* method) {
    const auto& notes = game.sprite_notes;
    if (size_t(id) < notes.size()) {
        const uint8_t note = notes[size_t(id)];
        if ((note & kScanned) && !(note & kNeeds & ~flags)) return;
    }
    sprite_drawn_slow(game, engine, id, flags, method);
}

// ---- 2. Spec -------------------------------------------------------------------------------------

// What a method needs before the engine may run it.
struct Needs {
    bool window = false;   // drawing, input, update: open() must have succeeded
    int sprite_arg = -1;   // index of a parameter that must name a live sprite
    int map_arg = -1;      // index of a parameter that must name a live tilemap
    int drawn_flags = -2;  // a sprite drawing: index of its flags parameter, -1 without one; -2 none
};
inline constexpr Needs kAnytime{false, -1, -1, -2};
inline constexpr Needs kWindow{true, -1, -1, -2};
inline constexpr Needs sprite_at(int index, bool window = false) {
    return {window, index, -1, -2};
}
inline constexpr Needs map_at(int index, bool window = false) {
    return {window, -1, index, -2};
}
// Draws the sprite named by its first parameter, with the flags at `flags_index` (-1: none).
inline constexpr Needs sprite_drawing(int flags_index) {
    return {true, 0, -1, flags_index};
}

struct Param {
    std::string name;
    Kind kind;
    const char* type;          // as the docstring and the stub show it: "float | int", "ColorLike"
    py::object default_value;  // null when required
    bool positional_only = false;
};

struct Spec {
    std::string name;           // as scripts call it
    std::vector<Param> params;  // without self
    Needs needs;
    bool is_method = true;
    std::string result;        // the returned type as the stub shows it: "None", "tuple[bool, int]"
    std::string description;   // what it does, for help()
    std::string doc;           // text signature, typed signature line, then the description
    int overload = -1;         // its index among several fast overloads of the same name; -1: none
    unsigned nul_refused = 0;  // bit i: parameter i names a file, key or value, so a NUL is refused
};

// While an OverloadSet is alive, the methods defined are documented as overloads of one name;
// done() registers their common fallback, which explains against the overload the call looks
// meant for.
struct OverloadSet {
    explicit OverloadSet(py::class_<Game>& cls);
    explicit OverloadSet(py::module_& m);  // module-level functions
    const Spec& add(const Spec& spec);
    void done();

    py::class_<Game>* cls = nullptr;
    py::module_* module = nullptr;
    std::vector<const Spec*> specs;
};

// Between an OverloadSet's construction and its done(), the index of the next overload defined;
// -1 otherwise.
int next_overload();

// Specs live as long as the module (the bound functions keep pointers to them).
Spec& new_spec();

// The core's docstring of `name` with what vandrel does differently added, or "" when it has none.
std::string described(const std::string& name);

// "fill_circle(self, /, cx, cy, r, color)\n--\n\n", which inspect.signature reads, then the typed
// line "fill_circle(self, cx: float | int, ...) -> None" that help() shows and the stub is made from,
// then the description. An overload has only its typed line (its fallback carries the description).
std::string signature_doc(const Spec& spec);

// The type a pybind11 caster name stands for when a value is returned: "int" out of the
// "@typing.SupportsInt | typing.SupportsIndex@int@" that pybind11 writes for an argument or a result.
std::string returned_type(const char* caster_name);

// The fallback overload's body: finds the first argument that is wrong and raises for it.
[[noreturn]] void refuse(const Spec& spec, const py::args& args, const py::kwargs& kwargs);

// Raises RuntimeError when the Game was closed or when the method needs a window that is not open.
Vandrel& engine_for(Game& game, const Spec& spec);
// Raises ValueError when an id parameter names nothing.
void check_ids(const Vandrel& engine, const Spec& spec, const int* ints);
// Which parameters may not hold a NUL byte: file names, font names and save keys and values,
// which a NUL would silently cut ("other.sav\0junk" would name other.sav).
unsigned nul_refused_params(const Spec& spec);
// Raises ValueError naming parameter `index`, which holds a NUL.
[[noreturn]] void refuse_nul(const Spec& spec, size_t index);

[[noreturn]] void raise(PyObject* type, const std::string& message);

// ---- 3. Definition -------------------------------------------------------------------------------

using GameClass = py::class_<Game>;

namespace detail {

template <typename T>
int as_int(const T& value) {
    if constexpr (std::is_same_v<T, WideInt>) {
        return value.value;
    } else {
        return 0;
    }
}

// What a parameter accepts, and the name its caster gives that type.
struct Accepts {
    Kind kind;
    const char* type;
};
template <typename P>
constexpr Accepts accepts_of() {
    return {Wide<P>::kind, py::detail::make_caster<wide_t<P>>::name.text};
}

using AcceptsIt = std::vector<Accepts>::const_iterator;
inline void add_extra(Spec& spec, AcceptsIt& next, const py::arg& arg) {
    spec.params.push_back({arg.name, next->kind, next->type, py::object(), false});
    ++next;
}
inline void add_extra(Spec& spec, AcceptsIt& next, const py::arg_v& arg) {
    spec.params.push_back({arg.name, next->kind, next->type, arg.value, false});
    ++next;
}
inline void add_extra(Spec& spec, AcceptsIt&, const char* description) {
    spec.description = description;
}
inline void add_extra(Spec& spec, AcceptsIt&, const py::pos_only&) {
    for (Param& param : spec.params) param.positional_only = true;
}

template <typename R, typename... P, typename... Extra>
Spec& make_spec(const char* name, Needs needs, bool is_method, const Extra&... extra) {
    Spec& spec = new_spec();
    spec.name = name;
    spec.needs = needs;
    spec.is_method = is_method;
    spec.overload = next_overload();
    using Result = std::conditional_t<std::is_void_v<R>, py::detail::void_type, R>;  // as pybind11 names it
    spec.result = returned_type(py::detail::make_caster<Result>::name.text);
    const std::vector<Accepts> accepted = {accepts_of<P>()...};
    auto next = accepted.cbegin();
    (add_extra(spec, next, extra), ...);
    (void)next;  // methods without parameters
    // Overloads share one description, which their fallback carries after all signature lines.
    if (spec.description.empty() && spec.overload < 0) spec.description = described(name);
    spec.doc = signature_doc(spec);
    spec.nul_refused = nul_refused_params(spec);
    return spec;
}

template <typename... A>
void check_nul(const Spec& spec, const A&... args) {
    if (spec.nul_refused == 0) return;
    size_t index = 0;
    auto check = [&](const auto& arg) {
        if constexpr (std::is_same_v<std::decay_t<decltype(arg)>, WideText>) {
            if ((spec.nul_refused >> index & 1u) && arg.holds_nul()) refuse_nul(spec, index);
        }
        ++index;
    };
    (check(args), ...);
    (void)check;  // functions without parameters
}

// Runs `call` on the engine once the Game is usable and the id parameters name something.
template <typename Call, typename... A>
decltype(auto) guarded(Game& game, const Spec& spec, Call&& call, const A&... args) {
    Vandrel& engine = engine_for(game, spec);
    if (spec.needs.sprite_arg >= 0 || spec.needs.map_arg >= 0) {
        const int ints[] = {as_int(args)..., 0};
        check_ids(engine, spec, ints);
        if (spec.needs.drawn_flags >= -1)
            sprite_drawn(game, engine, ints[0], spec.needs.drawn_flags < 0 ? 0 : ints[spec.needs.drawn_flags],
                         spec.name.c_str());
    }
    return call(engine);
}

// One fast overload over the engine: `invoke(game, engine, spec, args...)` runs after the checks. The
// closure stays within pybind11's inline capture space (a spec pointer and a member pointer).
template <typename R, typename... P, typename Invoke, typename... Extra>
const Spec& def_engine(GameClass& cls, const char* name, Needs needs, Invoke invoke, const Extra&... extra) {
    const Spec& spec = make_spec<R, P...>(name, needs, true, extra...);
    cls.def(
        name,
        [spec = &spec, invoke](Game& game, wide_t<P>... args) -> R {
            check_nul(*spec, args...);
            return guarded(
                game, *spec, [&](Vandrel& engine) -> R { return invoke(game, engine, *spec, args...); },
                args...);
        },
        extra..., py::doc(spec.doc.c_str()));
    return spec;
}

}  // namespace detail

namespace detail {

// A method of the engine itself, const or not, called with the wide arguments narrowed back.
template <typename R, typename... P, typename Member, typename... Extra>
const Spec& def_member(GameClass& cls, const char* name, Needs needs, Member method, const Extra&... extra) {
    return def_engine<R, P...>(
        cls, name, needs,
        [method](Game&, Vandrel& engine, const Spec&, const wide_t<P>&... args) -> R {
            return (engine.*method)(args...);
        },
        extra...);
}

}  // namespace detail

template <typename R, typename... P, typename... Extra>
const Spec& def_method(GameClass& cls, const char* name, Needs needs, R (Vandrel::*method)(P...),
                       const Extra&... extra) {
    return detail::def_member<R, P...>(cls, name, needs, method, extra...);
}
template <typename R, typename... P, typename... Extra>
const Spec& def_method(GameClass& cls, const char* name, Needs needs, R (Vandrel::*method)(P...) const,
                       const Extra&... extra) {
    return detail::def_member<R, P...>(cls, name, needs, method, extra...);
}

// A function over the engine (tuples, file checks, ...), run after the same checks.
template <typename R, typename... P, typename... Extra>
const Spec& def_method(GameClass& cls, const char* name, Needs needs,
                       R (*function)(Vandrel&, const Spec&, P...), const Extra&... extra) {
    return detail::def_engine<R, P...>(
        cls, name, needs,
        [function](Game&, Vandrel& engine, const Spec& spec, const wide_t<P>&... args) -> R {
            return function(engine, spec, args...);
        },
        extra...);
}

// A function over the engine that also keeps what the Game knows (the sprite notes) up to date.
template <typename R, typename... P, typename... Extra>
const Spec& def_method(GameClass& cls, const char* name, Needs needs,
                       R (*function)(Game&, Vandrel&, const Spec&, P...), const Extra&... extra) {
    return detail::def_engine<R, P...>(
        cls, name, needs,
        [function](Game& game, Vandrel& engine, const Spec& spec, const wide_t<P>&... args) -> R {
            return function(game, engine, spec, args...);
        },
        extra...);
}

// A method of the Game (lifecycle, frame limit), which checks `needs` itself through engine_for.
template <typename R, typename... P, typename... Extra>
const Spec& def_method(GameClass& cls, const char* name, Needs needs, R (*function)(Game&, const Spec&, P...),
                       const Extra&... extra) {
    const Spec& spec = detail::make_spec<R, P...>(name, needs, true, extra...);
    cls.def(
        name,
        [spec = &spec, function](Game& game, wide_t<P>... args) -> R {
            return function(game, *spec, args...);
        },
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
    const Spec& spec = detail::make_spec<R, P...>(name, kAnytime, false, extra...);
    m.def(
        name,
        [spec = &spec, function](wide_t<P>... args) -> R {
            detail::check_nul(*spec, args...);
            return function(args...);
        },
        extra..., py::doc(spec.doc.c_str()));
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
