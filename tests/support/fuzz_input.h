// The fuzzer's bytes read as a stream of numbers: past the end every byte reads as zero, so a short
// input is still a whole, valid run.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzInput {
    const uint8_t* p;
    size_t n;
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v = v << 8 | (n ? *p : 0);
            if (n) ++p, --n;
        }
        return v;
    }
};
