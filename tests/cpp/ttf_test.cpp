// TrueType text: name resolution, the font cache, line layout and exact compositing.
#include "draw/ttf.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "draw/blend.h"
#include "engine.h"

namespace {

// These paths double as cache key prefixes in the tests below. kSans also leads both kSansGroup
// and kFallback, so where it is installed "Arial", an unknown name and a missing path all end at
// the same file.
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Expected at the end of every resolved list, whatever the name. The lists are compared element by
// element, so the order here has to match the order resolve_font_name gives.
const std::vector<std::string> kFallback = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
    "/usr/share/fonts/opentype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};
// These files appear in kFallback as well, and the expected lists keep the repeats: "Arial"
// resolves to 3 + 6 = 9 paths, with DejaVuSans.ttf both first and fourth.
const std::vector<std::string> kSansGroup = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
};
const std::vector<std::string> kSerifGroup = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
};
const std::vector<std::string> kMonoGroup = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
};
const std::vector<std::string> kCjkGroup = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.otf",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttf",
};

// Concatenates in order and drops no duplicates, because the resolved lists hold repeated paths
// too.
std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Starts from an empty list, so the result holds just what resolve_font_name gives for this one
// name, best candidate first.
std::vector<std::string> resolve(const char* name) {
    std::vector<std::string> list;
    resolve_font_name(name, list);
    return list;
}

// Existence is tested by opening for reading, so a file that is there but cannot be read counts as
// missing.
bool file_exists(const char* path) {
    SDL_RWops* rw = SDL_RWFromFile(path, "rb");
    if (rw) SDL_RWclose(rw);
    return rw != nullptr;
}

// A macro rather than a function because GTEST_SKIP returns from the function it is written in:
// inside a helper it would leave the helper and the test would run on.
#define REQUIRE_FONT(path) \
    if (!file_exists(path)) GTEST_SKIP() << path << " is not installed"

// Case, spaces and punctuation do not count when a name is matched, but the whole name has to
// match: "Comic Sans" contains "sans" and still gets the fallback alone.
TEST(ResolveFontName, AliasGroupsThenFallback) {
    struct Case {
        const char* name;
        std::vector<std::string> expected;
    };
    // The literal with the accented letter is split in two because a hex escape takes as many hex
    // digits as follow it: written in one piece, the "a" of "al" would become part of \xA9.
    const std::vector<Case> cases = {
        {"Arial", join({kSansGroup, kFallback})},
        {"ARIAL", join({kSansGroup, kFallback})},
        {"a-r-i-a-l", join({kSansGroup, kFallback})},
        {"arial", join({kSansGroup, kFallback})},
        {"DejaVu Sans", join({kSansGroup, kFallback})},
        {"default", join({kSansGroup, kFallback})},
        {"Times New Roman", join({kSerifGroup, kFallback})},
        {"serif", join({kSerifGroup, kFallback})},
        {"Courier New", join({kMonoGroup, kFallback})},
        {"monospace", join({kMonoGroup, kFallback})},
        {"Microsoft YaHei", join({kCjkGroup, kFallback})},
        {"Noto Sans CJK SC", join({kCjkGroup, kFallback})},
        {"Comic Sans", kFallback},
        {"ari\xC3\xA9"
         "al",
         join({kSansGroup, kFallback})},  // non-ASCII bytes are dropped
        {"", kFallback},
        {nullptr, kFallback},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve(c.name), c.expected) << (c.name ? c.name : "(null)");
}

