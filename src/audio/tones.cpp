// Sounds that reach the mixer: synthesised sine tones and WAV files (cached by file name). Both
// are converted once, on the script's thread, to the mixer's format; only start_channel takes the
// device lock.
#include <cmath>
#include <cstdlib>
#include <string>

#include "audio/wav.h"
#include "engine.h"

namespace {

// Opens the device on first use and after a failed attempt; false means the caller answers -2.
bool ensure_device(Vandrel& engine) {
    if (!engine.audio_ready) engine.audio_ready = engine.open_audio_device();
    return engine.audio_ready;
}

}  // namespace

int Vandrel::play_beep(int frequency, int duration, int repeat, int volume) {
    if (frequency <= 0 || duration <= 0) return -1;
    if (!ensure_device(*this)) return -2;

    // A duration whose sample count does not fit 32 bits is refused here. (duration is positive,
    // so the product is too and only the upper bound needs a test.)
    const double exact = double(duration) * double(vandrel::kMixRate) / 1000.0;
    if (!(exact < 2147483648.0)) return -1;
    const int32_t n = int32_t(exact);
    if (n <= 0) return -1;
    // The stereo Sound needs 4n bytes, which must fit its 32-bit length.
    if (audio::converted_frame_count(uint32_t(n), vandrel::kMixRate) < 0) return -1;

    // Hundreds of millions of samples may not be available: that is an ordinary -1.
    SampleBytes tone_bytes(static_cast<uint8_t*>(std::malloc(size_t(n) * sizeof(int16_t))));
    if (!tone_bytes) return -1;
    int16_t* tone = reinterpret_cast<int16_t*>(tone_bytes.get());
    const double step = double(frequency) * 6.283185307179586 / double(vandrel::kMixRate);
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

    SoundPtr sound = audio::convert_to_mix_format(tone_bytes.get(), uint32_t(n) * 2u, vandrel::kMixRate, 1, 16);
    tone_bytes.reset();
    if (!sound) return -1;
    // The channel owns the tone from here; on -4 it is already released.
    return start_channel(std::move(sound), repeat, volume);
}

int Vandrel::play_wav(const char* filename, int repeat, int volume) {
    if (!filename) return -1;
    if (!ensure_device(*this)) return -2;

    const Sound* sound = cached_sound(filename);
    if (!sound) return -1;
    const int id = start_channel(sound, repeat, volume);
    // After the start, so that the sound just played is protected as playing.
    trim_sound_cache();
    return id;
}
