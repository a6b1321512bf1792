// The desktop's gamepads: SDL's game-controller layer, which maps every pad it knows onto the one
// layout. Each poll reads what the devices hold now and reports what differs from what it reported
// last, so the game's view is always the device's; the presses SDL queued in between are heard as
// they are queued, so that a button pressed and let go between two polls is reported as both.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/platform.h"

namespace vandrel::platform {

namespace {

constexpr char kVirtualName[] = "Vandrel virtual pad";

struct OpenPad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID device = -1;
    bool announced = false;             // its kConnected has been reported
    uint8_t buttons[kPadButtons] = {};  // as last reported
    int axes[kPadAxes] = {};            // as last reported
};

struct Press {
    SDL_JoystickID device;
    int button;
};

}  // namespace

struct Pads {
    bool virtual_only = false;            // real devices are never opened
    bool devices_changed = true;          // look for pads at the next poll (the first one too)
    std::vector<OpenPad> open;            // in the order they were opened
    std::vector<Press> presses;           // queued by SDL since the last poll
    std::vector<PadEvent> report;         // the current poll's changes
    size_t reported = 0;                  // how many of them poll_pad_event has handed out
    bool polling = false;                 // `report` belongs to a poll in progress
    std::vector<SDL_Joystick*> virtuals;  // our handles on the virtual devices we attached
};