// A slash, a backslash, a colon or a font extension in either case makes a name path-like. The
// extension has to match exactly after a dot, so "game.ttfx", "game." and a bare "ttf" are treated
// as plain names.
TEST(ResolveFontName, PathLikeNamesComeFirst) {
    struct Case {
        const char* name;
        bool path_first;
    };
    const std::vector<Case> cases = {
        {"fonts/my font.ttf", true},
        {"C:\\Windows\\Fonts\\arial.ttf", true},
        {"c:arial", true},
        {"/no/such/dir", true},
        {"game.TTF", true},
        {"game.ttc", true},
        {"game.otf", true},
        {"game.OTC", true},
        {"game.ttfx", false},
        {"game.", false},
        {"ttf", false},
        {"Arial.woff", false},
    };
    for (const auto& c : cases) {
        auto list = resolve(c.name);
        ASSERT_FALSE(list.empty());
        // Compared with the name as given: a path goes into the list unchanged, with its case and
        // separators, while normalising serves the alias lookup.
        EXPECT_EQ(list.front() == c.name, c.path_first) << c.name;
        EXPECT_EQ(std::vector<std::string>(list.end() - kFallback.size(), list.end()), kFallback) << c.name;
    }
    // A path whose normalised form is an alias word gets both.
    EXPECT_EQ(resolve("/Arial"), join({{"/Arial"}, kSansGroup, kFallback}));
    // The directory takes part in the normalised form: this name becomes "fontsserif", which is no
    // alias word, so the serif group is absent although the last component is "serif".
    EXPECT_EQ(resolve("/fonts/serif"), join({{"/fonts/serif"}, kFallback}));
}

