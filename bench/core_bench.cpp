// Frame presentation: the engine's update() of a 640 x 480 frame against a bare SDL upload-and-
// present loop of the same size, both under the dummy video driver. The ratio of the two is timed
// interleaved (see paired_timing.h), the engine and the bare loop each with its own window.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine.h"
#include "machine.h"
#include "paired_timing.h"

namespace {

constexpr int kW = 640, kH = 480;

void BM_EngineUpdate(benchmark::State& state) {
    Vandrel v;
    if (v.open(kW, kH, "bench") != 0) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) v.update();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineUpdate);

// A window, renderer and streaming texture of the frame's size, as a program without the engine
// would present a frame.
struct BareSdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<Uint32> pixels = std::vector<Uint32>(size_t(kW) * kH, 0);

    BareSdl() {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bare", 0, 0, kW, kH, SDL_WINDOW_SHOWN);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
    }
    ~BareSdl() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void present() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kW * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
};

void BM_BareSdlPresent(benchmark::State& state) {
    BareSdl bare;
    for (auto _ : state) bare.present();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareSdlPresent);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    paired::parse_options(&argc, argv);
    print_machine();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!paired::options().ratios_only) benchmark::RunSpecifiedBenchmarks();
    if (!paired::options().no_ratios) {
        Vandrel v;
        if (v.open(kW, kH, "bench") == 0) {
            BareSdl bare;
            paired::print_header("frame rate / reference");
            paired::print_ratio("update() / bare SDL upload-and-present loop",
                                paired::throughput_ratio([&] { v.update(); }, [&] { bare.present(); }), 0.95);
        }
    }
    benchmark::Shutdown();
    return 0;
}
