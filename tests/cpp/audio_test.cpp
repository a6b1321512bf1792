// The mixer callback on a hand-made channel map (no device), channel id allocation, the WAV reader
// on byte images, the converter, the extension test and the music decoder check.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "audio/wav.h"
#include "counting_new.h"
#include "engine.h"

using alloc_count::allocations;
using alloc_count::counting;

namespace {

// A stereo Sound in the mixer format holding `samples` (interleaved left, right).
SoundPtr make_sound(const std::vector<int16_t>& samples) {
    SoundPtr sound(new Sound);
    sound->data.reset(static_cast<uint8_t*>(std::malloc(samples.size() * 2)));
    std::memcpy(sound->data.get(), samples.data(), samples.size() * 2);
    sound->length = uint32_t(samples.size() * 2);
    sound->rate = 44100;
    sound->channel_count = 2;
    sound->bits = 16;
    return sound;
}

// `frames` frames of the same left and right values.
std::vector<int16_t> constant(size_t frames, int16_t left, int16_t right) {
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        s[2 * i] = left;
        s[2 * i + 1] = right;
    }
    return s;
}

std::vector<int16_t> mix(Vandrel& engine, size_t samples) {
    std::vector<int16_t> out(samples, int16_t(0x5A5A));  // garbage the callback must overwrite
    engine.mix_audio(reinterpret_cast<uint8_t*>(out.data()), int(samples * 2));
    return out;
}

// Owns the Sounds a test hands to an engine's channels without the engine's cache; declared
// before the engine so it outlives it.
struct Sounds {
    std::vector<SoundPtr> list;
    const Sound* add(SoundPtr s) {
        list.push_back(std::move(s));
        return list.back().get();
    }
};

}  // namespace

// ---- The callback ----------------------------------------------------------------------------

struct GainCase {
    int volume, master;
};

class CallbackGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(CallbackGain, EachSampleIsTruncatedProductOfSingleGain) {
    const GainCase c = GetParam();
    Sounds sounds;
    Vandrel engine;
    // 2045 frames: the vector path and its scalar tail both run, and the block ends in silence.
    std::vector<int16_t> ramp(2045 * 2);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(int(i * 37 % 65536) - 32768);
    const Sound* sound = sounds.add(make_sound(ramp));
    engine.set_master_volume(c.master);
    ASSERT_EQ(engine.start_channel(sound, 1, c.volume), 1);
    std::vector<int16_t> out = mix(engine, 4096);
    const float gain = (float(c.volume) / 1000.0f) * (float(c.master) / 1000.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const int16_t expected = i < ramp.size() ? int16_t(int32_t(float(ramp[i]) * gain)) : 0;
        ASSERT_EQ(out[i], expected) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, CallbackGain,
                         ::testing::Values(GainCase{1000, 1000}, GainCase{500, 1000}, GainCase{333, 777},
                                           GainCase{1, 1000}, GainCase{0, 1000}, GainCase{1000, 0}));

TEST(Callback, SumSaturatesOnceAfterAllVoices) {
    Sounds sounds;
    Vandrel engine;
    // +32767 + 32767 clips high and -32768 - 32768 clips low; +30000 + 30000 - 30000 shows that
    // only the finished sum is clamped, not the running one.
    const Sound* a = sounds.add(make_sound(constant(2048, 32767, -32768)));
    const Sound* b = sounds.add(make_sound(constant(2048, 32767, -32768)));
    engine.start_channel(a, 0, 1000);
    engine.start_channel(b, 0, 1000);
    std::vector<int16_t> out = mix(engine, 4096);
    for (size_t f = 0; f < 2048; ++f) {
        ASSERT_EQ(out[2 * f], 32767);
        ASSERT_EQ(out[2 * f + 1], -32768);
    }

    Vandrel three;
    const Sound* c = sounds.add(make_sound(constant(2048, 30000, 30000)));
    const Sound* d = sounds.add(make_sound(constant(2048, -30000, -30000)));
    three.start_channel(c, 0, 1000);
    three.start_channel(c, 0, 1000);
    three.start_channel(d, 0, 1000);
    out = mix(three, 4096);
    EXPECT_EQ(out[0], 30000);
    EXPECT_EQ(out[4095], 30000);
}

TEST(Callback, EmptyMapWritesSilence) {
    Vandrel engine;
    std::vector<int16_t> out = mix(engine, 10000);
    for (int16_t s : out) ASSERT_EQ(s, 0);
}

TEST(Callback, VoiceEndingInsideBlockRestartsNextBlockAndRepeatsCount) {
    Sounds sounds;
    Vandrel engine;
    const Sound* sound = sounds.add(make_sound(constant(3000, 1000, -1000)));
    const int id = engine.start_channel(sound, 2, 1000);
    // First callback, two blocks of 2048 frames: frames 0..2047 of the sound, then 2048..2999,
    // then nothing for the rest of the second block although a repeat is due.
    std::vector<int16_t> out = mix(engine, 8192);
    for (size_t f = 0; f < 4096; ++f) {
        const int16_t expected = f < 3000 ? 1000 : 0;
        ASSERT_EQ(out[2 * f], expected) << "frame " << f;
        ASSERT_EQ(out[2 * f + 1], int16_t(-expected)) << "frame " << f;
    }
    ASSERT_EQ(engine.channels.at(id).repeat, 1);
    ASSERT_EQ(engine.channels.at(id).position, 0u);
    // Second play: 3000 frames again, then the channel is gone and the rest is silence.
    out = mix(engine, 8192);
    for (size_t f = 0; f < 4096; ++f) ASSERT_EQ(out[2 * f], f < 3000 ? 1000 : 0) << "frame " << f;
    EXPECT_TRUE(engine.channels.empty());
}

TEST(Callback, EndlessVoiceLoopsUntilEnded) {
    Sounds sounds;
    Vandrel engine;
    const Sound* sound = sounds.add(make_sound(constant(100, 7, 7)));
    const int id = engine.start_channel(sound, 0, 1000);
    for (int i = 0; i < 50; ++i) {
        std::vector<int16_t> out = mix(engine, 4096);
        // Each block plays the 100 frames once; a loop restarts only in the next block.
        ASSERT_EQ(out[0], 7);
        ASSERT_EQ(out[199], 7);
        ASSERT_EQ(out[200], 0);
    }
    EXPECT_EQ(engine.channels.size(), 1u);
    engine.end_channel_locked(id);
    EXPECT_TRUE(engine.channels.empty());
}

TEST(Callback, OwnedSoundGoesWithItsChannelCachedSoundStays) {
    Sounds sounds;
    Vandrel engine;
    const Sound* cached = sounds.add(make_sound(constant(10, 5, 5)));
    engine.start_channel(cached, 1, 1000);
    engine.start_channel(make_sound(constant(10, 3, 3)), 1, 1000);  // a tone: the channel owns it
    std::vector<int16_t> out = mix(engine, 4096);
    EXPECT_EQ(out[0], 8);
    EXPECT_TRUE(engine.channels.empty());
    // The cached sound is still usable by a new channel.
    engine.start_channel(cached, 1, 1000);
    out = mix(engine, 64);
    EXPECT_EQ(out[0], 5);
}

TEST(Callback, MixesWithoutAllocating) {
    Sounds sounds;
    Vandrel engine;
    for (int i = 0; i < 32; ++i)
        engine.start_channel(sounds.add(make_sound(constant(1500, 100, 100))), 0, 500);
    std::vector<int16_t> out(4096 * 3);
    ASSERT_TRUE(alloc_count::hook_works());
    counting = true;
    allocations = 0;
    for (int i = 0; i < 20; ++i)
        engine.mix_audio(reinterpret_cast<uint8_t*>(out.data()), int(out.size() * 2));
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(engine.channels.size(), 32u);
}

// Voices the callback ends (a tone among them) are parked, not freed, on the audio thread; the
// script's thread frees them at its next start or control call.
TEST(Callback, EndedVoicesAreFreedByTheScriptThreadNotTheCallback) {
    Sounds sounds;
    Vandrel engine;
    const Sound* cached = sounds.add(make_sound(constant(10, 5, 5)));
    engine.start_channel(cached, 1, 1000);
    engine.start_channel(make_sound(constant(10, 3, 3)), 1, 1000);
    engine.start_channel(make_sound(constant(3000, 1, 1)), 2, 1000);
    std::vector<int16_t> out(4096);
    ASSERT_TRUE(alloc_count::hook_works());
    alloc_count::releases = 0;
    counting = true;
    allocations = 0;
    for (int i = 0; i < 4; ++i) engine.mix_audio(reinterpret_cast<uint8_t*>(out.data()), int(out.size() * 2));
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(alloc_count::releases.load(), 0);
    EXPECT_TRUE(engine.channels.empty());
    ASSERT_EQ(engine.ended_voice_count, 3u);
    // A start frees them first: the three map nodes and the two tones.
    counting = true;
    EXPECT_EQ(engine.start_channel(cached, 1, 1000), 4);
    counting = false;
    EXPECT_EQ(engine.ended_voice_count, 0u);
    EXPECT_GE(alloc_count::releases.load(), 5);
}

// ---- The shared output's hook: music first, scaled by its volume, then every engine's voices ----

struct HookCase {
    int music_volume;
    int16_t music, first_voice, second_voice;  // constant values, left side; the right is negated
};

class PostMix : public ::testing::TestWithParam<HookCase> {};

// Two engines' voices land on one buffer of music. Each engine adds its voices to what the buffer
// holds and clamps once, as a device of its own would over silence. The device stays locked, so
// the real callback takes nothing from the voices meanwhile.
TEST_P(PostMix, MusicIsScaledThenEachEnginesVoicesAreAddedAndClamped) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const HookCase c = GetParam();
    Sounds sounds;
    Vandrel first, second;
    ASSERT_TRUE(first.open_audio_device());
    ASSERT_TRUE(second.open_audio_device());
    ASSERT_EQ(first.audio_device, second.audio_device);
    vandrel::platform::lock_audio_device(first.audio_device);
    first.start_channel(sounds.add(make_sound(constant(3000, c.first_voice, int16_t(-c.first_voice)))), 1,
                        1000);
    second.start_channel(sounds.add(make_sound(constant(1000, c.second_voice, int16_t(-c.second_voice)))), 1,
                         1000);
    vandrel::platform::set_music_volume(c.music_volume);
    std::vector<int16_t> buffer = constant(4096, c.music, int16_t(-c.music));
    vandrel::platform::mix_output(reinterpret_cast<uint8_t*>(buffer.data()), int(buffer.size() * 2));
    vandrel::platform::set_music_volume(1000);
    vandrel::platform::unlock_audio_device(first.audio_device);

