// TrueType text: font name resolution, the font cache, drawing and measuring.
//
// Fonts are looked up by fixed paths under /usr/share/fonts; the first candidate that exists is
// opened once per point size and stays open in font_cache until the engine goes or, with more
// than kMaxOpenFonts open, until it is the least recently used. What a name resolved to is kept in
// font_choices, and which candidate exists is looked at again every kFontRecheckMs. A line is
// rendered by SDL_ttf the first time it is drawn in a font and colour, kept in line_cache, and
// blended into the framebuffer inside ClipRect.
#include "draw/ttf.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <string_view>

#include "draw/blend.h"
#include "draw/line_cache.h"
#include "engine.h"
#include "util/sdl_alloc_cap.h"
#include "util/util.h"

namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
constexpr const char* kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
constexpr const char* kLiberationMono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
constexpr const char* kFreeSans = "/usr/share/fonts/truetype/freefont/FreeSans.ttf";
constexpr const char* kNotoSans = "/usr/share/fonts/opentype/noto/NotoSans-Regular.ttf";
constexpr const char* kNotoCjkTtc = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kNotoCjkOtf = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.otf";
constexpr const char* kWqyTtc = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
constexpr const char* kWqyTtf = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttf";

struct AliasGroup {
    std::vector<const char*> words;  // normalised names
    std::vector<const char*> paths;  // in order of preference
};

const std::vector<AliasGroup>& alias_groups() {
    static const std::vector<AliasGroup> groups = {
        {{"arial", "sans", "default", "dejavusans"}, {kDejaVuSans, kLiberationSans, kFreeSans}},
        {{"timesnewroman", "times", "serif"}, {kDejaVuSerif, kLiberationSerif}},
        {{"couriernew", "courier", "monospace"}, {kDejaVuMono, kLiberationMono}},
        {{"microsoftyahei", "simhei", "msgothic", "meiryo", "notosanscjk", "notosanscjksc"},
         {kNotoCjkTtc, kNotoCjkOtf, kWqyTtc, kWqyTtf}},
    };
    return groups;
}

const char* const kFallbackFonts[] = {kDejaVuSans, kDejaVuMono, kLiberationSans,
                                      kFreeSans,   kNotoSans,   kNotoCjkTtc};

// Lower-case ASCII letters and digits only, so "Times New Roman", "times-new-roman" and
// "TIMES_NEW_ROMAN" all become "timesnewroman".
std::string normalise_font_name(const char* name) {
    std::string out;
    for (const char* p = name; *p != '\0'; ++p) {
        char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += c;
        } else if (c >= 'A' && c <= 'Z') {
            out += char(c - 'A' + 'a');
        }
    }
    return out;
}

// SDL_ttf lays a line out in 32-bit 26.6 fixed point, which overflows near 2^25 pixels and then
// reports (and draws) nonsense. Lines whose advances add up to more than this are not handed to
// it: they measure as that sum (clamped to INT_MAX) and are not drawn. Half the overflow point
// leaves room for kerning, which can only shift a glyph by a fraction of its advance.
constexpr int64_t kMaxLayoutWidth = int64_t(1) << 24;

// One code point from UTF-8 at p (length bytes left), or U+FFFD for a malformed sequence, which is
// what SDL_ttf draws for one; *used receives the bytes taken (at least 1).
uint32_t next_code_point(const unsigned char* p, size_t length, size_t* used) {
    const unsigned char lead = p[0];
    size_t count = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (count == 0 || count > length) {
        *used = 1;
        return lead < 0x80 ? lead : 0xFFFD;
    }
    uint32_t cp = count == 1 ? lead : lead & (0x7F >> count);
    for (size_t k = 1; k < count; ++k) {
        if ((p[k] & 0xC0) != 0x80) {
            *used = k;
            return 0xFFFD;
        }
        cp = cp << 6 | (p[k] & 0x3F);
    }
    *used = count;
    return cp;
}

