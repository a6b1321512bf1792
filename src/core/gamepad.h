// Gamepads through SDL's game-controller layer, which maps every known pad to one layout (the
// buttons and axes below), for the vandrel package. The subsystem starts at the first question a
// script asks about pads, so games that never use one never open it.
//
// Numbers: a pad's number is its slot, 0 to kMaxPads - 1. A pad that appears takes the lowest free
// slot and keeps it until it leaves, so a second player's pad stays number 1 when the first one is
// unplugged.
//
// Frames follow the keyboard's rule: the state is read once per update, after the events are
// drained; a press seen in those events counts as down (and pressed) on that frame even when the
// button was let go again before the update, and then reads as released on the next one.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

namespace vandrel {

constexpr int kMaxPads = 8;
// Buttons in SDL's game-controller order: A, B, X, Y, back, guide, start, left stick, right stick,
// left shoulder, right shoulder, d-pad up, down, left, right.
constexpr int kPadButtons = 15;
// Axes in SDL's order: left stick x, y, right stick x, y, left trigger, right trigger. Sticks read
// -1 to 1 (y grows downwards, as on the screen), triggers 0 to 1.
constexpr int kPadAxes = 6;
constexpr int kFirstTriggerAxis = 4;
constexpr double kDefaultDeadZone = 0.2;

// What a raw SDL axis value reads as: -32768..32767 to -1..1 (0..1 for a trigger), then values
// within `dead_zone` of rest read as 0 and the rest is stretched so that full travel still reads 1.
double axis_value(int16_t raw, bool trigger, double dead_zone);

class Gamepads {
public:
    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts SDL's game-controller subsystem and opens the pads already connected; false when SDL
    // could not start it. With virtual_only, real devices are ignored (test mode, where runs must
    // not depend on what is plugged into the machine).
    bool start(bool virtual_only);
    bool started() const { return ready; }

    // The update's two steps: before the events are drained, and after.
    void begin_frame();
    void snapshot();

    int count() const;  // pads connected
    bool connected(int pad) const { return slot(pad) != nullptr; }
    const char* name(int pad) const;  // "" for no pad
    bool down(int pad, int button) const;
    bool pressed(int pad, int button) const;
    bool released(int pad, int button) const;
    double axis(int pad, int axis) const;  // 0 for no pad or an unknown axis
    void set_dead_zone(double zone) { dead_zone = zone; }
    double get_dead_zone() const { return dead_zone; }

    // Test mode: virtual pads, attached on demand so that the n-th one scripted takes slot n (with
    // virtual_only no real pad takes a slot first). The values reach the pad at the next update's
    // events, exactly as a real pad's do. False for a pad, button or axis out of range, or when SDL
    // refuses the virtual device.
    bool script_button(int pad, int button, bool down);
    bool script_axis(int pad, int axis, double value);  // -1..1, triggers 0..1
    void release_scripted();                            // every virtual button up, every axis at rest

private:
    // SDL calls it as each event is queued, from the thread that queues it; pad events are queued
    // by SDL's joystick update, which runs in the game's thread while the update drains events.
    static int SDLCALL watch(void* self, SDL_Event* event);
    void refresh_devices();

    struct Press {
        SDL_JoystickID instance;  // the device
        int button;               // 0 .. kPadButtons - 1
    };
    struct Slot {
        SDL_GameController* controller = nullptr;  // null while the slot is free
        SDL_JoystickID instance = -1;              // SDL's id of the device
        uint8_t down[kPadButtons] = {};            // at the latest snapshot
        uint8_t prev[kPadButtons] = {};            // before the latest update
        int16_t raw[kPadAxes] = {};                // axes at the latest snapshot
    };
    const Slot* slot(int pad) const;
    Slot* slot_of_instance(SDL_JoystickID instance);
    void open_device(int device_index);
    SDL_Joystick* virtual_pad(int pad);

    std::array<Slot, kMaxPads> slots;
    std::vector<Press> presses;               // queued since the last snapshot
    bool devices_changed = false;             // a pad was plugged in or out since the last snapshot
    std::vector<SDL_Joystick*> virtual_pads;  // our handles on the virtual devices we attached
    bool ready = false;                       // we hold a reference on SDL's game-controller subsystem
    bool virtual_only = false;                // real devices are ignored
    double dead_zone = kDefaultDeadZone;      // 0..1 of an axis's travel that reads as rest
};

}  // namespace vandrel
