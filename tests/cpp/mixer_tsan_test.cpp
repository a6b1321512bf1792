// The script thread starting, changing and stopping channels while SDL's audio thread runs the
// real mixing callback. Built and run under ThreadSanitizer, which reports any access to the
// channel map, a channel or a sound that is not ordered by the device lock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine.h"

namespace {

// The disk driver writing to /dev/null with a 1 ms delay runs the callback far more often than
// real time, so the two threads meet many times in a short test.
void use_fast_disk_driver() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
}

std::string write_square_wav() {
    std::vector<uint8_t> w;
    auto u16 = [&](uint32_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
    const uint32_t frames = 2000;  // 22050 Hz mono: resampled to 4000 frames
    tag("RIFF");
    u32(36 + frames * 2);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(22050 * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) u16((i / 50) % 2 ? 0x8000 + 100 : 20000);
    // One file per test process: ctest runs these tests side by side, and each removes its file.
    std::string path =
        std::string(::testing::TempDir()) + "vandrel_tsan_square_" + std::to_string(::getpid()) + ".wav";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(w.data(), 1, w.size(), f);
    std::fclose(f);
    return path;
}

// Waits up to two seconds for a channel to end by itself, which only the callback can do.
bool ends_within_two_seconds(Vandrel& engine, int id) {
    for (int i = 0; i < 200; ++i) {
        if (engine.is_playing(id) == 0) return true;
        SDL_Delay(10);
    }
    return false;
}

}  // namespace

TEST(MixerThreads, ChannelsChangeWhileCallbackRuns) {
    use_fast_disk_driver();
    const std::string wav = write_square_wav();
    Vandrel engine;
    const int first = engine.play_beep(880, 20);
    ASSERT_GE(first, 1);
    EXPECT_TRUE(ends_within_two_seconds(engine, first));

    for (int round = 0; round < 300; ++round) {
        const int tone = engine.play_beep(200 + round, 5 + round % 7, round % 3);
        const int sample = engine.play_wav(wav.c_str(), round % 4, 700);
        // Endless voices pile up between the stop_all calls; a full map is a valid answer.
        ASSERT_TRUE(tone >= 1 || tone == -4) << tone;
        ASSERT_TRUE(sample >= 1 || sample == -4) << sample;
        engine.set_volume(tone, round % 1000);
        engine.set_master_volume(1000 - round);
        engine.is_playing(sample);
        if (round % 5 == 0) engine.stop_wav(tone);
        if (round % 12 == 11) engine.stop_all();
        if (round % 10 == 0) SDL_Delay(2);
    }
    engine.stop_all();
    EXPECT_EQ(engine.is_playing(1), 0);

    // Changes in a tight loop, with nothing else taking the lock in between: a change made
    // outside the lock would be seen racing with the callback's read here.
    const int endless = engine.play_wav(wav.c_str(), 0);
    ASSERT_GE(endless, 1);
    const Uint32 until = SDL_GetTicks() + 300;
    for (int i = 0; SDL_GetTicks() < until; ++i) {
        engine.set_volume(endless, i % 1001);
        engine.set_master_volume(i % 1001);
    }
    EXPECT_EQ(engine.stop_wav(endless), 1);

    // Repeats are counted down by the callback: a short sound played three times ends by itself.
    const int repeated = engine.play_wav(wav.c_str(), 3);
    ASSERT_GE(repeated, 1);
    EXPECT_TRUE(ends_within_two_seconds(engine, repeated));
    std::remove(wav.c_str());
}

TEST(MixerThreads, FullMapRefusesAndKeepsPlayingUntilDestroyed) {
    use_fast_disk_driver();
    Vandrel engine;
    std::vector<int> ids;
    for (int i = 0; i < 32; ++i) ids.push_back(engine.play_beep(300 + 10 * i, 50, 0));
    for (int id : ids) ASSERT_GE(id, 1);
    EXPECT_EQ(engine.play_beep(440, 50), -4);
    SDL_Delay(50);
    for (int id : ids) EXPECT_EQ(engine.is_playing(id), 1);
    // Destruction closes the device before the endless voices and their tones are released.
}

// The shared output's hook reads the list of engines whose voices it mixes and the music's volume;
// engines come and go, and the music changes, while it runs.
TEST(MixerThreads, EnginesJoinAndLeaveTheOutputWhileMusicPlays) {
    use_fast_disk_driver();
    const std::string wav = write_square_wav();
    Vandrel player;
    ASSERT_TRUE(player.play_music(wav.c_str()));
    ASSERT_GE(player.play_wav(wav.c_str(), 0), 1);
    for (int round = 0; round < 100; ++round) {
        Vandrel visitor;
        ASSERT_GE(visitor.play_beep(300 + round, 30, 0), 1);
        player.set_music_volume(round * 10);
        if (round % 3 == 0) player.pause_music();
        if (round % 3 == 1) player.resume_music();
        if (round % 10 == 0) SDL_Delay(2);
        if (round % 25 == 24) {
            ASSERT_TRUE(visitor.play_music(wav.c_str()));  // takes the stream over
        }
    }
    EXPECT_EQ(player.is_playing(1), 1);
    std::remove(wav.c_str());
}