// Each newline separates two lines, so n newlines give n + 1 lines and an empty text is one empty
// line. A CR goes when it is the last character of a line, before a newline or at the end of the
// text; one in the middle stays.
TEST(TextLines, SplittingRules) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {""}},         {"one", {"one"}},           {"a\nb", {"a", "b"}},     {"a\n", {"a", ""}},
        {"\nb", {"", "b"}}, {"a\r\nb\r", {"a", "b"}},   {"a\r\r\n", {"a\r", ""}},  // only one CR goes
        {"\r", {""}},       {"mid\rdle", {"mid\rdle"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        // The string is built from pointer and length, since a line handed to the callback need
        // not end in a NUL.
        for_each_text_line(c.text, [&](const char* s, size_t n) { got.emplace_back(s, n); });
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

// gtest builds a new fixture for each test, so font_cache starts empty and the tests can check
// exact sizes and indexes. open() is not called: looking up and measuring fonts has to work
// without a window.
class FontEngine : public ::testing::Test {
protected:
    Vandrel v;
};

// Entries are keyed by the file finally chosen plus the size, not by the name asked for. A path
// that does not exist is passed over for the next candidate, which is how "/no/such/font.ttf"
// reaches the DejaVu entry.
TEST_F(FontEngine, CacheSharesOneEntryPerFileAndSize) {
    REQUIRE_FONT(kSans);
    TTF_Font* a = v.get_font("Arial", 20);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(v.ttf_ready);
    EXPECT_EQ(v.get_font("sans", 20), a);
    EXPECT_EQ(v.get_font("", 20), a);
    EXPECT_EQ(v.get_font(nullptr, 20), a);
    EXPECT_EQ(v.get_font("Comic Sans", 20), a);
    EXPECT_EQ(v.get_font("/no/such/font.ttf", 20), a);
    // Six lookups under six different names have left one entry.
    ASSERT_EQ(v.font_cache.size(), 1u);
    EXPECT_EQ(v.font_cache[0].key, std::string(kSans) + "#20");
    TTF_Font* b = v.get_font("Arial", 21);
    EXPECT_NE(b, a);
    ASSERT_EQ(v.font_cache.size(), 2u);
    EXPECT_EQ(v.font_cache[1].key, std::string(kSans) + "#21");
}

// Past kMaxOpenFonts the font asked for least recently is closed, whatever order the fonts were
// opened in, so a size in steady use survives a sweep through many others.
TEST_F(FontEngine, OpenFontsAreBoundedLeastRecentlyUsedClosedFirst) {
    REQUIRE_FONT(kSans);
    auto cached_sizes = [&] {
        std::vector<std::string> keys;
        for (const OpenFont& entry : v.font_cache) keys.push_back(entry.key);
        return keys;
    };
    auto key = [](int size) { return std::string(kSans) + "#" + std::to_string(size); };
    // The steady size has to lie outside the sweep 1 to 3 * kMaxOpenFonts, or the sweep itself
    // would ask for it.
    TTF_Font* steady = v.get_font("sans", 100);
    ASSERT_NE(steady, nullptr);
    for (int size = 1; size <= 3 * int(kMaxOpenFonts); ++size) {
        ASSERT_NE(v.get_font("sans", size), nullptr);
        ASSERT_LE(v.font_cache.size(), kMaxOpenFonts);
        // This lookup is also what keeps the steady font open: it makes size 100 the latest used
        // after every new size, so the entry closed next is an older sweep size. An unchanged
        // pointer shows it was not closed and reopened.
        EXPECT_EQ(v.get_font("sans", 100), steady) << "after size " << size;
    }
    const std::vector<std::string> keys = cached_sizes();
    ASSERT_EQ(keys.size(), kMaxOpenFonts);
    // The steady size and the most recent kMaxOpenFonts - 1 sizes remain.
    EXPECT_NE(std::find(keys.begin(), keys.end(), key(100)), keys.end());
    // The loop covers the last kMaxOpenFonts - 1 sizes of the sweep. With a bound of 8, for
    // example, it runs from 24 - 8 + 2 = 18 to 24, which is 7 sizes, and the steady one makes 8.
    for (int size = 3 * int(kMaxOpenFonts) - int(kMaxOpenFonts) + 2; size <= 3 * int(kMaxOpenFonts); ++size)
        EXPECT_NE(std::find(keys.begin(), keys.end(), key(size)), keys.end()) << size;
    EXPECT_EQ(std::find(keys.begin(), keys.end(), key(1)), keys.end());
}

// SDL_ttf lays lines out in 32-bit 26.6 fixed point and answers nonsense past about 2^25 pixels
// (67,112,711 for a million W at 5000 points). Lines beyond 2^24 pixels measure as the sum of
// their advances, clamped to INT_MAX; shorter lines keep SDL_ttf's exact width.
TEST_F(FontEngine, LinesTooWideToLayOutMeasureAsTheirAdvances) {
    REQUIRE_FONT(kSans);
    struct Case {
        int repeat, size;
    };
    // The cases fall on both sides of 2^24 = 16,777,216. 200,000 letters pass it once the advance
    // is 84 pixels (16,800,000), and a million letters pass INT_MAX once the advance is 2,148. The
    // last two cases stay on the exact path.
    for (const Case c : {Case{1000000, 5000}, Case{200000, 100}, Case{5000, 100}, Case{3, 40}}) {
        TTF_Font* font = v.get_font("sans", c.size);
        ASSERT_NE(font, nullptr);
        int advance = 0;
        ASSERT_EQ(TTF_GlyphMetrics32(font, 'W', nullptr, nullptr, nullptr, nullptr, &advance), 0);
        const std::string text(size_t(c.repeat), 'W');
        // Multiplied in 64 bits because the product for the largest case does not fit an int; it
        // is clamped only when compared.
        const int64_t sum = int64_t(advance) * c.repeat;
        const int width = v.get_text_width_font(text.c_str(), "sans", c.size);
        if (sum > (int64_t(1) << 24)) {
            EXPECT_EQ(width, int(std::min<int64_t>(sum, INT_MAX))) << c.repeat << " at " << c.size;
        } else {
            int exact = 0;
            // Below the limit the reference is SDL_ttf's own measure, not the sum of advances,
            // since kerning and glyph overhang can make the two differ.
            ASSERT_EQ(TTF_SizeUTF8(font, text.c_str(), &exact, nullptr), 0);
            EXPECT_EQ(width, exact) << c.repeat << " at " << c.size;
        }
        // The widest line counts, whichever line it is.
        EXPECT_EQ(v.get_text_width_font(("ab\n" + text + "\nc").c_str(), "sans", c.size), width);
    }
}

TEST_F(FontEngine, NamedFilesAndGroups) {
    REQUIRE_FONT(kSerif);
    REQUIRE_FONT(kMono);
    ASSERT_NE(v.get_font("Times New Roman", 12), nullptr);
    ASSERT_NE(v.get_font("Courier New", 12), nullptr);
    ASSERT_NE(v.get_font(kSerif, 12), nullptr);  // same file by path: same entry
    ASSERT_EQ(v.font_cache.size(), 2u);
    // The serif font was asked for again after the mono one and is still at index 0: a hit does
    // not move its entry, so the position tells the order of opening, not of last use.
    EXPECT_EQ(v.font_cache[0].key, std::string(kSerif) + "#12");
    EXPECT_EQ(v.font_cache[1].key, std::string(kMono) + "#12");
}

// The test needs /etc/hostname to exist. A missing path would be passed over and the lookup would
// go on to the fallback fonts, giving a font instead of null.
TEST_F(FontEngine, NotAFontIsNotCached) {
    // An existing file that is no font is chosen (it exists) but does not open: none, not cached.
    EXPECT_EQ(v.get_font("/etc/hostname", 20), nullptr);
    // A size of zero or less gives no font even for a name that resolves, and leaves no entry
    // behind.
    EXPECT_EQ(v.get_font("Arial", 0), nullptr);
    EXPECT_EQ(v.get_font("Arial", -3), nullptr);
    EXPECT_TRUE(v.font_cache.empty());
}

TEST_F(FontEngine, MeasuringWithoutAWindow) {
    REQUIRE_FONT(kSans);
    TTF_Font* font = v.get_font("sans", 16);
    ASSERT_NE(font, nullptr);
    // The font height is the step from one line to the next, so the height of a text is its line
    // count times h, with empty lines counted in full.
    const int h = TTF_FontHeight(font);
    ASSERT_GT(h, 0);
    struct Case {
        const char* text;
        int lines;
    };
    for (const Case& c :
         std::vector<Case>{{"", 1}, {"x", 1}, {"a\nb", 2}, {"a\nb\n", 3}, {"\n\n", 3}, {"\r\r", 1}}) {
        EXPECT_EQ(v.get_text_height_font(c.text, "sans", 16), c.lines * h) << c.text;
    }
    // The expected widths come straight from SDL_ttf, with the line breaks and CRs already left
    // out.
    int wide = 0, narrow = 0;
    TTF_SizeUTF8(font, "WWWWWW", &wide, nullptr);
    TTF_SizeUTF8(font, "ii", &narrow, nullptr);
    ASSERT_GT(wide, narrow);
    // The newline at the end adds an empty line, which counts for the height but has width 0 and
    // cannot change the maximum.
    EXPECT_EQ(v.get_text_width_font("ii\nWWWWWW\n", "sans", 16), wide);
    EXPECT_EQ(v.get_text_width_font("WWWWWW\r\nii", "sans", 16), wide);
    EXPECT_EQ(v.get_text_width_font("ii\r", "sans", 16), narrow);
    EXPECT_EQ(v.get_text_width_font("", "sans", 16), 0);
    EXPECT_EQ(v.get_text_width_font("\n\n", "sans", 16), 0);
    EXPECT_EQ(v.get_text_width_font(nullptr, "sans", 16), 0);
    // Null text has no lines and so no height, unlike "", which is one empty line and h pixels
    // high.
    EXPECT_EQ(v.get_text_height_font(nullptr, "sans", 16), 0);
    EXPECT_EQ(v.get_text_width_font("x", "sans", 0), 0);
    EXPECT_EQ(v.get_text_height_font("x", "sans", 0), 0);
    // Drawing without a framebuffer is harmless.
    v.draw_text_font(0, 0, "hello", 0xFFFFFFFF, "sans", 16);
}

// Draws "Ag" by hand with SDL_ttf and the scalar rule, and holds draw_text_font to it pixel for
// pixel, clip included.
class FontDrawing : public ::testing::Test {
protected:
    // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests of this
    // fixture can use the font and the 80 x 60 frame without checking for them again.
    void SetUp() override {
        if (!file_exists(kSans)) GTEST_SKIP() << kSans << " is not installed";
        ASSERT_EQ(v.open(80, 60, "ttf"), 0);
    }
    // Gives every pixel its own opaque colour, so a glyph blended one pixel off shows up. Green is
    // x * 3 and blue is y * 4, which at (79, 59) makes 0xFF00EDEC. Both must stay within 255, so a
    // frame wider than 86 or higher than 64 would need other factors.
    void paint_background() {
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x)
                v.framebuffer[y * v.width + x] = 0xFF000000u | uint32_t(x * 3 << 8 | y * 4);
    }
    // Starts from what the framebuffer holds now, so call it after the background is painted and
    // before the text is drawn. It renders with "sans" at 20, and the draw it is compared with has
    // to use the same. The clip has to lie within the frame, because it is the only bound on the
    // index into out.
    std::vector<Color> expected_frame(const char* line, Color color, int x, int y, Rect clip) {
        std::vector<Color> out(v.framebuffer.get(), v.framebuffer.get() + v.width * v.height);
        TTF_Font* font = v.get_font("sans", 20);
        // Color is 0xAARRGGBB while SDL_Color lists r, g, b, a: 0x80FF8040 becomes {255, 128, 64,
        // 128}.
        SDL_Color c = {Uint8(color >> 16), Uint8(color >> 8), Uint8(color), Uint8(color >> 24)};
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, line, c);
        // Converting gives a second surface whose 32-bit pixels have the layout of Color. The
        // first one is still owned here and is freed on its own.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        for (int sy = 0; sy < argb->h; ++sy) {
            for (int sx = 0; sx < argb->w; ++sx) {
                int px = x + sx, py = y + sy;
                // The right and bottom edges are exclusive: a clip of {10, 8, 12, 9} lets through
                // x 10 to 21 and y 8 to 16.
                if (px < clip.x || py < clip.y || px >= clip.x + clip.w || py >= clip.y + clip.h) continue;
                // The pitch is in bytes and may be more than 4 * w, so the row is found on a byte
                // pointer before the cast to Color.
                Color p =
                    reinterpret_cast<Color*>(static_cast<uint8_t*>(argb->pixels) + sy * argb->pitch)[sx];
                Color& d = out[py * v.width + px];
                if ((p >> 24) != 0) d = blend_color(d, p);
            }
        }
        SDL_FreeSurface(argb);
        return out;
    }
    // Returns a copy, so a frame taken earlier can still be compared after the framebuffer is
    // painted again.
    std::vector<Color> frame() const {
        return std::vector<Color>(v.framebuffer.get(), v.framebuffer.get() + v.width * v.height);
    }
    Vandrel v;
};

