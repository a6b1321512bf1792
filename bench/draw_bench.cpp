// Renderer throughput on a 1920 x 1080 frame, with the ratios that matter printed at the end:
//   opaque clear and fill_rect against memset of the same buffer (target at least 0.80),
//   translucent fill_rect (alpha 128) against memcpy of a buffer of the same size (at least 0.50).
// Spans (filled circles), long diagonal lines and bitmap text are reported as pixels or glyphs per
// second so that later work can see where time goes. All figures come from the same run; ratios use
// CPU time per iteration.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "draw/blend.h"
#include "engine.h"
#include "framebuffer.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr size_t kPixels = size_t(kW) * kH;
constexpr size_t kBytes = kPixels * sizeof(Color);

// A framebuffer-only engine: drawing needs no window.
struct Frame {
    Vandrel e;
    Frame() { attach_framebuffer(e, kW, kH, 0x40404040u); }
};

Frame& frame() {
    static Frame f;
    return f;
}

std::vector<unsigned char>& scratch(int which) {
    static std::vector<unsigned char> a(kBytes, 1), b(kBytes, 2);
    return which ? b : a;
}

void finish(benchmark::State& state, size_t bytes_per_iteration) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes_per_iteration));
}

void BM_memset(benchmark::State& state) {
    unsigned char* p = scratch(0).data();
    for (auto _ : state) {
        std::memset(p, 0x5A, kBytes);
        benchmark::ClobberMemory();
    }
    finish(state, kBytes);
}

void BM_memcpy(benchmark::State& state) {
    unsigned char* dst = scratch(0).data();
    const unsigned char* src = scratch(1).data();
    for (auto _ : state) {
        std::memcpy(dst, src, kBytes);
        benchmark::ClobberMemory();
    }
    finish(state, kBytes);
}

void BM_clear_opaque(benchmark::State& state) {
    Vandrel& e = frame().e;
    for (auto _ : state) {
        e.clear(0xFF203040u);
        benchmark::ClobberMemory();
    }
    finish(state, kBytes);
}

void BM_fill_rect_opaque(benchmark::State& state) {
    Vandrel& e = frame().e;
    for (auto _ : state) {
        e.fill_rect(0, 0, kW, kH, 0xFF506070u);
        benchmark::ClobberMemory();
    }
    finish(state, kBytes);
}

void BM_fill_rect_alpha128(benchmark::State& state) {
    Vandrel& e = frame().e;
    for (auto _ : state) {
        e.fill_rect(0, 0, kW, kH, 0x80A0B0C0u);
        benchmark::ClobberMemory();
    }
    finish(state, kBytes);
}

// The same translucent full-frame blend through each implementation, to show what SIMD buys.
template <void (*Fill)(Color*, size_t, Color)>
void BM_blend_fill_path(benchmark::State& state) {
    Color* p = frame().e.framebuffer.get();
    for (auto _ : state) {
        Fill(p, kPixels, 0x80A0B0C0u);
        benchmark::ClobberMemory();
    }
    finish(state, kBytes);
}

