// libFuzzer harness for TrueType drawing and measuring: any bytes as text (valid UTF-8 or not),
// any point size, position and clip. Besides sanitizer reports it checks that drawing never
// changes a pixel outside the clip, and that measuring answers no negative size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine.h"
#include "framebuffer.h"
#include "fuzz_input.h"

namespace {

constexpr int kW = 48, kH = 32;
const char* const kFonts[] = {"sans", "serif", "monospace", "Noto Sans CJK", ""};

struct Reader : FuzzInput {
    // Mostly near the frame, sometimes anything at all.
    int32_t coord() {
        const uint32_t v = u32();
        if ((v & 7) == 0) return int32_t(v);
        return int32_t((v >> 3) % 160) - 60;
    }
    // Mostly sizes that render quickly, sometimes huge or not positive.
    int32_t size() {
        const uint32_t v = u32();
        if ((v & 15) == 0) return int32_t(v);
        // Glyphs are rasterised whole, so sizes in the thousands cost seconds (a limit the README
        // documents); large sizes stay where one call takes a fraction of a second.
        if ((v & 15) == 1) return int32_t((v >> 4) % 1000);
        return int32_t((v >> 4) % 120);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Vandrel* engine = [] {
        auto* e = new Vandrel();
        attach_framebuffer(*e, kW, kH);
        return e;
    }();
    Reader in{{data, size}};
    Color background[kW * kH];
    for (int i = 0; i < kW * kH; ++i) background[i] = 0xFF000000u | uint32_t(i * 2654435761u);
    std::memcpy(engine->framebuffer.get(), background, sizeof background);
    engine->clear_clip();
    engine->set_clip(in.coord(), in.coord(), in.coord(), in.coord());
    const Rect clip = engine->clip;
    const char* font = kFonts[in.u32() % (sizeof kFonts / sizeof kFonts[0])];
    const int x = in.coord(), y = in.coord(), font_size = in.size();
    const Color color = in.u32();
    std::string text(reinterpret_cast<const char*>(in.p), in.n);
    text = text.c_str();  // scripts hand over C strings

    engine->draw_text_font(x, y, text.c_str(), color, font, font_size);
    for (int py = 0; py < kH; ++py) {
        for (int px = 0; px < kW; ++px) {
            const bool inside = px >= clip.x && px < clip.x + clip.w && py >= clip.y && py < clip.y + clip.h;
            const size_t i = size_t(py) * kW + size_t(px);
            if (!inside && engine->framebuffer[i] != background[i]) std::abort();
        }
    }
    if (engine->get_text_width_font(text.c_str(), font, font_size) < 0) std::abort();
    if (engine->get_text_height_font(text.c_str(), font, font_size) < 0) std::abort();
    return 0;
}