TEST_F(FontDrawing, CompositesLikeTheScalarRuleInsideTheClip) {
    struct Case {
        Color color;
        int x, y;
        Rect clip;
    };
    // Between them the cases cut the text at the left and top edges, reach towards the right and
    // bottom ones, and use a clip smaller than the glyphs, with opaque and translucent colours.
    const std::vector<Case> cases = {
        {0xFFFFFFFF, 3, 2, {0, 0, 80, 60}},   {0x80FF8040, 3, 2, {0, 0, 80, 60}},
        {0xFFFF0000, -7, -5, {0, 0, 80, 60}}, {0xC000FF00, 60, 45, {0, 0, 80, 60}},
        {0xFFFFFFFF, 3, 2, {10, 8, 12, 9}},   {0x40FFFFFF, -4, 50, {0, 40, 30, 20}},
    };
    for (const auto& c : cases) {
        paint_background();
        v.set_clip(c.clip.x, c.clip.y, c.clip.w, c.clip.h);
        // The reference has to be made first: after draw_text_font the framebuffer would already
        // hold the text, and it would be blended twice.
        auto expected = expected_frame("Ag", c.color, c.x, c.y, c.clip);
        v.draw_text_font(c.x, c.y, "Ag", c.color, "sans", 20);
        EXPECT_EQ(frame(), expected) << std::hex << c.color << std::dec << " at " << c.x << "," << c.y;
    }
    v.clear_clip();
}

