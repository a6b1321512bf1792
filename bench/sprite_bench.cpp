// Sprite and tilemap drawing speed. The ratios are timed interleaved with their references (see
// paired_timing.h) and printed at the end:
//   draw_sprite 256 x 256, no flags        vs memcpy of 256 KiB        (target: at least 0.80)
//                                          and vs memcpy of its 256 rows into the frame
//   draw_tilemap 1920 x 1080 view, 16 px   vs memcpy of the view        (target: at least 0.60)
//   draw_tilemap on a 4096 x 4096 map      vs on a map just covering the view (time independent
//                                             of the map's size: about 1.0)
//   2000 colour-keyed, blended and rotated 64 x 64 sprites on a 640 x 480 frame, the scenes the
//   side-by-side comparison with pygame draws, against 2000 opaque blits at the same places.
//   10,000 bunnymark bunnies on a 1280 x 720 frame against a memcpy of their rows, and the
//   translucent span walk with its blend inlined against the same walk calling it.
// The colour-keyed, blended, scaled and rotated blits also report megapixels per second.
// --section=bunnies or --section=sprites prints only those ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine.h"
#include "framebuffer.h"
#include "machine.h"
#include "paired_timing.h"
#include "sprite/key_rows.h"
#include "sprite/spans.h"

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

// 2000 sprites of 64 x 64 at random places inside a 640 x 480 frame: a colour ramp, the same ramp
// as a disc with the key around it, and a disc whose alpha falls to 0 over its outer quarter.
struct SmallScene {
    Vandrel e;
    int opaque, keyed, faded;
    std::vector<std::pair<int, int>> at;
    std::vector<double> angles;

    SmallScene() {
        attach_framebuffer(e, 640, 480, 0xFF202830u);
        opaque = e.create_sprite(64, 64);
        keyed = e.create_sprite(64, 64);
        faded = e.create_sprite(64, 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const Color rgb =
                    Color(x * 255 / 63) << 16 | Color(y * 255 / 63) << 8 | (Color((x ^ y) * 8) & 0xF8);
                const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
                const int alpha = std::max(0, std::min(255, int((1 - d) * 4 * 255)));
                e.set_sprite_pixel(opaque, x, y, 0xFF000000u | rgb);
                e.set_sprite_pixel(keyed, x, y, d > 1 ? 0xFFFF00FFu : 0xFF000000u | rgb);
                e.set_sprite_pixel(faded, x, y, Color(alpha) << 24 | rgb);
            }
        }
        e.set_sprite_color_key(keyed, 0xFFFF00FFu);
        std::mt19937 rng(1);
        for (int i = 0; i < 2000; ++i) {
            at.emplace_back(int(rng() % 577), int(rng() % 417));
            angles.push_back(std::fmod(i * 7.3, 360.0));
        }
    }

    void blits(int id, int flags) {
        for (const auto& p : at) e.draw_sprite_ex(id, p.first, p.second, flags);
        benchmark::ClobberMemory();
    }

    // The first 500 places, turned about the sprite's centre.
    void rotated(int id, int flags) {
        for (size_t i = 0; i < 500; ++i)
            e.draw_sprite_rotated(id, at[i].first + 32, at[i].second + 32, angles[i], flags);
        benchmark::ClobberMemory();
    }
};

// range(0): 0 opaque, 1 colour key, 2 alpha.
void BM_Blits2000(benchmark::State& state) {
    SmallScene s;
    const int kind = int(state.range(0));
    const int id = kind == 0 ? s.opaque : kind == 1 ? s.keyed : s.faded;
    const int flags = kind == 0 ? 0 : kind == 1 ? 4 : 8;
    for (auto _ : state) s.blits(id, flags);
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(BM_Blits2000)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2);

void BM_Rotated500(benchmark::State& state) {
    SmallScene s;
    for (auto _ : state) s.rotated(s.opaque, 0);
    state.SetItemsProcessed(int64_t(state.iterations()) * 500);
}
BENCHMARK(BM_Rotated500);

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

// A tilemap of side x side cells of 16 pixels over a 256 x 256 tileset, viewed from its middle when
// it is larger than the view.
struct TilemapView {
    Vandrel e;
    int map, x, y;
    explicit TilemapView(int side) {
        attach_framebuffer(e, kViewW, kViewH);
        const int set = make_sprite(e, 256, 256);
        map = e.create_tilemap(side, side, kTile, set);
        std::mt19937 rng(11);
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) e.set_tile(map, c, r, int(rng() % 256));
        x = y = side > 200 ? -(side * kTile) / 2 : 0;
    }
    void draw() {
        e.draw_tilemap(map, x, y, 0);
        benchmark::ClobberMemory();
    }
};