// The sum of the line's glyph advances in pixels, summed only until it reaches stop_at.
int64_t advance_sum(TTF_Font* font, const char* line, size_t length, int64_t stop_at) {
    const auto* p = reinterpret_cast<const unsigned char*>(line);
    int64_t sum = 0;
    for (size_t k = 0; k < length && sum < stop_at;) {
        size_t used = 1;
        const uint32_t cp = next_code_point(p + k, length - k, &used);
        k += used;
        int advance = 0;
        if (TTF_GlyphMetrics32(font, cp, nullptr, nullptr, nullptr, nullptr, &advance) == 0)
            sum += std::max(advance, 0);
    }
    return sum;
}

// The sum of the line's glyph advances in pixels, or kMaxLayoutWidth + 1 as soon as it exceeds
// kMaxLayoutWidth. Only lines long enough to come near the limit are summed at all: no glyph
// advances by more than 16 em.
int64_t layout_width_bound(TTF_Font* font, const char* line, size_t length, int font_size) {
    if (int64_t(length) * font_size * 16 <= kMaxLayoutWidth) return 0;
    return std::min(advance_sum(font, line, length, kMaxLayoutWidth + 1), kMaxLayoutWidth + 1);
}

// The exact width of a line SDL_ttf can lay out; for longer lines the sum of their advances,
// clamped to INT_MAX.
int line_width(TTF_Font* font, const char* line, size_t length, int font_size, std::string& scratch) {
    if (layout_width_bound(font, line, length, font_size) > kMaxLayoutWidth)
        return int(std::min<int64_t>(advance_sum(font, line, length, INT_MAX), INT_MAX));
    scratch.assign(line, length);
    int w = 0;
    return TTF_SizeUTF8(font, scratch.c_str(), &w, nullptr) == 0 ? w : 0;
}

int64_t milliseconds_now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A candidate counts when it is a regular file that opens for reading: a directory or a device
// would be chosen and then never open as a font.
bool font_file_usable(const char* path) {
    if (!is_regular_file(path)) return false;
    SDL_RWops* stream = SDL_RWFromFile(path, "rb");
    if (!stream) return false;
    SDL_RWclose(stream);
    return true;
}

// Keeps a copy of a rendered ARGB8888 line for the next draw of the same line.
void keep_line(vandrel::LineCache& cache, const vandrel::LineCache::Key& key, SDL_Surface* argb) {
    if (SDL_MUSTLOCK(argb) && SDL_LockSurface(argb) != 0) return;
    // An ARGB8888 pitch is a whole number of pixels.
    cache.insert(key, static_cast<const Color*>(argb->pixels), size_t(argb->pitch) / sizeof(Color), argb->w,
                 argb->h);
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
}

bool looks_like_font_path(const char* name) {
    if (std::strpbrk(name, "/:\\")) return true;
    for (const char* ext : {"ttf", "ttc", "otf", "otc"}) {
        if (has_extension(name, ext)) return true;
    }
    return false;
}

}  // namespace

void resolve_font_name(const char* name, std::vector<std::string>& list) {
    if (!name) name = "";
    if (*name != '\0' && looks_like_font_path(name)) list.emplace_back(name);
    const std::string word = normalise_font_name(name);
    for (const AliasGroup& group : alias_groups()) {
        bool match =
            std::any_of(group.words.begin(), group.words.end(), [&](const char* w) { return word == w; });
        if (match) {
            list.insert(list.end(), group.paths.begin(), group.paths.end());
            break;
        }
    }
    list.insert(list.end(), std::begin(kFallbackFonts), std::end(kFallbackFonts));
}

FontChoice& FontChoices::find_or_add(const char* name, int size) {
    if (!name) name = "";
    const std::string_view given(name);
    const Key key{
        given, size,
        std::hash<std::string_view>()(given) ^ size_t(uint64_t(uint32_t(size)) * 0x9E3779B97F4A7C15ull)};
    const auto found = index_.find(key);
    if (found != index_.end()) return *found->second;
    if (index_.size() >= kMaxFontChoices) index_.clear();
    auto choice = std::make_unique<FontChoice>();
    choice->name = given;
    choice->size = size;
    // Every list ends with the fallback fonts, so a name that matches nothing still finds one.
    resolve_font_name(*name != '\0' ? name : "default", choice->candidates);
    FontChoice& entry = *choice;
    index_.emplace(Key{entry.name, size, key.hash}, std::move(choice));
    return entry;
}