    const auto clamp = [](int32_t v) { return int16_t(std::min(std::max(v, -32768), 32767)); };
    const int16_t music = int16_t(int32_t(float(c.music) * (float(c.music_volume) / 1000.0f)));
    for (size_t f = 0; f < 4096; ++f) {
        // The first engine's voice lasts 3000 frames, split over two blocks; the second's 1000.
        int16_t expected = f < 3000 ? clamp(music + c.first_voice) : music;
        if (f < 1000) expected = clamp(expected + c.second_voice);
        ASSERT_EQ(buffer[2 * f], expected) << "frame " << f;
        int16_t right = f < 3000 ? clamp(-music - c.first_voice) : int16_t(-music);
        if (f < 1000) right = clamp(right - c.second_voice);
        ASSERT_EQ(buffer[2 * f + 1], right) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Mixes, PostMix,
                         ::testing::Values(HookCase{1000, 12345, 100, -7}, HookCase{500, 12345, 100, -7},
                                           HookCase{333, -31111, 5, 9}, HookCase{0, 30000, 20, 3},
                                           HookCase{1000, 30000, 3000, 1000},
                                           HookCase{1000, 20000, 20000, -10000}));

TEST(PostMix, WithoutVoicesTheMusicPassesUntouchedAtFullVolume) {
    std::vector<int16_t> buffer(8192);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = int16_t(int(i * 37 % 65536) - 32768);
    const std::vector<int16_t> music = buffer;
    vandrel::platform::mix_output(reinterpret_cast<uint8_t*>(buffer.data()), int(buffer.size() * 2));
    EXPECT_EQ(buffer, music);
    // An engine with nothing playing leaves it alone too.
    Vandrel idle;
    idle.mix_voices_onto(reinterpret_cast<uint8_t*>(buffer.data()), int(buffer.size() * 2));
    EXPECT_EQ(buffer, music);
}

// ---- Channel ids and controls without a device -----------------------------------------------

TEST(Channels, IdsCountUpCapAt32AndWrapAfter32700SkippingLiveIds) {
    Sounds sounds;
    Vandrel engine;
    const Sound* sound = sounds.add(make_sound(constant(4, 1, 1)));
    for (int i = 1; i <= 32; ++i) ASSERT_EQ(engine.start_channel(sound, 0, 1000), i);
    EXPECT_EQ(engine.start_channel(sound, 0, 1000), -4);
    EXPECT_EQ(engine.channels.size(), 32u);

    engine.end_channel_locked(5);
    engine.next_channel_id = 32700;
    EXPECT_EQ(engine.start_channel(sound, 0, 1000), 32700);
    engine.end_channel_locked(1);
    engine.end_channel_locked(3);
    // After 32700 the search restarts at 1; 2 is still live and skipped.
    EXPECT_EQ(engine.start_channel(sound, 0, 1000), 1);
    EXPECT_EQ(engine.start_channel(sound, 0, 1000), 3);
    EXPECT_EQ(engine.next_channel_id, 4);
}

TEST(Channels, VolumeIsClampedOnStart) {
    Sounds sounds;
    Vandrel engine;
    const Sound* sound = sounds.add(make_sound(constant(4, 1, 1)));
    engine.start_channel(sound, 1, 1500);
    engine.start_channel(sound, 1, -20);
    EXPECT_EQ(engine.channels.at(1).volume, 1000);
    EXPECT_EQ(engine.channels.at(2).volume, 0);
}

TEST(Channels, ControlsWithoutDeviceAnswerTheirNoDeviceResults) {
    Vandrel engine;
    EXPECT_EQ(engine.stop_wav(1), 0);
    EXPECT_EQ(engine.is_playing(1), 0);
    EXPECT_EQ(engine.set_volume(1, 500), -1);
    engine.stop_all();
    EXPECT_EQ(engine.set_master_volume(5000), 1000);
    EXPECT_EQ(engine.set_master_volume(-3), 0);
    EXPECT_EQ(engine.get_master_volume(), 0);
    EXPECT_EQ(engine.audio_device, 0u);
}

// ---- WAV byte images -------------------------------------------------------------------------

namespace {

struct Bytes {
    std::vector<uint8_t> b;
    Bytes& tag(const char* t) {
        b.insert(b.end(), t, t + 4);
        return *this;
    }
    Bytes& u16(uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
        return *this;
    }
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    // A chunk with its true size and the pad byte of odd sizes.
    Bytes& chunk(const char* id, const std::vector<uint8_t>& body) {
        tag(id).u32(uint32_t(body.size())).raw(body);
        if (body.size() % 2) b.push_back(0);
        return *this;
    }
};

std::vector<uint8_t> fmt_body(uint32_t format_tag, uint32_t channels, uint32_t rate, uint32_t bits,
                              size_t extra = 0) {
    Bytes f;
    f.u16(format_tag)
        .u16(channels)
        .u32(rate)
        .u32(rate * channels * bits / 8)
        .u16(channels * bits / 8)
        .u16(bits);
    for (size_t i = 0; i < extra; ++i) f.b.push_back(0);
    return f.b;
}

std::vector<uint8_t> samples16(std::initializer_list<int> values) {
    Bytes s;
    for (int v : values) s.u16(uint32_t(v) & 0xFFFF);
    return s.b;
}

// RIFF header, then the given chunks (the RIFF size is not checked by the reader).
std::vector<uint8_t> riff(const Bytes& chunks) {
    Bytes w;
    w.tag("RIFF").u32(uint32_t(chunks.b.size() + 4)).tag("WAVE").raw(chunks.b);
    return w.b;
}

std::vector<uint8_t> canonical(std::vector<uint8_t> fmt, std::vector<uint8_t> data) {
    return riff(Bytes().chunk("fmt ", fmt).chunk("data", data));
}

bool read_bytes(const std::vector<uint8_t>& image, audio::RawPcm& out) {
    std::FILE* f = fmemopen(const_cast<uint8_t*>(image.data()), image.size(), "rb");
    if (!f) return false;
    bool ok = audio::read_wav_stream(f, out);
    std::fclose(f);
    return ok;
}

const std::vector<uint8_t> kPcm = samples16(
    {100, -100, 200, -200, 300, -300, 400, -400, 500, -500, 600, -600, 700, -700, 800, -800, 900, -900});

}  // namespace

struct ValidCase {
    const char* name;
    std::vector<uint8_t> image;
};

TEST(WavReader, FindsFormatAndDataWhereverTheyAre) {
    const std::vector<uint8_t> list_odd = {'I', 'N', 'F', 'O', 'a', 'b', 'c'};
    const std::vector<ValidCase> cases = {
        {"canonical", canonical(fmt_body(1, 2, 44100, 16), kPcm)},
        {"LIST of odd size before fmt",
         riff(Bytes().chunk("LIST", list_odd).chunk("fmt ", fmt_body(1, 2, 44100, 16)).chunk("data", kPcm))},
        {"JUNK before fmt", riff(Bytes()
                                     .chunk("JUNK", std::vector<uint8_t>(28, 0))
                                     .chunk("fmt ", fmt_body(1, 2, 44100, 16))
                                     .chunk("data", kPcm))},
        {"LIST of odd size between fmt and data",
         riff(Bytes().chunk("fmt ", fmt_body(1, 2, 44100, 16)).chunk("LIST", list_odd).chunk("data", kPcm))},
        {"fmt with cbSize", riff(Bytes().chunk("fmt ", fmt_body(1, 2, 44100, 16, 2)).chunk("data", kPcm))},
    };
    for (const ValidCase& c : cases) {
        audio::RawPcm raw;
        ASSERT_TRUE(read_bytes(c.image, raw)) << c.name;
        EXPECT_EQ(raw.length, kPcm.size()) << c.name;
        EXPECT_EQ(raw.rate, 44100u) << c.name;
        EXPECT_EQ(raw.channel_count, 2) << c.name;
        EXPECT_EQ(raw.bits, 16) << c.name;
        EXPECT_EQ(std::memcmp(raw.data.get(), kPcm.data(), kPcm.size()), 0) << c.name;
    }
}

TEST(WavReader, RefusesMalformedTruncatedAndForgedFiles) {
    const std::vector<uint8_t> good_fmt = fmt_body(1, 1, 22050, 16);
    std::vector<uint8_t> short_file = canonical(good_fmt, samples16({1, 2}));
    short_file.resize(43);
    std::vector<uint8_t> not_riff = canonical(good_fmt, kPcm);
    not_riff[0] = 'X';
    std::vector<uint8_t> not_wave = canonical(good_fmt, kPcm);
    not_wave[8] = 'X';
    std::vector<uint8_t> truncated = canonical(good_fmt, kPcm);
    truncated.resize(truncated.size() - 1);

    const std::vector<ValidCase> cases = {
        {"shorter than 44 bytes", short_file},
        {"not RIFF", not_riff},
        {"not WAVE", not_wave},
        {"float", canonical(fmt_body(3, 1, 22050, 32), kPcm)},
        {"extensible", canonical(fmt_body(0xFFFE, 2, 44100, 16, 24), kPcm)},
        {"three channels", canonical(fmt_body(1, 3, 44100, 16), kPcm)},
        {"no channels", canonical(fmt_body(1, 0, 44100, 16), kPcm)},
        {"rate 0", canonical(fmt_body(1, 1, 0, 16), kPcm)},
        {"rate below 1000 Hz", canonical(fmt_body(1, 1, 999, 16), kPcm)},
        {"24 bits", canonical(fmt_body(1, 1, 44100, 24), kPcm)},
        {"fmt chunk too small", riff(Bytes().chunk("fmt ", std::vector<uint8_t>(14, 1)).chunk("data", kPcm))},
        {"no data chunk", riff(Bytes().chunk("fmt ", good_fmt).chunk("LIST", std::vector<uint8_t>(40, 0)))},
        {"no fmt chunk", riff(Bytes().chunk("LIST", std::vector<uint8_t>(20, 0)).chunk("data", kPcm))},
        {"data before fmt", riff(Bytes().chunk("data", kPcm).chunk("fmt ", good_fmt))},
        {"empty data", riff(Bytes().chunk("fmt ", good_fmt).chunk("data", {}).chunk("JUNK", kPcm))},
        {"truncated data", truncated},
        {"data larger than 100 MiB",
         riff(Bytes().chunk("fmt ", good_fmt).tag("data").u32(104857601).raw(std::vector<uint8_t>(64, 0)))},
        {"data size claims more than the file",
         riff(Bytes().chunk("fmt ", good_fmt).tag("data").u32(1000).raw(kPcm))},
        // Sizes near 4 GiB: (size + 1) wraps to 0 in 32 bits, which would read the chunk body as
        // the next header; in 64 bits it points past the end of the file.
        {"chunk size 0xFFFFFFFF",
         riff(Bytes().chunk("fmt ", good_fmt).tag("LIST").u32(0xFFFFFFFFu).chunk("data", kPcm))},
        {"chunk size 0xFFFFFFFE",
         riff(Bytes().chunk("fmt ", good_fmt).tag("LIST").u32(0xFFFFFFFEu).chunk("data", kPcm))},
        {"fmt size 0xFFFFFFFF", riff(Bytes().tag("fmt ").u32(0xFFFFFFFFu).raw(good_fmt).chunk("data", kPcm))},
    };
    for (const ValidCase& c : cases) {
        audio::RawPcm raw;
        EXPECT_FALSE(read_bytes(c.image, raw)) << c.name;
        EXPECT_EQ(raw.data.get(), nullptr) << c.name;
    }
}

TEST(WavReader, MissingFileDirectoryAndDeviceAreRefused) {
    audio::RawPcm raw;
    EXPECT_FALSE(audio::load_wav_file("/nonexistent/sound.wav", raw));
    EXPECT_FALSE(audio::load_wav_file("/tmp", raw));
    EXPECT_FALSE(audio::load_wav_file("/dev/zero", raw));
    EXPECT_FALSE(audio::load_wav_file(nullptr, raw));
}

// ---- Conversion ------------------------------------------------------------------------------

namespace {
std::vector<int16_t> sound_samples(const Sound* s) {
    std::vector<int16_t> v(s->length / 2);
    std::memcpy(v.data(), s->data.get(), s->length);
    return v;
}
}  // namespace

TEST(Convert, StereoAt44100PassesThroughUnchanged) {
    SoundPtr s = audio::convert_to_mix_format(kPcm.data(), uint32_t(kPcm.size()), 44100, 2, 16);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length, kPcm.size());
    EXPECT_EQ(std::memcmp(s->data.get(), kPcm.data(), kPcm.size()), 0);
    EXPECT_EQ(s->rate, 44100u);
    EXPECT_EQ(s->channel_count, 2);
    EXPECT_EQ(s->bits, 16);
}