namespace {

// SDL calls it as each event is queued, from the thread that queues it; pad events are queued by
// SDL's joystick update, which runs in the game's thread while the window's events are drained.
int SDLCALL watch(void* userdata, SDL_Event* event) {
    Pads& pads = *static_cast<Pads*>(userdata);
    switch (event->type) {
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            pads.devices_changed = true;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (event->cbutton.button < kPadButtons)
                pads.presses.push_back({event->cbutton.which, event->cbutton.button});
            break;
        default:
            break;
    }
    return 1;
}

OpenPad* find(Pads& pads, SDL_JoystickID device) {
    for (OpenPad& pad : pads.open)
        if (pad.device == device) return &pad;
    return nullptr;
}

void open_device(Pads& pads, int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    if (pads.virtual_only && !SDL_JoystickIsVirtual(device_index)) return;
    if (find(pads, SDL_JoystickGetDeviceInstanceID(device_index))) return;
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (!controller) return;
    OpenPad pad;
    pad.controller = controller;
    pad.device = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    pads.open.push_back(pad);
}

// Pads that left are reported gone; pads that came are opened, in SDL's order.
void refresh_devices(Pads& pads) {
    for (auto it = pads.open.begin(); it != pads.open.end();) {
        if (SDL_GameControllerGetAttached(it->controller)) {
            ++it;
            continue;
        }
        if (it->announced) pads.report.push_back({PadEvent::kDisconnected, it->device, 0, 0});
        SDL_GameControllerClose(it->controller);
        it = pads.open.erase(it);
    }
    for (int index = 0; index < SDL_NumJoysticks(); ++index) open_device(pads, index);
}

void report_changes(Pads& pads) {
    if (pads.devices_changed) {
        pads.devices_changed = false;
        refresh_devices(pads);
    }
    for (OpenPad& pad : pads.open) {
        if (!pad.announced) {
            pads.report.push_back({PadEvent::kConnected, pad.device, 0, 0});
            pad.announced = true;
        }
        // A press of a button last reported down means it went up in between.
        for (const Press& press : pads.presses) {
            if (press.device != pad.device) continue;
            if (pad.buttons[press.button])
                pads.report.push_back({PadEvent::kButtonUp, pad.device, press.button, 0});
            pads.report.push_back({PadEvent::kButtonDown, pad.device, press.button, 0});
            pad.buttons[press.button] = 1;
        }
        for (int button = 0; button < kPadButtons; ++button) {
            const uint8_t now = SDL_GameControllerGetButton(pad.controller, SDL_GameControllerButton(button));
            if (now == pad.buttons[button]) continue;
            pads.report.push_back({now ? PadEvent::kButtonDown : PadEvent::kButtonUp, pad.device, button, 0});
            pad.buttons[button] = now;
        }
        for (int axis = 0; axis < kPadAxes; ++axis) {
            const int now = SDL_GameControllerGetAxis(pad.controller, SDL_GameControllerAxis(axis));
            if (now == pad.axes[axis]) continue;
            pads.report.push_back({PadEvent::kAxis, pad.device, axis, now});
            pad.axes[axis] = now;
        }
    }
    pads.presses.clear();
}

// SDL drops pad input while none of its windows has the keyboard focus, which a headless window
// never gets; in test mode, and from a scripted pad, it must be heard all the same.
void hear_pads_without_focus() {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

SDL_Joystick* virtual_handle(Pads& pads, int device) {
    for (SDL_Joystick* handle : pads.virtuals)
        if (SDL_JoystickInstanceID(handle) == device) return handle;
    return nullptr;
}

}  // namespace

Pads* open_pads(bool virtual_only) {
    if (virtual_only) hear_pads_without_focus();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
    Pads* pads = new Pads;
    pads->virtual_only = virtual_only;
    SDL_AddEventWatch(&watch, pads);
    return pads;
}

void close_pads(Pads* pads) {
    if (!pads) return;
    SDL_DelEventWatch(&watch, pads);
    for (OpenPad& pad : pads->open) SDL_GameControllerClose(pad.controller);
    for (SDL_Joystick* handle : pads->virtuals) {
        const SDL_JoystickID device = SDL_JoystickInstanceID(handle);
        SDL_JoystickClose(handle);
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == device) {
                SDL_JoystickDetachVirtual(index);
                break;
            }
    }
    delete pads;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool poll_pad_event(Pads* pads, PadEvent* event) {
    if (!pads->polling) {
        pads->report.clear();
        pads->reported = 0;
        report_changes(*pads);
        pads->polling = true;
    }
    if (pads->reported < pads->report.size()) {
        *event = pads->report[pads->reported++];
        return true;
    }
    pads->polling = false;
    return false;
}

const char* pad_name(Pads* pads, int device) {
    const OpenPad* pad = find(*pads, device);
    const char* name = pad ? SDL_GameControllerName(pad->controller) : nullptr;
    return name ? name : "";
}

int attach_virtual_pad(Pads* pads) {
    hear_pads_without_focus();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = kPadAxes;
    desc.nbuttons = kPadButtons;
    desc.button_mask = (1u << kPadButtons) - 1;
    desc.axis_mask = (1u << kPadAxes) - 1;
    desc.name = kVirtualName;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return -1;
    SDL_Joystick* handle = SDL_JoystickOpen(index);
    if (!handle) {
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    pads->virtuals.push_back(handle);
    // Triggers rest at the bottom of their range, not in the middle.
    for (int axis = kFirstTriggerAxis; axis < kPadAxes; ++axis)
        SDL_JoystickSetVirtualAxis(handle, axis, SDL_JOYSTICK_AXIS_MIN);
    // Opened at once: values set on a device before SDL's controller layer has seen it may reach
    // the game a frame late, and a script's first press must not.
    open_device(*pads, index);
    return SDL_JoystickInstanceID(handle);
}

// The device takes each change at once, as its own event: two changes of one button before the
// next poll (let go and pressed again) must not merge into none.
bool set_virtual_pad_button(Pads* pads, int device, int button, bool down) {
    SDL_Joystick* handle = virtual_handle(*pads, device);
    if (!handle || button < 0 || button >= kPadButtons) return false;
    if (SDL_JoystickSetVirtualButton(handle, button, down ? 1 : 0) != 0) return false;
    SDL_JoystickUpdate();
    return true;
}

bool set_virtual_pad_axis(Pads* pads, int device, int axis, int value) {
    SDL_Joystick* handle = virtual_handle(*pads, device);
    if (!handle || axis < 0 || axis >= kPadAxes) return false;
    long raw = std::clamp(value, -32768, 32767);
    if (axis >= kFirstTriggerAxis) {
        // A virtual trigger is a full-range axis that SDL scales onto 0..32767 in single precision
        // and truncates: aiming half a step above the value lands on it despite the rounding.
        const double aim = (std::clamp(value, 0, 32767) + 0.5) * (65535.0 / 32767.0);
        raw = std::min(std::lround(aim), 65535L) - 32768;
    }
    if (SDL_JoystickSetVirtualAxis(handle, axis, int16_t(raw)) != 0) return false;
    SDL_JoystickUpdate();
    return true;
}

}  // namespace vandrel::platform
