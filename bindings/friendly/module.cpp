// vandrel._vandrel: the engine under the core's names and argument names, with wider arguments,
// errors that name what went wrong, and a few comforts (close, a frame limit for headless runs,
// PNG screenshots).
//
// Sections:
//   1. lifecycle and frame loop (open, update, close, the frame limit)
//   2. files: loaders that say why nothing was loaded, screenshots
//   3. engine functions whose results are tuples
//   4. module functions (colours, save files, helpers)
//   5. the registration table, in the core's order
#include <SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "build_in_new.h"
#include "define.h"
#include "hints.h"
#include "method_order.h"
#include "platform/platform.h"
#include "save/save.h"
#include "sprite/image_screen.h"
#include "util/file_replace.h"
#include "util/util.h"

namespace friendly {
namespace {

using Items = std::vector<std::string>;
using Colors = std::vector<Color>;

// ---- 1. Lifecycle --------------------------------------------------------------------------------

void save_frame(Vandrel& engine, const Spec& spec, const char* filename);

// Without a display, SDL falls back to its offscreen driver when no driver was asked for: the game
// would then run for ever in a window no one can see, and SDL only prints a line about
// XDG_RUNTIME_DIR.
bool invisible_by_default() {
    // SDL_GetCurrentVideoDriver answers null until SDL's video system has started, so this can
    // only be true after engine.open. An SDL_VIDEODRIVER that is set but empty counts as not asked
    // for; one that is set to offscreen is a choice and gives false.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return driver && std::strcmp(driver, "offscreen") == 0 && (!asked || !*asked);
}

// Frames are paced for someone watching; with a frame limit and a driver that shows nothing
// (dummy, offscreen), no one is, and a headless run goes as fast as it can.
bool shows_a_window() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // A null name, meaning that video has not started, counts as no window. With "x11" the answer
    // is true, with "dummy" it is false.
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

// Opens the window through the engine and turns each failure code into a RuntimeError that carries
// SDL's own reason where there is one. Then it enters the game in open_games(), which
// newest_open_game searches. Since every code but 0 raises, a script that gets a result back gets
// 0.
int open_window(Game& game, const Spec& spec, int width, int height, const char* title, bool center,
                bool resizable) {
    Vandrel& engine = engine_for(game, spec);
    // SDL's own handlers would turn SIGTERM into a quit event that only update() reads, so a loop
    // without it could not be stopped: a vandrel game ends on SIGTERM like any program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The signal hint has to be set before this call, because SDL decides about its handlers while
    // it initialises.
    const int code = engine.open(width, height, title, center, resizable);
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    // Copied straight after open, before another SDL call can put a different message in the
    // buffer that SDL_GetError points to.
    const std::string sdl = SDL_GetError();
    // raise does not return, so the cases below need no break.
    switch (code) {
        case 0:
            break;
        case -1:
            raise(PyExc_RuntimeError, "open(): SDL could not start its video system: " + sdl);
        case -2:
            raise(PyExc_RuntimeError, "open(): the window could not be created: " + sdl);
        case -3:
            raise(PyExc_RuntimeError, "open(): the window could not get a renderer: " + sdl);
        case -4:
            raise(PyExc_RuntimeError, "open(): the window could not get a " + size + " texture: " + sdl);
        case -5:
            raise(PyExc_RuntimeError, "open(): there is not enough memory for a " + size + " frame");
        // Here the size itself was refused, so the message gives the allowed range in place of an
        // SDL error.
        case -9:
            raise(PyExc_RuntimeError, "open(): a window of " + size +
                                          " is not possible; width and height must be between 1 and 16384");
        default:
            raise(PyExc_RuntimeError, "open(): failed with code " + std::to_string(code));
    }
    // Which driver SDL picked is known only once open has succeeded, so by now there is a window.
    // It is closed before the exception leaves, and the game has not been entered in open_games()
    // yet, so a refused start leaves no entry there.
    if (invisible_by_default()) {
        engine.close_window();
        raise(PyExc_RuntimeError,
              "open(): there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
              "set), so the game would run unseen. Run it on a desktop, or where a display is forwarded "
              "(ssh -X); or, to run it without a window (for a test), set SDL_VIDEODRIVER=dummy, for "
              "example: SDL_VIDEODRIVER=dummy VANDREL_MAX_FRAMES=300 python3 game.py");
    }
    // A game that opens its window again while still in the list is neither added twice nor moved,
    // and note_window_opened is not called for it. New games go to the end, which is the order
    // newest_open_game relies on.
    auto& games = open_games();
    if (std::find(games.begin(), games.end(), &game) == games.end()) {
        games.push_back(&game);
        note_window_opened();
    }
    // A limit of 0 means that no frame may be shown: the window counts as closed from the start,
    // so a loop on is_closed never enters its body. A negative limit means no limit, see
    // update_frame.
    if (game.frame_limit == 0) engine.closed = true;
    return code;
}

bool closed(Game& game, const Spec&) {
    // A game without an engine counts as closed, so asking before open is allowed and ends a loop
    // instead of failing.
    return !game.engine || game.engine->closed;
}

// Shows one frame and, under a frame limit, counts it. With a limit of 3 the counter goes 1, 2, 3;
// the third call writes the picture if limit_shot names a file, then sets closed, and the script's
// loop ends at its next is_closed.
void update_frame(Game& game, const Spec& spec) {
    Vandrel& engine = engine_for(game, spec);
    engine.update();
    note_update();
    // Without a limit, frames are not counted at all, so frames_shown says nothing about a normal
    // run.
    if (game.frame_limit < 0) return;
    // The last allowed frame is kept before the loop is told to stop, so a headless run leaves a
    // picture of what it showed.
    if (++game.frames_shown == game.frame_limit && !game.limit_shot.empty())
        save_frame(engine, spec, game.limit_shot.c_str());
    // Uses >= where the picture test uses ==: the picture is taken at one exact count, while a
    // script that goes on calling update past the limit finds the game closed after each call.
    if (game.frames_shown >= game.frame_limit) engine.closed = true;
}

// The sleep lets the game's other Python threads (a network client, a visualiser) run meanwhile;
// the core keeps the interpreter lock, as it does in every call.
void pace_frame(Game& game, const Spec& spec, int fps) {
    Vandrel& engine = engine_for(game, spec);
    // A headless run with a frame limit needs no pacing; one that shows a window keeps its pace.
    if (game.frame_limit >= 0 && !shows_a_window()) return;
    // The engine works out the moment when the next frame should start, in ticks of its own clock.
    // Zero means that there is nothing to wait for.
    const uint64_t due = engine.next_frame_due(fps);
    if (due == 0) return;
    // Read while the interpreter lock is still held. After the release another Python thread may
    // use or close this game, so the sleep works from two local numbers and does not touch the
    // engine.
    const uint64_t ticks_per_second = engine.ticks_per_second;
    // The lock is given up until this object is destroyed at the end of the function, so no Python
    // object may be used below this line.
    py::gil_scoped_release unlocked;
    Vandrel::sleep_until(due, ticks_per_second);
}

void close_game(Game& game, const Spec&) {
    game.close();
}

// ---- 2. Files ------------------------------------------------------------------------------------

std::string current_folder() {
    // When getcwd fails, for example because the folder was deleted meanwhile, the answer is a
    // question mark, so the error message that asked for it can still be built.
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "?";
}

std::string quoted(const char* text) {
    // Python's repr adds the quotes and escapes control characters, so a name with a line feed in
    // it still prints on one line. This creates Python objects and therefore needs the interpreter
    // lock.
    return py::repr(py::str(text)).cast<std::string>();
}

// Raises FileNotFoundError for a missing file and ValueError for a folder or a missing name.
void require_file(const Spec& spec, const char* argument, const char* filename) {
    // None arrives as a null pointer, which stat must not be given. The check comes first, so
    // callers may use filename freely once this function has returned.
    if (!filename)
        raise(PyExc_ValueError,
              spec.name + "(): argument '" + argument + "' is None; give the name of a file");
    struct stat info {};
    if (stat(filename, &info) != 0) {
        // ENOTDIR also means that the file is not there: for "a.txt/b.png" with a.txt an ordinary
        // file, the path cannot lead anywhere. Other errors, such as a folder without search
        // permission, are passed on with the system's reason.
        if (errno != ENOENT && errno != ENOTDIR)
            raise(PyExc_ValueError, spec.name + "(): the file " + quoted(filename) +
                                        " cannot be read: " + std::strerror(errno));
        // A relative name is looked up from the current folder, which is often not the script's
        // own, so the message names that folder.
        raise(PyExc_FileNotFoundError, spec.name + "(): there is no file " + quoted(filename) +
                                           "; the current folder is " + quoted(current_folder().c_str()));
    }
    // stat succeeds for a folder as well, so without this test a folder would go on to the loader
    // as if it were a file.
    if (S_ISDIR(info.st_mode))
        raise(PyExc_ValueError, spec.name + "(): " + quoted(filename) + " is a folder, not a file");
}

// as_what continues the sentence "could not be read", so callers pass a phrase such as "as music".
// They call require_file first, which is what entitles the message to say that the file exists.
[[noreturn]] void unreadable(const Spec& spec, const char* filename, const std::string& as_what) {
    raise(PyExc_ValueError,
          spec.name + "(): the file " + quoted(filename) + " exists but could not be read " + as_what);
}

// Checks the name, loads, and only on failure looks for a more exact reason. The order goes from
// special to general: no such file, a GIMP file, an XPM image, and last the message for a file
// that could not be read as an image.
int load_sprite(Game& game, Vandrel& engine, const Spec& spec, const char* filename) {
    require_file(spec, "filename", filename);
    const int id = engine.load_sprite(filename);
    // The kind is asked for only after a failed load, so a good image costs no second look at the
    // file. Null means that the failure has some other cause.
    const char* refused = id < 0 ? refused_image_kind(filename) : nullptr;
    if (refused && std::strcmp(refused, "GIMP") == 0)
        raise(PyExc_ValueError, spec.name + "(): the file " + quoted(filename) +
                                    " is a GIMP file, which cannot be loaded; in GIMP use File > Export As "
                                    "to save it as a PNG and load that");
    // Only the kind "GIMP" is compared by name; another kind that refused_image_kind returns would
    // be described here as XPM, so a new kind needs a branch of its own above.
    if (refused)
        raise(PyExc_ValueError, spec.name + "(): the file " + quoted(filename) +
                                    " is an XPM image, which cannot be loaded (the image library's XPM "
                                    "reader crashes on damaged ones); save it as a PNG and load that");
    if (id < 0) unreadable(spec, filename, "as an image (or it is larger than 16384 x 16384 pixels)");
    // Failures have raised by now, so the hints hear only of ids that hold a sprite.
    sprite_replaced(game, id);
    return id;
}

// The same path as load_sprite, without the question about refused kinds, since this loader takes
// BMP alone.
int load_sprite_bmp(Game& game, Vandrel& engine, const Spec& spec, const char* filename) {
    require_file(spec, "filename", filename);
    const int id = engine.load_sprite_bmp(filename);
    if (id < 0) unreadable(spec, filename, "as a BMP image");
    sprite_replaced(game, id);
    return id;
}

int load_tilemap(Vandrel& engine, const Spec& spec, const char* filename, int tileset_id) {
    require_file(spec, "filename", filename);
    // Runs before the engine opens the file. No result of it is used here, so it can stop the load
    // only by raising.
    check_tilemap_file(spec, filename);
    const int id = engine.load_tilemap(filename, tileset_id);
    // The engine answers with just a negative id, which does not tell a bad header from a tileset
    // that does not fit. The message therefore names both and gives the tileset's id.
    if (id < 0)
        unreadable(
            spec, filename,
            "as a tilemap: it must start with the line VDM1, then tile size, rows and columns, and its "
            "tile size must fit tileset " +
                std::to_string(tileset_id));
    return id;
}

int play_wav(Vandrel& engine, const Spec& spec, const char* filename, int repeat, int volume) {
    // The file is checked before the device, so a misspelt name raises even on a machine without
    // sound.
    require_file(spec, "filename", filename);
    // sound_device_due decides whether this call may try the device, and sound_device_tried
    // reports afterwards that it did. Keep the pair around the engine call. When no attempt is
    // due, the answer is -2, the same as for a missing device.
    if (!sound_device_due(engine, SoundPath::Mixer)) return -2;
    const int channel = engine.play_wav(filename, repeat, volume);
    sound_device_tried(engine, SoundPath::Mixer);
    // -2 (no audio device) and -4 (all channels busy) stay results: a game goes on without sound.
    if (channel == -1)
        unreadable(spec, filename,
                   "as a WAV sound (RIFF/WAVE with integer PCM, mono or stereo, 8 or 16 bits)");
    return channel;
}

bool play_music(Vandrel& engine, const Spec& spec, const char* filename, bool loop) {
    require_file(spec, "filename", filename);
    // As in play_wav, the due and tried calls enclose the attempt. Music has a SoundPath of its
    // own, and a call that is not due answers False like one without an output.
    if (!sound_device_due(engine, SoundPath::Music)) return false;
    const bool playing = engine.play_music(filename, loop);
    sound_device_tried(engine, SoundPath::Music);
    // Without an audio output the result stays False; with one, the file is what failed, unless
    // this build cannot decode its kind of music at all.
    if (!playing && engine.lacks_music_decoder(filename))
        raise(PyExc_ValueError, spec.name + "(): this build of vandrel cannot play the kind of music in " +
                                    quoted(filename) + "; OGG, MP3, FLAC and WAV files play everywhere");
    // mixer_ready tells the two causes apart: with a working mixer the file must be at fault and
    // the call raises; without one the result is just False.
    if (!playing && engine.mixer_ready) unreadable(spec, filename, "as music");
    return playing;
}

// A font name is a path when the engine would try it as a file before the aliases.
bool names_font_file(const char* name) {
    // None and an empty name are not files, so they pass through to the engine without a check.
    if (!name || !*name) return false;
    // A slash, a colon or a backslash makes the name a path whatever its ending: "fonts/Title" and
    // "C:\Fonts\Title" are files, while a bare "Title" is an alias.
    if (std::strpbrk(name, "/:\\")) return true;
    // A bare name such as "title.ttf" has no separator and is recognised by its extension.
    for (const char* ext : {"ttf", "ttc", "otf", "otc"})
        if (has_extension(name, ext)) return true;
    return false;
}

// Called by the text functions that take a font name, before they draw or measure. A bad font file
// then raises before anything has been drawn.
void require_font(Vandrel& engine, const Spec& spec, const char* font_name, int font_size) {
    if (!names_font_file(font_name)) return;  // aliases fall back to the default font by design
    require_file(spec, "font_name", font_name);
    // Loading the font at this size is the test; the drawing or measuring call names the same font
    // and size again. For sizes below 1 no font is requested here and the engine deals with the
    // size itself.
    if (font_size >= 1 && !engine.get_font(font_name, font_size)) unreadable(spec, font_name, "as a font");
}

void draw_text_font(Vandrel& engine, const Spec& spec, int x, int y, const char* text, Color color,
                    const char* font_name, int font_size) {
    require_font(engine, spec, font_name, font_size);
    engine.draw_text_font(x, y, text, color, font_name, font_size);
}
// The null font name stands for the engine's default font, so there is no file to check and
// require_font is not needed. The other _default functions work the same way.
void draw_text_font_default(Vandrel& engine, const Spec&, int x, int y, const char* text, Color color,
                            int font_size) {
    engine.draw_text_font(x, y, text, color, nullptr, font_size);
}
// get_text_width_font and get_text_height_font, with a font and with the default one.
using Measure = int (Vandrel::*)(const char*, const char*, int);
// The engine method is a template argument, so each measurement becomes a plain function with its
// own address, which def_measure can register. Width and height share this one body.
template <Measure measure>
int measured(Vandrel& engine, const Spec& spec, const char* text, const char* font_name, int font_size) {
    require_font(engine, spec, font_name, font_size);
    return (engine.*measure)(text, font_name, font_size);
}
template <Measure measure>
int measured_default(Vandrel& engine, const Spec&, const char* text, int font_size) {
    return (engine.*measure)(text, nullptr, font_size);
}
// The text comes last, after the font, unlike in draw_text_font. register_font lists the argument
// names in the same order and has to change along with it.
void draw_printf_font(Vandrel& engine, const Spec& spec, int x, int y, Color color, const char* font_name,
                      int font_size, const char* text) {
    require_font(engine, spec, font_name, font_size);
    engine.draw_printf_font(x, y, color, font_name, font_size, text);
}
void draw_printf_font_default(Vandrel& engine, const Spec&, int x, int y, Color color, int font_size,
                              const char* text) {
    engine.draw_printf_font(x, y, color, nullptr, font_size, text);
}

// Raises OSError (or the subclass its errno value stands for, such as PermissionError) naming the
// file and the reason.
[[noreturn]] void write_failed(const Spec& spec, const char* filename, const char* reason, int error) {
    // With an errno value, OSError itself appends the file's name to the message.
    const std::string message = error != 0
                                    ? spec.name + "(): could not write the picture: " + reason
                                    : spec.name + "(): could not write " + quoted(filename) + ": " + reason;
    // With an errno value the tuple holds three items, and OSError picks its subclass from the
    // first: EACCES, for example, becomes PermissionError. Without one, the message alone makes a
    // plain OSError.
    PyObject* args = error != 0 ? Py_BuildValue("(iss)", error, message.c_str(), filename)
                                : Py_BuildValue("(s)", message.c_str());
    // If the tuple could not be built, Python has already set an error of its own, and the throw
    // below carries that one instead.
    if (args) {
        PyErr_SetObject(PyExc_OSError, args);
        // PyErr_SetObject keeps its own reference to the tuple, so the one made here is given
        // back.
        Py_DECREF(args);
    }
    // error_already_set takes over the pending Python error, so it must be thrown after the error
    // has been set.
    throw py::error_already_set();
}

// PNG for names ending in .png (the frame made opaque, as the BMP is), the core's BMP otherwise.
void save_frame(Vandrel& engine, const Spec& spec, const char* filename) {
    // Used both by screenshot and by update_frame for the last frame of a limited run, so
    // spec.name puts the function the script really called into the messages.
    if (!filename) raise(PyExc_ValueError, spec.name + "(): give the name of the file to write");
    const std::string path = filename;
    const size_t slash = path.rfind('/');
    // Only a name with a folder part is checked. "shots/a.png" gives the folder "shots"; "a.png"
    // has no slash; "/a.png" has its slash at 0 and lies in the root folder, which needs no test.
    if (slash != std::string::npos && slash > 0) {
        struct stat info {};
        const std::string folder = path.substr(0, slash);
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            raise(PyExc_FileNotFoundError,
                  spec.name + "(): there is no folder " + quoted(folder.c_str()) + " to write " +
                      quoted(filename) + " into; the current folder is " + quoted(current_folder().c_str()));
    }
    if (!has_extension(filename, "png")) {
        // The engine answers with 0 or an errno value, which strerror turns into the reason and
        // write_failed into the matching exception.
        const int error = engine.write_screenshot(filename);
        if (error != 0) write_failed(spec, filename, strerror(error), error);
        return;
    }
    // The PNG is written as the BMP is, whole or not at all.
    FileReplacement file(filename);
    if (!file.ok()) write_failed(spec, filename, strerror(file.error()), file.error());
    // Three bytes per pixel and no alpha: this is what makes the picture opaque, whatever the
    // alpha bytes in the framebuffer are.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, engine.width, engine.height, 24, SDL_PIXELFORMAT_RGB24);
    if (!surface) raise(PyExc_MemoryError, spec.name + "(): no memory for the picture: " + SDL_GetError());
    // The two row lengths differ. The framebuffer has 4 bytes per pixel without gaps, so 321
    // pixels take 1284 bytes; the surface needs 963 for them and SDL rounds its rows up to a
    // multiple of 4, here 964, so its pitch has to come from the surface.
    SDL_ConvertPixels(engine.width, engine.height, SDL_PIXELFORMAT_ARGB8888, engine.framebuffer.get(),
                      engine.width * 4, SDL_PIXELFORMAT_RGB24, surface->pixels, surface->pitch);
    engine.image_ready = true;  // so that destruction shuts SDL2_image down
    SDL_RWops* stream = file_replacement_stream(file);
    // The last argument makes IMG_SavePNG_RW close the stream, whether or not encoding succeeds,
    // so it is not closed again here. If no stream could be made, the encoder is not called.
    const bool encoded = stream && IMG_SavePNG_RW(surface, stream, 1) == 0;
    // Freed before the outcome is looked at, because the paths below return or throw.
    SDL_FreeSurface(surface);
    // commit comes only after a complete encoding, and offer_file only after commit, when the
    // picture is there under its final name. If either step fails, control falls through to the
    // error reports.
    if (encoded && file.commit()) {
        vandrel::platform::offer_file(filename);
        return;
    }
    // An error of the file itself, such as a full disk, comes with an errno value and is the more
    // exact reason, so it goes first. Otherwise the encoder or the stream failed, and SDL's
    // message is reported without an errno.
    if (file.error() != 0) write_failed(spec, filename, strerror(file.error()), file.error());
    write_failed(spec, filename, SDL_GetError(), 0);
}

void screenshot(Vandrel& engine, const Spec& spec, const char* filename) {
    save_frame(engine, spec, filename);
}

// A tone needs the device only when its arguments are good: bad ones answer -1 before any attempt.
int play_beep(Vandrel& engine, const Spec&, int frequency, int duration, int repeat, int volume) {
    const bool playable = frequency > 0 && duration > 0;
    // For a frequency or duration of 0 or less both device calls are skipped, so such a call
    // neither waits for an attempt nor counts as one. The engine still gets the arguments and
    // answers for them.
    if (playable && !sound_device_due(engine, SoundPath::Mixer)) return -2;
    const int channel = engine.play_beep(frequency, duration, repeat, volume);
    if (playable) sound_device_tried(engine, SoundPath::Mixer);
    return channel;
}

// ---- Sprites whose pixels the hints keep track of

int create_sprite(Game& game, Vandrel& engine, const Spec&, int width, int height) {
    const int id = engine.create_sprite(width, height);
    // The hints are told after the engine call, because the id is not known before it.
    sprite_replaced(game, id);
    return id;
}

void free_sprite(Game& game, Vandrel& engine, const Spec&, int id) {
    engine.free_sprite(id);
    // Freeing is reported through the same call as creating and loading: what was known about the
    // pixels under this id no longer holds.
    sprite_replaced(game, id);
}

void set_sprite_pixel(Game& game, Vandrel& engine, const Spec&, int id, int x, int y, Color color) {
    engine.set_sprite_pixel(id, x, y, color);
    // sprite_changed, not sprite_replaced: the same sprite stays under this id and only its
    // content differs.
    sprite_changed(game, id);
}

void set_sprite_color_key(Game& game, Vandrel& engine, const Spec&, int id, Color color) {
    engine.set_sprite_color_key(id, color);
    // The pixels keep their values, but the colour key decides which of them are seen, so this
    // counts as a change of the sprite too.
    sprite_changed(game, id);
}

// ---- Bitmap text measures and key names

int text_width(Vandrel&, const Spec&, const char* text) {
    // 8 by 8 is the cell of the built-in font at its normal size; the scale forms below pass the
    // caller's cell to the same helpers. The engine argument is not used, so the result does not
    // depend on a window.
    return bitmap_text_width(text, 8, 8);
}
int text_height(Vandrel&, const Spec&, const char* text) {
    return bitmap_text_height(text, 8, 8);
}
int text_width_scale(Vandrel&, const Spec&, const char* text, int w, int h) {
    return bitmap_text_width(text, w, h);
}
int text_height_scale(Vandrel&, const Spec&, const char* text, int w, int h) {
    return bitmap_text_height(text, w, h);
}

// The engine method is a template argument, so the three key questions share one body. WideKey
// turns into the int code that the method expects.
template <bool (Vandrel::*query)(int) const>
bool key_query(Vandrel& engine, const Spec&, WideKey key) {
    return (engine.*query)(key);
}
// Buttons need a wrapper apart from the keys because their argument type differs: the names of
// buttons and of keys come from separate tables.
template <bool (Vandrel::*query)(int) const>
bool button_query(Vandrel& engine, const Spec&, WideButton button) {
    return (engine.*query)(button);
}

// ---- 3. Tuple results ----------------------------------------------------------------------------

std::tuple<int, int, int, int> get_clip(Vandrel& engine, const Spec&) {
    // The engine writes its results through pointers, which Python has no counterpart for; this
    // function and those below collect them into a tuple. Starting at 0 keeps the values defined
    // if the engine writes none.
    int x = 0, y = 0, w = 0, h = 0;
    engine.get_clip(&x, &y, &w, &h);
    return {x, y, w, h};
}

std::tuple<bool, bool> checkbox(Vandrel& engine, const Spec&, int x, int y, const char* text, bool checked) {
    // The script keeps the widget's state and passes it in each frame, as in: changed, on =
    // v.checkbox(10, 10, "Sound", on). Starting out as the old state means that the script gets
    // that state back if the engine writes nothing. The other widgets below do the same.
    bool out = checked;
    const bool changed = engine.checkbox(x, y, text, checked, &out);
    return {changed, out};
}

std::tuple<bool, int> radio_box(Vandrel& engine, const Spec&, int x, int y, const char* text, int value,
                                int index) {
    int out = value;
    const bool changed = engine.radio_box(x, y, text, value, index, &out);
    return {changed, out};
}

std::tuple<bool, bool> toggle_button(Vandrel& engine, const Spec&, int x, int y, int w, int h,
                                     const char* text, bool toggled, Color color) {
    bool out = toggled;
    const bool changed = engine.toggle_button(x, y, w, h, text, toggled, color, &out);
    return {changed, out};
}

// slider and knob: a value between min_val and max_val on a control of one size.
template <bool (Vandrel::*widget)(int, int, int, int, int, int, int*)>
std::tuple<bool, int> ranged(Vandrel& engine, const Spec&, int x, int y, int size, int value, int min_val,
                             int max_val) {
    // The template argument picks the engine method. register_gui calls the size "w" for the
    // slider and "size" for the knob, which are only names for the same parameter.
    int out = value;
    const bool changed = (engine.*widget)(x, y, size, value, min_val, max_val, &out);
    return {changed, out};
}

std::tuple<bool, int> spinner(Vandrel& engine, const Spec&, int x, int y, int w, int value, int min_val,
                              int max_val, int step) {
    int out = value;
    const bool changed = engine.spinner(x, y, w, value, min_val, max_val, step, &out);
    return {changed, out};
}

std::tuple<bool, std::string, bool> text_input(Vandrel& engine, const Spec&, int x, int y, int w,
                                               const char* buffer, bool focused) {
    // The engine writes the edited text here. No size is passed in the call, so the array must
    // stay as large as Vandrel::text_input expects. The tuple copies the text into a std::string,
    // so the result outlives this array.
    char text[256];
    bool out = focused;
    const bool changed = engine.text_input(x, y, w, buffer, focused, text, &out);
    return {changed, text, out};
}

std::tuple<bool, int, bool> dropdown(Vandrel& engine, const Spec&, int x, int y, int w, const Items& items,
                                     int selected_index, bool open) {
    // Two states travel through this widget, the selected item and whether the list is open. The
    // script has to store both, or the list would not stay open in the next frame.
    int selected = selected_index;
    bool is_open = open;
    const bool changed = engine.dropdown(x, y, w, items, selected_index, open, &selected, &is_open);
    return {changed, selected, is_open};
}

std::tuple<bool, int> tab_bar(Vandrel& engine, const Spec&, int x, int y, int w, const Items& tabs,
                              int selected_tab) {
    int selected = selected_tab;
    const bool changed = engine.tab_bar(x, y, w, tabs, selected_tab, &selected);
    return {changed, selected};
}

std::tuple<bool, int, int> list_box(Vandrel& engine, const Spec&, int x, int y, int w, int h,
                                    const Items& items, int selected_index, int scroll_offset) {
    // The scroll position is returned as well because the script holds it between frames, just
    // like the selection.
    int selected = selected_index, scroll = scroll_offset;
    const bool changed =
        engine.list_box(x, y, w, h, items, selected_index, scroll_offset, &selected, &scroll);
    return {changed, selected, scroll};
}

std::tuple<bool, bool> collapsible(Vandrel& engine, const Spec&, int x, int y, int w, const char* title,
                                   bool open) {
    bool out = open;
    const bool changed = engine.collapsible(x, y, w, title, open, &out);
    return {changed, out};
}

std::tuple<bool, int> color_picker(Vandrel& engine, const Spec&, int x, int y, const Colors& colors,
                                   int selected_index) {
    int selected = selected_index;
    const bool changed = engine.color_picker(x, y, colors, selected_index, &selected);
    return {changed, selected};
}

std::tuple<int, bool> menu(Vandrel& engine, const Spec&, int x, int y, const Items& items, bool open) {
    bool out = open;
    // The first result is a number from the engine, not a changed flag as in most widgets here;
    // only the open state needs a variable of its own.
    const int clicked = engine.menu(x, y, items, open, &out);
    return {clicked, out};
}

std::tuple<int, int, int, int, int> tab_panel(Vandrel& engine, const Spec&, int x, int y, int w, int h,
                                              const Items& tabs, int selected_tab) {
    // Unlike tab_bar, this result starts with the selected tab itself and has no changed flag. The
    // four numbers after it are filled in by the engine and stay 0 if it writes none.
    int cx = 0, cy = 0, cw = 0, ch = 0;
    const int selected = engine.tab_panel(x, y, w, h, tabs, selected_tab, &cx, &cy, &cw, &ch);
    return {selected, cx, cy, cw, ch};
}

// ---- 4. Module functions -------------------------------------------------------------------------

// The core's colour functions: parts are cut to their low 8 bits.
Color color_rgb(int r, int g, int b) {
    // Alpha is fixed at 255 in the top byte. A part of 300 is cut to 300 & 0xFF = 44, so
    // color_rgb(300, 0, 0) gives 0xFF2C0000, and -1 becomes 255.
    return 0xFF000000u | (Color(r & 0xFF) << 16) | (Color(g & 0xFF) << 8) | Color(b & 0xFF);
}
Color color_argb(int a, int r, int g, int b) {
    // Each part becomes a Color before it is shifted, since 255 shifted left by 24 does not fit a
    // signed int. color_argb(128, 255, 0, 0) gives 0x80FF0000.
    return (Color(a & 0xFF) << 24) | (Color(r & 0xFF) << 16) | (Color(g & 0xFF) << 8) | Color(b & 0xFF);
}
int color_get_a(Color c) {
    // Alpha is the top byte, so the shift alone leaves it: 0x80FF0000 gives 128. The other parts
    // have bytes above them and need the mask as well.
    return int(c >> 24);
}
int color_get_r(Color c) {
    return int((c >> 16) & 0xFF);
}
int color_get_g(Color c) {
    return int((c >> 8) & 0xFF);
}
int color_get_b(Color c) {
    return int(c & 0xFF);
}

// The checked forms: a part outside 0..255 is refused instead of cut.
Color rgb(WideByte r, WideByte g, WideByte b) {
    // WideByte has already refused values outside the range, so the masks in color_rgb change
    // nothing here: rgb(300, 0, 0) raises where COLOR_RGB(300, 0, 0) gives a red of 44.
    return color_rgb(r, g, b);
}
Color rgba(WideByte r, WideByte g, WideByte b, WideByte a) {
    // Alpha comes last for the script but first in color_argb, so the order changes here.
    return color_argb(a, r, g, b);
}

int random_between(int min_val, int max_val) {
    // A wrapper gives the registration one clear address to take, as the C library may declare a
    // random of its own.
    return random(min_val, max_val);
}

// A rectangle as one argument (a vd.Rect, or (x, y, w, h)): the call with its four parts, which
// are its first four parameters.
template <auto Call>
struct OneRect;
// This form matches engine methods. The compiler deduces Rest from the method's type: for one that
// takes four ints and a Color, Rest is Color and call takes a rectangle and a Color. A const
// method matches neither form.
template <typename R, typename... Rest, R (Vandrel::*Call)(int, int, int, int, Rest...)>
struct OneRect<Call> {
    static R call(Vandrel& engine, const Spec&, WideRect rect, Rest... rest) {
        const RectParts& r = rect.value;
        return (engine.*Call)(r.x, r.y, r.w, r.h, rest...);
    }
};
// This form matches the functions of this file that take the engine and the Spec first, such as
// toggle_button, list_box and tab_panel, and passes both on.
template <typename R, typename... Rest, R (*Call)(Vandrel&, const Spec&, int, int, int, int, Rest...)>
struct OneRect<Call> {
    static R call(Vandrel& engine, const Spec& spec, WideRect rect, Rest... rest) {
        const RectParts& r = rect.value;
        return Call(engine, spec, r.x, r.y, r.w, r.h, rest...);
    }
};

// A call that takes x, y, w, h first has both forms: the four numbers first, so that a call of
// numbers that leaves some out is explained as before, then one rectangle in their place.
template <auto Call, typename... After>
void rect_call(GameClass& cls, const char* name, Needs four, Needs one, const After&... after) {
    // The two forms get separate Needs because an argument's position can differ between them: in
    // image_button the sprite id is argument 4 after x, y, w and h, but argument 1 after a single
    // rectangle.
    OverloadSet forms(cls);
    forms.add(
        def_method(cls, name, four, Call, py::arg("x"), py::arg("y"), py::arg("w"), py::arg("h"), after...));
    // The names and defaults in after are used for both forms, which is why they are taken by
    // const reference and not moved into the first.
    forms.add(def_method(cls, name, one, &OneRect<Call>::call, py::arg("rect"), after...));
    // Every OverloadSet in this file is closed with done once its last form has been added.
    forms.done();
}

void draw_sprite_scaled_to(Vandrel& engine, const Spec&, int id, WideRect rect, int flags) {
    // Written by hand because OneRect replaces only the first four parameters, and here the
    // sprite's id stands before the rectangle.
    const RectParts& r = rect.value;
    engine.draw_sprite_scaled(id, r.x, r.y, r.w, r.h, flags);
}

bool rects_overlap(WideRect a, WideRect b) {
    // The rectangles are taken apart for the function with eight numbers, so both forms agree on
    // what happens at touching edges and with empty sizes.
    const RectParts &r1 = a.value, &r2 = b.value;
    return rect_overlap(r1.x, r1.y, r1.w, r1.h, r2.x, r2.y, r2.w, r2.h);
}
bool point_in(int px, int py, WideRect rect) {
    const RectParts& r = rect.value;
    return point_in_rect(px, py, r.x, r.y, r.w, r.h);
}

}  // namespace

// ---- 5. Registration -----------------------------------------------------------------------------
// Outside the anonymous namespace: register_methods finds the class's functions by the namespace
// of its Game type.

void register_window(GameClass& cls) {
    // The py::arg names follow the order of the C++ parameters after Game, Vandrel and Spec, which
    // the script does not pass. Nothing in the C++ types ties a name to its parameter, so two ints
    // swapped here would go unnoticed by the compiler. open is kAnytime because it is the call
    // that makes the window.
    method(cls, "open", kAnytime, &open_window, py::arg("width"), py::arg("height"), py::arg("title"),
           py::arg("center") = false, py::arg("resizable") = false);
    // Must work without a window, since a loop asks it before and after one exists; closed()
    // answers for both cases.
    method(cls, "is_closed", kAnytime, &closed);
    method(cls, "update", kWindow, &update_frame);
    method(cls, "wait_frame", kWindow, &pace_frame, py::arg("fps"));
    method(cls, "get_delta_time", kAnytime, &Vandrel::get_delta_time);
    method(cls, "get_fps", kAnytime, &Vandrel::get_fps);
    method(cls, "get_time", kAnytime, &Vandrel::get_time);
    method(cls, "get_width", kAnytime, &Vandrel::get_width);
    method(cls, "get_height", kAnytime, &Vandrel::get_height);
    method(cls, "win_resize", kAnytime, &Vandrel::win_resize, py::arg("width"), py::arg("height"));
    method(cls, "set_maximized", kAnytime, &Vandrel::set_maximized, py::arg("maximized"));
    method(cls, "set_title", kAnytime, &Vandrel::set_title, py::arg("title"));
    method(cls, "show_fps", kAnytime, &Vandrel::show_fps, py::arg("show"));
    method(cls, "show_mouse", kAnytime, &Vandrel::show_mouse, py::arg("show"));
    method(cls, "aspect_lock", kAnytime, &Vandrel::aspect_lock, py::arg("lock"),
           py::arg("color") = Color(0xFF000000));
    // The title may be left out, and None then stands in its place.
    method(cls, "show_message", kAnytime, &Vandrel::show_message, py::arg("text"),
           py::arg("title") = py::none(), py::arg("buttons") = 0);
}

void register_draw(GameClass& cls) {
    method(cls, "clear", kWindow, &Vandrel::clear, py::arg("color") = Color(0xFF000000));
    method(cls, "set_pixel", kWindow, &Vandrel::set_pixel, py::arg("x"), py::arg("y"), py::arg("color"));
    method(cls, "get_pixel", kWindow, &Vandrel::get_pixel, py::arg("x"), py::arg("y"));
    // Here the four numbers, or the rectangle, are the whole argument list, so nothing follows the
    // two Needs.
    rect_call<&Vandrel::set_clip>(cls, "set_clip", kWindow, kWindow);
    method(cls, "clear_clip", kWindow, &Vandrel::clear_clip);
    method(cls, "get_clip", kWindow, &get_clip);
    method(cls, "get_clip_x", kWindow, &Vandrel::get_clip_x);
    method(cls, "get_clip_y", kWindow, &Vandrel::get_clip_y);
    method(cls, "get_clip_w", kWindow, &Vandrel::get_clip_w);
    method(cls, "get_clip_h", kWindow, &Vandrel::get_clip_h);
    method(cls, "screenshot", kWindow, &screenshot, py::arg("filename"));
    method(cls, "draw_line", kWindow, &Vandrel::draw_line, py::arg("x1"), py::arg("y1"), py::arg("x2"),
           py::arg("y2"), py::arg("color"));
    rect_call<&Vandrel::draw_rect>(cls, "draw_rect", kWindow, kWindow, py::arg("color"));
    rect_call<&Vandrel::fill_rect>(cls, "fill_rect", kWindow, kWindow, py::arg("color"));
    method(cls, "draw_circle", kWindow, &Vandrel::draw_circle, py::arg("cx"), py::arg("cy"), py::arg("r"),
           py::arg("color"));
    method(cls, "fill_circle", kWindow, &Vandrel::fill_circle, py::arg("cx"), py::arg("cy"), py::arg("r"),
           py::arg("color"));
    method(cls, "draw_ellipse", kWindow, &Vandrel::draw_ellipse, py::arg("cx"), py::arg("cy"), py::arg("rx"),
           py::arg("ry"), py::arg("color"));
    method(cls, "fill_ellipse", kWindow, &Vandrel::fill_ellipse, py::arg("cx"), py::arg("cy"), py::arg("rx"),
           py::arg("ry"), py::arg("color"));
    method(cls, "draw_triangle", kWindow, &Vandrel::draw_triangle, py::arg("x1"), py::arg("y1"),
           py::arg("x2"), py::arg("y2"), py::arg("x3"), py::arg("y3"), py::arg("color"));
    method(cls, "fill_triangle", kWindow, &Vandrel::fill_triangle, py::arg("x1"), py::arg("y1"),
           py::arg("x2"), py::arg("y2"), py::arg("x3"), py::arg("y3"), py::arg("color"));
    method(cls, "draw_text", kWindow, &Vandrel::draw_text, py::arg("x"), py::arg("y"), py::arg("text"),
           py::arg("color"));
    method(cls, "draw_number", kWindow, &Vandrel::draw_number, py::arg("x"), py::arg("y"), py::arg("number"),
           py::arg("color"));
    method(cls, "draw_text_scale", kWindow, &Vandrel::draw_text_scale, py::arg("x"), py::arg("y"),
           py::arg("text"), py::arg("color"), py::arg("w"), py::arg("h"));
    method(cls, "draw_printf", kWindow, &Vandrel::draw_printf, py::arg("x"), py::arg("y"), py::arg("color"),
           py::arg("text"));
    method(cls, "draw_printf_scale", kWindow, &Vandrel::draw_printf_scale, py::arg("x"), py::arg("y"),
           py::arg("color"), py::arg("w"), py::arg("h"), py::arg("text"));
    // The bitmap measures need no window, so a layout can be worked out before open. Their
    // docstrings give the exact sizes per character and line, and have to change together with the
    // helpers.
    method(cls, "get_text_width", kAnytime, &text_width,
           "Width in pixels of text in the built-in font, as draw_text lays it out: 8 per character from "
           "space to tilde, other bytes take no space, the widest line counts. 0 for None.\n\n"
           "Example: v.draw_text((v.get_width() - v.get_text_width(title)) // 2, 20, title, \"white\")",
           py::arg("text"));
    method(cls, "get_text_height", kAnytime, &text_height,
           "Height in pixels of text in the built-in font: 10 per line (8 of glyph, 2 of gap), a line "
           "feed starts a line. 0 for None.\n\nExample: h = v.get_text_height(\"Game over\\nPress R\")",
           py::arg("text"));
    method(cls, "get_text_width_scale", kAnytime, &text_width_scale,
           "Width in pixels of text as draw_text_scale(x, y, text, color, w, h) draws it: w per character. "
           "0 for None or a cell size outside 1 to 1024.\n\n"
           "Example: v.get_text_width_scale(\"Score\", 16, 16)  # 80",
           py::arg("text"), py::arg("w"), py::arg("h"));
    method(cls, "get_text_height_scale", kAnytime, &text_height_scale,
           "Height in pixels of text as draw_text_scale(x, y, text, color, w, h) draws it: h + h // 4 per "
           "line (10 when w and h are both 8). 0 for None or a cell size outside 1 to 1024.\n\n"
           "Example: v.get_text_height_scale(\"Score\", 16, 16)  # 20",
           py::arg("text"), py::arg("w"), py::arg("h"));
}

// A TrueType measurement's two overloads: with font_name, and with the default font.
template <Measure measure>
void def_measure(GameClass& cls, const char* name) {
    OverloadSet overloads(cls);
    // The two forms differ in their number of arguments, three here and two below, so a call by
    // position fits only one of them.
    overloads.add(def_method(cls, name, kAnytime, &measured<measure>, py::arg("text"), py::arg("font_name"),
                             py::arg("font_size")));
    overloads.add(
        def_method(cls, name, kAnytime, &measured_default<measure>, py::arg("text"), py::arg("font_size")));
    overloads.done();
}

// Each TrueType method has the core's two overloads, with font_name first.
void register_font(GameClass& cls) {
    OverloadSet draw_text(cls);
    // With a font the call has six arguments, without one five. Each form goes to its own
    // function, and only the one with a name checks the font file.
    draw_text.add(def_method(cls, "draw_text_font", kWindow, &draw_text_font, py::arg("x"), py::arg("y"),
                             py::arg("text"), py::arg("color"), py::arg("font_name"), py::arg("font_size")));
    draw_text.add(def_method(cls, "draw_text_font", kWindow, &draw_text_font_default, py::arg("x"),
                             py::arg("y"), py::arg("text"), py::arg("color"), py::arg("font_size")));
    draw_text.done();
    def_measure<&Vandrel::get_text_width_font>(cls, "get_text_width_font");
    def_measure<&Vandrel::get_text_height_font>(cls, "get_text_height_font");
    OverloadSet print(cls);
    print.add(def_method(cls, "draw_printf_font", kWindow, &draw_printf_font, py::arg("x"), py::arg("y"),
                         py::arg("color"), py::arg("font_name"), py::arg("font_size"), py::arg("text")));
    print.add(def_method(cls, "draw_printf_font", kWindow, &draw_printf_font_default, py::arg("x"),
                         py::arg("y"), py::arg("color"), py::arg("font_size"), py::arg("text")));
    print.done();
}

void register_sprite(GameClass& cls) {
    // The number is the position of the sprite's id among the script's arguments, counted from 0.
    // It has to follow when arguments are added or moved.
    constexpr Needs kSprite = sprite_at(0);
    method(cls, "create_sprite", kAnytime, &create_sprite, py::arg("width"), py::arg("height"));
    method(cls, "load_sprite", kAnytime, &load_sprite, py::arg("filename"));
    method(cls, "load_sprite_bmp", kAnytime, &load_sprite_bmp, py::arg("filename"));
    method(cls, "free_sprite", kSprite, &free_sprite, py::arg("id"));
    // The number given to sprite_drawing is the position of the flags argument, or -1 where the
    // method has none. In draw_sprite_ex, id, x and y are 0 to 2 and flags is 3. A parameter added
    // before flags has to raise the number too.
    method(cls, "draw_sprite", sprite_drawing(-1), &Vandrel::draw_sprite, py::arg("id"), py::arg("x"),
           py::arg("y"));
    method(cls, "draw_sprite_ex", sprite_drawing(3), &Vandrel::draw_sprite_ex, py::arg("id"), py::arg("x"),
           py::arg("y"), py::arg("flags"));
    method(cls, "draw_sprite_region", sprite_drawing(-1), &Vandrel::draw_sprite_region, py::arg("id"),
           py::arg("x"), py::arg("y"), py::arg("sx"), py::arg("sy"), py::arg("sw"), py::arg("sh"));
    method(cls, "draw_sprite_region_ex", sprite_drawing(7), &Vandrel::draw_sprite_region_ex, py::arg("id"),
           py::arg("x"), py::arg("y"), py::arg("sx"), py::arg("sy"), py::arg("sw"), py::arg("sh"),
           py::arg("flags") = 0);
    OverloadSet scaled(cls);
    scaled.add(def_method(cls, "draw_sprite_scaled", sprite_drawing(5), &Vandrel::draw_sprite_scaled,
                          py::arg("id"), py::arg("x"), py::arg("y"), py::arg("w"), py::arg("h"),
                          py::arg("flags") = 0));
    // One rectangle stands in place of four numbers, so flags moves from position 5 to 2.
    scaled.add(def_method(cls, "draw_sprite_scaled", sprite_drawing(2), &draw_sprite_scaled_to, py::arg("id"),
                          py::arg("rect"), py::arg("flags") = 0));
    scaled.done();
    method(cls, "draw_sprite_rotated", sprite_drawing(4), &Vandrel::draw_sprite_rotated, py::arg("id"),
           py::arg("cx"), py::arg("cy"), py::arg("angle_deg"), py::arg("flags") = 0);
    method(cls, "draw_sprite_frame", sprite_drawing(6), &Vandrel::draw_sprite_frame, py::arg("id"),
           py::arg("x"), py::arg("y"), py::arg("frame_w"), py::arg("frame_h"), py::arg("frame_index"),
           py::arg("flags") = 0);
    method(cls, "draw_sprite_frame_scaled", sprite_drawing(8), &Vandrel::draw_sprite_frame_scaled,
           py::arg("id"), py::arg("x"), py::arg("y"), py::arg("frame_w"), py::arg("frame_h"),
           py::arg("frame_index"), py::arg("w"), py::arg("h"), py::arg("flags") = 0);
    method(cls, "draw_sprite_frame_rotated", sprite_drawing(7), &Vandrel::draw_sprite_frame_rotated,
           py::arg("id"), py::arg("cx"), py::arg("cy"), py::arg("frame_w"), py::arg("frame_h"),
           py::arg("frame_index"), py::arg("angle_deg"), py::arg("flags") = 0);
    // Goes through the wrapper so that the hints learn of the change. The getters below read only
    // and are bound straight to the engine.
    method(cls, "set_sprite_pixel", kSprite, &set_sprite_pixel, py::arg("id"), py::arg("x"), py::arg("y"),
           py::arg("color"));
    method(cls, "get_sprite_pixel", kSprite, &Vandrel::get_sprite_pixel, py::arg("id"), py::arg("x"),
           py::arg("y"));
    method(cls, "get_sprite_width", kSprite, &Vandrel::get_sprite_width, py::arg("id"));
    method(cls, "get_sprite_height", kSprite, &Vandrel::get_sprite_height, py::arg("id"));
    method(cls, "set_sprite_color_key", kSprite, &set_sprite_color_key, py::arg("id"), py::arg("color"));
    method(cls, "get_sprite_color_key", kSprite, &Vandrel::get_sprite_color_key, py::arg("id"));
}

void register_tilemap(GameClass& cls) {
    // Most tilemap methods take the map's id first; those with another order state the position
    // themselves.
    constexpr Needs kMap = map_at(0);
    // A new map has no id yet, so what is looked at is its tileset, a sprite id at position 3
    // after cols, rows and tile_size.
    method(cls, "create_tilemap", sprite_at(3), &Vandrel::create_tilemap, py::arg("cols"), py::arg("rows"),
           py::arg("tile_size"), py::arg("tileset_id"));
    // The file name comes first here, so the map's id is at position 1.
    method(cls, "save_tilemap", map_at(1), &Vandrel::save_tilemap, py::arg("filename"), py::arg("map_id"));
    method(cls, "load_tilemap", sprite_at(1), &load_tilemap, py::arg("filename"), py::arg("tileset_id"));
    method(cls, "free_tilemap", kMap, &Vandrel::free_tilemap, py::arg("map_id"));
    method(cls, "set_tile", kMap, &Vandrel::set_tile, py::arg("map_id"), py::arg("col"), py::arg("row"),
           py::arg("tile_id"));
    method(cls, "get_tile", kMap, &Vandrel::get_tile, py::arg("map_id"), py::arg("col"), py::arg("row"));
    method(cls, "get_tilemap_cols", kMap, &Vandrel::get_tilemap_cols, py::arg("map_id"));
    method(cls, "get_tilemap_rows", kMap, &Vandrel::get_tilemap_rows, py::arg("map_id"));
    method(cls, "get_tile_size", kMap, &Vandrel::get_tile_size, py::arg("map_id"));
    method(cls, "world_to_tile_col", kMap, &Vandrel::world_to_tile_col, py::arg("map_id"), py::arg("x"));
    method(cls, "world_to_tile_row", kMap, &Vandrel::world_to_tile_row, py::arg("map_id"), py::arg("y"));
    method(cls, "get_tile_at_pixel", kMap, &Vandrel::get_tile_at_pixel, py::arg("map_id"), py::arg("x"),
           py::arg("y"));
    method(cls, "fill_tile_rect", kMap, &Vandrel::fill_tile_rect, py::arg("map_id"), py::arg("col"),
           py::arg("row"), py::arg("cols"), py::arg("rows"), py::arg("tile_id"));
    method(cls, "clear_tilemap", kMap, &Vandrel::clear_tilemap, py::arg("map_id"), py::arg("tile_id") = -1);
    // The added true sets this call apart from the other map methods, which do not draw.
    // image_button passes it to sprite_at as well.
    method(cls, "draw_tilemap", map_at(0, true), &Vandrel::draw_tilemap, py::arg("map_id"), py::arg("x"),
           py::arg("y"), py::arg("flags") = 0);
    method(cls, "draw_grid", kWindow, &Vandrel::draw_grid, py::arg("x"), py::arg("y"), py::arg("rows"),
           py::arg("cols"), py::arg("cell_size"), py::arg("color"));
    method(cls, "fill_cell", kWindow, &Vandrel::fill_cell, py::arg("grid_x"), py::arg("grid_y"),
           py::arg("row"), py::arg("col"), py::arg("cell_size"), py::arg("color"));
}

void register_input(GameClass& cls) {
    // Each line makes its own instance of key_query or button_query. Bound directly, the engine's
    // methods would take bare int codes instead of WideKey and WideButton.
    method(cls, "is_key_down", kWindow, &key_query<&Vandrel::is_key_down>, py::arg("key"));
    method(cls, "is_key_pressed", kWindow, &key_query<&Vandrel::is_key_pressed>, py::arg("key"));
    method(cls, "is_key_released", kWindow, &key_query<&Vandrel::is_key_released>, py::arg("key"));
    method(cls, "get_mouse_x", kWindow, &Vandrel::get_mouse_x);
    method(cls, "get_mouse_y", kWindow, &Vandrel::get_mouse_y);
    method(cls, "is_mouse_down", kWindow, &button_query<&Vandrel::is_mouse_down>, py::arg("button"));
    method(cls, "is_mouse_pressed", kWindow, &button_query<&Vandrel::is_mouse_pressed>, py::arg("button"));
    method(cls, "is_mouse_released", kWindow, &button_query<&Vandrel::is_mouse_released>, py::arg("button"));
    method(cls, "get_mouse_wheel_delta", kWindow, &Vandrel::get_mouse_wheel_delta);
    method(cls, "is_active", kAnytime, &Vandrel::is_active);
}

void register_audio(GameClass& cls) {
    // The three play calls go through wrappers because they are the ones that may have to try the
    // sound device. The other audio methods are bound straight to the engine.
    method(cls, "play_beep", kAnytime, &play_beep, py::arg("frequency"), py::arg("duration"),
           py::arg("repeat") = 1, py::arg("volume") = 1000);
    method(cls, "play_wav", kAnytime, &play_wav, py::arg("filename"), py::arg("repeat") = 1,
           py::arg("volume") = 1000);
    method(cls, "stop_wav", kAnytime, &Vandrel::stop_wav, py::arg("channel"));
    method(cls, "is_playing", kAnytime, &Vandrel::is_playing, py::arg("channel"));
    method(cls, "set_volume", kAnytime, &Vandrel::set_volume, py::arg("channel"), py::arg("volume"));
    method(cls, "stop_all", kAnytime, &Vandrel::stop_all);
    method(cls, "set_master_volume", kAnytime, &Vandrel::set_master_volume, py::arg("volume"));
    method(cls, "get_master_volume", kAnytime, &Vandrel::get_master_volume);
    method(cls, "play_music", kAnytime, &play_music, py::arg("filename"), py::arg("loop") = true);
    method(cls, "stop_music", kAnytime, &Vandrel::stop_music);
    method(cls, "is_music_playing", kAnytime, &Vandrel::is_music_playing);
    method(cls, "set_music_volume", kAnytime, &Vandrel::set_music_volume, py::arg("volume"));
    method(cls, "get_music_volume", kAnytime, &Vandrel::get_music_volume);
    method(cls, "pause_music", kAnytime, &Vandrel::pause_music);
    method(cls, "resume_music", kAnytime, &Vandrel::resume_music);
    method(cls, "is_music_paused", kAnytime, &Vandrel::is_music_paused);
}

void register_scene(GameClass& cls) {
    method(cls, "set_scene", kAnytime, &Vandrel::set_scene, py::arg("scene"));
    method(cls, "get_scene", kAnytime, &Vandrel::get_scene);
    method(cls, "is_scene_changed", kAnytime, &Vandrel::is_scene_changed);
    method(cls, "get_previous_scene", kAnytime, &Vandrel::get_previous_scene);
}

void register_gui(GameClass& cls) {
    // button is an engine method and uses the first form of OneRect; toggle_button, list_box and
    // tab_panel are functions of this file, with tuple results, and use the second.
    rect_call<&Vandrel::button>(cls, "button", kWindow, kWindow, py::arg("text"), py::arg("color"));
    method(cls, "checkbox", kWindow, &checkbox, py::arg("x"), py::arg("y"), py::arg("text"),
           py::arg("checked"));
    method(cls, "radio_box", kWindow, &radio_box, py::arg("x"), py::arg("y"), py::arg("text"),
           py::arg("value"), py::arg("index"));
    rect_call<&toggle_button>(cls, "toggle_button", kWindow, kWindow, py::arg("text"), py::arg("toggled"),
                              py::arg("color"));
    method(cls, "slider", kWindow, &ranged<&Vandrel::slider>, py::arg("x"), py::arg("y"), py::arg("w"),
           py::arg("value"), py::arg("min_val"), py::arg("max_val"));
    rect_call<&Vandrel::progress_bar>(cls, "progress_bar", kWindow, kWindow, py::arg("value"),
                                      py::arg("max_val"), py::arg("color"));
    method(cls, "spinner", kWindow, &spinner, py::arg("x"), py::arg("y"), py::arg("w"), py::arg("value"),
           py::arg("min_val"), py::arg("max_val"), py::arg("step"));
    method(cls, "separator", kWindow, &Vandrel::separator, py::arg("x"), py::arg("y"), py::arg("w"));
    rect_call<&Vandrel::label>(cls, "label", kWindow, kWindow, py::arg("text"), py::arg("bg_color"),
                               py::arg("text_color"));
    method(cls, "v_separator", kWindow, &Vandrel::v_separator, py::arg("x"), py::arg("y"), py::arg("h"));
    method(cls, "text_input", kWindow, &text_input, py::arg("x"), py::arg("y"), py::arg("w"),
           py::arg("buffer"), py::arg("focused"));
    method(cls, "dropdown", kWindow, &dropdown, py::arg("x"), py::arg("y"), py::arg("w"), py::arg("items"),
           py::arg("selected_index"), py::arg("open"));
    method(cls, "tab_bar", kWindow, &tab_bar, py::arg("x"), py::arg("y"), py::arg("w"), py::arg("tabs"),
           py::arg("selected_tab"));
    method(cls, "tooltip", kWindow, &Vandrel::tooltip, py::arg("x"), py::arg("y"), py::arg("text"));
    // The sprite id is at position 4 after x, y, w and h, and at position 1 after a rectangle, so
    // the two forms cannot share one Needs.
    rect_call<&Vandrel::image_button>(cls, "image_button", sprite_at(4, true), sprite_at(1, true),
                                      py::arg("sprite_id"), py::arg("color"));
    rect_call<&list_box>(cls, "list_box", kWindow, kWindow, py::arg("items"), py::arg("selected_index"),
                         py::arg("scroll_offset"));
    method(cls, "collapsible", kWindow, &collapsible, py::arg("x"), py::arg("y"), py::arg("w"),
           py::arg("title"), py::arg("open"));
    method(cls, "color_picker", kWindow, &color_picker, py::arg("x"), py::arg("y"), py::arg("colors"),
           py::arg("selected_index"));
    method(cls, "knob", kWindow, &ranged<&Vandrel::knob>, py::arg("x"), py::arg("y"), py::arg("size"),
           py::arg("value"), py::arg("min_val"), py::arg("max_val"));
    method(cls, "menu", kWindow, &menu, py::arg("x"), py::arg("y"), py::arg("items"), py::arg("open"));
    rect_call<&tab_panel>(cls, "tab_panel", kWindow, kWindow, py::arg("tabs"), py::arg("selected_tab"));
}

namespace {

void register_colors(py::module_& m) {
    function(m, "COLOR_RGB", &color_rgb, "Create RGB color", py::arg("r"), py::arg("g"), py::arg("b"));
    function(m, "COLOR_ARGB", &color_argb, "Create ARGB color", py::arg("a"), py::arg("r"), py::arg("g"),
             py::arg("b"));
    // The argument can be given by position only, so the name "color" serves the signature and is
    // not a keyword that scripts may use.
    function(m, "COLOR_GET_A", &color_get_a, "Get alpha component", py::arg("color"), py::pos_only());
    function(m, "COLOR_GET_R", &color_get_r, "Get red component", py::arg("color"), py::pos_only());
    function(m, "COLOR_GET_G", &color_get_g, "Get green component", py::arg("color"), py::pos_only());
    function(m, "COLOR_GET_B", &color_get_b, "Get blue component", py::arg("color"), py::pos_only());
    function(m, "rgb", &rgb,
             "An opaque colour from red, green and blue parts 0..255; a part outside raises ValueError",
             py::arg("r"), py::arg("g"), py::arg("b"));
    // With alpha left out, the result is the same as that of rgb.
    function(m, "rgba", &rgba,
             "A colour from red, green, blue and alpha parts 0..255 (alpha 255 is opaque); a part outside "
             "raises ValueError",
             py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a") = 255);
}

void register_save(py::module_& m) {
    // Save files belong to no game: these are functions of the module, bound straight to the core,
    // and work without a Vandrel object.
    function(m, "save_int", &save_int, py::arg("filename"), py::arg("key"), py::arg("value"));
    function(m, "save_float", &save_float, py::arg("filename"), py::arg("key"), py::arg("value"));
    function(m, "save_string", &save_string, py::arg("filename"), py::arg("key"), py::arg("value"));
    function(m, "load_int", &load_int, py::arg("filename"), py::arg("key"), py::arg("default_value") = 0);
    function(m, "load_float", &load_float, py::arg("filename"), py::arg("key"),
             py::arg("default_value") = 0.0);
    function(m, "load_string", &load_string, py::arg("filename"), py::arg("key"),
             py::arg("default_value") = "");
    function(m, "has_save_key", &has_save_key, py::arg("filename"), py::arg("key"));
    function(m, "delete_save_key", &delete_save_key, py::arg("filename"), py::arg("key"));
    function(m, "delete_save", &delete_save, py::arg("filename"));
}

void register_util(py::module_& m) {
    function(m, "random", &random_between, py::arg("min_val"), py::arg("max_val"));
    // An OverloadSet works on the module as it does on the class. Eight numbers or two rectangles:
    // the argument count tells the forms apart.
    OverloadSet overlap(m);
    overlap.add(def_function(m, "rect_overlap", &rect_overlap, py::arg("x1"), py::arg("y1"), py::arg("w1"),
                             py::arg("h1"), py::arg("x2"), py::arg("y2"), py::arg("w2"), py::arg("h2")));
    overlap.add(def_function(m, "rect_overlap", &rects_overlap, py::arg("rect1"), py::arg("rect2")));
    overlap.done();
    function(m, "circle_overlap", &circle_overlap, py::arg("cx1"), py::arg("cy1"), py::arg("r1"),
             py::arg("cx2"), py::arg("cy2"), py::arg("r2"));
    OverloadSet inside(m);
    inside.add(def_function(m, "point_in_rect", &point_in_rect, py::arg("px"), py::arg("py"), py::arg("x"),
                            py::arg("y"), py::arg("w"), py::arg("h")));
    inside.add(def_function(m, "point_in_rect", &point_in, py::arg("px"), py::arg("py"), py::arg("rect")));
    inside.done();
    function(m, "distance", &distance, py::arg("x1"), py::arg("y1"), py::arg("x2"), py::arg("y2"));
}

// The newest Game whose window is open, for the crash screen; None when there is none.
py::object newest_open_game() {
    const auto& games = open_games();
    // Goes from the end of the list, where open_window puts new games. Each entry is tested,
    // because a game in the list may have lost its window or been marked closed, by its frame
    // limit for example. The game already belongs to Python, so it is returned by reference,
    // without a copy or a second owner.
    for (auto it = games.rbegin(); it != games.rend(); ++it)
        if ((*it)->engine && (*it)->engine->window && !(*it)->engine->closed)
            return py::cast(*it, py::return_value_policy::reference);
    return py::none();
}

py::object video_driver() {
    const char* name = SDL_GetCurrentVideoDriver();
    // Null, before SDL's video system has started, becomes None. Both sides are turned into
    // py::object because the conditional operator needs one common type.
    return name ? py::object(py::str(name)) : py::object(py::none());
}

}  // namespace
}  // namespace friendly

namespace friendly {
void register_testing(py::module_& m);       // testing.cpp: the hooks of vandrel.testing
void register_tiled(py::module_& m);         // tiled.cpp: the atlas copies of vandrel.tiled
void register_window_place(py::module_& m);  // window_place.cpp: for `python -m vandrel run --watch`
}  // namespace friendly

namespace friendly {
void add_direct_calls(GameClass& cls);               // direct.cpp
void register_play(GameClass& cls, py::module_& m);  // play.cpp: polygons, the camera, gamepads
}  // namespace friendly

// Runs once, when Python imports the module. The name must be the same as that of the extension's
// file, or the import does not find its entry point. The class is created before the calls that
// add methods to it.
PYBIND11_MODULE(_vandrel, m) {
    using namespace friendly;
    // The options hold as long as this object lives, so it is made before the first registration
    // and lasts to the end of the body.
    py::options options;
    options.disable_function_signatures();  // each docstring carries its own text signature
    m.doc() = "The engine behind the vandrel package: the core's names, with forgiving arguments";

    register_colors(m);

    // module_local keeps the type private to this extension, so another one that binds a type of
    // the same C++ name does not clash with it.
    GameClass cls(m, "Vandrel", described("Vandrel").c_str(), py::module_local());
    cls.def(py::init<>());
    build_in_new(cls);
    register_methods(cls);
    // Registered apart from the table above, which follows the core's order, because close is an
    // addition of this binding.
    method(cls, "close", kAnytime, &close_game);
    register_play(cls, m);
    // Returns the object itself, so that a with statement binds its variable to the game.
    cls.def("__enter__", [](py::object self) { return self; });

    register_save(m);
    register_util(m);

    // The leading underscore marks these two as meant for the package itself and not for scripts.
    m.def("_newest_open_game", &newest_open_game);
    m.def("_video_driver", &video_driver);
    register_testing(m);
    register_hint_hooks(m);
    register_tiled(m);
    register_window_place(m);
    // Comes last, when the methods registered above are already on the class.
    add_direct_calls(cls);
}