TEST(Convert, EightBitMonoAt22050DoublesAndInterpolates) {
    const std::vector<uint8_t> in = {128, 255, 0, 129, 130};  // 0, 32512, -32768, 256, 512
    SoundPtr s = audio::convert_to_mix_format(in.data(), uint32_t(in.size()), 22050, 1, 8);
    ASSERT_NE(s, nullptr);
    const std::vector<int16_t> v = sound_samples(s.get());
    const std::vector<int16_t> expected = {0, 16256, 32512, -128, -32768, -16256, 256, 384, 512, 512};
    ASSERT_EQ(v.size(), expected.size() * 2);
    for (size_t f = 0; f < expected.size(); ++f) {
        EXPECT_EQ(v[2 * f], expected[f]) << "frame " << f;
        EXPECT_EQ(v[2 * f + 1], expected[f]) << "frame " << f;
    }
}

TEST(Convert, PartialFramesAreDroppedAndDownsamplingKeepsChannelsApart) {
    // 16-bit stereo at 88200 Hz: 4 whole frames and a stray byte become 2 frames.
    std::vector<uint8_t> in = samples16({10, -10, 20, -20, 30, -30, 40, -40});
    in.push_back(0x7F);
    SoundPtr s = audio::convert_to_mix_format(in.data(), uint32_t(in.size()), 88200, 2, 16);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sound_samples(s.get()), (std::vector<int16_t>{10, -10, 30, -30}));
}