// 10,000 bunnymark bunnies (bench/bunnymark.py: 26 x 37, a disc with the key around it, or one
// whose alpha falls to 0 over its outer quarter) at random places on a 1280 x 720 frame.
struct BunnyScene {
    static constexpr int kW = 26, kH = 37, kCount = 10000;
    Vandrel e;
    int keyed, faded;
    std::vector<std::pair<int, int>> at;

    BunnyScene() {
        attach_framebuffer(e, 1280, 720, 0xFF203040u);
        keyed = e.create_sprite(kW, kH);
        faded = e.create_sprite(kW, kH);
        const double radius = std::min(kW, kH) / 2.0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const Color rgb = Color(x * 9 & 0xFF) << 16 | Color(y * 6 & 0xFF) << 8 | 0x80;
                const double d = std::hypot(x - (kW - 1) / 2.0, y - (kH - 1) / 2.0) / radius;
                const int alpha = std::max(0, std::min(255, int((1 - d) * 4 * 255)));
                e.set_sprite_pixel(keyed, x, y, d > 1 ? 0xFFFF00FFu : 0xFF000000u | rgb);
                e.set_sprite_pixel(faded, x, y, Color(alpha) << 24 | rgb);
            }
        }
        std::mt19937 rng(3);
        for (int i = 0; i < kCount; ++i)
            at.emplace_back(int(rng() % (1280 - kW + 1)), int(rng() % (720 - kH + 1)));
    }

    void blits(int id, int flags) {
        for (const auto& p : at) e.draw_sprite_ex(id, p.first, p.second, flags);
        benchmark::ClobberMemory();
    }

    // Every row of every bunny stored whole at the same places, key and alpha 0 included, by `copy`.
    template <typename Copy>
    void rows(Copy copy) {
        const Color* src = e.sprites[size_t(keyed)].pixels.get();
        Color* frame = e.framebuffer.get();
        for (const auto& p : at)
            for (int j = 0; j < kH; ++j)
                copy(frame + (p.second + j) * 1280 + p.first, src + j * kW, size_t(kW));
        benchmark::ClobberMemory();
    }
};

void print_bunny_ratios() {
    using namespace paired;
    BunnyScene s;
    auto keyed = [&] { s.blits(s.keyed, 4); };
    auto faded = [&] { s.blits(s.faded, 8); };
    auto memcpy_rows = [&] {
        s.rows([](Color* d, const Color* p, size_t n) { std::memcpy(d, p, n * sizeof(Color)); });
    };
    // The same rows through this path's own inline run copy, as the span walk stores a kept run.
    auto run_rows = [&] {
        const RowFn copy = row_kernels(simd_path()).copy;
        s.rows([copy](Color* d, const Color* p, size_t n) { copy(d, p, n, 0); });
    };
    print_header("10,000 bunnymark bunnies on a 1280 x 720 frame, throughput / reference");
    print_ratio("colour-keyed bunnies / memcpy of their rows", throughput_ratio(keyed, memcpy_rows), 0,
                "79 % of the pixels stored");
    print_ratio("translucent bunnies / memcpy of their rows", throughput_ratio(faded, memcpy_rows));
    print_ratio("colour-keyed bunnies / the path's run copy of their rows",
                throughput_ratio(keyed, run_rows));
    print_ratio("memcpy of the rows / the path's run copy of them", throughput_ratio(memcpy_rows, run_rows));
    {
        // The translucent walk with its kernel inlined against the same walk calling it, bunny by
        // bunny as the blits give it their rows.
        const SpriteSlot& bunny = s.e.sprites[size_t(s.faded)];
        const RuleSpans& spans = bunny.spans->rules[1];
        const RowKernels& kernels = row_kernels(simd_path());
        auto walk = [&](auto draw) {
            for (const auto& p : s.at)
                draw(SpanBlock{s.e.framebuffer.get() + p.second * 1280 + p.first, 1280, bunny.pixels.get(),
                               BunnyScene::kW, spans.rows.data(), 1, size_t(BunnyScene::kH), 0,
                               size_t(BunnyScene::kW), true});
            benchmark::ClobberMemory();
        };
        auto inlined = [&] { walk([&](const SpanBlock& b) { kernels.spans_alpha(b); }); };
        auto called = [&] { walk([&](const SpanBlock& b) { kernels.spans(b, 0, kernels.blend); }); };
        print_ratio("translucent bunnies, blend inlined in the walk / called",
                    throughput_ratio(inlined, called));
    }
    std::vector<std::pair<const char*, std::function<void()>>> workloads = {
        {"10,000 colour-keyed bunnies", keyed},
        {"10,000 translucent bunnies", faded},
    };
    print_path_ratios("26 x 37 bunnies on a 1280 x 720 frame", workloads);
}

