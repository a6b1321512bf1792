// Renderer throughput on a 1920 x 1080 frame. The ratios that matter are timed interleaved with
// their references (see paired_timing.h) and printed at the end:
//   opaque clear and fill_rect against memset of the same number of bytes (target at least 0.90),
//   translucent fill_rect (alpha 128) against memcpy of a buffer of the same size (at least 0.60).
// Spans (filled circles), long diagonal lines, bitmap text and the small shapes games draw by the
// thousand are reported as pixels, glyphs or calls per second so that later work can see where
// time goes; the small shapes are also timed against the bare pixel work they do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "draw/blend.h"
#include "engine.h"
#include "framebuffer.h"
#include "machine.h"
#include "paired_timing.h"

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
    if (!simd_path_supported(SimdPath::avx2)) {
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

// The small shapes of a busy frame, at the sizes the side-by-side comparison with pygame draws on
// a 640 x 480 frame: where per-call set-up, not pixels, decides the speed.
struct SmallFrame {
    Vandrel e;
    std::vector<std::pair<int, int>> at;
    SmallFrame(int w, int h) {
        attach_framebuffer(e, 640, 480, 0xFF202830u);
        uint32_t x = 12345;
        for (int i = 0; i < 2000; ++i) {
            x = x * 1664525u + 1013904223u;
            const int px = int((x >> 8) % uint32_t(641 - w));
            x = x * 1664525u + 1013904223u;
            at.emplace_back(px, int((x >> 8) % uint32_t(481 - h)));
        }
    }
};

void BM_fill_circle_r20_x2000(benchmark::State& state) {
    SmallFrame f(1, 1);
    for (auto _ : state) {
        for (const auto& p : f.at) f.e.fill_circle(p.first, p.second, 20, 0xFF3366CCu);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.at.size()));
}

void BM_fill_rect_50x40_alpha_x2000(benchmark::State& state) {
    SmallFrame f(50, 40);
    for (auto _ : state) {
        for (const auto& p : f.at) f.e.fill_rect(p.first, p.second, 50, 40, 0x80C86432u);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.at.size()));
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
BENCHMARK(BM_fill_circle_r20_x2000);
BENCHMARK(BM_fill_rect_50x40_alpha_x2000);

// Keeps each run's items per second so that the rates can be printed after the ordinary table.
class RateReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> items;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end()) items[run.benchmark_name()] = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void print_rate(RateReporter& r, const char* label, const char* name, const char* unit) {
    if (!r.items.count(name)) return;
    std::printf("  %-46s %8.1f M%s/s\n", label, r.items[name] / 1e6, unit);
}

