// What differs between the desktop and the browser, behind one small interface: the window and
// the presentation of a frame, events and the input state, gamepads, the audio device, message
// boxes, the clock and sleeping, and where files live. Exactly one back-end (src/platform/desktop or
// src/platform/web) is compiled in, chosen at build time; the subsystems call these functions and
// never test for a platform themselves.
//
// Keys are reported as USB HID usage ids, the numbering that both SDL's scancodes and the
// browser's KeyboardEvent.code follow, so one table (core/input.cpp) maps them to key codes.
#pragma once

#include <cstdint>

#include "core/constants.h"

namespace vandrel::platform {

// ---- Window and presentation -------------------------------------------------------------------
// One back-end's window with what presents into it; opaque outside the back-end.
struct Window;

// Starts (once per engine) the video and timer services that windows and message boxes need.
bool start_video();
void stop_video();
// Someone in the process (this engine or another) has the video service running.
bool video_running();

// Answers the window, or null with *error set to open's failure code (-2 window, -3 renderer,
// -4 texture).
Window* create_window(const char* title, int width, int height, bool center, bool resizable, int* error);
void destroy_window(Window* window);
void set_window_title(Window* window, const char* title);
void get_window_size(Window* window, int* width, int* height);
// Leaves a maximised resizable window first, so that the new size applies.
void resize_window(Window* window, int width, int height);
void set_window_maximized(Window* window, bool maximized);
// The window's top-left corner on the desktop; (0, 0) where windows have no place of their own.
void get_window_position(Window* window, int* x, int* y);
void move_window(Window* window, int x, int y);
void show_cursor(bool show);

// Where the frame goes inside the window, in window pixels.
struct Placement {
    bool fill = true;                // stretched over the whole window
    int x = 0, y = 0, w = 0, h = 0;  // otherwise this rectangle, the rest cleared to `bars`
    Color bars = 0xFF000000;         // colour of the uncovered window
    bool empty = false;              // the window has no area: clear only
};
// Shows width x height ARGB pixels (row 0 at the top). A failed step keeps the previous picture.
void present(Window* window, const Color* pixels, int width, int height, const Placement& placement);

// ---- Events and input state --------------------------------------------------------------------
struct Event {
    // The web page sends these numbers (web/runtime/shared.js), so a new type goes at the end.
    enum Type {
        kQuit,         // the application is asked to end
        kClose,        // the window's close button
        kShown,        // shown, maximised or restored
        kHidden,       // hidden or minimised
        kFocusGained,  //
        kFocusLost,    //
        kKeyDown,      // value: the key's usage id; repeats are not reported
        kButtonDown,   // value: 0 left, 1 right, 2 middle
        kWheel,        // value: notches, positive away from the user
        kKeyUp,        // value: the key's usage id
        kButtonUp,     // value: 0 left, 1 right, 2 middle
    };
    Type type = kQuit;
    int value = 0;
};
// The next event for this window (others' are dropped); false once the queue is empty.
bool poll_event(Window* window, Event* event);
// Keys held now, indexed by usage id; *count entries. May be null before any window exists.
const uint8_t* keyboard_state(int* count);
// Pointer position in window pixels; bit 0 left, bit 1 right, bit 2 middle.
uint32_t mouse_state(int* x, int* y);

// ---- Gamepads ----------------------------------------------------------------------------------
// Every pad in one layout, numbered as in core/constants.h (kPadButtons buttons, kPadAxes axes). A
// pad is known by a device id the back-end gives it, not reused while the process runs.
struct PadEvent {
    enum Type {
        kConnected,     // value: 0; pad_name answers from now on
        kDisconnected,  // the device's id is no longer valid
        kButtonDown,    // index: the button
        kButtonUp,      // index: the button
        kAxis,          // index: the axis; value: -32768..32767 for a stick (y down), 0..32767 for a trigger
    };
    Type type = kConnected;
    int device = 0;
    int index = 0;
    int value = 0;
};
// One engine's hold on the pad service; opaque outside the back-end.
struct Pads;
// Starts the service and reports the pads already connected at the first poll; null when it could
// not start. With virtual_only, real devices are never reported (test mode).
Pads* open_pads(bool virtual_only);
void close_pads(Pads* pads);
// What changed since the last call, in order, until false. A button pressed and let go since then
// is reported as both, so that the press is not lost. Call after the window's events are drained.
bool poll_pad_event(Pads* pads, PadEvent* event);
// The device's name while it is connected, else "".
const char* pad_name(Pads* pads, int device);
// Test mode's pads: a device that plays back what the script sets, reported like any pad (its
// kConnected comes at the next poll); values reach the game at the next poll after the next events
// are drained, as a real device's do. attach answers the device id, or -1 where there are none.
int attach_virtual_pad(Pads* pads);
bool set_virtual_pad_button(Pads* pads, int device, int button, bool down);
bool set_virtual_pad_axis(Pads* pads, int device, int axis, int value);  // range as kAxis

// ---- Clock and sleeping ------------------------------------------------------------------------
uint64_t counter();
uint64_t counter_frequency();  // ticks per second, never 0
void sleep_ms(uint32_t ms);    // 0 yields

// ---- Audio output ------------------------------------------------------------------------------
// One output per process, shared by every engine: into each buffer the music player streams its
// piece first, then every open mixer adds its sound onto it. One, because some drivers (SDL's dummy
// and disk among them) open a single device at a time, so music and a second engine could not have
// devices of their own there.
//
// Takes and gives back one reference on the audio service; the mixer and the music player of each
// engine hold their own.
bool acquire_audio();
void release_audio();
// Joins the output with a mixer: from now on the callback adds its sound onto every buffer of `len`
// bytes of 44100 Hz stereo S16, which already holds the music (or silence); the output plays at
// once. Answers the output's device, 0 on failure.
using AudioCallback = void (*)(void* userdata, uint8_t* stream, int len);
uint32_t open_audio_device(AudioCallback callback, void* userdata);
// Takes the mixer off the output; once this answers, the callback never runs for userdata again.
void close_audio_device(uint32_t device, void* userdata);
// The callback never runs between lock and unlock (the lock may be taken again by its holder).
void lock_audio_device(uint32_t device);
void unlock_audio_device(uint32_t device);
// The music player's hold on the same output: answers its device (0 on failure) and sets *decoders
// to the music decoders it offers (SDL2_mixer's MIX_INIT_* flags).
uint32_t open_music_output(int* decoders);
void close_music_output();
// The music's volume 0..1000: each music sample times volume / 1000 in single precision, truncated
// toward zero, before the mixers add theirs; 1000 leaves it exactly as decoded.
void set_music_volume(int volume);
// One buffer's work once the music is in it: the volume, then every mixer. Tests call it on a
// buffer of their own with the device locked.
void mix_output(uint8_t* stream, int len);

// ---- Files for the player ----------------------------------------------------------------------
// A file the game has just written for the player to keep (a screenshot). The browser offers it
// as a download, since the page's files live in memory; on the desktop it is already on disk.
void offer_file(const char* path);

// ---- Message boxes -----------------------------------------------------------------------------
// Waits for the answer: kMessageResultOk for an OK box; kMessageResultYes or kMessageResultNo for
// a Yes/No box, No when it could not be shown. The cursor is visible while it waits.
int message_box(Window* parent, const char* title, const char* text, bool yes_no, bool cursor_hidden);

}  // namespace vandrel::platform