void print_ratios() {
    using namespace paired;
    if (wanted("bunnies")) print_bunny_ratios();
    if (!wanted("sprites")) return;
    print_header("throughput / reference");
    {
        SpriteScene s;
        const size_t bytes = size_t(kSprite) * kSprite * sizeof(Color);
        auto copy = [&] {
            std::memcpy(s.e.framebuffer.get() + 100 * 1280, s.e.sprites[0].pixels.get(), bytes);
            benchmark::ClobberMemory();
        };
        auto blit = [&] {
            s.e.draw_sprite(s.id, 100, 100);
            benchmark::ClobberMemory();
        };
        print_ratio("draw_sprite 256x256 / memcpy of the same bytes", throughput_ratio(blit, copy), 0.80);
        // The same bytes copied into the same 256 frame rows, 1 KiB a row: what any copy into a
        // frame costs, whoever does it. On this machine a row-by-row copy takes about twice the
        // time of one contiguous block, so this line shows how much of the ratio above is the
        // blit's own overhead.
        auto copy_rows = [&] {
            Color* dst = s.e.framebuffer.get() + 100 * 1280 + 100;
            const Color* src = s.e.sprites[0].pixels.get();
            for (int r = 0; r < kSprite; ++r, dst += 1280, src += kSprite)
                std::memcpy(dst, src, kSprite * sizeof(Color));
            benchmark::ClobberMemory();
        };
        print_ratio("draw_sprite 256x256 / memcpy of the same rows", throughput_ratio(blit, copy_rows));
    }
    {
        TilemapView big(4096), small(kViewW / kTile);
        std::vector<Color> src(size_t(kViewW) * kViewH, 0xFF102030);
        auto copy = [&] {
            std::memcpy(big.e.framebuffer.get(), src.data(), src.size() * sizeof(Color));
            benchmark::ClobberMemory();
        };
        auto draw_big = [&] { big.draw(); };
        auto draw_small = [&] { small.draw(); };
        print_ratio("draw_tilemap 1920x1080 view / memcpy of the view", throughput_ratio(draw_big, copy),
                    0.60);
        print_ratio("draw_tilemap, 4096x4096 map / 120x120 map", throughput_ratio(draw_big, draw_small), 0,
                    "about 1.0: the map's size costs nothing");
    }
    {
        SmallScene s;
        auto opaque = [&] { s.blits(s.opaque, 0); };
        auto keyed = [&] { s.blits(s.keyed, 4); };
        auto faded = [&] { s.blits(s.faded, 8); };
        auto turned = [&] { s.rotated(s.opaque, 0); };
        auto opaque500 = [&] {
            for (size_t i = 0; i < 500; ++i) s.e.draw_sprite(s.opaque, s.at[i].first, s.at[i].second);
            benchmark::ClobberMemory();
        };
        // The keyed rows one kernel call each, as they were drawn before a blit became one call.
        auto keyed_by_row = [&] {
            const SpriteSlot& sprite = s.e.sprites[size_t(s.keyed)];
            Color* frame = s.e.framebuffer.get();
            for (const auto& p : s.at)
                for (int j = 0; j < 64; ++j)
                    key_copy_row(frame + (p.second + j) * 640 + p.first, sprite.pixels.get() + j * 64, 64,
                                 sprite.color_key, 1);
            benchmark::ClobberMemory();
        };
        print_ratio("2000 colour-keyed discs / 2000 opaque 64x64 blits", throughput_ratio(keyed, opaque));
        print_ratio("2000 colour-keyed discs / the same rows one call each",
                    throughput_ratio(keyed, keyed_by_row), 0, "above 1: one call per sprite pays");
        print_ratio("2000 alpha discs / 2000 opaque 64x64 blits", throughput_ratio(faded, opaque));
        print_ratio("500 rotated 64x64 / 500 opaque 64x64 blits", throughput_ratio(turned, opaque500));
        std::vector<std::pair<const char*, std::function<void()>>> workloads = {
            {"2000 colour-keyed discs", keyed},
            {"2000 alpha discs", faded},
            {"2000 colour-keyed discs, mirrored", [&] { s.blits(s.keyed, 4 | 1); }},
            {"2000 alpha discs, mirrored", [&] { s.blits(s.faded, 8 | 1); }},
            {"500 rotated 64x64 opaque", turned},
            {"500 rotated 64x64 alpha discs", [&] { s.rotated(s.faded, 8); }},
        };
        print_path_ratios("64 x 64 sprites on a 640 x 480 frame", workloads);
    }
}

}  // namespace

int main(int argc, char** argv) {
    paired::parse_options(&argc, argv);
    print_machine();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!paired::options().ratios_only) {
        // Colour codes only on a terminal, so that logs of a run stay readable.
        benchmark::ConsoleReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Defaults
                                                                   : benchmark::ConsoleReporter::OO_Tabular);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    if (!paired::options().no_ratios) print_ratios();
    benchmark::Shutdown();
    return 0;
}
