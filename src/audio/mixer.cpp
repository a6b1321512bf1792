// The software mixer: its place on the shared audio output (platform.h), the channel map, the
// mixing of its voices and the channel controls scripts call.
//
// Two threads meet here. The platform's audio thread mixes the voices with the device lock held;
// the script's thread changes the channel map, its channels and the sounds they play only while
// it holds the device lock. master_volume is the one value the callback
// reads without the lock, hence an atomic. The callback neither allocates nor frees: a voice it
// ends is parked whole in ended_voices, and the script's thread frees it (with the tone it owns)
// at its next audio call.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/wav.h"
#include "engine.h"

namespace {

constexpr int64_t kLastChannelId = 32700;
// Samples (not frames) mixed per block: the size of mix_buffer.
constexpr size_t kBlockSamples = vandrel::kMixBlockSamples;

void add_voices(void* userdata, uint8_t* stream, int len) {
    static_cast<Vandrel*>(userdata)->mix_voices_onto(stream, len);
}

int clamp_volume(int volume) {
    return std::min(std::max(volume, 0), 1000);
}

// Adds one voice to the accumulators: each sample times the single-precision gain, truncated
// toward zero. The SSE2 path (always present on x86-64) does eight samples a step with the same
// float multiply and truncation, so it equals the scalar rule bit for bit.
void add_voice(int32_t* acc, const int16_t* src, size_t count, float gain) {
    size_t k = 0;
#if defined(__SSE2__)
    const __m128 g = _mm_set1_ps(gain);
    for (; k + 8 <= count; k += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16);
        const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16);
        __m128i* a = reinterpret_cast<__m128i*>(acc + k);
        _mm_storeu_si128(
            a, _mm_add_epi32(_mm_loadu_si128(a), _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(lo), g))));
        _mm_storeu_si128(a + 1, _mm_add_epi32(_mm_loadu_si128(a + 1),
                                              _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(hi), g))));
    }
#endif
    for (; k < count; ++k) acc[k] += int32_t(float(src[k]) * gain);
}

// Saturates the summed block to 16 bits, once per output sample after every voice was added
// (packs with signed saturation are exactly that clamp).
void write_clamped(const int32_t* acc, int16_t* out, size_t count) {
    size_t k = 0;
#if defined(__SSE2__)
    for (; k + 8 <= count; k += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + k + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packs_epi32(a, b));
    }
#endif
    for (; k < count; ++k) out[k] = int16_t(std::min(std::max(acc[k], -32768), 32767));
}

}  // namespace

bool Vandrel::open_audio_device() {
    // Each engine takes its own reference on the audio subsystem, even when another engine has
    // already started it: the platform counts them, so destroying that other engine cannot close this one's
    // device under it.
    if (!audio_subsystem_ready) {
        if (!vandrel::platform::acquire_audio()) return false;
        audio_subsystem_ready = true;
    }
    const uint32_t id = vandrel::platform::open_audio_device(add_voices, this);
    if (id == 0) return false;
    audio_device = id;
    return true;
}

void Vandrel::close_audio_device() {
    if (audio_device == 0) return;
    vandrel::platform::close_audio_device(audio_device, this);
    audio_device = 0;
}

namespace {

// Both forms of start_channel: the lock is held from the busy test to the insertion.
int insert_channel(Vandrel& engine, const Sound* sound, SoundPtr tone, int repeat, int volume) {
    vandrel::platform::lock_audio_device(engine.audio_device);
    engine.release_ended_voices_locked();
    if (engine.channels.size() >= kMaxChannels) {
        vandrel::platform::unlock_audio_device(engine.audio_device);
        return -4;  // a tone is released by its owner going out of scope
    }
    int64_t id = engine.next_channel_id;
    if (id > kLastChannelId || id < 1) id = 1;
    while (engine.channels.count(int32_t(id)) != 0) {
        ++id;
        if (id > kLastChannelId) id = 1;
    }
    engine.next_channel_id = id + 1;
    Channel channel;
    channel.id = int32_t(id);
    channel.sound = sound;
    channel.volume = clamp_volume(volume);
    channel.repeat = repeat;
    channel.position = 0;
    channel.tone = std::move(tone);
    engine.channels.emplace(channel.id, std::move(channel));
    vandrel::platform::unlock_audio_device(engine.audio_device);
    return int(id);
}

}  // namespace

