// Gamepads: SDL's game controllers in slots, read once per update (see gamepad.h for the rules),
// and the virtual pads that test mode scripts.
//
// Sections: axis values; start and stop; the update's steps; queries; scripted pads.
#include "core/gamepad.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine.h"

namespace vandrel {

namespace {

constexpr char kVirtualName[] = "Vandrel virtual pad";

bool valid_button(int button) {
    return button >= 0 && button < kPadButtons;
}

bool valid_axis(int axis) {
    return axis >= 0 && axis < kPadAxes;
}

}  // namespace

// ---- Axis values -------------------------------------------------------------------------------

double axis_value(int16_t raw, bool trigger, double dead_zone) {
    // SDL's axes run -32768..32767 and its triggers 0..32767; both ends read as exactly 1.
    const double value = raw < 0 ? raw / 32768.0 : raw / 32767.0;
    const double size = trigger ? std::max(value, 0.0) : std::fabs(value);
    if (size <= dead_zone) return 0.0;
    const double stretched = dead_zone >= 1.0 ? 1.0 : (size - dead_zone) / (1.0 - dead_zone);
    return value < 0 ? -stretched : std::min(stretched, 1.0);
}

// ---- Start and stop ----------------------------------------------------------------------------

bool Gamepads::start(bool only_virtual) {
    if (ready) return true;
    // SDL drops pad input while none of its windows has the keyboard focus, which a headless
    // window never gets; a scripted pad must be heard all the same.
    if (only_virtual) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    ready = true;
    virtual_only = only_virtual;
    // The pads already connected; SDL also queues an "added" event for each, after which
    // refresh_devices finds nothing new.
    refresh_devices();
    SDL_AddEventWatch(&Gamepads::watch, this);
    return true;
}

Gamepads::~Gamepads() {
    if (!ready) return;
    SDL_DelEventWatch(&Gamepads::watch, this);
    for (Slot& entry : slots)
        if (entry.controller) SDL_GameControllerClose(entry.controller);
    for (SDL_Joystick* pad : virtual_pads) {
        const SDL_JoystickID instance = SDL_JoystickInstanceID(pad);
        SDL_JoystickClose(pad);
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == instance) {
                SDL_JoystickDetachVirtual(index);
                break;
            }
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::open_device(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    if (virtual_only && !SDL_JoystickIsVirtual(device_index)) return;
    if (slot_of_instance(SDL_JoystickGetDeviceInstanceID(device_index))) return;
    const auto free_slot =
        std::find_if(slots.begin(), slots.end(), [](const Slot& s) { return !s.controller; });
    if (free_slot == slots.end()) return;  // more pads than slots: the extra ones wait unseen
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (!controller) return;
    *free_slot = Slot{};
    free_slot->controller = controller;
    free_slot->instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
}

// ---- The update's steps ------------------------------------------------------------------------

void Gamepads::begin_frame() {
    for (Slot& entry : slots) std::memcpy(entry.prev, entry.down, sizeof entry.down);
}

int SDLCALL Gamepads::watch(void* self, SDL_Event* event) {
    Gamepads& pads = *static_cast<Gamepads*>(self);
    switch (event->type) {
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            pads.devices_changed = true;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (valid_button(event->cbutton.button))
                pads.presses.push_back({event->cbutton.which, event->cbutton.button});
            break;
        default:
            break;
    }
    return 1;
}

// Pads that left free their slots; pads that came take the lowest free ones, in SDL's order.
void Gamepads::refresh_devices() {
    for (Slot& entry : slots)
        if (entry.controller && !SDL_GameControllerGetAttached(entry.controller)) {
            SDL_GameControllerClose(entry.controller);
            entry = Slot{};
        }
    for (int index = 0; index < SDL_NumJoysticks(); ++index) open_device(index);
}

void Gamepads::snapshot() {
    if (devices_changed) {
        devices_changed = false;
        refresh_devices();
    }
    for (Slot& entry : slots) {
        if (!entry.controller) continue;
        for (int button = 0; button < kPadButtons; ++button)
            entry.down[button] =
                SDL_GameControllerGetButton(entry.controller, SDL_GameControllerButton(button));
        for (int axis = 0; axis < kPadAxes; ++axis)
            entry.raw[axis] = SDL_GameControllerGetAxis(entry.controller, SDL_GameControllerAxis(axis));
    }
    // A press that was let go again before this update still counts as down for this frame.
    for (const Press& press : presses)
        if (Slot* entry = slot_of_instance(press.instance)) entry->down[press.button] = 1;
    presses.clear();
}

// ---- Queries -----------------------------------------------------------------------------------

const Gamepads::Slot* Gamepads::slot(int pad) const {
    if (pad < 0 || pad >= kMaxPads || !slots[size_t(pad)].controller) return nullptr;
    return &slots[size_t(pad)];
}

Gamepads::Slot* Gamepads::slot_of_instance(SDL_JoystickID instance) {
    for (Slot& entry : slots)
        if (entry.controller && entry.instance == instance) return &entry;
    return nullptr;
}

int Gamepads::count() const {
    return int(
        std::count_if(slots.begin(), slots.end(), [](const Slot& s) { return s.controller != nullptr; }));
}

const char* Gamepads::name(int pad) const {
    const Slot* entry = slot(pad);
    const char* text = entry ? SDL_GameControllerName(entry->controller) : nullptr;
    return text ? text : "";
}

bool Gamepads::down(int pad, int button) const {
    const Slot* entry = slot(pad);
    return entry && valid_button(button) && entry->down[button];
}

bool Gamepads::pressed(int pad, int button) const {
    const Slot* entry = slot(pad);
    return entry && valid_button(button) && entry->down[button] && !entry->prev[button];
}

bool Gamepads::released(int pad, int button) const {
    const Slot* entry = slot(pad);
    return entry && valid_button(button) && !entry->down[button] && entry->prev[button];
}

double Gamepads::axis(int pad, int which) const {
    const Slot* entry = slot(pad);
    if (!entry || !valid_axis(which)) return 0.0;
    return axis_value(entry->raw[which], which >= kFirstTriggerAxis, dead_zone);
}

// ---- Scripted pads -----------------------------------------------------------------------------

SDL_Joystick* Gamepads::virtual_pad(int pad) {
    if (pad < 0 || pad >= kMaxPads || !start(virtual_only)) return nullptr;
    while (int(virtual_pads.size()) <= pad) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = kPadAxes;
        desc.nbuttons = kPadButtons;
        desc.button_mask = (1u << kPadButtons) - 1;
        desc.axis_mask = (1u << kPadAxes) - 1;
        desc.name = kVirtualName;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return nullptr;
        SDL_Joystick* handle = SDL_JoystickOpen(index);
        if (!handle) return nullptr;
        virtual_pads.push_back(handle);
        // Triggers rest at the bottom of their range, not in the middle.
        for (int axis = kFirstTriggerAxis; axis < kPadAxes; ++axis)
            SDL_JoystickSetVirtualAxis(handle, axis, SDL_JOYSTICK_AXIS_MIN);
        // Taken into its slot at once: values set on a device before SDL's controller layer has
        // seen it may reach the game a frame late, and a script's first press must not.
        open_device(index);
    }
    return virtual_pads[size_t(pad)];
}

bool Gamepads::script_button(int pad, int button, bool is_down) {
    if (!valid_button(button)) return false;
    SDL_Joystick* handle = virtual_pad(pad);
    return handle && SDL_JoystickSetVirtualButton(handle, button, is_down ? 1 : 0) == 0;
}

bool Gamepads::script_axis(int pad, int which, double value) {
    if (!valid_axis(which) || !std::isfinite(value)) return false;
    SDL_Joystick* handle = virtual_pad(pad);
    if (!handle) return false;
    // A virtual trigger is a full-range axis that SDL maps onto 0..32767.
    const bool trigger = which >= kFirstTriggerAxis;
    const double clamped = std::clamp(value, trigger ? 0.0 : -1.0, 1.0);
    const double raw = trigger ? clamped * 65535.0 - 32768.0 : clamped * (clamped < 0 ? 32768.0 : 32767.0);
    return SDL_JoystickSetVirtualAxis(handle, which, int16_t(std::lround(raw))) == 0;
}

void Gamepads::release_scripted() {
    for (SDL_Joystick* handle : virtual_pads) {
        for (int button = 0; button < kPadButtons; ++button) SDL_JoystickSetVirtualButton(handle, button, 0);
        for (int axis = 0; axis < kPadAxes; ++axis)
            SDL_JoystickSetVirtualAxis(handle, axis, axis >= kFirstTriggerAxis ? SDL_JOYSTICK_AXIS_MIN : 0);
    }
}

}  // namespace vandrel

vandrel::Gamepads& Vandrel::gamepads() {
    pads.start(test_mode);
    return pads;
}
