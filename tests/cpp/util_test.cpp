// Random numbers, distances, overlap tests, and the ceiling on SDL allocations.
#include "util/util.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <vector>

#include "util/sdl_alloc_cap.h"

namespace {

TEST(Random, EqualBoundsDrawNothing) {
    // Seeding, drawing one value and seeding again leaves the generator where that value is next.
    // The last check matches only if neither random() call consumed one.
    std::srand(7);
    int expected_next = std::rand();
    std::srand(7);
    EXPECT_EQ(random(5, 5), 5);
    EXPECT_EQ(random(INT_MIN, INT_MIN), INT_MIN);
    EXPECT_EQ(std::rand(), expected_next);
}

TEST(Random, SmallRangesFollowRandModWidth) {
    // The width is small, so the result is lo + rand() % width for the same rand() value.
    struct Case {
        int a, b, lo, width;
    };
    // Both bounds are included and may come in either order, so the width is the larger minus the
    // smaller plus 1. From -3 to 3 that is 7, and a rand() value of 25 gives -3 + 25 % 7 = 1.
    const std::vector<Case> cases = {{1, 10, 1, 10}, {10, 1, 1, 10}, {-3, 3, -3, 7}, {0, 1, 0, 2}};
    for (const auto& c : cases) {
        for (unsigned seed = 1; seed < 20; ++seed) {
            std::srand(seed);
            int r = std::rand();
            std::srand(seed);
            EXPECT_EQ(random(c.a, c.b), c.lo + r % c.width);
        }
    }
}

TEST(Random, EitherOrderCoversTheWholeRange) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = random(10, 1);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 10);
        seen.insert(v);
    }
    // Every value was already held to 1 through 10, so ten distinct ones mean that none was
    // missed, including both ends.
    EXPECT_EQ(seen.size(), 10u);
}

