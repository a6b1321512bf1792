// Running a kernel check on every instruction-set path: each implementation this processor can run,
// and each dispatcher once per path with the dispatcher capped to it. Paths above the processor's
// are skipped with a message, so the same tests run, and say what they left out, on any machine.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "util/simd_path.h"

constexpr SimdPath kAllSimdPaths[] = {SimdPath::scalar, SimdPath::sse2, SimdPath::avx2, SimdPath::avx512};

// Restores the environment's cap when a check ends, also through a failed ASSERT.
struct ForcedSimdPath {
    explicit ForcedSimdPath(SimdPath path) { simd_set_cap(path); }
    ~ForcedSimdPath() { simd_reset_cap(); }
};

// Whether this processor runs `needs`; the first time a check leaves a path out it says so.
inline bool runs_here(SimdPath needs, const char* what) {
    if (simd_path_supported(needs)) return true;
    static std::set<std::string> said;
    const std::string line = std::string("skipped ") + what + " on the " + simd_path_name(needs) +
                             " path: this processor does not have it";
    if (said.insert(line).second) std::printf("%s\n", line.c_str());
    return false;
}

// check(path, label) for every row of `paths` (rows with `name`, `needs` and `dispatched`): a
// dispatched row once per path under that cap, labelled "dispatch/<path>", the others once.
template <class Path, size_t N, class Check>
void for_each_path(const Path (&paths)[N], Check check) {
    for (const Path& path : paths) {
        if (!path.dispatched) {
            if (!runs_here(path.needs, path.name)) continue;
            SCOPED_TRACE(path.name);
            check(path, path.name);
            continue;
        }
        for (const SimdPath cap : kAllSimdPaths) {
            if (!runs_here(cap, path.name)) continue;
            const ForcedSimdPath forced(cap);
            ASSERT_EQ(simd_path(), cap);
            const std::string label = std::string(path.name) + "/" + simd_path_name(cap);
            SCOPED_TRACE(label);
            check(path, label.c_str());
        }
    }
}
