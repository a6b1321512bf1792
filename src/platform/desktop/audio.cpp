// The desktop back-end's audio output: SDL2_mixer's device, shared by every engine of the process.
// SDL2_mixer streams the music into each buffer; its post-mix hook then applies the music's volume
// and lets every open mixer add its voices. The reference count, the device, the mixers and the
// music's volume live here; only the script's thread calls in, apart from the hook.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace vandrel::platform {
namespace {

constexpr int kDecoderFlags =
    MIX_INIT_FLAC | MIX_INIT_MOD | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_MID | MIX_INIT_OPUS;
// Frames per device buffer; the software mixer's blocks are timed by it.
constexpr int kBufferFrames = 2048;
// SDL numbers open devices from a table of this many entries, lowest free id first.
constexpr SDL_AudioDeviceID kDeviceIds = 16;

struct Output {
    int holds = 0;                                        // open mixers and music players
    SDL_AudioDeviceID device = 0;                         // SDL2_mixer's device, 0 while closed
    int decoders = 0;                                     // Mix_Init's answer
    std::vector<std::pair<AudioCallback, void*>> mixers;  // changed under the device lock
    std::atomic<int32_t> music_volume{1000};              // read by the hook without the lock
};

// Never destroyed: an engine that outlives static destruction may still let go of its hold.
Output& output() {
    static Output* const instance = new Output;
    return *instance;
}

void SDLCALL post_mix_hook(void*, Uint8* stream, int len) {
    mix_output(stream, len);
}

// Which device ids are open now. Asking about a closed id sets SDL's error text, which failure
// messages read, so it is put back.
std::vector<bool> open_device_ids() {
    const std::string error = SDL_GetError();
    std::vector<bool> open(kDeviceIds + 1, false);
    for (SDL_AudioDeviceID id = 1; id <= kDeviceIds; ++id)
        open[id] = SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED;
    SDL_SetError("%s", error.c_str());
    return open;
}

// 44100 Hz S16 stereo with no format changes allowed: SDL converts for the hardware, so every
// buffer the hook sees is in the mixer's format.
bool open_output(Output& out) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    const std::vector<bool> before = open_device_ids();
    out.decoders = Mix_Init(kDecoderFlags);
    if (Mix_OpenAudioDevice(int(kMixRate), AUDIO_S16LSB, kMixChannels, kBufferFrames, nullptr, 0) == 0) {
        // SDL2_mixer does not name the device it opened: it is the one open now that was not.
        const std::vector<bool> after = open_device_ids();
        for (SDL_AudioDeviceID id = 1; id <= kDeviceIds && out.device == 0; ++id)
            if (after[id] && !before[id]) out.device = id;
        if (out.device != 0) {
            Mix_AllocateChannels(8);
            Mix_SetPostMix(post_mix_hook, nullptr);
            SDL_PauseAudioDevice(out.device, 0);
            return true;
        }
        Mix_CloseAudio();
    }
    Mix_Quit();
    out.decoders = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

bool hold(Output& out) {
    if (out.holds == 0 && !open_output(out)) return false;
    ++out.holds;
    return true;
}

void let_go(Output& out) {
    if (out.holds == 0 || --out.holds > 0) return;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    out.device = 0;
    out.decoders = 0;
    out.mixers.clear();
    out.music_volume.store(1000, std::memory_order_relaxed);
}

}  // namespace

bool acquire_audio() {
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void release_audio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

uint32_t open_audio_device(AudioCallback callback, void* userdata) {
    Output& out = output();
    if (!hold(out)) return 0;
    SDL_LockAudioDevice(out.device);
    out.mixers.emplace_back(callback, userdata);
    SDL_UnlockAudioDevice(out.device);
    return out.device;
}

void close_audio_device(uint32_t device, void* userdata) {
    Output& out = output();
    if (device == 0 || device != out.device) return;
    SDL_LockAudioDevice(device);
    out.mixers.erase(std::remove_if(out.mixers.begin(), out.mixers.end(),
                                    [userdata](const auto& mixer) { return mixer.second == userdata; }),
                     out.mixers.end());
    SDL_UnlockAudioDevice(device);
    let_go(out);
}

void lock_audio_device(uint32_t device) {
    SDL_LockAudioDevice(device);
}

void unlock_audio_device(uint32_t device) {
    SDL_UnlockAudioDevice(device);
}

uint32_t open_music_output(int* decoders) {
    Output& out = output();
    if (!hold(out)) return 0;
    *decoders = out.decoders;
    return out.device;
}

void close_music_output() {
    let_go(output());
}

void set_music_volume(int volume) {
    output().music_volume.store(std::min(std::max(volume, 0), 1000), std::memory_order_relaxed);
}

// The music gets the voices' rule: each sample times the single-precision gain, truncated toward
// zero, so full volume leaves it exactly as decoded.
void mix_output(uint8_t* stream, int len) {
    Output& out = output();
    const int32_t volume = out.music_volume.load(std::memory_order_relaxed);
    if (volume != 1000) {
        int16_t* samples = reinterpret_cast<int16_t*>(stream);
        const float gain = float(volume) / 1000.0f;
        for (size_t i = 0, n = len > 0 ? size_t(len) / 2 : 0; i < n; ++i)
            samples[i] = int16_t(float(samples[i]) * gain);
    }
    for (const auto& [callback, userdata] : out.mixers) callback(userdata, stream, len);
}

}  // namespace vandrel::platform
