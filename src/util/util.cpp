// Random numbers, distances and overlap tests.
//
// Sums and differences are formed in 64 bits: for every input where 32-bit arithmetic would not
// overflow the results are the same, and extreme coordinates still give the true answer instead
// of a wrapped one.
#include "util/util.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

int random(int min_val, int max_val) {
    if (min_val == max_val) return min_val;
    int64_t lo = min_val < max_val ? min_val : max_val;
    int64_t hi = min_val < max_val ? max_val : min_val;
    // Up to 2^32 for the full int range, which a 32-bit width would turn into a zero divisor.
    uint64_t width = uint64_t(hi - lo) + 1;
    uint64_t r = uint64_t(std::rand());
    // One rand() covers RAND_MAX + 1 values; wider ranges take a second draw so that every value
    // of the range can come up.
    if (width > uint64_t(RAND_MAX) + 1) r = (r << 31) ^ uint64_t(std::rand());
    return int(lo + int64_t(r % width));
}

float distance(int x1, int y1, int x2, int y2) {
    float dx = float(int64_t(x1) - x2);
    float dy = float(int64_t(y1) - y2);
    return std::sqrt(dx * dx + dy * dy);
}

bool rect_overlap(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2) {
    return x1 < int64_t(x2) + w2 && x2 < int64_t(x1) + w1 && y1 < int64_t(y2) + h2 && y2 < int64_t(y1) + h1;
}

bool circle_overlap(int cx1, int cy1, int r1, int cx2, int cy2, int r2) {
    // Each term fits 64 bits unsigned; their sum may not, so compare in 128 bits.
    int64_t dx = int64_t(cx1) - cx2, dy = int64_t(cy1) - cy2, s = int64_t(r1) + r2;
    using u128 = unsigned __int128;
    u128 d2 = u128(uint64_t(dx < 0 ? -dx : dx)) * uint64_t(dx < 0 ? -dx : dx) +
              u128(uint64_t(dy < 0 ? -dy : dy)) * uint64_t(dy < 0 ? -dy : dy);
    u128 s2 = u128(uint64_t(s < 0 ? -s : s)) * uint64_t(s < 0 ? -s : s);
    return s2 >= d2;
}

bool point_in_rect(int px, int py, int x, int y, int w, int h) {
    return x <= px && px < int64_t(x) + w && y <= py && py < int64_t(y) + h;
}

bool has_extension(const char* path, const char* ext) {
    if (!path || !ext || ext[0] == '\0') return false;
    const char* dot = std::strrchr(path, '.');
    if (!dot || dot[1] == '\0') return false;
    const char* a = dot + 1;
    const char* b = ext;
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return *a == '\0' && *b == '\0';
}

bool is_regular_file(const char* path) {
    struct stat info;
    return path && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}
