// The one-time hints and the checks behind them.
#include "hints.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "core/constants.h"
#include "input_names.h"

namespace friendly {

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds on the steady clock, atomics so that the watchdog thread may read them.
long long now_ns() {
    // The steady clock never jumps when the system time is changed, so differences between two
    // readings are true waiting times.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}
long long seconds_ns(double seconds) {
    // The cast drops the fraction of a nanosecond: 0.5 becomes 500,000,000.
    return (long long)(seconds * 1e9);
}

// Trivially destructible, so the watchdog may still read them while the process exits.
std::atomic<long long> opened_count{0};
// Windows open at this moment. It goes down as windows close, unlike opened_count, and the
// watchdog stays silent while it is zero.
std::atomic<long long> open_now{0};
std::atomic<long long> update_count{0};
std::atomic<long long> last_update_ns{0};  // or the first open
// Three seconds until set_update_patience changes it. The watchdog reads it afresh on each pass,
// so a new value also counts for a wait already running.
std::atomic<long long> patience_ns{3'000'000'000LL};
std::atomic<bool> watchdog_started{false};
std::atomic<bool> quiet{false};

// Body of the watchdog thread. It polls ten times a second, so the hint can come about 100 ms
// after the patience has run out. It speaks once and then ends; since watchdog_started stays true,
// no later window starts another one. It touches only atomics and stderr, so it needs no Python
// lock.
void watch_for_updates() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Three reasons to keep waiting: the hints are silenced, no window is open, or the last
        // update() (or opening) is still recent enough.
        if (quiet.load() || open_now.load() <= 0 || now_ns() - last_update_ns.load() < patience_ns.load())
            continue;
        char seconds[32];
        // %g leaves out trailing zeros, so the default patience reads "3" and a patience of 0.5 s
        // reads "0.5".
        std::snprintf(seconds, sizeof seconds, "%g", double(patience_ns.load()) / 1e9);
        say("the window has shown nothing new for " + std::string(seconds) +
            " seconds: it only shows what update() presents; call v.update() once in every pass of the "
            "game loop");
        return;
    }
}

}  // namespace

void say(const std::string& text) {
    // The text goes in as an argument and not as the format, so a percent sign in a file name or
    // an SDL message is printed as it stands.
    std::fprintf(stderr, "vandrel: %s\n", text.c_str());
    // Flushed at once, so the hint is seen even if the script goes on for long or ends abruptly.
    std::fflush(stderr);
}

// ---- 1. Frame loop ---------------------------------------------------------------------------------

void note_window_opened() {
    ++opened_count;
    ++open_now;
    // Opening counts as an update: a new window gets the full patience before its first update()
    // is missed. It is set before the thread starts, because the initial 0 would look like a very
    // old update.
    last_update_ns = now_ns();
    // exchange returns the former value, so only the first caller sees false and starts the
    // thread. The flag stays set even if the start fails, so it is not tried again at the next
    // window.
    if (!watchdog_started.exchange(true)) {
        // Where threads cannot start (the browser build has none) the hint is simply not given.
        try {
            // Detached because nobody joins it: it runs until it has spoken or the process ends.
            std::thread(watch_for_updates).detach();
        } catch (const std::system_error&) {
        }
    }
}

void note_window_closed() {
    --open_now;
}

void note_update() {
    ++update_count;
    // Relaxed order is enough, as the watchdog reads this time on its own and infers nothing about
    // other data from it.
    last_update_ns.store(now_ns(), std::memory_order_relaxed);
}

long long windows_opened() {
    return opened_count;
}

long long updates_seen() {
    return update_count;
}

void set_update_patience(double seconds) {
    patience_ns = seconds_ns(seconds);
}

void quiet_loop_hints() {
    // The watchdog goes on polling while this is set, but it prints nothing.
    quiet = true;
}

bool loop_hints_quiet() {
    return quiet;
}

// ---- 2. Sprites ------------------------------------------------------------------------------------