TEST(Random, WideRangesStayInsideAndReachTheUpperHalf) {
    struct Case {
        int lo, hi;
    };
    const std::vector<Case> cases = {
        {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {-1, INT_MAX}, {INT_MIN, 0}, {INT_MIN + 1, INT_MAX - 1}};
    for (const auto& c : cases) {
        int lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
        // Widening before the addition keeps the sum exact for any two ints. INT_MIN and INT_MAX
        // add up to -1, and the division truncates that to a midpoint of 0.
        long long mid = (static_cast<long long>(lo) + hi) / 2;
        int above_mid = 0;
        for (int i = 0; i < 400; ++i) {
            int v = random(c.lo, c.hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            if (v > mid) ++above_mid;
        }
        // One rand() alone would never get past lo + RAND_MAX, the middle of these ranges.
        EXPECT_GT(above_mid, 100);
        // An even spread puts about 200 of the 400 draws above the middle, with a standard
        // deviation near 10. Limits of 100 and 300 therefore tolerate any ordinary sequence but
        // reject a strong lean to either half.
        EXPECT_LT(above_mid, 300);
    }
}

TEST(Distance, SinglePrecision) {
    struct Case {
        int x1, y1, x2, y2;
        double expected;
    };
    // The expected values are floats widened to double and compared exactly. The root of 2 appears
    // as its nearest float, and the span of 4294967295 between the int limits rounds to
    // 4294967296.
    const std::vector<Case> cases = {
        {0, 0, 3, 4, 5.0},
        {3, 4, 0, 0, 5.0},
        {0, 0, 1, 1, 1.4142135381698608},
        {-5, -5, -5, -5, 0.0},
        {0, 0, 0, -7, 7.0},
        {INT_MIN, 0, INT_MAX, 0, 4294967296.0},  // not a wrapped difference of 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(double(distance(c.x1, c.y1, c.x2, c.y2)), c.expected) << c.x1 << "," << c.y1;
    }
}

TEST(Overlap, Rectangles) {
    struct Case {
        int x1, y1, w1, h1, x2, y2, w2, h2;
        bool expected;
    };
    // A rectangle covers x up to but not including x + w. Width 10 at 0 ends at 9, so a neighbour
    // at 9 overlaps and one at 10 does not. In the last case x + w exceeds INT_MAX, so the edge
    // needs a wider type.
    const std::vector<Case> cases = {
        {0, 0, 10, 10, 10, 0, 10, 10, false},  // right edge touches
        {0, 0, 10, 10, 9, 0, 10, 10, true},
        {0, 0, 10, 10, 0, 10, 10, 10, false},  // bottom edge touches
        {0, 0, 10, 10, 0, 9, 10, 10, true},
        {0, 0, 10, 10, 2, 2, 3, 3, true},  // contained
        {0, 0, 10, 10, -5, -5, 6, 6, true},
        {0, 0, 10, 10, -5, -5, 5, 5, false},  // corner touch
        {0, 0, 0, 0, 0, 0, 10, 10, false},    // empty rectangle
        {0, 0, 1, 1, 0, 0, 1, 1, true},
        {INT_MAX - 5, 0, 10, 10, INT_MAX - 1, 0, 1, 1, true},  // far right, no wrap
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rect_overlap(c.x1, c.y1, c.w1, c.h1, c.x2, c.y2, c.w2, c.h2), c.expected)
            << c.x2 << "," << c.y2;
        // Overlap must not depend on argument order; swapping also turns the contained case into a
        // containing one.
        EXPECT_EQ(rect_overlap(c.x2, c.y2, c.w2, c.h2, c.x1, c.y1, c.w1, c.h1), c.expected) << "swapped";
    }
}

TEST(Overlap, Circles) {
    struct Case {
        int cx1, cy1, r1, cx2, cy2, r2;
        bool expected;
    };
    // Touching counts here, unlike for rectangles. Offsets 7 and 8 give 49 + 64 = 113, over the
    // squared radius sum of 100, so they miss. In the last two cases the squares outgrow a signed
    // 64-bit integer.
    const std::vector<Case> cases = {
        {0, 0, 5, 10, 0, 5, true},  // touching
        {0, 0, 5, 11, 0, 5, false},
        {0, 0, 5, 6, 8, 5, true},  // 6-8-10 triangle: touching
        {0, 0, 5, 7, 8, 5, false},
        {0, 0, 0, 0, 0, 0, true},   // two points in the same place
        {0, 0, 10, 2, 2, 1, true},  // contained
        {INT_MIN, INT_MIN, 1, INT_MAX, INT_MAX, 1, false},
        {0, 0, INT_MAX, INT_MAX, INT_MAX, INT_MAX, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(circle_overlap(c.cx1, c.cy1, c.r1, c.cx2, c.cy2, c.r2), c.expected)
            << c.cx2 << "," << c.cy2;
        EXPECT_EQ(circle_overlap(c.cx2, c.cy2, c.r2, c.cx1, c.cy1, c.r1), c.expected) << "swapped";
    }
}

TEST(Overlap, PointInRect) {
    struct Case {
        int px, py, x, y, w, h;
        bool expected;
    };
    // The left and top edges are inside, the right and bottom ones outside: 9 is in a width of 10,
    // 10 is not.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, 10, 10, true},
        {9, 9, 0, 0, 10, 10, true},
        {10, 5, 0, 0, 10, 10, false},
        {5, 10, 0, 0, 10, 10, false},
        {-1, 0, 0, 0, 10, 10, false},
        {0, 0, 0, 0, 0, 0, false},
        {INT_MAX, 0, INT_MAX - 1, 0, 5, 1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(point_in_rect(c.px, c.py, c.x, c.y, c.w, c.h), c.expected) << c.px << "," << c.py;
    }
}

// ---- has_extension ---------------------------------------------------------------------------

struct ExtCase {
    const char* path;
    const char* ext;
    bool expected;
};

TEST(HasExtension, ComparesTextAfterLastDotIgnoringAsciiCase) {
    // The extension must match in full, and a dot in a directory name does not count. A null
    // argument or an empty extension gives false.
    const ExtCase cases[] = {
        {"song.mp3", "mp3", true},      {"SONG.MP3", "mp3", true},   {"song.OGG", "ogg", true},
        {"a.b.mid", "mid", true},       {"song.midi", "mid", false}, {"song.mid", "midi", false},
        {"song", "mp3", false},         {"song.", "mp3", false},     {"mp3", "mp3", false},
        {"song.mp3", "", false},        {nullptr, "mp3", false},     {"song.mp3", nullptr, false},
        {"dir.ogg/song", "ogg", false}, {".ogg", "ogg", true},
    };
    for (const ExtCase& c : cases) {
        EXPECT_EQ(has_extension(c.path, c.ext), c.expected)
            << (c.path ? c.path : "(null)") << " / " << (c.ext ? c.ext : "(null)");
    }
}

// A block over the ceiling fails while the cap lives; nested caps keep the lower ceiling and each
// gives back the one it found, and outside every cap nothing is refused.
TEST(AllocationCap, RefusesOverTheCeilingAndNestsLowestFirst) {
    constexpr size_t kMiB = size_t(1) << 20;
    // Each probe frees its block at once, so the checks measure the size of one request, not a
    // running total.
    auto allocates = [](size_t n) {
        void* block = SDL_malloc(n);
        SDL_free(block);
        return block != nullptr;
    };
    {
        SdlAllocationCap outer(8 * kMiB);
        EXPECT_TRUE(allocates(8 * kMiB));
        EXPECT_FALSE(allocates(8 * kMiB + 1));
        {
            SdlAllocationCap inner(kMiB);
            EXPECT_FALSE(allocates(2 * kMiB));
            SdlAllocationCap looser(64 * kMiB);  // cannot raise what an outer cap set
            EXPECT_FALSE(allocates(2 * kMiB));
            // Each element alone equals the 1 MiB ceiling; only count times size, 2 MiB, exceeds
            // it.
            void* zeroed = SDL_calloc(2, kMiB);
            EXPECT_EQ(zeroed, nullptr);
            SDL_free(zeroed);
        }
        // Both inner caps have been destroyed, in reverse order of declaration, so the 8 MiB
        // ceiling applies again.
        EXPECT_TRUE(allocates(2 * kMiB));
        EXPECT_FALSE(allocates(16 * kMiB));
    }
    EXPECT_TRUE(allocates(16 * kMiB));
}

}  // namespace