int Vandrel::start_channel(const Sound* sound, int repeat, int volume) {
    return insert_channel(*this, sound, nullptr, repeat, volume);
}

int Vandrel::start_channel(SoundPtr tone, int repeat, int volume) {
    const Sound* sound = tone.get();
    return insert_channel(*this, sound, std::move(tone), repeat, volume);
}

void Vandrel::end_channel_locked(int32_t id) {
    auto it = channels.find(id);
    if (it == channels.end()) return;
    // Cannot overflow: a voice moves from the map (at most kMaxChannels) to here, and every start
    // empties this array before it adds one.
    ended_voices[ended_voice_count++] = channels.extract(it);
}

void Vandrel::release_ended_voices_locked() {
    for (size_t i = 0; i < ended_voice_count; ++i) ended_voices[i] = ChannelMap::node_type();
    ended_voice_count = 0;
}

void Vandrel::mix_audio(uint8_t* stream, int len) {
    if (len > 0) std::memset(stream, 0, size_t(len) / 2 * sizeof(int16_t));
    mix_voices_onto(stream, len);
}

// Mixes in blocks of at most 4096 samples, each summed onto what the stream holds (the music, or
// silence) and clamped once; a voice that ends inside a block contributes nothing more to it and,
// when it loops, restarts in the next block. Allocates and frees nothing: an ended voice is only
// parked.
void Vandrel::mix_voices_onto(uint8_t* stream, int len) {
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    size_t remaining = len > 0 ? size_t(len) / 2 : 0;
    while (remaining > 0 && !channels.empty()) {
        const size_t n = std::min(remaining, kBlockSamples);
        std::copy_n(out, n, mix_buffer);
        for (auto it = channels.begin(); it != channels.end();) {
            Channel& channel = it->second;
            const Sound* sound = channel.sound;
            const uint32_t frames = uint32_t(std::min<size_t>((sound->length - channel.position) / 4, n / 2));
            if (frames > 0) {
                const float gain = (float(channel.volume) / 1000.0f) *
                                   (float(master_volume.load(std::memory_order_relaxed)) / 1000.0f);
                const int16_t* src = reinterpret_cast<const int16_t*>(sound->data.get() + channel.position);
                add_voice(mix_buffer, src, size_t(frames) * 2, gain);
                channel.position += 4 * frames;
            }
            if (channel.position >= sound->length) {
                if (channel.repeat == 1) {
                    const int32_t id = it->first;
                    ++it;
                    end_channel_locked(id);
                    continue;
                }
                if (channel.repeat > 1) --channel.repeat;
                channel.position = 0;
            }
            ++it;
        }
        write_clamped(mix_buffer, out, n);
        out += n;
        remaining -= n;
    }
}

int Vandrel::stop_wav(int channel) {
    if (audio_device == 0) return 0;
    vandrel::platform::lock_audio_device(audio_device);
    const bool found = channels.count(channel) != 0;
    if (found) end_channel_locked(channel);
    release_ended_voices_locked();
    vandrel::platform::unlock_audio_device(audio_device);
    return found ? 1 : 0;
}

int Vandrel::is_playing(int channel) {
    if (audio_device == 0) return 0;
    vandrel::platform::lock_audio_device(audio_device);
    const bool found = channels.count(channel) != 0;
    release_ended_voices_locked();
    vandrel::platform::unlock_audio_device(audio_device);
    return found ? 1 : 0;
}

int Vandrel::set_volume(int channel, int volume) {
    if (audio_device == 0) return -1;
    vandrel::platform::lock_audio_device(audio_device);
    int result = -1;
    auto it = channels.find(channel);
    if (it != channels.end()) {
        it->second.volume = clamp_volume(volume);
        result = it->second.volume;
    }
    release_ended_voices_locked();
    vandrel::platform::unlock_audio_device(audio_device);
    return result;
}

void Vandrel::stop_all() {
    if (audio_device == 0) return;
    vandrel::platform::lock_audio_device(audio_device);
    while (!channels.empty()) end_channel_locked(channels.begin()->first);
    release_ended_voices_locked();
    vandrel::platform::unlock_audio_device(audio_device);
}

int Vandrel::set_master_volume(int volume) {
    const int stored = clamp_volume(volume);
    master_volume.store(stored, std::memory_order_relaxed);
    return stored;
}