void BM_blend_fill_avx2(benchmark::State& state) {
    if (!blend_impl::blend_has_avx2()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    BM_blend_fill_path<blend_impl::fill_avx2>(state);
}

// fill_circle of radius 200: 401 spans, about 126 000 pixels.
int64_t circle_pixels() {
    static int64_t n = [] {
        Frame f;
        std::memset(f.e.framebuffer.get(), 0, kBytes);
        f.e.fill_circle(960, 540, 200, 0xFFFFFFFFu);
        int64_t count = 0;
        for (size_t i = 0; i < kPixels; ++i) count += f.e.framebuffer[i] != 0;
        return count;
    }();
    return n;
}

void BM_fill_circle(benchmark::State& state) {
    Vandrel& e = frame().e;
    const Color color = state.range(0) ? 0xFF30C030u : 0x8030C030u;
    for (auto _ : state) {
        e.fill_circle(960, 540, 200, color);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * circle_pixels());
}

// Circle outlines of radius r whose arc runs across the middle of the frame: the cost should follow
// the arc's visible length (about the frame's width), not r. Reported per circle; compare the
// radii with each other.
void BM_draw_circle_across_frame(benchmark::State& state) {
    Vandrel& e = frame().e;
    const int r = int(state.range(0));
    for (auto _ : state) {
        e.draw_circle(960, 540 + r, r, 0xFFFFFFFFu);
        benchmark::ClobberMemory();
    }
}

// Corner-to-corner diagonals, 1920 pixels each, alternating direction.
void BM_draw_line(benchmark::State& state) {
    Vandrel& e = frame().e;
    const Color color = state.range(0) ? 0xFFFFFF00u : 0x80FFFF00u;
    for (auto _ : state) {
        e.draw_line(0, 0, kW - 1, kH - 1, color);
        e.draw_line(kW - 1, 0, 0, kH - 1, color);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kW);
}

// A 60-character line of mixed text.
void BM_draw_text(benchmark::State& state) {
    Vandrel& e = frame().e;
    const char* text = "Score 001250  Lives 3  Level 12 - The Quick Brown Fox Jumps!";
    const Color color = state.range(0) ? 0xFFFFFFFFu : 0x80FFFFFFu;
    for (auto _ : state) {
        e.draw_text(100, 100, text, color);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(std::strlen(text)));
}

void BM_draw_text_scale(benchmark::State& state) {
    Vandrel& e = frame().e;
    const char* text = "Score 001250  Lives 3  Level 12 - The Quick Brown Fox Jumps!";
    for (auto _ : state) {
        e.draw_text_scale(10, 200, text, 0xFFFFFFFFu, 24, 24);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(std::strlen(text)));
}

BENCHMARK(BM_memset);
BENCHMARK(BM_memcpy);
BENCHMARK(BM_clear_opaque);
BENCHMARK(BM_fill_rect_opaque);
BENCHMARK(BM_fill_rect_alpha128);
BENCHMARK_TEMPLATE(BM_blend_fill_path, blend_impl::fill_scalar)->Name("BM_blend_fill_scalar");
BENCHMARK_TEMPLATE(BM_blend_fill_path, blend_impl::fill_sse2)->Name("BM_blend_fill_sse2");
BENCHMARK(BM_blend_fill_avx2);
BENCHMARK(BM_fill_circle)->ArgName("opaque")->Arg(1)->Arg(0);
BENCHMARK(BM_draw_circle_across_frame)->Arg(1000)->Arg(1000000)->Arg(1000000000);
BENCHMARK(BM_draw_line)->ArgName("opaque")->Arg(1)->Arg(0);
BENCHMARK(BM_draw_text)->ArgName("opaque")->Arg(1)->Arg(0);
BENCHMARK(BM_draw_text_scale);

// Keeps each run's CPU seconds per iteration and items per second so that the ratios can be printed
// after the ordinary console table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds, items;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            const std::string name = run.benchmark_name();
            // CPU time rather than wall time: the benchmark often shares its cores with builds, and
            // time spent descheduled would otherwise land on whichever benchmark it hit.
            seconds[name] = run.cpu_accumulated_time / double(run.iterations);
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end()) items[name] = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void print_ratio(RatioReporter& r, const char* label, const char* name, const char* base, double target) {
    if (!r.seconds.count(name) || !r.seconds.count(base)) return;
    const double ratio = r.seconds[base] / r.seconds[name];
    if (target <= 0) {
        std::printf("  %-46s %6.2f\n", label, ratio);
        return;
    }
    std::printf("  %-46s %6.2f  (target >= %.2f: %s)\n", label, ratio, target,
                ratio >= target ? "met" : "NOT met");
}

void print_rate(RatioReporter& r, const char* label, const char* name, const char* unit) {
    if (!r.items.count(name)) return;
    std::printf("  %-46s %8.1f M%s/s\n", label, r.items[name] / 1e6, unit);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (same run, 1920 x 1080 frame, %s blend path):\n",
                blend_impl::blend_has_avx2() ? "AVX2" : "SSE2");
    print_ratio(reporter, "clear opaque / memset", "BM_clear_opaque", "BM_memset", 0.80);
    print_ratio(reporter, "fill_rect opaque / memset", "BM_fill_rect_opaque", "BM_memset", 0.80);
    print_ratio(reporter, "fill_rect alpha 128 / memcpy", "BM_fill_rect_alpha128", "BM_memcpy", 0.50);
    print_ratio(reporter, "blend scalar / memcpy (for comparison)", "BM_blend_fill_scalar", "BM_memcpy", 0.0);
    print_rate(reporter, "fill_circle r200 opaque", "BM_fill_circle/opaque:1", "pixel");
    print_rate(reporter, "fill_circle r200 alpha 128", "BM_fill_circle/opaque:0", "pixel");
    print_rate(reporter, "draw_line diagonal opaque", "BM_draw_line/opaque:1", "pixel");
    print_rate(reporter, "draw_line diagonal alpha 128", "BM_draw_line/opaque:0", "pixel");
    print_rate(reporter, "draw_text 60 chars opaque", "BM_draw_text/opaque:1", "glyph");
    print_rate(reporter, "draw_text 60 chars alpha 128", "BM_draw_text/opaque:0", "glyph");
    print_rate(reporter, "draw_text_scale 24 x 24", "BM_draw_text_scale", "glyph");
    benchmark::Shutdown();
    return 0;
}
