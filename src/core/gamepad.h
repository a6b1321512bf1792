// Gamepads for the vandrel package, in one layout of buttons and axes (core/constants.h) whatever
// the device, heard through the platform's pad events. The service starts at the first question a
// script asks about pads, so games that never use one never open it.
//
// Numbers: a pad's number is its slot, 0 to kMaxPads - 1. A pad that appears takes the lowest free
// number and keeps it until it leaves, so a second player's pad stays number 1 when the first one is
// unplugged. A pad that finds every number taken waits, unseen, for the first one to come free.
//
// Frames follow the keyboard's rule: the state is read once per update, after the events are
// drained; a press seen in those events counts as down (and pressed) on that frame even when the
// button was let go again before the update, and then reads as released on the next one. A button
// down at both updates that went up and down again in between is pressed and released on the
// second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/constants.h"
#include "platform/platform.h"

namespace vandrel {

constexpr double kDefaultDeadZone = 0.2;

// What a raw axis value reads as: -32768..32767 to -1..1 (0..1 for a trigger), then values within
// `dead_zone` of rest read as 0 and the rest is stretched so that full travel still reads 1.
double axis_value(int16_t raw, bool trigger, double dead_zone);

class Gamepads {
public:
    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts the platform's pad service; false when it could not. With virtual_only, real devices
    // are ignored (test mode, where runs must not depend on what is plugged into the machine).
    bool start(bool virtual_only);
    bool started() const { return service != nullptr; }

    // The update's two steps: before the events are drained, and after.
    void begin_frame();
    void snapshot();

    int count() const;  // pads with a number
    bool connected(int pad) const { return numbered(pad) != nullptr; }
    const char* name(int pad) const;  // "" for no pad
    bool down(int pad, int button) const;
    bool pressed(int pad, int button) const;
    bool released(int pad, int button) const;
    double axis(int pad, int axis) const;  // 0 for no pad or an unknown axis
    // The axis as the device reports it, before the dead zone: -1..1 (0..1 for a trigger), in the
    // steps of a raw value (raw / 32768 below 0, raw / 32767 above), so script_axis gives it back.
    double raw_axis(int pad, int axis) const;
    void set_dead_zone(double zone) { dead_zone = zone; }
    double get_dead_zone() const { return dead_zone; }

    // Test mode: virtual pads, attached on demand so that the n-th one scripted takes number n (with
    // virtual_only no real pad takes a number first). The values reach the pad at the next update,
    // exactly as a real pad's do. False for a pad, button or axis out of range, or when the platform
    // has no virtual pads.
    bool script_connect(int pad);  // the pad (and those before it) connected, nothing held
    bool script_button(int pad, int button, bool down);
    bool script_axis(int pad, int axis, double value);  // -1..1, triggers 0..1
    void release_scripted();                            // every virtual button up, every axis at rest

private:
    struct Pad {
        int device = -1;                      // the platform's id
        int number = -1;                      // 0 .. kMaxPads - 1, or -1 while it waits for one
        std::string name;                     //
        uint8_t held[kPadButtons] = {};       // as the device reports it now
        uint8_t went_down[kPadButtons] = {};  // pressed among this update's events
        uint8_t down[kPadButtons] = {};       // at the latest snapshot
        uint8_t prev[kPadButtons] = {};       // before the latest update
        uint8_t bounced[kPadButtons] = {};    // down at both, up and down again in between
        int16_t raw[kPadAxes] = {};           // axes as the device reports them now
    };
    void apply(const platform::PadEvent& event);
    void disconnect(int device);
    const Pad* numbered(int pad) const;
    Pad* of_device(int device);
    int virtual_pad(int pad);  // its device id, -1 when it cannot be had

    platform::Pads* service = nullptr;    // held from start until destruction
    std::vector<Pad> pads;                // connected devices, in the order they came
    std::vector<int> virtual_pads;        // device ids of the scripted pads, the first scripted first
    bool virtual_only = false;            // real devices are ignored
    double dead_zone = kDefaultDeadZone;  // 0..1 of an axis's travel that reads as rest
};

}  // namespace vandrel