// Each call has its own reason to draw nothing: null text, a size that gives no font, zero alpha,
// a pen right of the 80-pixel frame, and a clip that starts outside the frame.
TEST_F(FontDrawing, NothingDrawnForNoTextZeroAlphaOrEmptyClip) {
    paint_background();
    const auto before = frame();
    v.draw_text_font(5, 5, nullptr, 0xFFFFFFFF, "sans", 20);
    v.draw_text_font(5, 5, "Ag", 0xFFFFFFFF, "sans", 0);
    v.draw_text_font(5, 5, "Ag", 0x00FFFFFF, "sans", 20);
    v.draw_text_font(500, 5, "Ag", 0xFFFFFFFF, "sans", 20);
    v.set_clip(200, 200, 5, 5);
    v.draw_text_font(5, 5, "Ag", 0xFFFFFFFF, "sans", 20);
    v.clear_clip();
    EXPECT_EQ(frame(), before);
}

// A point size far beyond any frame would make the renderer reserve a surface of gigabytes (2 GB
// at size 25000); it is refused instead and draws nothing, while a large but sane size still
// draws.
TEST_F(FontDrawing, AbsurdSizeIsRefusedWithoutReservingItsSurface) {
    paint_background();
    const auto before = frame();
    rusage start{};
    getrusage(RUSAGE_SELF, &start);
    v.draw_text_font(0, 0, "a", 0xFFFFFFFF, "sans", 25000);
    rusage end{};
    getrusage(RUSAGE_SELF, &end);
    EXPECT_EQ(frame(), before);
    // On Linux ru_maxrss is the peak of the whole process in kilobytes, so the limit is 256 MiB of
    // growth above any peak reached before the call.
    EXPECT_LT(end.ru_maxrss - start.ru_maxrss, 256 * 1024) << "peak memory grew by kilobytes";
    v.draw_text_font(-20, -20, "W", 0xFFFFFFFF, "sans", 200);
    EXPECT_NE(frame(), before);
}

