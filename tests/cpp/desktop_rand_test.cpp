// The browser build's rand() replacement draws exactly the desktop C library's sequence.
#include "platform/web/desktop_rand.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DesktopRand, DrawsTheSequenceOfThisCLibrary) {
    // The last three seeds straddle the sign bit: 2147483647 is the largest 32-bit signed value,
    // while the next two are negative if read as signed.
    for (unsigned seed : {0u, 1u, 42u, 12345u, 127773u, 2147483647u, 2147483648u, 4294967295u}) {
        // std::rand() draws from one hidden process-wide state, so nothing else may call it until
        // the loop below ends.
        std::srand(seed);
        vandrel::platform::DesktopRand copy(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(copy.next(), std::rand()) << "seed " << seed << ", draw " << i;
    }
}

TEST(DesktopRand, ReseedingStartsTheSequenceAgain) {
    vandrel::platform::DesktopRand generator(7);
    const int first = generator.next();
    generator.next();
    generator.reseed(7);
    EXPECT_EQ(generator.next(), first);
}

}  // namespace