// Opens (or finds in the cache) the font for a name and size; null when the size is not positive,
// SDL_ttf cannot start, no candidate file exists, or the chosen file does not open as a font.
// Failures are not remembered, so a font installed later is picked up by the next call.
OpenFont* Vandrel::find_open_font(const char* font_name, int font_size) {
    if (font_size < 1) return nullptr;
    if (!ttf_ready) {
        if (TTF_Init() != 0) return nullptr;
        ttf_ready = true;
    }
    FontChoice& choice = font_choices.find_or_add(font_name, font_size);

    // Which candidate exists is what a name means, so the files are looked at again, but not on
    // every call: testing a file costs several system calls, more than blending a kept line. A
    // font installed or removed is noticed within kFontRecheckMs; a name that found no font
    // looks again on every call. The font stays open unless it was closed to make room.
    auto font_of_choice = [&]() -> OpenFont* {
        for (OpenFont& entry : font_cache) {
            if (entry.id == choice.font_id) {
                entry.last_use = ++font_uses;
                return &entry;
            }
        }
        return nullptr;
    };
    const int64_t now = milliseconds_now();
    if (choice.font_id != 0 && now - choice.checked_at < kFontRecheckMs) {
        if (OpenFont* entry = font_of_choice()) return entry;
    }
    size_t chosen = 0;
    while (chosen < choice.candidates.size() && !font_file_usable(choice.candidates[chosen].c_str()))
        ++chosen;
    if (chosen == choice.candidates.size()) return nullptr;
    if (chosen == choice.chosen) {
        if (OpenFont* entry = font_of_choice()) {
            choice.checked_at = now;
            return entry;
        }
    }
    const std::string& path = choice.candidates[chosen];
    std::string key = path + "#" + std::to_string(font_size);
    OpenFont* found = nullptr;
    for (OpenFont& entry : font_cache) {
        if (entry.key == key) {
            found = &entry;
            break;
        }
    }
    if (!found) {
        TTF_Font* font = TTF_OpenFont(path.c_str(), font_size);
        if (!font) return nullptr;
        if (font_cache.size() >= kMaxOpenFonts) {
            auto oldest = std::min_element(
                font_cache.begin(), font_cache.end(),
                [](const OpenFont& a, const OpenFont& b) { return a.last_use < b.last_use; });
            line_cache.drop_font(oldest->id);
            TTF_CloseFont(oldest->font);
            font_cache.erase(oldest);
        }
        font_cache.push_back(OpenFont{std::move(key), font, 0, ++font_opens});
        found = &font_cache.back();
    }
    found->last_use = ++font_uses;
    choice.chosen = chosen;
    choice.font_id = found->id;
    choice.checked_at = now;
    return found;
}

TTF_Font* Vandrel::get_font(const char* font_name, int font_size) {
    const OpenFont* entry = find_open_font(font_name, font_size);
    return entry ? entry->font : nullptr;
}