// Lines that cannot reach the clip are measured, not rendered: measuring must give exactly the
// surface size rendering gives, and a text whose first lines lie above the clip or whose lines lie
// beside it must draw what rendering every line and clipping it draws.
TEST_F(FontDrawing, LinesOutsideTheClipAreSkippedWithoutMovingTheRest) {
    for (const char* name : {"sans", "serif", "mono"}) {
        for (int size : {7, 13, 20, 37, 90}) {
            // The font is looked up for each name and size instead of being kept, because a later
            // get_font may close a font that has gone unused.
            TTF_Font* font = v.get_font(name, size);
            ASSERT_NE(font, nullptr);
            for (const char* text :
                 {"Ag", "x", " ", "W\xC3\xA9y", "\xC3\x84\xC3\x96 gjpq|", "\xE4\xB8\xAD\xE6\x96\x87 1"}) {
                int w = -1, h = -1;
                // A skipped line still moves the pen, and by its measured size. If measuring and
                // rendering differed by a pixel, every line after a skipped one would shift.
                ASSERT_EQ(TTF_SizeUTF8(font, text, &w, &h), 0);
                SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(w, s->w) << name << " " << size << " '" << text << "'";
                EXPECT_EQ(h, s->h) << name << " " << size << " '" << text << "'";
                SDL_FreeSurface(s);
            }
        }
    }
    const char* text = "Top line\nSecond Wg\n\xC3\x84 third\nlast one";
    // The 48 combinations put the lines above, below, left and right of the clip as well as across
    // its edges, so both skipped and drawn lines occur.
    for (const Rect clip : {Rect{0, 0, 80, 60}, Rect{0, 30, 80, 20}, Rect{50, 0, 30, 60}}) {
        for (int y : {-60, -41, -20, 5}) {
            for (int x : {-200, -30, 2, 79}) {
                paint_background();
                v.set_clip(clip.x, clip.y, clip.w, clip.h);
                // The reference: every line rendered, composited at the pen, the pen moved by
                // the height of each rendered surface.
                std::vector<Color> want = frame();
                TTF_Font* font = v.get_font("sans", 20);
                int64_t pen = y;
                // These have to be the lines of text above, split by hand, so that the reference
                // does not depend on the splitting under test.
                for (const char* line : {"Top line", "Second Wg", "\xC3\x84 third", "last one"}) {
                    // The same colour as 0xC8FFC864 in the call below: alpha 200, red 255, green
                    // 200, blue 100.
                    SDL_Surface* s = TTF_RenderUTF8_Blended(font, line, SDL_Color{255, 200, 100, 200});
                    for (int sy = 0; sy < s->h; ++sy)
                        for (int sx = 0; sx < s->w; ++sx) {
                            const int64_t px = x + sx, py = pen + sy;
                            if (px < clip.x || py < clip.y || px >= clip.x + clip.w || py >= clip.y + clip.h)
                                continue;
                            // Read without converting, because TTF_RenderUTF8_Blended gives 32-bit
                            // ARGB surfaces, the layout of Color.
                            const Color p = reinterpret_cast<Color*>(static_cast<uint8_t*>(s->pixels) +
                                                                     sy * s->pitch)[sx];
                            Color& d = want[size_t(py) * v.width + size_t(px)];
                            if ((p >> 24) != 0) d = blend_color(d, p);
                        }
                    pen += s->h;
                    SDL_FreeSurface(s);
                }
                v.draw_text_font(x, y, text, 0xC8FFC864, "sans", 20);
                ASSERT_EQ(frame(), want) << "at " << x << "," << y << " clip " << clip.x << "," << clip.y;
            }
        }
    }
    v.clear_clip();
}

