// Drawing calls with arbitrary 32-bit arguments, colours and clips. Besides memory and overflow
// errors (the harness runs under AddressSanitizer and UndefinedBehaviorSanitizer), it checks two
// properties: no call ever changes a pixel outside the clip, and every call except the line-based
// ones leaves inside the clip exactly what the same call draws without a clip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine.h"
#include "framebuffer.h"
#include "fuzz_input.h"

namespace {

constexpr int kW = 37, kH = 23;

struct Reader : FuzzInput {
    // Mostly small coordinates near the frame, sometimes anything at all.
    int32_t coord() {
        uint32_t v = u32();
        if (v & 1) return int32_t(v);
        return int32_t((v >> 1) % 120) - 40;
    }
};

void setup(Vandrel& e, const Color* background) {
    attach_framebuffer(e, kW, kH);
    std::memcpy(e.framebuffer.get(), background, sizeof(Color) * kW * kH);
}

// Radii and sizes reach the whole int32 range: a call that is slow for some argument is a finding
// (the runs set -timeout), not something to steer around.
void draw(Vandrel& e, int op, const int32_t* a, Color color, const std::string& text) {
    switch (op) {
        case 0:
            e.fill_rect(a[0], a[1], a[2], a[3], color);
            break;
        case 1:
            e.draw_rect(a[0], a[1], a[2], a[3], color);
            break;
        case 2:
            e.fill_circle(a[0], a[1], a[2], color);
            break;
        case 3:
            e.draw_circle(a[0], a[1], a[2], color);
            break;
        case 4:
            e.fill_ellipse(a[0], a[1], a[2], a[3], color);
            break;
        case 5:
            // The outline walks rx + ry steps whose rounding depends on every earlier one (a limit
            // the README documents), so its radii stay where a walk takes milliseconds.
            e.draw_ellipse(a[0], a[1], a[2] % (1 << 20), a[3] % (1 << 20), color);
            break;
        case 6:
            e.fill_triangle(a[0], a[1], a[2], a[3], a[4], a[5], color);
            break;
        case 7:
            e.fill_span(a[0], a[2], a[1], color);
            break;
        case 8:
            e.set_pixel(a[0], a[1], color);
            break;
        case 9:
            e.clear(color);
            break;
        case 10:
            e.draw_text(a[0], a[1], text.c_str(), color);
            break;
        case 11:
            e.draw_text_scale(a[0], a[1], text.c_str(), color, a[2] % 1100, a[3] % 1100);
            break;
        // Lines move their end points when clipped: only the outside-the-clip property holds.
        case 12:
            e.draw_line(a[0], a[1], a[2], a[3], color);
            break;
        case 13:
            e.draw_triangle(a[0], a[1], a[2], a[3], a[4], a[5], color);
            break;
        case 14:
            e.draw_ellipse(a[0], a[1], 0, a[3] % (1 << 20), color);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{{data, size}};
    Color background[kW * kH];
    for (int i = 0; i < kW * kH; ++i) background[i] = 0xFF000000u | uint32_t(i * 2654435761u);
    Vandrel whole, clipped;
    setup(whole, background);
    setup(clipped, background);
    clipped.set_clip(in.coord(), in.coord(), in.coord(), in.coord());
    const Rect c = clipped.clip;
    while (in.n > 0) {
        const int op = int(in.u32() % 15);
        int32_t a[6];
        for (int32_t& v : a) v = in.coord();
        const Color color = in.u32();
        std::string text;
        for (size_t len = in.u32() % 12; len > 0 && in.n > 0; --len, ++in.p, --in.n)
            if (*in.p) text.push_back(char(*in.p));
        draw(whole, op, a, color, text);
        draw(clipped, op, a, color, text);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const size_t i = size_t(y) * kW + x;
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                if (!inside && clipped.framebuffer[i] != background[i]) __builtin_trap();
                if (inside && op < 12 && clipped.framebuffer[i] != whole.framebuffer[i]) __builtin_trap();
            }
        // The next call starts from the same picture in both frames.
        std::memcpy(background, whole.framebuffer.get(), sizeof background);
        std::memcpy(clipped.framebuffer.get(), whole.framebuffer.get(), sizeof background);
    }
    return 0;
}
