// The choice of instruction set for the drawing kernels, and the processor's description.
#include "util/simd_path.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define VANDREL_X86 1
#else
#define VANDREL_X86 0
#endif

namespace {

constexpr const char* kNames[] = {"scalar", "sse2", "avx2", "avx512"};
constexpr int kUnset = -1;

// The cap as a path number, or kUnset before the environment has been read.
std::atomic<int> g_cap{kUnset};
// The path in use, or kUnset before it has been worked out from the cap.
std::atomic<int> g_path{kUnset};

int environment_cap() {
    SimdPath cap = SimdPath::avx512;
    const char* text = std::getenv("VANDREL_SIMD");
    if (text) simd_parse_path(text, &cap);  // an unknown name caps nothing
    return int(cap);
}

int choose(int cap) {
    const int best = int(simd_processor_path());
    const int path = cap < best ? cap : best;
    g_path.store(path, std::memory_order_relaxed);
    return path;
}

}  // namespace

SimdPath simd_processor_path() {
    static const SimdPath best = [] {
#if VANDREL_X86
        // libgcc's checks include the operating system's saving of the wider registers.
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return SimdPath::avx512;
        if (__builtin_cpu_supports("avx2")) return SimdPath::avx2;
        if (__builtin_cpu_supports("sse2")) return SimdPath::sse2;
#endif
        return SimdPath::scalar;
    }();
    return best;
}

SimdPath simd_path() {
    int path = g_path.load(std::memory_order_relaxed);
    if (path != kUnset) return SimdPath(path);
    int cap = g_cap.load(std::memory_order_relaxed);
    if (cap == kUnset) {
        cap = environment_cap();
        g_cap.store(cap, std::memory_order_relaxed);  // racing first calls store the same value
    }
    return SimdPath(choose(cap));
}

void simd_set_cap(SimdPath cap) {
    g_cap.store(int(cap), std::memory_order_relaxed);
    choose(int(cap));
}

void simd_reset_cap() {
    const int cap = environment_cap();
    g_cap.store(cap, std::memory_order_relaxed);
    choose(cap);
}

const char* simd_path_name(SimdPath path) {
    const int i = int(path);
    return i >= 0 && i < int(std::size(kNames)) ? kNames[i] : "unknown";
}

bool simd_parse_path(const char* text, SimdPath* out) {
    if (!text) return false;
    for (int i = 0; i < int(std::size(kNames)); ++i) {
        if (std::strcmp(text, kNames[i]) == 0) {
            *out = SimdPath(i);
            return true;
        }
    }
    return false;
}

std::string processor_model() {
#if VANDREL_X86
    unsigned regs[12] = {};
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    std::string name;
    if (__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) && eax >= 0x80000004u) {
        for (unsigned leaf = 0; leaf < 3; ++leaf)
            __get_cpuid(0x80000002u + leaf, &regs[4 * leaf], &regs[4 * leaf + 1], &regs[4 * leaf + 2],
                        &regs[4 * leaf + 3]);
        char text[49] = {};
        std::memcpy(text, regs, 48);
        name = text;
        // The brand string is padded with spaces on either side on some processors.
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
    }
    if (name.empty()) name = "x86 processor";
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        const unsigned base_family = (eax >> 8) & 0xF, base_model = (eax >> 4) & 0xF;
        const unsigned family = base_family == 0xF ? base_family + ((eax >> 20) & 0xFF) : base_family;
        const unsigned model =
            base_family == 0xF || base_family == 0x6 ? base_model | (((eax >> 16) & 0xF) << 4) : base_model;
        name += " (family " + std::to_string(family) + ", model " + std::to_string(model) + ")";
    }
    return name;
#else
    return "processor without x86 vector paths";
#endif
}