TEST(Convert, RefusesInputItCannotDescribe) {
    const uint8_t one[2] = {0, 0};
    EXPECT_EQ(audio::convert_to_mix_format(nullptr, 2, 44100, 1, 16), nullptr);
    EXPECT_EQ(audio::convert_to_mix_format(one, 0, 44100, 1, 16), nullptr);
    EXPECT_EQ(audio::convert_to_mix_format(one, 2, 0, 1, 16), nullptr);
    EXPECT_EQ(audio::convert_to_mix_format(one, 2, 44100, 0, 16), nullptr);
    // One byte of 16-bit data holds no whole frame.
    EXPECT_EQ(audio::convert_to_mix_format(one, 1, 44100, 1, 16), nullptr);
    // 30000 frames at 1 Hz would need more than 4 GiB of output.
    EXPECT_EQ(audio::converted_frame_count(30000, 1), -1);
    EXPECT_EQ(audio::converted_frame_count(24347, 1), 1073702700);
    EXPECT_EQ(audio::converted_frame_count(1073741823, 44100), 1073741823);
    EXPECT_EQ(audio::converted_frame_count(1073741824, 44100), -1);
}

// ---- Tones and music through the dummy driver ------------------------------------------------

TEST(Tone, OneMillisecondIs44FramesOwnedByItsChannel) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Vandrel engine;
    EXPECT_EQ(engine.play_beep(440, 0), -1);
    EXPECT_EQ(engine.play_beep(0, 500), -1);
    EXPECT_EQ(engine.audio_device, 0u);  // refused before the device opens
    const int id = engine.play_beep(440, 1, 0);
    ASSERT_GE(id, 1);
    SDL_LockAudioDevice(engine.audio_device);
    const Channel& channel = engine.channels.at(id);
    EXPECT_EQ(channel.sound->length, 44u * 4);
    EXPECT_EQ(channel.tone.get(), channel.sound);
    SDL_UnlockAudioDevice(engine.audio_device);
    // A duration whose sample count exceeds 32 bits, or whose stereo sound would exceed 4 GiB.
    EXPECT_EQ(engine.play_beep(440, 2147483647), -1);
    EXPECT_EQ(engine.play_beep(440, 25000000), -1);
}