namespace {

// Lets sprite_drawn_slow mask a note directly with the caller's draw flags, with no translation
// between the two sets of bits.
static_assert(kNeedsAlpha == vandrel::kSpriteAlpha && kNeedsColorKey == vandrel::kSpriteColorKey,
              "a note's need bits are the flags that meet the need");

// The note byte of a sprite id, growing the list as needed. A fresh byte is 0: not scanned,
// nothing said. The id must not be negative, since the cast would make it a huge index; callers
// check that first. The returned reference holds only until the list grows again.
uint8_t& note_of(Game& game, int id) {
    auto& notes = game.sprite_notes;
    if (size_t(id) >= notes.size()) notes.resize(size_t(id) + 1, 0);
    return notes[size_t(id)];
}

// kScanned with the need bits of what the pixels hold.
uint8_t scan(const SpriteSlot& slot) {
    uint8_t found = kScanned;
    const size_t count = size_t(slot.width) * size_t(slot.height);
    const Color* pixels = slot.pixels.get();
    // Stops early once both needs are found, as further pixels cannot add anything. A sprite with
    // neither is read to its last pixel, which is why the result is kept in the note.
    for (size_t i = 0; i < count && (found & kNeeds) != kNeeds; ++i) {
        // The top byte of a colour is its alpha; anything below 0xFF is at least partly
        // transparent.
        if ((pixels[i] >> 24) != 0xFF) found |= kNeedsAlpha;
        if (pixels[i] == slot.color_key) found |= kNeedsColorKey;
    }
    return found;
}

// "draw_sprite_ex(id, x, y, vd.SPRITE_ALPHA)" for the methods without flags, else "flags=...".
std::string with_flag(const char* method, const char* flag) {
    const std::string name = method;
    if (name == "draw_sprite") return "draw_sprite_ex(id, x, y, vd." + std::string(flag) + ")";
    if (name == "draw_sprite_region")
        return "draw_sprite_region_ex(id, x, y, sx, sy, sw, sh, vd." + std::string(flag) + ")";
    return name + "(..., flags=vd." + flag + ")";
}

}  // namespace

// Scans the sprite if its note is not up to date, then gives each hint whose need is present,
// whose flag was not passed and which was not given before for this sprite.
void sprite_drawn_slow(Game& game, const Vandrel& engine, int id, int flags, const char* method) {
    const SpriteSlot* slot = engine.live_sprite(id);
    if (!slot) return;
    uint8_t& note = note_of(game, id);
    if (!(note & kScanned)) {
        const uint8_t said = note & (kSaidAlpha | kSaidColorKey);
        // The said bits lie two places above their need bits, so shifting them right by two gives
        // the needs to mask out. If the alpha hint was given and the pixels then changed, a new
        // scan may find transparency again, but kNeedsAlpha is dropped and the hint is not
        // repeated.
        note = uint8_t(said | (scan(*slot) & ~(said >> 2)));  // a said hint is not needed again
    }
    struct FlagHint {
        uint8_t need, said;
        const char* flag;
        const char* pixels;  // what the pixels hold and what happens to them without the flag
        const char* fix;
    };
    static const FlagHint kHints[] = {
        {kNeedsAlpha, kSaidAlpha, "SPRITE_ALPHA",
         "has transparent pixels, which are copied as they are without SPRITE_ALPHA (a dark box round the "
         "picture)",
         "to blend them"},
        {kNeedsColorKey, kSaidColorKey, "SPRITE_COLORKEY",
         "holds pixels of its colour key, which are drawn without SPRITE_COLORKEY", "to leave them out"},
    };
    for (const FlagHint& hint : kHints) {
        // A need met by the passed flag stays in the note, so a later draw of the same sprite
        // without that flag still brings the hint.
        if (!(note & hint.need & ~flags)) continue;
        // The need bit is traded for the said bit, which settles this hint for the sprite.
        note = uint8_t((note & ~hint.need) | hint.said);
        say(std::string(method) + "(): sprite " + std::to_string(id) + " " + hint.pixels + "; " + hint.fix +
            ", draw it with " + with_flag(method, hint.flag));
    }
}

