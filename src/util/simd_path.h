// Which instruction set the drawing kernels use: the best one the processor offers, capped by the
// VANDREL_SIMD environment variable ("scalar", "sse2", "avx2" or "avx512") or by simd_set_cap, so
// that every path can be tested and timed on any machine. Off x86-64 the only path is "scalar".
//
// Free of SDL and of intrinsics: the kernels that use a path keep their vector code behind an
// architecture check of their own, with the scalar loops as the fallback.
#pragma once

#include <string>

// In increasing order: each path may also use every instruction of the ones below it.
enum class SimdPath : int {
    scalar = 0,  // the reference loops
    sse2 = 1,
    avx2 = 2,
    avx512 = 3,  // AVX-512 F and BW
};

// The path the kernels take now: the processor's best, lowered to the cap. Cheap enough to call on
// every drawing call (one relaxed atomic load once the choice is made).
SimdPath simd_path();

// The best path this processor and its operating system support.
SimdPath simd_processor_path();

inline bool simd_path_supported(SimdPath path) {
    return path <= simd_processor_path();
}

// "scalar", "sse2", "avx2" or "avx512".
const char* simd_path_name(SimdPath path);

// Parses one of the names above (exact, lower case); false, leaving *out alone, for anything else.
bool simd_parse_path(const char* text, SimdPath* out);

// Caps the path for the rest of the process, in place of VANDREL_SIMD; for tests and benchmarks.
// Not meant to be called while another thread draws.
void simd_set_cap(SimdPath cap);

// Back to the cap of the environment (none when VANDREL_SIMD is unset or not a path name).
void simd_reset_cap();

// The processor's name as it reports it, with its family and model numbers on x86
// ("AMD EPYC 7B13 (family 25, model 1)"); for benchmark reports.
std::string processor_model();