// Tones are synthesised whole, so their length is bounded: ten minutes play, a millisecond more is
// refused like any bad tone, before the device is even opened.
TEST(Tone, LengthIsBoundedAtTenMinutes) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Vandrel engine;
    for (int duration : {600001, 2400000, 2147483647})
        EXPECT_EQ(engine.play_beep(440, duration), -1) << duration;
    EXPECT_EQ(engine.audio_device, 0u);
    const int id = engine.play_beep(1, 600000, 0);
    ASSERT_GE(id, 1);
    SDL_LockAudioDevice(engine.audio_device);
    EXPECT_EQ(engine.channels.at(id).sound->length, 26460000u * 4);
    SDL_UnlockAudioDevice(engine.audio_device);
}

// Another owner of SDL's audio subsystem (a second engine, say, left over from an earlier run of
// the same cell) may quit it while this engine plays: this engine's own reference keeps the device.
TEST(Tone, AnotherOwnerQuittingTheAudioSubsystemLeavesTheDevicePlaying) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
    {
        Vandrel engine;
        ASSERT_GE(engine.play_beep(440, 5000), 1);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        EXPECT_EQ(SDL_GetAudioDeviceStatus(engine.audio_device), SDL_AUDIO_PLAYING);
        EXPECT_GE(engine.play_beep(440, 10), 1);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // and the engine leaves SDL as it found it
}

namespace {
std::string write_temp_wav(const std::string& name, const std::vector<uint8_t>& image) {
    // Per process: ctest runs the tests of this file side by side.
    std::string path = std::string(::testing::TempDir()) + std::to_string(::getpid()) + "_" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
    return path;
}
}  // namespace

TEST(Music, MissingDecoderStopsCurrentMusicAndAnswersFalse) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<uint8_t> pcm(44100 * 4, 0);
    const std::vector<uint8_t> image = canonical(fmt_body(1, 2, 44100, 16), pcm);
    const std::string wav = write_temp_wav("vandrel_music.wav", image);
    const std::string ogg = write_temp_wav("vandrel_music_as.OGG", image);

    Vandrel engine;
    engine.stop_music();
    EXPECT_FALSE(engine.mixer_ready);  // stopping opens nothing

    ASSERT_TRUE(engine.play_music(wav.c_str()));
    EXPECT_TRUE(engine.is_music_playing());
    // Pretend the Ogg decoder is missing: the upper-case extension still needs it.
    engine.music_formats &= ~MIX_INIT_OGG;
    EXPECT_FALSE(engine.play_music(ogg.c_str()));
    EXPECT_EQ(engine.music, nullptr);
    EXPECT_FALSE(engine.music_playing);
    EXPECT_FALSE(engine.is_music_playing());
    // Without any decoder a .wav name still goes straight to loading.
    engine.music_formats = 0;
    EXPECT_TRUE(engine.play_music(wav.c_str(), false));
    EXPECT_TRUE(engine.is_music_playing());
    std::remove(wav.c_str());
    std::remove(ogg.c_str());
}