void sprite_changed(Game& game, int id) {
    // Clears kScanned and the needs but keeps what was said: the next draw scans again without
    // repeating a hint.
    if (id >= 0) note_of(game, id) &= uint8_t(kSaidAlpha | kSaidColorKey);
}

void sprite_replaced(Game& game, int id) {
    // A new sprite under an old id starts afresh, so hints given for the former one may be given
    // again.
    if (id >= 0) note_of(game, id) = 0;
}

void sprite_quiet(Game& game, int id) {
    // Marked as scanned with no needs and both hints said. The said bits outlast sprite_changed,
    // so the sprite stays quiet when its pixels change; sprite_replaced ends that.
    if (id >= 0) note_of(game, id) = kScanned | kSaidAlpha | kSaidColorKey;
}

// ---- 3. Sound device -------------------------------------------------------------------------------

namespace {

// Indexed by the value of SoundPath: Mixer is 0, Music is 1. Each path waits out its own failures.
long long failed_at_ns[2] = {0, 0};  // per SoundPath; 0: no failure yet
// Shared by both paths, so a machine without sound gets one message and not two.
bool failure_said = false;
long long retry_ns = 5'000'000'000LL;

bool device_open(const Vandrel& engine, SoundPath path) {
    return path == SoundPath::Mixer ? engine.audio_ready : engine.mixer_ready;
}

}  // namespace

bool sound_device_due(const Vandrel& engine, SoundPath path) {
    const long long failed = failed_at_ns[int(path)];
    // With the default of 5 s, a failure at second 10 makes calls up to second 15 answer false;
    // the first call from then on may try again.
    return device_open(engine, path) || failed == 0 || now_ns() - failed >= retry_ns;
}

void sound_device_tried(const Vandrel& engine, SoundPath path) {
    if (device_open(engine, path)) {
        // Success forgets the failure, so if the device is closed later the next attempt need not
        // wait.
        failed_at_ns[int(path)] = 0;
        return;
    }
    // Taken at every failure, also after the message was given, so that the wait starts anew each
    // time.
    failed_at_ns[int(path)] = now_ns();
    if (failure_said) return;
    failure_said = true;
    const std::string reason = SDL_GetError();
    say("no sound device could be opened (" + (reason.empty() ? std::string("no reason given") : reason) +
        "); sounds will be silent and the game goes on, and vandrel tries again every few seconds");
}

void set_sound_retry(double seconds) {
    retry_ns = seconds_ns(seconds);
}

// ---- 4. Tilemap files ------------------------------------------------------------------------------

namespace {

// The whole numbers of a line, or nothing when some word is not one (the engine then refuses the
// file its own way).
bool numbers_of(const std::string& line, std::vector<long long>& numbers) {
    // The caller's vector is reused from line to line. A blank line leaves it empty and still
    // counts as success.
    numbers.clear();
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        size_t used = 0;
        try {
            // stoll throws for a word that does not start with a number or is out of range, but it
            // accepts "12x" and reads 12. The comparison of used with the word's length turns that
            // down.
            numbers.push_back(std::stoll(word, &used));
        } catch (const std::exception&) {
            return false;
        }
        if (used != word.size()) return false;
    }
    return true;
}

std::string quoted_name(const char* filename) {
    // Python's repr adds the quotes and escapes special characters, so the name reads as it would
    // in a script.
    return py::repr(py::str(filename)).cast<std::string>();
}

}  // namespace

