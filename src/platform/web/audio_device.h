// The browser's audio device (audio_device.cpp): SDL's device calls, wrapped at link time, and the
// pump that stands in for the audio thread a browser worker does not have.
#pragma once

namespace vandrel::platform::web {

// Runs the open device's callback until the page's sound ring is far enough ahead.
void pump_audio();

}  // namespace vandrel::platform::web
