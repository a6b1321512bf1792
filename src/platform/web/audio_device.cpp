// SDL's audio device, as the browser has it. SDL is built without audio here (a worker has no sound
// output of its own), so the link wraps SDL's device calls (web/libraries.cmake) and they land in
// this file: SDL2_mixer opens "its" device here exactly as on the desktop, and the desktop's output
// (platform/desktop/audio.cpp) runs unchanged on top of it. The music's decoding, volume, pause,
// looping and end are therefore SDL2_mixer's and the desktop output's own rules in both places.
//
// There is no audio thread: pump_audio, called whenever the script polls, presents or sleeps,
// runs the device's callback (SDL2_mixer's, which streams the music and then lets every mixer add
// its voices) until the page's sound ring is 0.1 s ahead of its playing position.
#include "platform/web/audio_device.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>

// clang-format off
EM_JS(int, host_open_audio, (), { return vandrelHost.openAudio(); });
EM_JS(void, host_close_audio, (), { vandrelHost.closeAudio(); });
EM_JS(int, host_audio_room, (), { return vandrelHost.audioRoom(); });
EM_JS(void, host_audio_write, (const int16_t* samples, int count), {
    vandrelHost.audioWrite(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
// clang-format on

namespace {

constexpr SDL_AudioDeviceID kDevice = 1;

struct Device {
    int inits = 0;  // SDL_InitSubSystem(SDL_INIT_AUDIO) calls not yet quit
    bool open = false;
    bool paused = true;
    int locks = 0;  // the holder may take the lock again
    bool mixing = false;
    SDL_AudioCallback callback = nullptr;
    void* userdata = nullptr;
    int16_t* block = nullptr;  // one callback's buffer
    int block_samples = 0;
};
Device device;

}  // namespace

extern "C" {

int __real_SDL_InitSubSystem(Uint32 flags);
void __real_SDL_QuitSubSystem(Uint32 flags);
Uint32 __real_SDL_WasInit(Uint32 flags);

int __wrap_SDL_InitSubSystem(Uint32 flags) {
    if (flags & SDL_INIT_AUDIO) ++device.inits;
    flags &= ~Uint32(SDL_INIT_AUDIO);
    return flags ? __real_SDL_InitSubSystem(flags) : 0;
}

void __wrap_SDL_QuitSubSystem(Uint32 flags) {
    if ((flags & SDL_INIT_AUDIO) && device.inits > 0) --device.inits;
    flags &= ~Uint32(SDL_INIT_AUDIO);
    if (flags) __real_SDL_QuitSubSystem(flags);
}

Uint32 __wrap_SDL_WasInit(Uint32 flags) {
    Uint32 running = __real_SDL_WasInit(flags);
    if (device.inits > 0 && (flags == 0 || (flags & SDL_INIT_AUDIO))) running |= SDL_INIT_AUDIO;
    return running;
}

// One device, in the one format the page's ring holds (the mixer's: 16-bit stereo, as the desktop
// output asks for); nothing is converted.
SDL_AudioDeviceID __wrap_SDL_OpenAudioDevice(const char*, int iscapture, const SDL_AudioSpec* desired,
                                             SDL_AudioSpec* obtained, int) {
    if (device.inits == 0) {
        SDL_SetError("Audio subsystem is not initialized");
        return 0;
    }
    if (iscapture || device.open || !desired->callback || desired->format != AUDIO_S16LSB ||
        desired->channels != 2 || desired->samples == 0) {
        SDL_SetError("the browser offers one 16-bit stereo output");
        return 0;
    }
    const int samples = int(desired->samples) * desired->channels;
    auto* block = static_cast<int16_t*>(std::calloc(size_t(samples), sizeof(int16_t)));
    if (!block || !host_open_audio()) {
        std::free(block);
        SDL_SetError("the page offers no sound output");
        return 0;
    }
    if (obtained) {
        *obtained = *desired;
        obtained->silence = 0;
        obtained->size = Uint32(samples) * sizeof(int16_t);
        obtained->padding = 0;
    }
    device.open = true;
    device.paused = true;
    device.locks = 0;
    device.callback = desired->callback;
    device.userdata = desired->userdata;
    device.block = block;
    device.block_samples = samples;
    return kDevice;
}

void __wrap_SDL_CloseAudioDevice(SDL_AudioDeviceID id) {
    if (id != kDevice || !device.open) return;
    host_close_audio();
    std::free(device.block);
    const int inits = device.inits;
    device = Device{};
    device.inits = inits;
}

SDL_AudioStatus __wrap_SDL_GetAudioDeviceStatus(SDL_AudioDeviceID id) {
    if (id != kDevice || !device.open) return SDL_AUDIO_STOPPED;
    return device.paused ? SDL_AUDIO_PAUSED : SDL_AUDIO_PLAYING;
}

void __wrap_SDL_PauseAudioDevice(SDL_AudioDeviceID id, int pause_on) {
    if (id != kDevice || !device.open) return;
    device.paused = pause_on != 0;
    if (!device.paused) vandrel::platform::web::pump_audio();
}

void __wrap_SDL_LockAudioDevice(SDL_AudioDeviceID id) {
    if (id == kDevice && device.open) ++device.locks;
}

void __wrap_SDL_UnlockAudioDevice(SDL_AudioDeviceID id) {
    if (id == kDevice && device.open && device.locks > 0) --device.locks;
}

}  // extern "C"

namespace vandrel::platform::web {

// Never while the script holds the lock, and never inside the callback itself.
void pump_audio() {
    if (!device.open || device.paused || device.locks > 0 || device.mixing) return;
    device.mixing = true;
    while (host_audio_room() >= device.block_samples) {
        device.callback(device.userdata, reinterpret_cast<Uint8*>(device.block),
                        device.block_samples * int(sizeof(int16_t)));
        host_audio_write(device.block, device.block_samples);
    }
    device.mixing = false;
}

}  // namespace vandrel::platform::web