// The ratios, each subject timed in turn with its reference.
void print_ratios() {
    using namespace paired;
    Vandrel& e = frame().e;
    unsigned char* dst = scratch(0).data();
    const unsigned char* src = scratch(1).data();
    auto memset_frame = [&] {
        std::memset(dst, 0x5A, kBytes);
        benchmark::ClobberMemory();
    };
    auto memcpy_frame = [&] {
        std::memcpy(dst, src, kBytes);
        benchmark::ClobberMemory();
    };
    auto clear = [&] {
        e.clear(0xFF203040u);
        benchmark::ClobberMemory();
    };
    auto fill_opaque = [&] {
        e.fill_rect(0, 0, kW, kH, 0xFF506070u);
        benchmark::ClobberMemory();
    };
    auto fill_alpha = [&] {
        e.fill_rect(0, 0, kW, kH, 0x80A0B0C0u);
        benchmark::ClobberMemory();
    };
    auto blend_scalar = [&] {
        blend_impl::fill_scalar(e.framebuffer.get(), kPixels, 0x80A0B0C0u);
        benchmark::ClobberMemory();
    };
    char what[96];
    std::snprintf(what, sizeof what, "1920 x 1080 frame, %s blend path, throughput / reference",
                  simd_path_name(simd_path()));
    print_header(what);
    print_ratio("clear opaque / memset", throughput_ratio(clear, memset_frame), 0.90);
    print_ratio("fill_rect opaque / memset", throughput_ratio(fill_opaque, memset_frame), 0.90);
    print_ratio("fill_rect alpha 128 / memcpy", throughput_ratio(fill_alpha, memcpy_frame), 0.60);
    print_ratio("blend scalar / memcpy", throughput_ratio(blend_scalar, memcpy_frame), 0, "for comparison");

    // The small shapes against the bare pixel work they do, so that what is left is set-up per call.
    print_header("2000 small shapes on a 640 x 480 frame, throughput / the same pixels written bare");
    SmallFrame circles(1, 1), rects(50, 40);
    int32_t half[21];
    for (int dy = 0; dy <= 20; ++dy) half[dy] = int32_t(std::sqrt(1.0 - dy * dy / 400.0) * 20 + 0.5);
    auto fill_circles = [&] {
        for (const auto& p : circles.at) circles.e.fill_circle(p.first, p.second, 20, 0xFF3366CCu);
        benchmark::ClobberMemory();
    };
    // The same spans from a table of half widths, cut to the frame by hand.
    auto bare_spans = [&] {
        Color* pixels = circles.e.framebuffer.get();
        for (const auto& p : circles.at) {
            for (int y = std::max(0, p.second - 20); y <= std::min(479, p.second + 20); ++y) {
                const int h = half[std::abs(y - p.second)];
                const int x0 = std::max(0, p.first - h), x1 = std::min(639, p.first + h);
                std::fill_n(pixels + y * 640 + x0, x1 - x0 + 1, 0xFF3366CCu);
            }
        }
        benchmark::ClobberMemory();
    };
    auto fill_rects = [&] {
        for (const auto& p : rects.at) rects.e.fill_rect(p.first, p.second, 50, 40, 0x80C86432u);
        benchmark::ClobberMemory();
    };
    // The same rows, one blend_fill call each, as rectangles were drawn before they went a block
    // at a time.
    auto row_by_row = [&] {
        Color* pixels = rects.e.framebuffer.get();
        for (const auto& p : rects.at)
            for (int y = p.second; y < p.second + 40; ++y)
                blend_fill(pixels + y * 640 + p.first, 50, 0x80C86432u);
        benchmark::ClobberMemory();
    };
    print_ratio("fill_circle r20 opaque / bare spans", throughput_ratio(fill_circles, bare_spans), 0,
                "1.0 would be no set-up at all");
    print_ratio("fill_rect 50x40 alpha 128 / blend_fill per row", throughput_ratio(fill_rects, row_by_row), 0,
                "above 1: the block form pays");

    auto text = [&] {
        for (size_t i = 0; i < 500; ++i)
            rects.e.draw_text(rects.at[i].first, rects.at[i].second, "Score 0123456789", 0xFFFFFFFFu);
        benchmark::ClobberMemory();
    };
    std::vector<std::pair<const char*, std::function<void()>>> workloads = {
        {"1920x1080 fill_rect alpha 128", fill_alpha},
        {"2000 fill_rect 50x40 alpha 128", fill_rects},
        {"500 draw_text of 16 characters", text},
    };
    print_path_ratios("fills and bitmap text", workloads);
}

}  // namespace

int main(int argc, char** argv) {
    paired::parse_options(&argc, argv);
    print_machine();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!paired::options().ratios_only) {
        RateReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::printf("\nRates (same run):\n");
        print_rate(reporter, "fill_circle r200 opaque", "BM_fill_circle/opaque:1", "pixel");
        print_rate(reporter, "fill_circle r200 alpha 128", "BM_fill_circle/opaque:0", "pixel");
        print_rate(reporter, "draw_line diagonal opaque", "BM_draw_line/opaque:1", "pixel");
        print_rate(reporter, "draw_line diagonal alpha 128", "BM_draw_line/opaque:0", "pixel");
        print_rate(reporter, "draw_text 60 chars opaque", "BM_draw_text/opaque:1", "glyph");
        print_rate(reporter, "draw_text 60 chars alpha 128", "BM_draw_text/opaque:0", "glyph");
        print_rate(reporter, "draw_text_scale 24 x 24", "BM_draw_text_scale", "glyph");
        print_rate(reporter, "fill_circle r20, 640 x 480 frame", "BM_fill_circle_r20_x2000", "call");
        print_rate(reporter, "fill_rect 50 x 40 alpha 128, 640 x 480 frame", "BM_fill_rect_50x40_alpha_x2000",
                   "call");
    }
    if (!paired::options().no_ratios) print_ratios();
    benchmark::Shutdown();
    return 0;
}