// Puts an ARGB8888 surface with its top-left corner at (x, y). Clips to ClipRect and blends each
// pixel by its own alpha.
void Vandrel::blend_argb_surface(SDL_Surface* surface, int64_t x, int64_t y) {
    const vandrel::Canvas target = canvas();
    if (!target.ready() || surface->w <= 0 || surface->h <= 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    // An ARGB8888 pitch is a whole number of pixels.
    target.blend_image(static_cast<const Color*>(surface->pixels), size_t(surface->pitch) / sizeof(Color),
                       surface->w, surface->h, x, y);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

// Draws text line by line from (x, y), the top-left corner of the first line. Clips to ClipRect
// and blends. Lines advance by the font height until a line is drawn, then by the height of the
// last drawn line's surface. Rendered lines are kept in line_cache (at most
// vandrel::kLineCacheBytes), so a line drawn again in the same font and colour is only blended.
void Vandrel::draw_text_font(int x, int y, const char* text, Color color, const char* font_name,
                             int font_size) {
    if (!text || font_size < 1) return;
    const OpenFont* open_font = find_open_font(font_name, font_size);
    if (!open_font) return;
    TTF_Font* font = open_font->font;
    const vandrel::Canvas target = canvas();
    if (!target.ready()) return;  // nothing could show
    const vandrel::Box clip_box = target.clip;
    // SDL_ttf renders a colour of alpha 0 as if it were opaque; transparent text must stay
    // invisible like every other drawing with alpha 0.
    if ((color >> 24) == 0) return;
    int line_step = TTF_FontHeight(font);
    if (line_step <= 0) line_step = font_size;
    const SDL_Color render_color = {Uint8(color >> 16), Uint8(color >> 8), Uint8(color), Uint8(color >> 24)};

    int64_t pen_y = y;
    std::string line_text;
    bool below_clip = false;
    for_each_text_line(text, [&](const char* line, size_t length) {
        // The pen only moves down, so once a line starts below the clip every later one does too.
        if (below_clip || pen_y >= clip_box.y1) {
            below_clip = true;
            return;
        }
        const vandrel::LineCache::Key key(open_font->id, color, std::string_view(line, length));
        if (length > 0) {
            if (const vandrel::RenderedLine* kept = line_cache.find(key)) {
                target.blend_image(kept->pixels.get(), size_t(kept->width), kept->width, kept->height, x,
                                   pen_y);
                line_step = kept->height;
                pen_y += line_step;
                return;
            }
        }
        // A line SDL_ttf cannot lay out is not drawn; the pen moves on by the line step.
        if (length > 0 && layout_width_bound(font, line, length, font_size) > kMaxLayoutWidth) {
            pen_y += line_step;
            return;
        }
        if (length > 0) {
            line_text.assign(line, length);
            // Measuring gives the size the rendered surface will have without rasterising: a line
            // that cannot reach the clip only moves the pen, by that height, as drawing it would.
            int w = 0, h = 0;
            if (TTF_SizeUTF8(font, line_text.c_str(), &w, &h) == 0 &&
                (pen_y + h <= clip_box.y0 || x >= clip_box.x1 || int64_t(x) + w <= clip_box.x0)) {
                if (h > 0) line_step = h;
                pen_y += line_step;
                return;
            }
            SDL_Surface* rendered = nullptr;
            {
                // The point size is the script's: an absurd one must fail, not reserve gigabytes.
                SdlAllocationCap cap;
                rendered = TTF_RenderUTF8_Blended(font, line_text.c_str(), render_color);
            }
            if (rendered) {
                SDL_Surface* argb = rendered;
                // SDL_ttf already renders ARGB8888; converting would only copy the pixels.
                if (rendered->format->format != SDL_PIXELFORMAT_ARGB8888) {
                    argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
                    SDL_FreeSurface(rendered);
                }
                if (argb) {
                    keep_line(line_cache, key, argb);
                    blend_argb_surface(argb, x, pen_y);
                    if (argb->h > 0) line_step = argb->h;
                    SDL_FreeSurface(argb);
                }
            }
        }
        pen_y += line_step;
    });
}

// The widest line in pixels; 0 without text or font. Lines beyond kMaxLayoutWidth measure as the
// sum of their advances, clamped to INT_MAX.
int Vandrel::get_text_width_font(const char* text, const char* font_name, int font_size) {
    if (!text || font_size < 1) return 0;
    TTF_Font* font = get_font(font_name, font_size);
    if (!font) return 0;
    int widest = 0;
    std::string line_text;
    for_each_text_line(text, [&](const char* line, size_t length) {
        if (length > 0) widest = std::max(widest, line_width(font, line, length, font_size, line_text));
    });
    return widest;
}

// Lines times the font height; every LF starts a line, a trailing one included.
int Vandrel::get_text_height_font(const char* text, const char* font_name, int font_size) {
    if (!text || font_size < 1) return 0;
    TTF_Font* font = get_font(font_name, font_size);
    if (!font) return 0;
    int line_height = TTF_FontHeight(font);
    if (line_height <= 0) line_height = font_size;
    int64_t lines = 1;
    for (const char* p = text; *p != '\0'; ++p) lines += (*p == '\n');
    return int(std::min<int64_t>(lines * line_height, INT_MAX));
}

void Vandrel::draw_printf_font(int x, int y, Color color, const char* font_name, int font_size,
                               const char* text) {
    draw_text_font(x, y, text, color, font_name, font_size);
}
