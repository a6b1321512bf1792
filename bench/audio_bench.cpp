// Speed of the mixing callback against real time, and proof that it allocates nothing.
//
// BM_Mix32Endless mixes one device buffer (2048 frames, 46.4 ms of sound) of 32 endless voices
// per iteration. Its counter x_realtime is seconds of sound mixed per second of CPU time on one
// core (target: 500 or more); allocs counts malloc/calloc/realloc calls made while mixing and
// must stay 0 (the benchmark reports an error otherwise). BM_CopyBlock is the floor for the same
// output: one memcpy of a mixed buffer.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine.h"

// Every allocation in the process goes through these while the benchmark runs; they count the
// ones made while `g_counting` is set and hand the work to glibc.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
inline void note_allocation() {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(size_t size) {
    note_allocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    note_allocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    note_allocation();
    return __libc_realloc(p, size);
}
void free(void* p) {
    __libc_free(p);
}
}

namespace {

constexpr int kFrames = 2048;  // one device buffer

// A second of stereo noise-like samples near full scale, so saturation is exercised too.
SoundPtr make_sound(uint32_t seed) {
    const uint32_t frames = 44100;
    auto sound = std::make_unique<Sound>();
    sound->data.reset(static_cast<uint8_t*>(std::malloc(frames * 4)));
    int16_t* s = reinterpret_cast<int16_t*>(sound->data.get());
    uint32_t x = seed * 2654435761u + 1;
    for (uint32_t i = 0; i < frames * 2; ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = int16_t(x >> 16);
    }
    sound->length = frames * 4;
    sound->rate = 44100;
    sound->channel_count = 2;
    sound->bits = 16;
    return sound;
}

void BM_Mix32Endless(benchmark::State& state) {
    Vandrel engine;
    std::vector<SoundPtr> sounds;
    for (int i = 0; i < 32; ++i) {
        sounds.push_back(make_sound(uint32_t(i)));
        const int id = engine.start_channel(sounds.back().get(), 0, 300 + 20 * i);
        // Different start points so the voices loop at different moments.
        engine.channels.at(id).position = uint32_t(i) * 1000u * 4u;
    }
    engine.set_master_volume(900);
    std::vector<int16_t> out(kFrames * 2);

    // The hook must see a deliberate allocation, or a count of 0 would prove nothing.
    g_allocations = 0;
    g_counting = true;
    void* probe = std::malloc(16);
    benchmark::DoNotOptimize(probe);
    std::free(probe);
    g_counting = false;
    if (g_allocations.load() != 1) {
        state.SkipWithError("the allocation hook is not in place");
        return;
    }

    g_allocations = 0;
    g_counting = true;
    for (auto _ : state) {
        engine.mix_audio(reinterpret_cast<uint8_t*>(out.data()), int(out.size() * sizeof(int16_t)));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    g_counting = false;

    const long allocations = g_allocations.load();
    state.counters["allocs"] = double(allocations);
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) * kFrames / 44100.0, benchmark::Counter::kIsRate);
    if (allocations != 0 || engine.channels.size() != 32) state.SkipWithError("the callback allocated");
    engine.channels.clear();
}
BENCHMARK(BM_Mix32Endless);

void BM_CopyBlock(benchmark::State& state) {
    std::vector<int16_t> in(kFrames * 2, 7), out(kFrames * 2);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), out.size() * sizeof(int16_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) * kFrames / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyBlock);

}  // namespace

BENCHMARK_MAIN();
