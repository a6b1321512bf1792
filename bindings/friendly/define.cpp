// The Game object's lifetime, the per-call checks and the fallback overloads' explanations.
#include "define.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "docs.h"
#include "hints.h"

namespace friendly {

namespace {

// Builds the docstrings of the bound methods from their Specs, guards calls before they reach the
// engine, and turns refused calls into Python errors that name the wrong argument. An OverloadSet
// sets this counter to 0, the methods defined next take their index from it, and done() sets it
// back before it registers the fallback. When a fallback runs, meant() picks the Spec to explain
// against and refuse() binds the arguments to it step by step until one step raises. The list of
// open games is shared too: close() and the destructor both take their game out of it.
int overloads_defined = -1;  // while an OverloadSet is open: how many of its overloads exist

// ---- Game ----------------------------------------------------------------------------------------

long long frame_limit_from_environment() {
    // An empty value must be caught here: strtoll would return 0 for it with end at the NUL, which
    // would pass below as a limit of 0 updates.
    const char* text = std::getenv("VANDREL_MAX_FRAMES");
    if (!text || !*text) return -1;
    char* end = nullptr;
    const long long limit = std::strtoll(text, &end, 10);
    // The whole text must be a number: "600" gives 600, while "600x" stops at the x and "-5" is
    // negative, so both mean no limit.
    return (*end == '\0' && limit >= 0) ? limit : -1;
}

// Runs from close() and again from the destructor. The window is noted as closed only when the
// game was still in the list, so the second run changes nothing, and neither does a game that was
// not listed.
void forget(Game* game) {
    auto& games = open_games();
    const auto kept_end = std::remove(games.begin(), games.end(), game);
    if (kept_end != games.end()) note_window_closed();
    games.erase(kept_end, games.end());
}

// ---- Explanations --------------------------------------------------------------------------------

template <typename WideType>
bool loads(py::handle value) {
    // Conversion is allowed, and the converted value is dropped with the temporary caster: only
    // whether it loads matters.
    return py::detail::make_caster<WideType>().load(value, true);
}

// The casters by Kind, in the enum's order.
constexpr bool (*kLoaders[])(py::handle) = {
    &loads<WideInt>,  &loads<WideByte>,   &loads<WideColor>,     &loads<WideFloat>,
    &loads<WideBool>, &loads<WideText>,   &loads<WideTextList>,  &loads<WideColorList>,
    &loads<WideKey>,  &loads<WideButton>, &loads<WidePointList>, &loads<WideRect>,
};
// This checks the number of entries, not their order, and counts on Rect being the last Kind. Two
// swapped entries would compile and test values against the wrong type.
static_assert(std::size(kLoaders) == size_t(Kind::Rect) + 1, "one caster for every Kind");

// Lets the fallback judge a value by the wide casters, picked at run time by the Kind stored in
// the Spec.
bool accepts(Kind kind, py::handle value) {
    return kLoaders[size_t(kind)](value);
}

// Writes a default as it should appear in signatures and usage lines. A colour becomes eight hex
// digits, so opaque black reads 0xFF000000 rather than 4278190080.
std::string default_text(const Param& param) {
    if (param.kind == Kind::Color) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", param.default_value.cast<Color>());
        return hex;
    }
    // repr keeps the quotes around a text default, so that it reads as Python source.
    return py::repr(param.default_value).cast<std::string>();
}

std::string closest_name(const Spec& spec, const std::string& wrong) {
    // Suggest a parameter that differs by a letter or two, or only in case.
    std::string best;
    // One more than the largest distance accepted: with the strict comparison below, only 0, 1 and
    // 2 qualify. On a tie the earlier parameter stays, and an empty result means that nothing is
    // near enough to suggest.
    size_t best_distance = 3;
    for (const Param& param : spec.params) {
        const size_t distance = edit_distance(wrong, param.name);
        if (distance < best_distance) best_distance = distance, best = param.name;
    }
    return best;
}

// Only 1 takes the bare word: "1 argument", but "0 arguments" and "3 arguments".
std::string plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

Game::Game() : frame_limit(frame_limit_from_environment()) {
    // A std::string cannot be assigned a null pointer, so an unset variable leaves limit_shot
    // empty.
    if (const char* shot = std::getenv("VANDREL_SCREENSHOT")) limit_shot = shot;
}

// The body runs before the members are destroyed, so the list drops its pointer while the engine
// still exists.
Game::~Game() {
    forget(this);
}

// The game leaves the list before its engine goes, so the list holds no game whose engine was
// released here. A second close() finds nothing to remove and resets a null pointer, which does
// nothing. From then on engine_for() refuses calls.
void Game::close() {
    forget(this);
    engine.reset();
}

// Returned by reference, so callers change the one list, which is made on first use. The pointers
// do not own their games, which is why a game has to take itself out before it dies.
std::vector<Game*>& open_games() {
    static std::vector<Game*> games;
    return games;
}

// Opens the numbering: the methods defined from here on get overload 0, 1 and so on. The counter
// is shared by the class and module forms, so one set must be done() before another is opened.
OverloadSet::OverloadSet(py::class_<Game>& cls) : cls(&cls) {
    overloads_defined = 0;
}

OverloadSet::OverloadSet(py::module_& m) : module(&m) {
    overloads_defined = 0;
}

// Keeps a pointer, so the Spec must outlive the set and the fallback made from it; those from
// new_spec() do. The order of the calls matters, since meant() prefers earlier entries and falls
// back on the first.
const Spec& OverloadSet::add(const Spec& spec) {
    specs.push_back(&spec);
    return spec;
}

// Must run after the last fast overload of the name: the fallback takes any arguments, so
// registered earlier it would catch calls meant for the overloads after it.
void OverloadSet::done() {
    // Closes the numbering, so that methods defined later count as single ones and carry their own
    // description.
    overloads_defined = -1;
    if (cls) {
        def_fallback(*cls, specs);
    } else {
        def_fallback(*module, specs);
    }
}

// Each call while a set is open uses up an index: the first gets 0, the next 1. With no set open
// the counter stays at -1.
int next_overload() {
    return overloads_defined < 0 ? -1 : overloads_defined++;
}

Spec& new_spec() {
    // Never destroyed: the defaults are Python objects, which must not be released after the
    // interpreter has finalised.
    static auto* specs = new std::deque<Spec>();
    // A deque does not move its elements when it grows at the end, so the pointers held by the
    // bound functions stay valid as more Specs are added.
    return specs->emplace_back();
}

namespace {

// Where vandrel behaves differently from the core, its docstring says so after the core's text.
const std::pair<const char*, const char*> kDifferences[] = {
    {"open",
     "In vandrel, a failure raises RuntimeError with the reason instead of returning a code, and so does "
     "a machine without a display when SDL_VIDEODRIVER is not set (SDL would run the game in an invisible "
     "window); SDL_VIDEODRIVER=dummy runs a game without a window. SIGTERM ends the program as it ends "
     "any other (SDL does not turn it into a quit event)."},
    {"update",
     "In vandrel, a window that goes three seconds without update() gets one line on stderr saying that it "
     "only shows what update() presents, and a script that opened a window and ends without ever calling "
     "update() gets one line saying so."},
    {"is_closed",
     "In vandrel, also True after close(), and after VANDREL_MAX_FRAMES updates when that is set."},
    {"update",
     "In vandrel, with VANDREL_MAX_FRAMES=N set, the N-th update ends the game (is_closed() turns "
     "True) and saves the frame to VANDREL_SCREENSHOT when that is set."},
    {"wait_frame",
     "In vandrel, it does not sleep while VANDREL_MAX_FRAMES is set and the game has no window to see "
     "(SDL_VIDEODRIVER=dummy or offscreen), and the game's other Python threads run while it sleeps."},
    {"screenshot",
     "In vandrel, a name ending in .png writes a PNG; any other name a BMP. A file that cannot be "
     "written raises OSError naming it and the reason."},
    {"load_sprite", "In vandrel, a missing file raises FileNotFoundError, an unreadable one ValueError."},
    {"load_sprite_bmp", "In vandrel, a missing file raises FileNotFoundError, an unreadable one ValueError."},
    {"load_tilemap",
     "In vandrel, a missing file raises FileNotFoundError, an unreadable one ValueError, and a file whose "
     "rows disagree with its header (how many rows, how many tiles in each) ValueError naming the line."},
    {"play_wav",
     "In vandrel, a missing file raises FileNotFoundError, an unreadable one ValueError. Without a sound "
     "device, one line says why and sounds are silent; the device is tried again at most every few "
     "seconds."},
    {"play_music",
     "In vandrel, a missing file raises FileNotFoundError, an unreadable one ValueError, and so does a kind "
     "of music this build has no decoder for (MIDI in the browser, for one)."},
    {"set_music_volume",
     "Set the volume of the music to 0..1000 (values outside are clamped) and return it.\n\n1000 (the "
     "start value) is full volume and 0 silent; it stays for the pieces played later. It does not "
     "change beeps and WAV sounds, and set_master_volume does not change the music.\n\nExample: "
     "v.set_music_volume(400)"},
    {"get_music_volume", "Return the volume of the music, 0 to 1000."},
    {"pause_music",
     "Pause the music where it is; resume_music() goes on from there. Nothing happens when no music "
     "is playing.\n\nExample: if v.is_key_pressed(ord(\"P\")): v.pause_music()"},
    {"resume_music",
     "Go on with the music from where pause_music() stopped it. Nothing happens when it is not "
     "paused."},
    {"is_music_paused",
     "Return True while the music is paused by pause_music().\n\nPaused music still counts as "
     "playing: is_music_playing() stays True, so a playlist does not skip to the next piece."},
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

// Paragraphs shared by several names: rows and columns come in three orders, and every place that
// takes them says so; key, button, sprite and sound notes.
struct SharedNote {
    const char* text;
    std::vector<const char*> names;
};
// A name may stand in several notes and gets them in table order: draw_sprite_scaled gets the
// paragraph on flags, then the one on rectangles.
const SharedNote kSharedNotes[] = {
    {"Note: rows and columns come in different orders. create_tilemap(cols, rows, tile_size, tileset_id) "
     "takes columns first; a tilemap file's header line is tile size, rows, columns (\"16 15 20\" is 15 "
     "rows of 20); draw_grid(x, y, rows, cols, ...) and fill_cell(grid_x, grid_y, row, col, ...) take rows "
     "first.",
     {"create_tilemap", "save_tilemap", "load_tilemap", "draw_grid", "fill_cell"}},
    {"In vandrel, the key may also be given by name: \"space\", \"a\", \"f1\", \"escape\", \"KEY_UP\" (a "
     "KEY_* "
     "name with or without the prefix, any case); an unknown name raises ValueError with the nearest one.",
     {"is_key_down", "is_key_pressed", "is_key_released"}},
    {"In vandrel, the button may also be given by name: \"left\", \"right\", \"middle\" (any case, "
     "MOUSE_ prefix allowed).",
     {"is_mouse_down", "is_mouse_pressed", "is_mouse_released"}},
    {"In vandrel, drawing a sprite that has transparent pixels without SPRITE_ALPHA, or pixels of its "
     "colour key without SPRITE_COLORKEY, prints a one-time hint naming the flag.",
     {"draw_sprite", "draw_sprite_ex", "draw_sprite_region", "draw_sprite_region_ex", "draw_sprite_scaled",
      "draw_sprite_rotated", "draw_sprite_frame", "draw_sprite_frame_scaled", "draw_sprite_frame_rotated"}},
    {"In vandrel, one vd.Rect, or a tuple or list of four numbers (x, y, w, h), may stand for a "
     "rectangle's four numbers, its floats rounded like any coordinate: v.fill_rect(player, \"red\"), "
     "v.set_clip(v.get_clip()), vd.rect_overlap(player, coin), vd.point_in_rect(mx, my, button).",
     {"set_clip", "draw_rect", "fill_rect", "rect_overlap", "point_in_rect", "draw_sprite_scaled", "button",
      "toggle_button", "progress_bar", "label", "image_button", "list_box", "tab_panel"}},
    {"In vandrel, without a sound device one line says why and sounds are silent; the device is tried "
     "again at most every few seconds.",
     {"play_beep", "play_music"}},
};

}  // namespace

// Joins the core's text, the differences and the shared notes, in that order. A name found in none
// of them gives an empty string.
std::string described(const std::string& name) {
    // A null result means that the core has no text for this name, as for methods that only the
    // tables describe.
    const char* core_text = doc(name.c_str());
    std::string text = core_text ? core_text : "";
    auto add = [&text](const char* paragraph) {
        // The blank line goes between paragraphs only, so a text that starts with a table entry
        // has none in front.
        text += (text.empty() ? "" : "\n\n") + std::string(paragraph);
    };
    // The search goes on after a match, because a name can have several entries: "update" has two,
    // and both are added in order.
    for (const auto& [method, difference] : kDifferences)
        if (name == method) add(difference);
    for (const SharedNote& note : kSharedNotes)
        for (const char* method : note.names)
            if (name == method) add(note.text);
    return text;
}

namespace {

// "(self, cx: float | int, color: ColorLike = 0xFF000000)" for the typed line, or
// "(self, /, cx, color=0xFF000000)" for inspect.signature, which must not offer self=... .
std::string parameter_list(const Spec& spec, bool typed) {
    std::string text = "(";
    // A size above 1 means that something already follows the opening bracket, so a comma is due.
    auto add = [&text](const std::string& part) { text += (text.size() > 1 ? ", " : "") + part; };
    if (spec.is_method) add("self");
    // In the untyped form self comes first and is positional only, so a "/" is owed after it:
    // "(self, /, cx)". The typed form leaves this one out.
    bool slash_due = spec.is_method && !typed;
    for (const Param& param : spec.params) {
        if (slash_due && !param.positional_only) add("/");
        // The "/" waits until the first parameter that may be named, so a run of positional-only
        // ones shares a single mark: "(self, value, /)" and not one mark after each.
        slash_due = param.positional_only;
        // The test asks whether a default object exists, not whether it is true, so defaults such
        // as 0, False or None are still shown.
        const std::string value = param.default_value ? default_text(param) : "";
        if (typed)
            add(param.name + ": " + param.type + (value.empty() ? "" : " = " + value));
        else
            add(param.name + (value.empty() ? "" : "=" + value));
    }
    // Reached with the mark still owed when no parameter may be named, as in "(self, /)" for a
    // method without parameters.
    if (slash_due) add("/");
    return text + ")";
}

}  // namespace

std::string signature_doc(const Spec& spec) {
    const std::string typed = spec.name + parameter_list(spec, true) + " -> " + spec.result;
    // The second and later overloads add just their typed line, since a text signature is only
    // read at the start of the joined docstring.
    if (spec.overload > 0) return typed;
    // pybind11 joins the typed lines of overloads into one docstring; the first carries the text
    // signature that all of them share, as the core's overloads have it.
    if (spec.overload == 0)
        return spec.name + (spec.is_method ? "(self, /, *args, **kwargs)" : "(*args, **kwargs)") +
               "\n--\n\n" + typed;
    // A method without overloads has the docstring to itself, so it shows its real parameters and
    // its description.
    return spec.name + parameter_list(spec, false) + "\n--\n\n" + typed + "\n\n" + spec.description;
}

std::string returned_type(const char* caster_name) {
    // io_name writes "@argument type@result type@"; a result shows the second.
    std::string text = caster_name, out;
    // Copies text outside the marks as it is and replaces each marked group by its second half, so
    // a type nested in another is handled too: "tuple[@A@B@, int]" becomes "tuple[B, int]".
    for (size_t at = 0; at < text.size();) {
        if (text[at] != '@') {
            out += text[at++];
            continue;
        }
        // The marks must come in threes. In "@typing.SupportsInt@int@" they stand at 0, 19 and 23,
        // so three characters from 20 on, "int", are kept and reading goes on at 24.
        const size_t middle = text.find('@', at + 1), end = text.find('@', middle + 1);
        out += text.substr(middle + 1, end - middle - 1);
        at = end + 1;
    }
    return out;
}

unsigned nul_refused_params(const Spec& spec) {
    static const char* const kNames[] = {"filename", "font_name", "key", "value", "default_value"};
    unsigned mask = 0;
    // The mask has one bit for each parameter, so the index stays below 32 to keep the shift
    // defined. With filename as the second parameter, bit 1 is set and the mask is 2.
    for (size_t i = 0; i < spec.params.size() && i < 32; ++i) {
        // Names alone do not decide: a parameter called "value" that takes a number is skipped, as
        // check_nul() looks at text arguments only.
        if (spec.params[i].kind != Kind::Text) continue;
        for (const char* name : kNames)
            if (spec.params[i].name == name) mask |= 1u << i;
    }
    return mask;
}

void refuse_nul(const Spec& spec, size_t index) {
    // The message shows a backslash and a zero. A real NUL would end it there, because raise()
    // hands it on as a C string.
    raise(PyExc_ValueError, spec.name + "(): " + spec.params[index].name +
                                " holds a NUL character ('\\0'), which would cut it short; remove it");
}

// The Python error has to be set first, because error_already_set takes over the pending error
// when it is constructed. pybind11 hands it back to Python once the exception leaves the bound
// function.
void raise(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

// The test for a closed game comes first, since the window test reads through the engine pointer,
// which is null after close().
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
    // Liveness is looked up by the caller, so one message serves sprites and tilemaps alike.
    if (!live)
        raise(PyExc_ValueError, spec.name + "(): argument '" + spec.params[size_t(index)].name + "' is " +
                                    std::to_string(id) + ", which names no " + what + "; " + prefix +
                                    " ids come from " + makers);
}

}  // namespace

// Needs one entry in ints for each parameter, so that the indexes kept in Needs fit. guarded()
// fills in 0 for arguments that are not integers. An index of -1 means that the method takes no
// such id.
void check_ids(const Vandrel& engine, const Spec& spec, const int* ints) {
    if (const int at = spec.needs.sprite_arg; at >= 0)
        check_id(spec, at, ints[at], engine.live_sprite(ints[at]) != nullptr, "sprite", "sprite",
                 "load_sprite() or create_sprite()");
    if (const int at = spec.needs.map_arg; at >= 0)
        check_id(spec, at, ints[at], engine.live_tilemap(ints[at]) != nullptr, "tilemap", "map",
                 "create_tilemap() or load_tilemap()");
}

namespace {

// "draw_text(x, y, text, color)": how the method is called, defaults included, for the end of
// every refusal.
std::string usage(const Spec& spec) {
    // Written as a script would call it, so self, the types and the "/" are left out.
    std::string text;
    for (const Param& param : spec.params)
        text += (text.empty() ? "" : ", ") + param.name +
                (param.default_value ? "=" + default_text(param) : std::string());
    return spec.name + "(" + text + ")";
}

[[noreturn]] void refuse_with(const Spec& spec, PyObject* type, const std::string& message) {
    raise(type, message + "; usage: " + usage(spec));
}

// The kinds for which plain text suggests a misplaced argument. Color, Key and Button are not
// among them, because a name given as text is a normal value there.
bool is_number_kind(Kind kind) {
    return kind == Kind::Int || kind == Kind::Byte || kind == Kind::Float;
}

// Whether every given value fits its parameter once one of them moves to another place or two of
// them swap: draw_text("Hello", 10, 10, "white") fits as draw_text(10, 10, "Hello", "white").
bool fits_reordered(const Spec& spec, const std::vector<py::handle>& given) {
    // There must be no more values than parameters, since each is tested against the parameter at
    // its place; refuse() has ruled out a longer list by then.
    const size_t n = given.size();
    auto fits = [&](const std::vector<py::handle>& order) {
        for (size_t i = 0; i < n; ++i)
            if (!accepts(spec.params[i].kind, order[i])) return false;
        return true;
    };
    // Tries each pair of places both ways. For ("Hello", 10, 10, "white"), moving place 0 to place
    // 2 gives (10, 10, "Hello", "white"), which fits draw_text. An order that needs two separate
    // changes is not found.
    for (size_t from = 0; from < n; ++from)
        for (size_t to = 0; to < n; ++to) {
            if (from == to) continue;
            std::vector<py::handle> moved = given, swapped = given;
            const py::handle value = moved[from];
            // Erasing before inserting makes `to` the place in the finished list. The value was
            // copied out first, as the erase overwrites its slot.
            moved.erase(moved.begin() + std::ptrdiff_t(from));
            moved.insert(moved.begin() + std::ptrdiff_t(to), value);
            std::swap(swapped[from], swapped[to]);
            if (fits(moved) || fits(swapped)) return true;
        }
    return false;
}

}  // namespace

// Follows the way Python binds a call: too many arguments, then unknown, positional-only or
// repeated names, then missing ones, and types last. The first problem found is the one reported,
// and each path ends in a raise.
void refuse(const Spec& spec, const py::args& args, const py::kwargs& kwargs) {
    const std::string name = spec.name + "()";
    const size_t count = spec.params.size();
    // Has to come first: the positional arguments are copied into a list with exactly one slot for
    // each parameter.
    if (args.size() > count)
        refuse_with(spec, PyExc_TypeError,
                    name + " takes " + plural(count, "argument") + " but " + std::to_string(args.size()) +
                        (args.size() == 1 ? " was" : " were") + " given");
    // An empty handle means that the argument was not given; None given by the caller is a real
    // object and counts as given. The handles only borrow from args and kwargs, which outlive
    // them.
    std::vector<py::handle> bound(count);
    for (size_t i = 0; i < args.size(); ++i) bound[i] = args[i];
    for (auto item : kwargs) {
        const std::string key = py::str(item.first);
        auto param = std::find_if(spec.params.begin(), spec.params.end(),
                                  [&](const Param& p) { return p.name == key; });
        if (param == spec.params.end()) {
            std::string message = name + " has no argument called '" + key + "'";
            const std::string near = closest_name(spec, key);
            if (!near.empty()) message += " (did you mean '" + near + "'?)";
            refuse_with(spec, PyExc_TypeError, message);
        }
        if (param->positional_only)
            refuse_with(spec, PyExc_TypeError,
                        name + " takes '" + key + "' by position only: write " + spec.name + "(value)");
        const size_t index = size_t(param - spec.params.begin());
        // Positional arguments are already in place, so a filled slot here means that the same
        // parameter was also given by position.
        if (bound[index])
            refuse_with(spec, PyExc_TypeError,
                        name + " got argument '" + key + "' twice, by position and by name");
        bound[index] = item.second;
    }
    // Comes before the type checks, so a call that leaves out a required argument hears about that
    // even when another value is wrong too.
    for (size_t i = 0; i < count; ++i)
        if (!bound[i] && !spec.params[i].default_value)
            refuse_with(spec, PyExc_TypeError, name + " is missing argument '" + spec.params[i].name + "'");
    for (size_t i = 0; i < count; ++i) {
        // A slot still empty here has a default, so there is nothing to check. The guess about a
        // wrong order below needs a call with positional arguments only, because only then do the
        // first args.size() slots hold the values in the order they were written.
        if (!bound[i] || accepts(spec.params[i].kind, bound[i])) continue;
        const std::string argument = name + ": argument '" + spec.params[i].name + "' ";
        // Text where a number goes is most often an argument in the wrong place.
        if (kwargs.empty() && is_number_kind(spec.params[i].kind) && PyUnicode_Check(bound[i].ptr()) &&
            !holds_number(bound[i]) && args.size() >= 2 &&
            fits_reordered(
                spec, std::vector<py::handle>(bound.begin(), bound.begin() + std::ptrdiff_t(args.size()))))
            raise(PyExc_TypeError,
                  argument + got(bound[i]) + "; the arguments seem to be in the wrong order: " + usage(spec));
        // The explanation also chooses the exception, so a bad value need not raise the same type
        // as a wrong kind of object.
        const Refusal why = explain(spec.params[i].kind, bound[i]);
        refuse_with(spec, why.exception_type, argument + why.message);
    }
    // Reached when each argument passes on its own although the fast overload refused the call. It
    // must raise, because the function is declared not to return.
    refuse_with(spec, PyExc_TypeError, name + " cannot be called with these arguments");
}

namespace {

// Of several overloads, the one a call means: the one whose parameter count it matches, or the one
// with a parameter it names, or the first.
const Spec& meant(const std::vector<const Spec*>& specs, const py::args& args, const py::kwargs& kwargs) {
    // Arguments by position and by name count alike. The rules run from the most telling to the
    // weakest: a rectangle in its place, a matching count, a shared name, then the first overload.
    const size_t given = args.size() + kwargs.size();
    // A number where a rectangle goes is a call of the four-number form with some left out:
    // fill_rect(10, 20) is missing w, h and color rather than a bad rectangle.
    auto number_for_rect = [&](const Spec& spec) {
        // Only positional values are looked at, and no further than the shorter of the two lists,
        // so a call with too many arguments stays within the parameters.
        for (size_t i = 0; i < args.size() && i < spec.params.size(); ++i)
            if (spec.params[i].kind == Kind::Rect && whole_number(args[i].ptr())) return true;
        return false;
    };
    // And a rectangle given where one goes means that form, whatever else is missing or wrong.
    for (const Spec* spec : specs)
        for (size_t i = 0; i < args.size() && i < spec->params.size(); ++i)
            if (spec->params[i].kind == Kind::Rect && rect_value(args[i].ptr())) return *spec;
    for (const Spec* spec : specs)
        if (spec->params.size() == given && !number_for_rect(*spec)) {
            // A matching count is not enough: each name used must belong to this overload, or
            // refuse() would complain about a name that another overload knows.
            bool names_fit = true;
            for (auto item : kwargs) {
                const std::string key = py::str(item.first);
                names_fit = names_fit && std::any_of(spec->params.begin(), spec->params.end(),
                                                     [&](const Param& p) { return p.name == key; });
            }
            if (names_fit) return *spec;
        }
    // One known name is enough here, whatever the count, so a call that leaves something out is
    // explained against the form it was aiming at. Earlier overloads win.
    for (const Spec* spec : specs)
        for (auto item : kwargs) {
            const std::string key = py::str(item.first);
            if (std::any_of(spec->params.begin(), spec->params.end(),
                            [&](const Param& p) { return p.name == key; }))
                return *spec;
        }
    // Needs at least one entry, as def_fallback() does when it takes the name from the front.
    return *specs.front();
}

}  // namespace

// Registered last under the name, this overload takes any arguments and does nothing but raise.
// Its docstring is empty for a single method, whose fast overload already has the description;
// overloads leave theirs out, so it is given here once.
void def_fallback(GameClass& cls, std::vector<const Spec*> specs) {
    // pybind11 joins the overloads' docstrings with line breaks: the signature lines, then this.
    const std::string doc = specs.size() > 1 ? "\n" + described(specs.front()->name) : "";
    // The list is captured by value, because the function outlives this call. Taking self as a
    // plain handle lets any object through to the explanation.
    cls.def(
        specs.front()->name.c_str(),
        [specs](py::handle, const py::args& args, const py::kwargs& kwargs) {
            refuse(meant(specs, args, kwargs), args, kwargs);
        },
        py::doc(doc.c_str()));
}

// The same for module functions, which have no self: all positional arguments go to args and line
// up with the Spec's parameters from index 0.
void def_fallback(py::module_& m, std::vector<const Spec*> specs) {
    const std::string doc = specs.size() > 1 ? "\n" + described(specs.front()->name) : "";
    m.def(
        specs.front()->name.c_str(),
        [specs](const py::args& args, const py::kwargs& kwargs) {
            refuse(meant(specs, args, kwargs), args, kwargs);
        },
        py::doc(doc.c_str()));
}

}  // namespace friendly
