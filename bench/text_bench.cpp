// TrueType text and save-file costs. draw_text_font is split into its parts (the per-call font
// lookup, the candidate-file test it makes now and then, the SDL_ttf render, the compositing) so
// that each part can be read as a share of the whole call from one run. The interleaved ratios at
// the end set a line drawn from the line cache against the same line rendered anew and against
// compositing alone, which is all a kept line should cost.
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "draw/ttf.h"
#include "engine.h"
#include "framebuffer.h"
#include "machine.h"
#include "paired_timing.h"
#include "save/save.h"

namespace {

const char* const kLine = "Score 0012345  Lives 3  Lvl 07";  // 30 characters
constexpr int kSize = 20;

// Two engines over frames of the same size: the first keeps rendered lines as every engine does,
// the second keeps none, so every call renders the line through SDL_ttf.
Vandrel& engine(bool keep_lines = true) {
    static Vandrel* engines[2] = {};
    Vandrel*& v = engines[keep_lines];
    if (!v) {
        v = new Vandrel;
        attach_framebuffer(*v, 640, 120, 0xFF202020);
        if (!keep_lines) v->line_cache.set_capacity(0);
    }
    return *v;
}

// The same line every call, as a game's score: after the first call it comes from the line cache
// (keep_lines 1), or it is rendered anew every time (keep_lines 0).
void BM_DrawTextFont(benchmark::State& state) {
    Vandrel& v = engine(state.range(0) != 0);
    if (!v.get_font("Arial", kSize)) return state.SkipWithError("no font installed");
    for (auto _ : state) v.draw_text_font(10, 10, kLine, 0xFFFFFFFF, "Arial", kSize);
}
BENCHMARK(BM_DrawTextFont)->ArgName("keep_lines")->Arg(1)->Arg(0);

// The per-call font lookup: a hash hit on the name, the open font found by its id.
void BM_GetFontCached(benchmark::State& state) {
    Vandrel& v = engine();
    for (auto _ : state) benchmark::DoNotOptimize(v.get_font("Arial", kSize));
}
BENCHMARK(BM_GetFontCached);

// Just the candidate test on the first installed file, which a name repeats every
// kFontRecheckMs.
void BM_CandidateFileTest(benchmark::State& state) {
    for (auto _ : state) {
        SDL_RWops* rw = SDL_RWFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
        if (rw) SDL_RWclose(rw);
        benchmark::DoNotOptimize(rw);
    }
}
BENCHMARK(BM_CandidateFileTest);

void BM_RenderLine(benchmark::State& state) {
    TTF_Font* font = engine().get_font("Arial", kSize);
    if (!font) return state.SkipWithError("no font installed");
    for (auto _ : state) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, kLine, SDL_Color{255, 255, 255, 255});
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
}
BENCHMARK(BM_RenderLine);

void BM_CompositeLine(benchmark::State& state) {
    Vandrel& v = engine();
    TTF_Font* font = v.get_font("Arial", kSize);
    if (!font) return state.SkipWithError("no font installed");
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, kLine, SDL_Color{255, 255, 255, 255});
    for (auto _ : state) v.blend_argb_surface(s, 10, 10);
    state.counters["pixels"] = double(s->w) * s->h;
    SDL_FreeSurface(s);
}
BENCHMARK(BM_CompositeLine);

std::string full_save_file() {
    static std::string path;
    if (path.empty()) {
        path = "/tmp/vandrel_bench_" + std::to_string(getpid()) + ".sav";
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fprintf(f, "VANDREL_SAVE\n");
        for (int i = 0; i < 256; ++i) std::fprintf(f, "entry_%03d=%d\n", i, i * 37);
        std::fclose(f);
    }
    return path;
}

// The last key of a full file: every entry is parsed and compared.
void BM_LoadInt256(benchmark::State& state) {
    std::string path = full_save_file();
    for (auto _ : state) benchmark::DoNotOptimize(load_int(path.c_str(), "entry_255", -1));
}
BENCHMARK(BM_LoadInt256);

// A full rewrite: parse, write a temporary file, flush it to disk, rename.
void BM_SaveInt256(benchmark::State& state) {
    std::string path = full_save_file();
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(save_int(path.c_str(), "entry_128", n++));
}
BENCHMARK(BM_SaveInt256);

// The interleaved ratios: a kept line against rendering it anew and against compositing alone.
void print_ratios() {
    using namespace paired;
    Vandrel& cached = engine();
    Vandrel& uncached = engine(false);
    TTF_Font* font = cached.get_font("Arial", kSize);
    if (!font || !uncached.get_font("Arial", kSize)) return;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, kLine, SDL_Color{255, 255, 255, 255});
    auto kept_line = [&] { cached.draw_text_font(10, 10, kLine, 0xFFFFFFFF, "Arial", kSize); };
    auto rendered_line = [&] { uncached.draw_text_font(10, 10, kLine, 0xFFFFFFFF, "Arial", kSize); };
    auto composite_only = [&] { cached.blend_argb_surface(surface, 10, 10); };
    print_header("draw_text_font of one 30-character line at 20 points, throughput / reference");
    print_ratio("kept line / line rendered anew", throughput_ratio(kept_line, rendered_line), 0, "speed-up");
    print_ratio("kept line / compositing alone", throughput_ratio(kept_line, composite_only), 0,
                "1.0 = only the blend is left");
    SDL_FreeSurface(surface);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    paired::parse_options(&argc, argv);
    print_machine();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!paired::options().ratios_only) benchmark::RunSpecifiedBenchmarks();
    if (!paired::options().no_ratios) print_ratios();
    benchmark::Shutdown();
    std::remove(full_save_file().c_str());
    return 0;
}
