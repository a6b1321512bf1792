// The shared audio output: its reference count, the device SDL2_mixer opened, the engines whose
// voices its post-mix hook adds, and the music's owner and volume.
#include "audio/output.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace audio {
namespace {

constexpr int kDecoderFlags =
    MIX_INIT_FLAC | MIX_INIT_MOD | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_MID | MIX_INIT_OPUS;
// Samples per frame buffer of the device; the software mixer's blocks are timed by it.
constexpr int kBufferFrames = 2048;
// SDL numbers open devices from a table of this many entries, lowest free id first.
constexpr SDL_AudioDeviceID kDeviceIds = 16;

struct Output {
    int references = 0;                       // engines' holds: one for a mixer, one for music
    SDL_AudioDeviceID device = 0;             // the device SDL2_mixer opened, 0 while closed
    int decoders = 0;                         // Mix_Init's answer
    std::vector<Vandrel*> voices;             // engines the hook mixes; changed under the device lock
    Vandrel* music_owner = nullptr;           // engine whose piece is streamed; script's thread only
    std::atomic<int32_t> music_volume{1000};  // 0..1000, read by the hook without the lock
};

// Never destroyed: an engine that outlives static destruction may still release its hold.
Output& output() {
    static Output* const instance = new Output;
    return *instance;
}

void SDLCALL post_mix_hook(void*, Uint8* stream, int len) {
    post_mix(stream, len);
}

// Whether each device id is open now. Asking about a closed id sets SDL's error text, which the
// caller's failure messages read, so it is put back.
std::vector<bool> open_device_ids() {
    const std::string error = SDL_GetError();
    std::vector<bool> open(kDeviceIds + 1, false);
    for (SDL_AudioDeviceID id = 1; id <= kDeviceIds; ++id)
        open[id] = SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED;
    SDL_SetError("%s", error.c_str());
    return open;
}

bool open_output(Output& out) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    const std::vector<bool> before = open_device_ids();
    out.decoders = Mix_Init(kDecoderFlags);
    if (Mix_OpenAudioDevice(int(vandrel::kMixRate), AUDIO_S16LSB, vandrel::kMixChannels, kBufferFrames,
                            nullptr, 0) == 0) {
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

void close_output(Output& out) {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    out.device = 0;
    out.decoders = 0;
    out.voices.clear();
    out.music_owner = nullptr;
    out.music_volume.store(1000, std::memory_order_relaxed);
}

}  // namespace

bool acquire_output() {
    Output& out = output();
    if (out.references == 0 && !open_output(out)) return false;
    ++out.references;
    return true;
}

void release_output() {
    Output& out = output();
    if (out.references == 0) return;
    if (--out.references == 0) close_output(out);
}

SDL_AudioDeviceID output_device() {
    return output().device;
}

int output_decoders() {
    return output().decoders;
}

void attach_voices_locked(Vandrel* engine) {
    std::vector<Vandrel*>& voices = output().voices;
    if (std::find(voices.begin(), voices.end(), engine) == voices.end()) voices.push_back(engine);
}

void detach_voices_locked(Vandrel* engine) {
    std::vector<Vandrel*>& voices = output().voices;
    voices.erase(std::remove(voices.begin(), voices.end(), engine), voices.end());
}

Vandrel* music_owner() {
    return output().music_owner;
}

void set_music_owner(Vandrel* engine) {
    output().music_owner = engine;
}

void set_music_volume(int volume) {
    output().music_volume.store(std::min(std::max(volume, 0), 1000), std::memory_order_relaxed);
}

// The music gets the voices' rule: each sample times the single-precision gain, truncated toward
// zero, so full volume leaves it exactly as decoded.
void post_mix(uint8_t* stream, int len) {
    Output& out = output();
    const int32_t volume = out.music_volume.load(std::memory_order_relaxed);
    if (volume != 1000) {
        int16_t* samples = reinterpret_cast<int16_t*>(stream);
        const float gain = float(volume) / 1000.0f;
        for (size_t i = 0, n = len > 0 ? size_t(len) / 2 : 0; i < n; ++i)
            samples[i] = int16_t(float(samples[i]) * gain);
    }
    for (Vandrel* engine : out.voices) engine->mix_voices_onto(stream, len);
}

}  // namespace audio
