// Sounds that reach the mixer: synthesised sine tones and WAV files (cached by file name). Both
// are converted once, on the script's thread, to the mixer's format; only start_channel takes the
// device lock.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "audio/wav.h"
#include "engine.h"

namespace {

// The longest tone, in milliseconds: ten minutes. A tone is synthesised whole before it plays, so
// its cost grows with its length (ten minutes are 26.5 million samples, about 106 MB once stereo);
// longer requests answer -1 like any other refused tone. Music streaming is the way to longer sound.
constexpr int kMaxToneMs = 10 * 60 * 1000;
static_assert(int64_t(kMaxToneMs) * vandrel::kMixRate / 1000 * audio::kMixFrameBytes < int64_t(UINT32_MAX),
              "the stereo Sound of the longest tone must fit its 32-bit length");

// trunc(sin(phase) x 16383.5), the value of one tone sample, bit for bit. Past about 1e8 the C
// library reduces the phase modulo 2 pi with a slow exact method, which made a tone far above
// hearing take seconds. Here such a phase is reduced with 2 pi split into three parts (the first two
// short enough that their products with the multiple, below 2^41, and the differences are exact),
// which leaves an error below 1e-9 for every phase a tone of the longest duration reaches (below
// 2^43). That approximation decides
// the sample whenever it lies clearly between two whole numbers; when it does not, and for any
// larger phase, the C library's own sine decides.
int16_t tone_sample(double phase) {
    if (!(std::fabs(phase) >= 1e8) || std::fabs(phase) >= 8796093022208.0) {  // 2^43
        return int16_t(std::sin(phase) * 16383.5);
    }
    constexpr double kTwoPiHead = 6.28125;                             // 12 significant bits
    constexpr double kTwoPiMiddle = 0.00193500518798828125;            // the next 11 bits
    constexpr double kTwoPiTail = 3.019915981956753e-07;               // the rest, to about 2^-75
    const double turns = std::nearbyint(phase * 0.15915494309189535);  // phase / 2 pi
    const double reduced = ((phase - turns * kTwoPiHead) - turns * kTwoPiMiddle) - turns * kTwoPiTail;
    const double scaled = std::sin(reduced) * 16383.5;
    if (std::fabs(scaled - std::nearbyint(scaled)) > 1e-4) return int16_t(scaled);
    return int16_t(std::sin(phase) * 16383.5);
}

// Opens the device on first use and after a failed attempt; false means the caller answers -2.
bool ensure_device(Vandrel& engine) {
    if (!engine.audio_ready) engine.audio_ready = engine.open_audio_device();
    return engine.audio_ready;
}

}  // namespace

int Vandrel::play_beep(int frequency, int duration, int repeat, int volume) {
    if (frequency <= 0 || duration <= 0 || duration > kMaxToneMs) return -1;
    if (!ensure_device(*this)) return -2;

    const double rate = double(vandrel::kMixRate);
    const int32_t frame_count = int32_t(double(duration) * rate / 1000.0);
    // The tone is made at the mixer's own rate, where the conversion to the mixer's format would
    // only copy each mono sample to both sides; writing both sides here spares a second buffer of
    // frame_count samples and a pass over it. Tens of millions of frames may not be available: an
    // ordinary -1.
    SoundPtr sound(new (std::nothrow) Sound);
    if (!sound) return -1;
    sound->data.reset(static_cast<uint8_t*>(std::malloc(size_t(frame_count) * audio::kMixFrameBytes)));
    if (!sound->data) return -1;
    sound->length = uint32_t(frame_count) * audio::kMixFrameBytes;
    sound->rate = vandrel::kMixRate;
    sound->channel_count = 2;
    sound->bits = 16;
    int16_t* frames = reinterpret_cast<int16_t*>(sound->data.get());

    const double step = double(frequency) * 6.283185307179586 / rate;
    double phase = step;
    frames[0] = frames[1] = 0;
    for (int32_t j = 1; j < frame_count; ++j) {
        frames[2 * j] = frames[2 * j + 1] = tone_sample(phase);
        phase += step;
    }
    // 10 ms linear fade-out so the tone does not end in a click.
    constexpr int32_t kFadeFrames = int32_t(vandrel::kMixRate / 100);
    const int32_t fade_frames = std::min(frame_count, kFadeFrames);
    for (int32_t i = 0; i < fade_frames; ++i) {
        int16_t* frame = frames + 2 * size_t(frame_count - fade_frames + i);
        frame[0] = frame[1] = int16_t((1.0 - double(i) / double(fade_frames)) * double(frame[0]));
    }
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
