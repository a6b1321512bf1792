// The line every benchmark program prints first: which processor the figures come from and which
// instruction-set path the drawing kernels took (VANDREL_SIMD caps it), since a ratio means little
// without either.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "util/simd_path.h"

inline void print_machine() {
    const char* cap = std::getenv("VANDREL_SIMD");
    std::printf("processor: %s; kernel path: %s (best here: %s; VANDREL_SIMD=%s)\n",
                processor_model().c_str(), simd_path_name(simd_path()), simd_path_name(simd_processor_path()),
                cap ? cap : "unset");
    std::fflush(stdout);
}