namespace {
// A second of silence, 44100 Hz stereo, as a WAV file that SDL2_mixer streams as music.
std::string write_second_of_silence(const std::string& name) {
    return write_temp_wav(name, canonical(fmt_body(1, 2, 44100, 16), std::vector<uint8_t>(44100 * 4, 0)));
}
}  // namespace

// Under the dummy driver, which opens one device at a time, music and sounds share one output,
// and so do two engines.
TEST(Music, PlaysBesideSoundsAndASecondEngineUnderTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string wav = write_second_of_silence("vandrel_music_beside.wav");
    uint32_t device = 0;
    {
        Vandrel first;
        ASSERT_TRUE(first.play_music(wav.c_str()));
        EXPECT_GE(first.play_wav(wav.c_str()), 1);
        EXPECT_GE(first.play_beep(440, 100), 1);
        Vandrel second;
        EXPECT_GE(second.play_beep(440, 100), 1);
        EXPECT_EQ(second.audio_device, first.audio_device);
        EXPECT_TRUE(first.is_music_playing());
        EXPECT_EQ(SDL_GetAudioDeviceStatus(first.audio_device), SDL_AUDIO_PLAYING);
        device = first.audio_device;
    }
    EXPECT_EQ(SDL_GetAudioDeviceStatus(device), SDL_AUDIO_STOPPED);  // the last engine closed the output
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    std::remove(wav.c_str());
}

// SDL2_mixer streams one piece per process: the engine that started the current one answers for
// it, and the others' calls leave it alone.
TEST(Music, EachEngineAnswersForItsOwnPieceOnly) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string wav = write_second_of_silence("vandrel_music_own.wav");
    Vandrel second;
    {
        Vandrel first;
        ASSERT_TRUE(first.play_music(wav.c_str()));
        first.set_music_volume(250);
        first.pause_music();
        ASSERT_TRUE(first.is_music_paused());
        ASSERT_TRUE(second.play_music(wav.c_str()));
        EXPECT_FALSE(first.is_music_playing());
        EXPECT_FALSE(first.is_music_paused());
        EXPECT_TRUE(second.is_music_playing());
        EXPECT_FALSE(second.is_music_paused());  // the first engine's pause does not hold it
        EXPECT_EQ(Mix_PausedMusic(), 0);
        first.stop_music();
        first.pause_music();
        first.set_music_volume(0);
        EXPECT_TRUE(second.is_music_playing());
        EXPECT_FALSE(second.is_music_paused());
        EXPECT_EQ(second.get_music_volume(), 1000);
        // A failed play of the first engine leaves the second's piece playing too.
        EXPECT_FALSE(first.play_music("/nonexistent/vandrel.wav"));
        EXPECT_TRUE(second.is_music_playing());
        ASSERT_TRUE(first.play_music(wav.c_str()));
        EXPECT_FALSE(second.is_music_playing());
        ASSERT_TRUE(second.play_music(wav.c_str()));
    }
    // Destroying the first engine stopped nothing of the second's.
    EXPECT_TRUE(second.is_music_playing());
    second.pause_music();
    EXPECT_TRUE(second.is_music_paused());
    EXPECT_TRUE(second.is_music_playing());  // a held piece is still the one playing
    second.resume_music();
    EXPECT_FALSE(second.is_music_paused());
    EXPECT_EQ(Mix_PausedMusic(), 0);
    std::remove(wav.c_str());
}

TEST(Music, VolumeIsClampedAndKeptForLaterPieces) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Vandrel engine;
    EXPECT_EQ(engine.get_music_volume(), 1000);
    for (const auto& [asked, kept] : {std::pair{5000, 1000}, {-3, 0}, {640, 640}}) {
        EXPECT_EQ(engine.set_music_volume(asked), kept);
        EXPECT_EQ(engine.get_music_volume(), kept);
    }
    EXPECT_FALSE(engine.mixer_ready);  // setting it before any music opens nothing
    engine.pause_music();              // nor does pausing nothing
    engine.resume_music();
    EXPECT_FALSE(engine.is_music_paused());
    EXPECT_FALSE(engine.mixer_ready);
}

