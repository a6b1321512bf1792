// Gamepads in the browser. The page reads the Gamepad API (a worker has none) and sends every
// change as a pad event through the shared input block (runtime/page.js); here they are handed to
// each engine's hold on the pads, after the pads already connected when it opened. Test mode's
// virtual pads are plain queues of the changes the script sets.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

// clang-format off
EM_JS(int, host_next_pad_event, (int* fields, char* name, int name_size), {
    const event = vandrelHost.nextPadEvent();
    if (!event) return 0;
    HEAP32.set(event.fields, fields >> 2);
    const length = Math.min(event.name.length, name_size - 1);
    HEAPU8.set(event.name.subarray(0, length), name);
    HEAPU8[name + length] = 0;
    return 1;
});
// clang-format on

namespace vandrel::platform {

struct Pads {
    bool virtual_only = false;
    std::deque<PadEvent> queue;        // changes not yet polled, in order
    std::map<int, std::string> names;  // devices connected as far as this hold was told
    std::vector<int> virtuals;         // the virtual devices this hold attached
};

namespace {

constexpr char kVirtualName[] = "Vandrel virtual pad";
// Virtual devices are numbered far above the page's, which count from 1.
int next_virtual = 1 << 24;

// The page's pads as its events have told so far, for holds opened while they are connected.
struct PagePad {
    std::string name;
    bool buttons[kPadButtons] = {};
    int axes[kPadAxes] = {};
};
std::map<int, PagePad> page_pads;
std::vector<Pads*> holds;

void deliver(Pads& pads, const PadEvent& event, const std::string& name = std::string()) {
    if (event.type == PadEvent::kConnected) pads.names[event.device] = name;
    pads.queue.push_back(event);
}

// The page's fields as an event, when they make one: a known type, a button or axis in range.
bool event_of(const int (&fields)[4], PadEvent* event) {
    const int type = fields[0], index = fields[2];
    if (type == PadEvent::kButtonDown || type == PadEvent::kButtonUp) {
        if (index < 0 || index >= kPadButtons) return false;
    } else if (type == PadEvent::kAxis) {
        if (index < 0 || index >= kPadAxes) return false;
    } else if (type != PadEvent::kConnected && type != PadEvent::kDisconnected) {
        return false;
    }
    event->type = PadEvent::Type(type);
    event->device = fields[1];
    event->index = index;
    event->value = fields[3];
    return true;
}

// Takes the page's new events into the known pads and every hold that hears real pads.
void read_page() {
    int fields[4];
    char name[64];
    while (host_next_pad_event(fields, name, int(sizeof name))) {
        PadEvent event;
        if (!event_of(fields, &event)) continue;
        if (event.type == PadEvent::kConnected) {
            page_pads[event.device].name = name;
        } else if (event.type == PadEvent::kDisconnected) {
            page_pads.erase(event.device);
        } else {
            auto pad = page_pads.find(event.device);
            if (pad == page_pads.end()) continue;
            if (event.type == PadEvent::kAxis)
                pad->second.axes[event.index] = event.value;
            else
                pad->second.buttons[event.index] = event.type == PadEvent::kButtonDown;
        }
        for (Pads* pads : holds)
            if (!pads->virtual_only) deliver(*pads, event, name);
    }
}

bool owns_virtual(const Pads& pads, int device) {
    return std::find(pads.virtuals.begin(), pads.virtuals.end(), device) != pads.virtuals.end();
}

}  // namespace

Pads* open_pads(bool virtual_only) {
    read_page();  // what came before belongs to the holds open then
    Pads* pads = new Pads;
    pads->virtual_only = virtual_only;
    if (!virtual_only) {
        for (const auto& [device, pad] : page_pads) {
            deliver(*pads, PadEvent{PadEvent::kConnected, device, 0, 0}, pad.name);
            for (int button = 0; button < kPadButtons; ++button)
                if (pad.buttons[button]) deliver(*pads, PadEvent{PadEvent::kButtonDown, device, button, 0});
            for (int axis = 0; axis < kPadAxes; ++axis)
                if (pad.axes[axis] != 0)
                    deliver(*pads, PadEvent{PadEvent::kAxis, device, axis, pad.axes[axis]});
        }
    }
    holds.push_back(pads);
    return pads;
}

void close_pads(Pads* pads) {
    if (!pads) return;
    holds.erase(std::remove(holds.begin(), holds.end(), pads), holds.end());
    delete pads;
}

bool poll_pad_event(Pads* pads, PadEvent* event) {
    read_page();
    if (pads->queue.empty()) return false;
    *event = pads->queue.front();
    pads->queue.pop_front();
    // The name stays until the game has heard of the disconnection.
    if (event->type == PadEvent::kDisconnected) pads->names.erase(event->device);
    return true;
}

const char* pad_name(Pads* pads, int device) {
    const auto found = pads->names.find(device);
    return found == pads->names.end() ? "" : found->second.c_str();
}

int attach_virtual_pad(Pads* pads) {
    const int device = next_virtual++;
    pads->virtuals.push_back(device);
    deliver(*pads, PadEvent{PadEvent::kConnected, device, 0, 0}, kVirtualName);
    return device;
}

bool set_virtual_pad_button(Pads* pads, int device, int button, bool down) {
    if (!owns_virtual(*pads, device) || button < 0 || button >= kPadButtons) return false;
    deliver(*pads, PadEvent{down ? PadEvent::kButtonDown : PadEvent::kButtonUp, device, button, 0});
    return true;
}

bool set_virtual_pad_axis(Pads* pads, int device, int axis, int value) {
    if (!owns_virtual(*pads, device) || axis < 0 || axis >= kPadAxes) return false;
    const int low = axis >= kFirstTriggerAxis ? 0 : -32768;
    deliver(*pads, PadEvent{PadEvent::kAxis, device, axis, std::clamp(value, low, 32767)});
    return true;
}

}  // namespace vandrel::platform
