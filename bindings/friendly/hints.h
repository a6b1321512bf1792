// What vandrel tells a beginner about mistakes that raise nothing: a loop that never presents, a
// sprite drawn without the flag its pixels need, a missing sound device, a tilemap file whose
// header disagrees with its rows. Each hint is printed once, to stderr, starting with "vandrel:";
// the checks on hot paths cost a byte test once a hint is settled.
//
// Sections:
//   1. the frame loop: update() seen, the three-second watchdog
//   2. sprites drawn without SPRITE_ALPHA or SPRITE_COLORKEY
//   3. the sound device
//   4. tilemap files
//   5. measuring bitmap text; key and button arguments
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "define.h"

namespace friendly {

// Prints "vandrel: <text>" on its own line.
void say(const std::string& text);

// ---- 1. Frame loop ---------------------------------------------------------------------------------

void note_window_opened();  // starts the watchdog on the first call
void note_update();
void note_window_closed();
long long windows_opened();  // in this process
long long updates_seen();
// How long the watchdog waits for update() before it speaks; for tests.
void set_update_patience(double seconds);
// Under vandrel.testing the test decides when frames come: the loop hints stay quiet.
void quiet_loop_hints();
bool loop_hints_quiet();

// ---- 2. Sprites ------------------------------------------------------------------------------------

// The sprite's pixels or key changed (rescan at the next draw), or the id names a new sprite.
void sprite_changed(Game& game, int id);
void sprite_replaced(Game& game, int id);
// A sprite the package makes and draws itself with the flags its pixels need (a Tiled map's atlas):
// it never gets a hint, which would name a sprite the script does not know.
void sprite_quiet(Game& game, int id);

// ---- 3. Sound device -------------------------------------------------------------------------------

enum class SoundPath { Mixer, Music };
// Whether to let the engine try to open the device now: always while it is open, else at most once
// every few seconds after a failure.
bool sound_device_due(const Vandrel& engine, SoundPath path);
// After the engine tried: on failure, remembers when and says once why sounds are silent.
void sound_device_tried(const Vandrel& engine, SoundPath path);
void set_sound_retry(double seconds);  // for tests

// ---- 4. Tilemap files ------------------------------------------------------------------------------

// Raises ValueError when the rows of a tilemap file disagree with its header in number or width.
void check_tilemap_file(const Spec& spec, const char* filename);

// ---- 5. Text and input -----------------------------------------------------------------------------

// The built-in font's measures, as draw_text and draw_text_scale lay the text out.
int bitmap_text_width(const char* text, int w, int h);
int bitmap_text_height(const char* text, int w, int h);

// The module's private names behind vandrel's exit hint, its tests and vandrel.testing's key names:
// _windows_opened, _updates_seen, _loop_hints_quiet, _set_update_patience, _set_sound_retry,
// _key_codes, _button_codes.
void register_hint_hooks(py::module_& m);

}  // namespace friendly
