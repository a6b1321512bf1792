// Gamepads: the platform's pad devices in numbered slots, read once per update (see gamepad.h for
// the rules), and the virtual pads that test mode scripts.
//
// Sections: axis values; start and stop; the update's steps; queries; scripted pads.
#include "core/gamepad.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine.h"

namespace vandrel {

namespace {

using platform::PadEvent;

bool valid_button(int button) {
    return button >= 0 && button < kPadButtons;
}

bool valid_axis(int axis) {
    return axis >= 0 && axis < kPadAxes;
}

// Has no upper bound of its own, so callers check valid_axis first.
bool is_trigger(int axis) {
    return axis >= kFirstTriggerAxis;
}

}  // namespace

// ---- Axis values -------------------------------------------------------------------------------

double axis_value(int16_t raw, bool trigger, double dead_zone) {
    // Axes run -32768..32767 and triggers 0..32767; both ends read as exactly 1.
    const double value = raw < 0 ? raw / 32768.0 : raw / 32767.0;
    const double size = trigger ? std::max(value, 0.0) : std::fabs(value);
    // With a dead zone of 0.2, raw -16384 has size 0.5 and reads as -(0.5 - 0.2) / 0.8 = -0.375.
    // Starting the stretch at the zone's edge avoids a jump when the stick leaves it.
    if (size <= dead_zone) return 0.0;
    const double stretched = dead_zone >= 1.0 ? 1.0 : (size - dead_zone) / (1.0 - dead_zone);
    return value < 0 ? -stretched : std::min(stretched, 1.0);
}

// ---- Start and stop ----------------------------------------------------------------------------

bool Gamepads::start(bool only_virtual) {
    // Once the service is open the argument is ignored, so the mode of the first successful start
    // holds. After a failed open, service stays null and the next call tries again.
    if (service) return true;
    service = platform::open_pads(only_virtual);
    virtual_only = only_virtual;
    return service != nullptr;
}

Gamepads::~Gamepads() {
    if (service) platform::close_pads(service);
}

// ---- The update's steps ------------------------------------------------------------------------

void Gamepads::begin_frame() {
    // Must run before snapshot overwrites down: pressed, released and bounced all compare against
    // this copy.
    for (Pad& pad : pads) std::memcpy(pad.prev, pad.down, sizeof pad.down);
}

void Gamepads::disconnect(int device) {
    const auto gone =
        std::find_if(pads.begin(), pads.end(), [&](const Pad& p) { return p.device == device; });
    if (gone == pads.end()) return;
    // Read before the erase, which invalidates the iterator.
    const int number = gone->number;
    pads.erase(gone);
    // A pad that was still waiting held no number, so there is none to hand on.
    if (number < 0) return;
    // The pad that has waited longest takes the number that came free.
    const auto waiting = std::find_if(pads.begin(), pads.end(), [](const Pad& p) { return p.number < 0; });
    if (waiting != pads.end()) waiting->number = number;
}

void Gamepads::apply(const PadEvent& event) {
    if (event.type == PadEvent::kConnected) {
        // A repeated connect for a known device is dropped, so the pad keeps its number and held
        // buttons.
        if (of_device(event.device)) return;
        Pad pad;
        pad.device = event.device;
        pad.name = platform::pad_name(service, event.device);
        // Stops at the lowest free number: with 0 and 2 taken, the new pad gets 1. When none is
        // free it stays at -1 and waits.
        for (int number = 0; number < kMaxPads && pad.number < 0; ++number)
            if (!numbered(number)) pad.number = number;
        pads.push_back(std::move(pad));
        return;
    }
    if (event.type == PadEvent::kDisconnected) {
        disconnect(event.device);
        return;
    }
    Pad* pad = of_device(event.device);
    if (!pad) return;
    switch (event.type) {
        case PadEvent::kButtonDown:
        case PadEvent::kButtonUp:
            if (!valid_button(event.index)) return;
            pad->held[event.index] = event.type == PadEvent::kButtonDown;
            // The later button-up clears held but not this mark, which is how a tap within one
            // update survives until snapshot.
            if (event.type == PadEvent::kButtonDown) pad->went_down[event.index] = 1;
            return;
        case PadEvent::kAxis:
            // Clamped while still an int, because narrowing first could wrap an out-of-range value
            // to the opposite sign.
            if (valid_axis(event.index))
                pad->raw[event.index] =
                    int16_t(std::clamp(event.value, is_trigger(event.index) ? 0 : -32768, 32767));
            return;
        default:
            return;
    }
}

void Gamepads::snapshot() {
    if (!service) return;
    PadEvent event;
    while (platform::poll_pad_event(service, &event)) apply(event);
    // A press that was let go again before this update still counts as down for this frame; one of
    // a button that was down before went up first.
    for (Pad& pad : pads)
        for (int button = 0; button < kPadButtons; ++button) {
            // A tap ends with held 0 and went_down 1, so down is 1 now and 0 at the next snapshot,
            // which reads as released. If prev was 1 as well, bounced is set and the button reads
            // as both pressed and released this frame.
            pad.down[button] = pad.held[button] | pad.went_down[button];
            pad.bounced[button] = pad.went_down[button] & pad.prev[button];
            // Cleared once used, otherwise the press would keep the button down on later frames.
            pad.went_down[button] = 0;
        }
}

// ---- Queries -----------------------------------------------------------------------------------

const Gamepads::Pad* Gamepads::numbered(int number) const {
    // Waiting pads carry -1, so without this check a query for pad -1 would find one of them.
    if (number < 0) return nullptr;
    for (const Pad& pad : pads)
        if (pad.number == number) return &pad;
    return nullptr;
}

Gamepads::Pad* Gamepads::of_device(int device) {
    for (Pad& pad : pads)
        if (pad.device == device) return &pad;
    return nullptr;
}

int Gamepads::count() const {
    return int(std::count_if(pads.begin(), pads.end(), [](const Pad& p) { return p.number >= 0; }));
}

// The pointer refers to the pad's own string, so it must not be kept past a snapshot, which may
// add, move or erase pads.
const char* Gamepads::name(int pad) const {
    const Pad* entry = numbered(pad);
    return entry ? entry->name.c_str() : "";
}

bool Gamepads::down(int pad, int button) const {
    const Pad* entry = numbered(pad);
    return entry && valid_button(button) && entry->down[button];
}

bool Gamepads::pressed(int pad, int button) const {
    const Pad* entry = numbered(pad);
    return entry && valid_button(button) &&
           ((entry->down[button] && !entry->prev[button]) || entry->bounced[button]);
}

bool Gamepads::released(int pad, int button) const {
    const Pad* entry = numbered(pad);
    return entry && valid_button(button) &&
           ((!entry->down[button] && entry->prev[button]) || entry->bounced[button]);
}

double Gamepads::axis(int pad, int which) const {
    const Pad* entry = numbered(pad);
    if (!entry || !valid_axis(which)) return 0.0;
    return axis_value(entry->raw[which], is_trigger(which), dead_zone);
}

double Gamepads::raw_axis(int pad, int which) const {
    const Pad* entry = numbered(pad);
    return entry && valid_axis(which) ? axis_value(entry->raw[which], false, 0.0) : 0.0;
}

// ---- Scripted pads -----------------------------------------------------------------------------

int Gamepads::virtual_pad(int pad) {
    // Pads are attached in order until index pad exists, so scripting pad 2 first also attaches 0
    // and 1. If an attach fails, the earlier ones stay and a later call resumes from there.
    if (pad < 0 || pad >= kMaxPads || !start(virtual_only)) return -1;
    while (int(virtual_pads.size()) <= pad) {
        const int device = platform::attach_virtual_pad(service);
        if (device < 0) return -1;
        virtual_pads.push_back(device);
    }
    return virtual_pads[size_t(pad)];
}

bool Gamepads::script_connect(int pad) {
    return virtual_pad(pad) >= 0;
}

bool Gamepads::script_button(int pad, int button, bool is_down) {
    if (!valid_button(button)) return false;
    const int device = virtual_pad(pad);
    return device >= 0 && platform::set_virtual_pad_button(service, device, button, is_down);
}

bool Gamepads::script_axis(int pad, int which, double value) {
    // NaN would pass through the clamp and has no meaningful rounded value, so it is refused along
    // with infinities.
    if (!valid_axis(which) || !std::isfinite(value)) return false;
    const int device = virtual_pad(pad);
    if (device < 0) return false;
    const double clamped = std::clamp(value, is_trigger(which) ? 0.0 : -1.0, 1.0);
    // Inverse of the scaling in axis_value: -0.5 becomes -16384 and 1.0 becomes 32767, so both
    // ends fit the 16-bit range.
    const long raw = std::lround(clamped * (clamped < 0 ? 32768.0 : 32767.0));
    return platform::set_virtual_pad_axis(service, device, which, int(raw));
}

// The pads stay connected and keep their numbers; only their buttons and axes return to rest.
void Gamepads::release_scripted() {
    for (const int device : virtual_pads) {
        for (int button = 0; button < kPadButtons; ++button)
            platform::set_virtual_pad_button(service, device, button, false);
        for (int axis = 0; axis < kPadAxes; ++axis) platform::set_virtual_pad_axis(service, device, axis, 0);
    }
}

}  // namespace vandrel

// Starting does not drain events, so pads already plugged in appear only after the next snapshot.
// If the start fails, the list stays empty and queries answer as for no pad.
vandrel::Gamepads& Vandrel::gamepads() {
    pads.start(test_mode);
    return pads;
}