// A font closed to make room and opened again draws exactly what it drew before.
TEST_F(FontDrawing, ReopenedFontDrawsTheSamePixels) {
    paint_background();
    v.draw_text_font(3, 2, "Ag W\xC3\xA9", 0xC0FFC080, "sans", 20);
    const auto first = frame();
    // Opening twice as many other sizes as may stay open pushes size 20 out of the cache.
    for (int size = 30; size < 30 + 2 * int(kMaxOpenFonts); ++size) v.get_font("sans", size);
    // The key is checked rather than the pointer, since a newly opened font may get the address of
    // a closed one.
    for (const OpenFont& entry : v.font_cache) ASSERT_NE(entry.key, std::string(kSans) + "#20");
    paint_background();
    v.draw_text_font(3, 2, "Ag W\xC3\xA9", 0xC0FFC080, "sans", 20);
    EXPECT_EQ(frame(), first);
}

// A line too wide for SDL_ttf to lay out is not drawn; the lines after it keep their places.
TEST_F(FontDrawing, LineTooWideToLayOutIsSkipped) {
    // At 300,000 letters the line passes the 2^24 pixel limit as soon as the advance is 56 pixels
    // (16,800,000).
    const std::string wide(300000, 'W');
    TTF_Font* font = v.get_font("sans", 60);
    ASSERT_NE(font, nullptr);
    const int step = TTF_FontHeight(font);
    paint_background();
    // Starting one step above the frame puts the wide line at y = 0, where pixels drawn for it
    // would differ from the reference, and the last line at y = step.
    v.draw_text_font(2, -step, ("Ag\n" + wide + "\nAg").c_str(), 0xFFFFFFFF, "sans", 60);
    const auto drawn = frame();
    paint_background();
    // The reference has an empty line in place of the wide one. It draws nothing and moves the pen
    // by one line, which is what a skipped line must do.
    v.draw_text_font(2, -step, "Ag\n\nAg", 0xFFFFFFFF, "sans", 60);
    EXPECT_EQ(frame(), drawn);
}

TEST_F(FontDrawing, LineLayout) {
    TTF_Font* font = v.get_font("sans", 20);
    ASSERT_NE(font, nullptr);
    const int h = TTF_FontHeight(font);
    // An empty first line, a CR at a line end, and a printf call all land where a plain draw does.
    const std::vector<std::pair<std::function<void()>, std::function<void()>>> same = {
        {[&] { v.draw_text_font(2, 0, "\nAg", 0xFFFFFFFF, "sans", 20); },
         [&] { v.draw_text_font(2, h, "Ag", 0xFFFFFFFF, "sans", 20); }},
        {[&] { v.draw_text_font(2, 3, "Ag\r\nWi\r", 0xFFFFFFFF, "sans", 20); },
         [&] {
             v.draw_text_font(2, 3, "Ag", 0xFFFFFFFF, "sans", 20);
             // The second line is one font height below the first, and the CR that ends the text
             // is neither drawn nor measured.
             v.draw_text_font(2, 3 + h, "Wi", 0xFFFFFFFF, "sans", 20);
         }},
        {[&] { v.draw_printf_font(1, 2, 0xFF00FF00, "sans", 20, "Ag"); },
         [&] { v.draw_text_font(1, 2, "Ag", 0xFF00FF00, "sans", 20); }},
    };
    // Each pair holds two ways of drawing the same picture. The lambdas refer to v and h and run
    // here, each on a freshly cleared frame.
    for (const auto& [one, other] : same) {
        v.clear(0xFF000000);
        one();
        auto a = frame();
        v.clear(0xFF000000);
        other();
        EXPECT_EQ(a, frame());
        // Equality alone would also hold if neither call drew anything, so the frame must differ
        // from the cleared one.
        EXPECT_NE(a, std::vector<Color>(a.size(), 0xFF000000u));
    }
}

}  // namespace