// Phases past 1e8 take a faster sine than the C library's; every sample must still be the C
// library's value. Random tones far above hearing, where every phase is large, against the plain
// formula.
TEST(Tone, SamplesOfHighFrequenciesEqualThePlainFormula) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Vandrel engine;
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        // The first tone reaches the largest phase any tone can: the top frequency for ten minutes.
        const int frequency =
            round == 0 ? 2147483647 : int(std::uniform_int_distribution<int>(25000, 2147483647)(random));
        const int duration = round == 0 ? 600000 : 3000;
        const int id = engine.play_beep(frequency, duration, 0, 0);
        ASSERT_GE(id, 1) << frequency;
        SDL_LockAudioDevice(engine.audio_device);
        const Sound* sound = engine.channels.at(id).sound;
        const auto* frames = reinterpret_cast<const int16_t*>(sound->data.get());
        const int32_t n = int32_t(double(duration) * 44100.0 / 1000.0);
        ASSERT_EQ(sound->length, uint32_t(n) * 4);
        const double step = double(frequency) * 6.283185307179586 / 44100.0;
        double phase = step;
        // The plain sine is slow for these phases: the long tone is checked at every 61st sample
        // and throughout its last second, where the phase is largest.
        int32_t mismatches = 0;
        for (int32_t j = 1; j < n - 441; ++j) {  // the fade-out is checked by the Python tests
            if (duration < 10000 || j % 61 == 0 || j > n - 44100) {
                const int16_t expected = int16_t(std::sin(phase) * 16383.5);
                mismatches += frames[2 * j] != expected || frames[2 * j + 1] != expected;
            }
            phase += step;
        }
        SDL_UnlockAudioDevice(engine.audio_device);
        EXPECT_EQ(mismatches, 0) << "frequency " << frequency << " for " << duration << " ms";
        engine.stop_all();
    }
}

// ---- The sound cache -------------------------------------------------------------------------

namespace {
// An 8-bit mono file at 11025 Hz: each input byte becomes 16 bytes of mixer sound, so `bytes` of
// file make a sound of 16 x `bytes`.
std::string write_small_wav(const std::string& name, size_t bytes, uint8_t level) {
    return write_temp_wav(name, canonical(fmt_body(1, 1, 11025, 8), std::vector<uint8_t>(bytes, level)));
}
}  // namespace

TEST(SoundCache, IdleSoundsStayWithinTheBoundLeastRecentlyPlayedDroppedFirst) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Vandrel engine;
    constexpr size_t kFileBytes = 64 * 1024;  // 1 MiB once converted
    const uint64_t entry = uint64_t(kFileBytes) * 16 + audio::kSoundEntryBytes;
    // Started first and looping: the least recently played, but playing, so never dropped.
    const std::string looping = write_small_wav("vandrel_cache_loop.wav", kFileBytes, 200);
    const int loop_id = engine.play_wav(looping.c_str(), 0);
    ASSERT_GE(loop_id, 1);
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) {
        names.push_back(
            write_small_wav("vandrel_cache_" + std::to_string(i) + ".wav", kFileBytes, uint8_t(i)));
        ASSERT_GE(engine.play_wav(names.back().c_str()), 1) << i;
        ASSERT_EQ(engine.stop_wav(engine.next_channel_id - 1), 1);
        // Trimmed while it played, the sound just stopped may stand above the bound by itself
        // until the next play; the looping one does not count.
        ASSERT_LE(engine.sound_cache_bytes - entry, audio::kSoundCacheBytes + entry) << i;
        // Replaying the first file keeps it the most recently played of the idle ones.
        if (i > 0) {
            ASSERT_GE(engine.play_wav(names[0].c_str()), 1);
            engine.stop_wav(engine.next_channel_id - 1);
        }
    }
    // The last trim ran while names[0] played: besides it and the looping sound, the most recent
    // idle sounds that fit the bound remain.
    const size_t kept = size_t(audio::kSoundCacheBytes / entry);
    EXPECT_EQ(engine.sound_cache.size(), kept + 2);
    EXPECT_EQ(engine.sound_index.count(looping), 1u);
    EXPECT_EQ(engine.sound_index.count(names[0]), 1u);
    EXPECT_EQ(engine.sound_index.count(names[99]), 1u);
    EXPECT_EQ(engine.sound_index.count(names[1]), 0u);
    EXPECT_EQ(engine.sound_index.count(names[99 - kept]), 0u);
    EXPECT_EQ(engine.sound_index.count(names[99 - kept + 1]), 1u);
    // A kept sound plays without its file; a dropped one is read again, and without its file it
    // answers as any missing file does.
    std::remove(names[99].c_str());
    std::remove(names[1].c_str());
    EXPECT_GE(engine.play_wav(names[99].c_str()), 1);
    EXPECT_EQ(engine.play_wav(names[1].c_str()), -1);
    EXPECT_GE(engine.play_wav(names[2].c_str()), 1);
    EXPECT_EQ(engine.sound_index.count(names[2]), 1u);
    EXPECT_EQ(engine.is_playing(loop_id), 1);
    std::remove(looping.c_str());
    for (const std::string& name : names) std::remove(name.c_str());
}
