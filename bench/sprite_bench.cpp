// Sprite and tilemap drawing speed. Each blitter is timed next to a memcpy of the same number of
// bytes in the same run, and the ratios (of CPU time) are printed at the end:
//   draw_sprite 256 x 256, no flags        vs memcpy of 256 KiB      (goal: at least 0.70)
//   draw_tilemap 1920 x 1080 view, 16 px   vs memcpy of the view      (goal: at least 0.60)
//   draw_tilemap on a 4096 x 4096 map      vs on a map just covering the view (time independent
//                                             of the map's size: about 1.0)
// The colour-keyed, blended, scaled and rotated blits report megapixels per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine.h"
#include "framebuffer.h"

namespace {

// A 256 x 256 sprite with random colours, a quarter of them the colour key and alphas spread over
// transparent, opaque and partial, so that every path of the pixel rule is taken.
int make_sprite(Vandrel& e, int w, int h) {
    int id = e.create_sprite(w, h);
    std::mt19937 rng(7);
    for (int k = 0; k < w * h; ++k) {
        Color c = Color(rng());
        if (k % 4 == 0) c = 0xFFFF00FF;
        e.sprites[size_t(id)].pixels[size_t(k)] = c;
    }
    return id;
}

constexpr int kSprite = 256;

struct SpriteScene {
    Vandrel e;
    int id;
    SpriteScene() {
        attach_framebuffer(e, 1280, 720);
        id = make_sprite(e, kSprite, kSprite);
    }
};

void BM_MemcpySprite(benchmark::State& state) {
    SpriteScene s;
    const size_t bytes = size_t(kSprite) * kSprite * sizeof(Color);
    for (auto _ : state) {
        std::memcpy(s.e.framebuffer.get() + 100 * 1280, s.e.sprites[0].pixels.get(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpySprite);

void BM_DrawSprite(benchmark::State& state) {
    SpriteScene s;
    for (auto _ : state) {
        s.e.draw_sprite(s.id, 100, 100);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSprite * kSprite * 4);
}
BENCHMARK(BM_DrawSprite);

// flags: 4 colour key, 8 alpha.
void BM_DrawSpriteEx(benchmark::State& state) {
    SpriteScene s;
    const int flags = int(state.range(0));
    for (auto _ : state) {
        s.e.draw_sprite_ex(s.id, 100, 100, flags);
        benchmark::ClobberMemory();
    }
    state.counters["Mpix/s"] =
        benchmark::Counter(double(state.iterations()) * kSprite * kSprite / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawSpriteEx)->Arg(4)->Arg(8)->Arg(12);

void BM_DrawSpriteScaled2x(benchmark::State& state) {
    SpriteScene s;
    for (auto _ : state) {
        s.e.draw_sprite_scaled(s.id, 100, 100, 2 * kSprite, 2 * kSprite, 0);
        benchmark::ClobberMemory();
    }
    state.counters["Mpix/s"] = benchmark::Counter(double(state.iterations()) * 4 * kSprite * kSprite / 1e6,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawSpriteScaled2x);

void BM_DrawSpriteRotated30(benchmark::State& state) {
    SpriteScene s;
    for (auto _ : state) {
        s.e.draw_sprite_rotated(s.id, 500, 400, 30.0, 0);
        benchmark::ClobberMemory();
    }
    // Counted as sprite pixels placed; the bounding box visited is about 1.87 times larger.
    state.counters["Mpix/s"] =
        benchmark::Counter(double(state.iterations()) * kSprite * kSprite / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawSpriteRotated30);

constexpr int kViewW = 1920, kViewH = 1080, kTile = 16;

void BM_MemcpyView(benchmark::State& state) {
    Vandrel e;
    attach_framebuffer(e, kViewW, kViewH);
    std::vector<Color> src(size_t(kViewW) * kViewH, 0xFF102030);
    const size_t bytes = src.size() * sizeof(Color);
    for (auto _ : state) {
        std::memcpy(e.framebuffer.get(), src.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyView);

// Draws a view of a map of range(0) x range(0) cells, scrolled into its middle when it is large.
void BM_DrawTilemap(benchmark::State& state) {
    const int side = int(state.range(0));
    Vandrel e;
    attach_framebuffer(e, kViewW, kViewH);
    int set = make_sprite(e, 256, 256);  // 16 x 16 tiles
    int map = e.create_tilemap(side, side, kTile, set);
    std::mt19937 rng(11);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) e.set_tile(map, c, r, int(rng() % 256));
    const int x = side > 200 ? -(side * kTile) / 2 : 0, y = side > 200 ? -(side * kTile) / 2 : 0;
    for (auto _ : state) {
        e.draw_tilemap(map, x, y, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kViewW * kViewH * 4);
}
BENCHMARK(BM_DrawTilemap)->Arg(4096)->Arg(kViewW / kTile);

// Keeps each benchmark's median CPU time per iteration (the machine is shared, so wall time is noisier) so
// that ratios from this same run can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour codes only on a terminal, so that logs of a run stay readable.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && run.iterations > 0) {
                seconds[run.run_name.str()] = run.cpu_accumulated_time / double(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void ratio(const char* what, const char* fast, const char* slow, const char* goal) {
        if (!seconds.count(fast) || !seconds.count(slow)) return;
        std::printf("%-58s %6.2f  %s\n", what, seconds[slow] / seconds[fast], goal);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Medians of several repetitions: the machine is shared and single runs wander.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, aggregates});
    argc = int(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (throughput relative to the reference, same run):\n");
    reporter.ratio("draw_sprite 256x256 vs memcpy of the same bytes", "BM_DrawSprite", "BM_MemcpySprite",
                   "(goal >= 0.70)");
    reporter.ratio("draw_tilemap 1920x1080 view vs memcpy of the view", "BM_DrawTilemap/4096",
                   "BM_MemcpyView", "(goal >= 0.60)");
    reporter.ratio("draw_tilemap, 4096x4096 map vs 120x120 map (time ratio)", "BM_DrawTilemap/4096",
                   "BM_DrawTilemap/120", "(about 1.0)");
    benchmark::Shutdown();
    return 0;
}
