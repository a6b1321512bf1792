// One frame of a settings screen with one widget of every kind, at 640 x 480, with the pointer
// resting over the slider. Reported in microseconds of CPU time per frame and as a ratio to
// clearing the same frame, timed interleaved with it (see paired_timing.h). allocs_per_frame
// counts every allocation during the frame: the widgets themselves allocate nothing (the lists are
// built once here, as the bindings convert a script's lists once per call), so any count comes
// from the drawing primitives they call.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "counting_new.h"
#include "engine.h"
#include "framebuffer.h"
#include "machine.h"
#include "paired_timing.h"

using alloc_count::allocations;
using alloc_count::counting;

namespace {

// Thread CPU time: the build machine is shared, and wall time would count other processes.
double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace

namespace {

struct Screen {
    Vandrel v;
    std::vector<std::string> quality = {"Low", "Medium", "High", "Ultra"};
    std::vector<std::string> resolutions = {"640 x 480",   "800 x 600",   "1024 x 768", "1280 x 720",
                                            "1920 x 1080", "2560 x 1440", "3840 x 2160"};
    std::vector<std::string> tabs = {"Video", "Audio", "Controls"};
    std::vector<std::string> menu_items = {"Reset", "Load", "Save", "Quit"};
    std::vector<Color> palette = {0xFFE04040, 0xFFE0A040, 0xFFE0E040, 0xFF40E040, 0xFF40E0E0,
                                  0xFF4040E0, 0xFFA040E0, 0xFFE040A0, 0xFFFFFFFF, 0xFF808080};
    bool fullscreen = true, vsync = false, muted = false, open_dropdown = true, section = true,
         menu_open = true;
    int tab = 0, quality_index = 2, res_index = 3, res_scroll = 0, volume = 70, balance = 50, lives = 3;
    int difficulty = 1, color_index = 4;
    char name[256] = "PLAYER";

    Screen() {
        attach_framebuffer(v, 640, 480);
        v.mouse_x = 200;
        v.mouse_y = 128;
        v.focused_field_id = Vandrel::widget_id(0x54584931, 340, 60, 200, 24, "textinput");
    }

    void frame() {
        v.clear(0xFF181C26);
        int cx = 0, cy = 0, cw = 0, ch = 0;
        tab = v.tab_panel(10, 10, 620, 460, tabs, tab, &cx, &cy, &cw, &ch);
        v.collapsible(20, 44, 300, "Display", section, &section);
        v.checkbox(24, 72, "Fullscreen", fullscreen, &fullscreen);
        v.toggle_button(24, 96, 120, 24, "V-Sync", vsync, 0xFF3C6EB4, &vsync);
        v.slider(24, 124, 280, volume, 0, 100, &volume);
        v.knob(24, 150, 40, balance, 0, 100, &balance);
        v.spinner(80, 150, 120, lives, 1, 9, 1, &lives);
        for (int i = 0; i < 3; ++i) v.radio_box(24, 200 + 20 * i, "Difficulty", difficulty, i, &difficulty);
        v.progress_bar(24, 264, 280, 16, volume, 100, 0xFF40A040);
        v.separator(24, 288, 280);
        v.v_separator(320, 44, 400);
        v.label(340, 30, 200, 24, "Player name", 0xFF262C3E, 0xFFFFFFFF);
        bool focused = true;
        v.text_input(340, 60, 200, name, focused, name, &focused);
        v.list_box(340, 100, 200, 100, resolutions, res_index, res_scroll, &res_index, &res_scroll);
        v.color_picker(340, 210, palette, color_index, &color_index);
        v.image_button(340, 260, 40, 40, -1, 0xFF606878);
        v.button(390, 260, 100, 30, "Apply", 0xFF3C6EB4);
        v.tab_bar(24, 310, 280, tabs, tab, &tab);
        v.dropdown(24, 350, 200, quality, quality_index, open_dropdown, &quality_index, &open_dropdown);
        v.menu(500, 300, menu_items, menu_open, &menu_open);
        v.tooltip(200, 140, "Master volume");
        ++v.frame_counter;
    }
};

void BM_SettingsFrame(benchmark::State& state) {
    Screen s;
    s.frame();
    allocations = 0;
    long frames = 0;
    const double start = cpu_seconds();
    for (auto _ : state) {
        counting = true;
        s.frame();
        counting = false;
        benchmark::DoNotOptimize(s.v.framebuffer.get());
        ++frames;
    }
    const double frame_s = (cpu_seconds() - start) / double(frames ? frames : 1);
    state.counters["allocs_per_frame"] = double(allocations.load()) / double(frames ? frames : 1);
    state.counters["us_per_frame"] = frame_s * 1e6;
}
BENCHMARK(BM_SettingsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    paired::parse_options(&argc, argv);
    print_machine();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!paired::options().ratios_only) benchmark::RunSpecifiedBenchmarks();
    if (paired::options().no_ratios) {
        benchmark::Shutdown();
        return 0;
    }
    Screen s;
    Color shade = 0xFF181C26;
    auto frame = [&] {
        s.frame();
        benchmark::DoNotOptimize(s.v.framebuffer.get());
    };
    auto clear = [&] {
        s.v.clear(shade ^= 1);
        benchmark::DoNotOptimize(s.v.framebuffer.get());
    };
    paired::print_header("time / reference");
    paired::print_ratio("settings frame / clear of the same frame",
                        paired::inverse(paired::throughput_ratio(frame, clear)), 0, "time ratio");
    benchmark::Shutdown();
    return 0;
}
