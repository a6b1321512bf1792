// Frame presentation: the engine's update() of a 640 x 480 frame against a bare SDL upload-and-
// present loop of the same size, both under the dummy video driver.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine.h"
#include "ratio_reporter.h"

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

void BM_BareSdlPresent(benchmark::State& state) {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, kW, kH, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
    std::vector<Uint32> pixels(size_t(kW) * kH, 0);
    for (auto _ : state) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kW * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    state.SetItemsProcessed(state.iterations());
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_BareSdlPresent);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios({{"update() frame rate / bare SDL loop frame rate (target >= 0.9)",
                            {"BM_BareSdlPresent", "BM_EngineUpdate"}}});
    benchmark::Shutdown();
}
