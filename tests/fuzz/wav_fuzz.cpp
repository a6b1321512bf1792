// libFuzzer harness: the WAV reader on an in-memory file, then the converter on whatever it
// accepted. Any input must be refused or read cleanly, never more data than the file holds, and a
// converted sound must have exactly the size the frame arithmetic promises.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "audio/wav.h"
#include "engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    audio::RawPcm raw;
    const bool ok = audio::read_wav_stream(file, raw);
    std::fclose(file);
    if (!ok) {
        if (raw.data) std::abort();  // a refusal leaves nothing behind
        return 0;
    }
    if (!raw.data || raw.length == 0 || raw.length > size || raw.length > audio::kMaxWavData) std::abort();
    if ((raw.channel_count != 1 && raw.channel_count != 2) || (raw.bits != 8 && raw.bits != 16) ||
        raw.rate == 0) {
        std::abort();
    }

    const uint32_t frames = raw.length / (raw.bits / 8u) / raw.channel_count;
    const int64_t expected = audio::converted_frame_count(frames, raw.rate);
    // A very low sample rate multiplies the frame count by up to 44100; a few MiB of output
    // exercise the same arithmetic as gigabytes would.
    if (expected > (int64_t(1) << 21)) return 0;
    SoundPtr sound =
        audio::convert_to_mix_format(raw.data.get(), raw.length, raw.rate, raw.channel_count, raw.bits);
    if (expected <= 0) {
        if (sound) std::abort();
        return 0;
    }
    if (!sound || sound->length != uint64_t(expected) * 4 || sound->rate != 44100 ||
        sound->channel_count != 2 || sound->bits != 16) {
        std::abort();
    }
    // Mono is widened: both sides of every frame are equal.
    if (raw.channel_count == 1) {
        const int16_t* s = reinterpret_cast<const int16_t*>(sound->data.get());
        for (int64_t f = 0; f < expected; ++f) {
            if (s[2 * f] != s[2 * f + 1]) std::abort();
        }
    }
    return 0;
}
