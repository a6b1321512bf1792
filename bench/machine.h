// The line every benchmark program prints first: which processor the figures come from and which
// instruction-set path the drawing kernels took (VANDREL_SIMD caps it), since a ratio means little
// without either.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "paired_timing.h"
#include "util/simd_path.h"

inline void print_machine() {
    const char* cap = std::getenv("VANDREL_SIMD");
    std::printf("processor: %s; kernel path: %s (best here: %s; VANDREL_SIMD=%s)\n",
                processor_model().c_str(), simd_path_name(simd_path()), simd_path_name(simd_processor_path()),
                cap ? cap : "unset");
    std::fflush(stdout);
}

// For each path above scalar that this processor runs, the throughput of each workload drawn on
// that path against the same workload on the scalar path, the two interleaved in one process
// (paired_timing.h): a path that is slow on this processor shows as a ratio below 1.
template <class Workloads>
void print_path_ratios(const char* scene, Workloads& workloads) {
    char header[160];
    std::snprintf(header, sizeof header, "%s, each path against the scalar path", scene);
    paired::print_header(header);
    for (const SimdPath path : {SimdPath::sse2, SimdPath::avx2, SimdPath::avx512}) {
        if (!simd_path_supported(path)) {
            std::printf("(%s: not on this processor)\n", simd_path_name(path));
            continue;
        }
        for (auto& [label, draw] : workloads) {
            auto on_path = [&, path] {
                simd_set_cap(path);
                draw();
            };
            auto on_scalar = [&] {
                simd_set_cap(SimdPath::scalar);
                draw();
            };
            char line[96];
            std::snprintf(line, sizeof line, "%s / scalar: %s", simd_path_name(path), label);
            paired::print_ratio(line, paired::throughput_ratio(on_path, on_scalar));
        }
    }
    simd_reset_cap();
}
