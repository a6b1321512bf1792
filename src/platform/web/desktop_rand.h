// The rand() sequence of the desktop's C library (GNU libc), so that a game seeded in the browser
// draws the same numbers as on the desktop: the browser's C library has its own generator.
//
// An additive lagged Fibonacci generator over 31 words: each output adds the word three places
// back to the current one (modulo 2^32) and gives the sum without its lowest bit. Seeding fills
// the words from the seed with the multiplier 16807 modulo 2^31 - 1 and throws the first 310
// outputs away.
#pragma once

#include <cstdint>

namespace vandrel::platform {

class DesktopRand {
public:
    explicit DesktopRand(unsigned seed = 1) { reseed(seed); }

    void reseed(unsigned seed) {
        if (seed == 0) seed = 1;
        int32_t word = int32_t(seed);
        state_[0] = word;
        for (int i = 1; i < kWords; ++i) {
            // 16807 * word modulo 2^31 - 1 without overflow (Schrage's method), as the desktop does it.
            const int64_t hi = word / 127773;
            const int64_t lo = word % 127773;
            word = int32_t(16807 * lo - 2836 * hi);
            if (word < 0) word += 2147483647;
            state_[i] = word;
        }
        front_ = kSeparation;
        rear_ = 0;
        for (int i = 0; i < kWords * 10; ++i) next();
    }

    int next() {
        const uint32_t sum = uint32_t(state_[front_]) + uint32_t(state_[rear_]);
        state_[front_] = int32_t(sum);
        if (++front_ == kWords) front_ = 0;
        if (++rear_ == kWords) rear_ = 0;
        return int(sum >> 1);
    }

private:
    static constexpr int kWords = 31;
    static constexpr int kSeparation = 3;
    int32_t state_[kWords] = {};
    int front_ = kSeparation;
    int rear_ = 0;
};

}  // namespace vandrel::platform
