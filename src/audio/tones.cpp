// Sounds that reach the mixer: synthesised sine tones and WAV files (cached by file name). Both
// are converted once, on the script's thread, to the mixer's format; only start_channel takes the
// device lock.
#include <cmath>
#include <cstdlib>
#include <string>

#include "audio/wav.h"
#include "engine.h"

namespace {

// The longest tone, in milliseconds: ten minutes. A tone is synthesised whole before it plays, so
// its cost grows with its length (ten minutes are 26.5 million samples, about 106 MB once stereo);
// longer requests answer -1 like any other refused tone. Music streaming is the way to longer sound.
constexpr int kMaxToneMs = 10 * 60 * 1000;
static_assert(int64_t(kMaxToneMs) * 44100 / 1000 * 4 < int64_t(UINT32_MAX),
              "the stereo Sound of the longest tone must fit its 32-bit length");

// Opens the device on first use and after a failed attempt; false means the caller answers -2.
bool ensure_device(Vandrel& engine) {
    if (!engine.audio_ready) engine.audio_ready = engine.open_audio_device();
    return engine.audio_ready;
}

}  // namespace

int Vandrel::play_beep(int frequency, int duration, int repeat, int volume) {
    if (frequency <= 0 || duration <= 0 || duration > kMaxToneMs) return -1;
    if (!ensure_device(*this)) return -2;

    const int32_t n = int32_t(double(duration) * 44100.0 / 1000.0);
    // Tens of millions of samples may not be available: that is an ordinary -1.
    int16_t* tone = static_cast<int16_t*>(std::malloc(size_t(n) * sizeof(int16_t)));
    if (!tone) return -1;
    const double step = double(frequency) * 6.283185307179586 / 44100.0;
    double phase = step;
    tone[0] = 0;
    for (int32_t j = 1; j < n; ++j) {
        tone[j] = int16_t(std::sin(phase) * 16383.5);
        phase += step;
    }
    // 10 ms linear fade-out so the tone does not end in a click.
    const int32_t d = n < 441 ? n : 441;
    for (int32_t i = 0; i < d; ++i) {
        int16_t& sample = tone[n - d + i];
        sample = int16_t((1.0 - double(i) / double(d)) * double(sample));
    }

    Sound* sound = audio::convert_to_mix_format(reinterpret_cast<const uint8_t*>(tone), uint32_t(n) * 2u,
                                                audio::kMixRate, 1, 16);
    std::free(tone);
    if (!sound) return -1;
    sound->owned_by_channel = true;
    const int id = start_channel(sound, repeat, volume);
    if (id < 0) delete sound;
    return id;
}

int Vandrel::play_wav(const char* filename, int repeat, int volume) {
    if (!filename) return -1;
    if (!ensure_device(*this)) return -2;

    Sound* sound = nullptr;
    auto cached = sound_cache.find(filename);
    if (cached != sound_cache.end()) {
        sound = cached->second;
    } else {
        audio::RawPcm raw;
        if (!audio::load_wav_file(filename, raw)) return -1;
        sound = audio::convert_to_mix_format(raw.data, raw.length, raw.rate, raw.channel_count, raw.bits);
        if (!sound) return -1;
        // Cached before the start, so a sound that finds every channel busy is still kept.
        sound_cache.emplace(filename, sound);
    }
    return start_channel(sound, repeat, volume);
}