void check_tilemap_file(const Spec& spec, const char* filename) {
    // A file that cannot be opened yields no lines, and the check then returns without a word.
    // Binary mode keeps the line ends as they are, hence the removal of '\r' below.
    std::ifstream file(filename, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::vector<long long> header;
    if (lines.size() < 2 || !numbers_of(lines[1], header) || header.size() < 3) return;
    const long long rows = header[1], cols = header[2];
    if (rows < 1 || cols < 1) return;
    const std::string where = spec.name + "(): " + quoted_name(filename);
    const std::string says = "the header (line 2: \"" + lines[1] + "\") says " + std::to_string(rows) +
                             " rows and " + std::to_string(cols) +
                             " columns; the header is: tile size, rows, columns";
    // Blank lines at the end are not rows.
    size_t last = lines.size();
    while (last > 2 && lines[last - 1].find_first_not_of(" \t") == std::string::npos) --last;
    std::vector<long long> tiles;
    // Only as many rows as the header promises are checked for width; surplus ones just count
    // towards the total below. A blank line between rows has 0 tiles and is reported.
    for (size_t i = 2; i < last && i < size_t(rows) + 2; ++i) {
        if (!numbers_of(lines[i], tiles)) return;
        if ((long long)tiles.size() != cols)
            raise(PyExc_ValueError, where + " line " + std::to_string(i + 1) + " has " +
                                        std::to_string(tiles.size()) + " tiles, but " + says);
    }
    const long long found = (long long)last - 2;
    if (found != rows)
        raise(PyExc_ValueError, where + " has " + std::to_string(found) + " rows of tiles (lines 3 to " +
                                    std::to_string(last) + "), but " + says);
}

// ---- 5. Text ---------------------------------------------------------------------------------------

namespace {

constexpr int kCell = 8;          // the built-in font's cell and advance, pixels
constexpr int kLineAdvance = 10;  // its unscaled line advance
constexpr int kMaxCell = 1024;    // the largest scaled cell draw_text_scale draws

bool drawable_cell(int w, int h) {
    return w >= 1 && w <= kMaxCell && h >= 1 && h <= kMaxCell;
}

}  // namespace

// Width of the widest line in pixels. Only printable ASCII advances; other bytes, such as tabs or
// parts of a UTF-8 character, add nothing. "ab\nc" with w = 8 gives 16. The sum is kept in 64 bits
// and capped at the end, so a very long text cannot overflow.
int bitmap_text_width(const char* text, int w, int h) {
    if (!text || !drawable_cell(w, h)) return 0;
    long long widest = 0, line = 0;
    for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s; ++s) {
        if (*s == '\n') line = 0;
        if (*s >= 0x20 && *s <= 0x7E) widest = std::max(widest, line += w);
    }
    return int(std::min<long long>(widest, INT32_MAX));
}

int bitmap_text_height(const char* text, int w, int h) {
    if (!text || !drawable_cell(w, h)) return 0;
    // The 8 by 8 cell advances 10 pixels a line; other sizes add a quarter of their height,
    // rounded down: 16 gives 20, 9 gives 11.
    const long long advance = (w == kCell && h == kCell) ? kLineAdvance : h + h / 4;
    // Text without a newline is one line, even when it is empty, and a newline at the end adds
    // another: "a\n" at 8 by 8 is 20 pixels high.
    long long lines = 1;
    for (const char* s = text; *s; ++s) lines += *s == '\n';
    return int(std::min<long long>(lines * advance, INT32_MAX));
}

// ---- Hooks --------------------------------------------------------------------------------------------

namespace {

py::dict codes_of(const std::vector<InputName>& names) {
    py::dict codes;
    // Aliases get entries of their own, so several names can lead to one code: BACK and BACKSPACE
    // both give kKeyBack.
    for (const InputName& entry : names) codes[py::str(entry.name)] = entry.code;
    return codes;
}

}  // namespace

void register_hint_hooks(py::module_& m) {
    m.def("_windows_opened", &windows_opened);
    m.def("_updates_seen", &updates_seen);
    m.def("_loop_hints_quiet", &loop_hints_quiet);
    m.def("_set_update_patience", &set_update_patience);
    m.def("_set_sound_retry", &set_sound_retry);
    // Upper-case names without prefix; lookups also take the prefix and any case.
    m.def("_key_codes", [] { return codes_of(key_names()); });
    m.def("_button_codes", [] { return codes_of(button_names()); });
}

}  // namespace friendly
