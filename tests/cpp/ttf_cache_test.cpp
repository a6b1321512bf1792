// TrueType line cache and font-name lookup: a line drawn from the cache is exactly the line
// rendered anew, whatever was evicted, and no kept pixels outlive the font they came from.
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "counting_new.h"
#include "draw/line_cache.h"
#include "draw/ttf.h"
#include "engine.h"
#include "framebuffer.h"

namespace {

using vandrel::LineCache;

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

bool file_exists(const char* path) {
    SDL_RWops* rw = SDL_RWFromFile(path, "rb");
    if (rw) SDL_RWclose(rw);
    return rw != nullptr;
}

bool copy_file(const char* from, const std::string& to) {
    std::FILE* in = std::fopen(from, "rb");
    if (!in) return false;
    // A new file, not the old one overwritten: an open font keeps reading the file it opened.
    std::remove(to.c_str());
    std::FILE* out = std::fopen(to.c_str(), "wb");
    bool ok = out != nullptr;
    char buffer[1 << 16];
    size_t n = 0;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, n, out) == n;
    std::fclose(in);
    if (out) ok = std::fclose(out) == 0 && ok;
    return ok;
}

// ---- The cache on its own --------------------------------------------------------------------

std::vector<Color> block(int w, int h, Color seed) {
    std::vector<Color> out(size_t(w) * size_t(h));
    for (size_t i = 0; i < out.size(); ++i) out[i] = seed + Color(i) * 2654435761u;
    return out;
}

// What one w x h line of text t counts for, found by keeping it alone.
size_t cost_of(int w, int h, const std::string& text) {
    LineCache cache;
    const auto pixels = block(w, h, 1);
    cache.insert(LineCache::Key(1, 0xFFFFFFFF, text), pixels.data(), size_t(w), w, h);
    return cache.bytes();
}

TEST(LineCache, KeepsPixelsRowByRowWhateverTheStride) {
    struct Case {
        int w, h;
        size_t stride;
    };
    for (const Case c : {Case{1, 1, 1}, Case{5, 3, 5}, Case{5, 3, 8}, Case{17, 9, 20}}) {
        const auto source = block(int(c.stride), c.h, 7);
        LineCache cache;
        const LineCache::Key key(3, 0x80FF0000, "Ag");
        const vandrel::RenderedLine* kept = cache.insert(key, source.data(), c.stride, c.w, c.h);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(cache.find(key), kept);
        ASSERT_EQ(kept->width, c.w);
        ASSERT_EQ(kept->height, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(kept->pixels[size_t(y) * size_t(c.w) + size_t(x)],
                          source[size_t(y) * c.stride + size_t(x)])
                    << c.w << "x" << c.h << " stride " << c.stride << " at " << x << "," << y;
    }
}

TEST(LineCache, KeyTellsFontColourAndTextApart) {
    LineCache cache;
    const auto pixels = block(4, 2, 9);
    // Texts with a shared prefix and an embedded NUL stay apart: the length is part of the text.
    const std::string with_nul("Ag\0x", 4);
    const std::vector<LineCache::Key> keys = {
        {1, 0xFFFFFFFF, "Ag"}, {2, 0xFFFFFFFF, "Ag"}, {1, 0xFEFFFFFF, "Ag"},
        {1, 0xFFFFFFFF, "A"},  {1, 0xFFFFFFFF, ""},   {1, 0xFFFFFFFF, with_nul},
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(cache.find(keys[i]), nullptr) << i;
        ASSERT_NE(cache.insert(keys[i], pixels.data(), 4, 4, 2 - int(i % 2)), nullptr) << i;
    }
    EXPECT_EQ(cache.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const vandrel::RenderedLine* kept = cache.find(keys[i]);
        ASSERT_NE(kept, nullptr) << i;
        EXPECT_EQ(kept->height, 2 - int(i % 2)) << i;
    }
}

TEST(LineCache, LeastRecentlyUsedGoFirstAndTheBoundHolds) {
    const size_t one = cost_of(6, 4, "line 0");
    LineCache cache(3 * one);
    const auto pixels = block(6, 4, 5);
    // Keys view their text, so the strings outlive the calls.
    std::vector<std::string> texts;
    for (int i = 0; i < 4; ++i) texts.push_back("line " + std::to_string(i));
    auto key_of = [&](int i) { return LineCache::Key(1, 0xFFFFFFFF, texts[size_t(i)]); };
    for (int i = 0; i < 3; ++i) ASSERT_NE(cache.insert(key_of(i), pixels.data(), 6, 6, 4), nullptr);
    EXPECT_EQ(cache.bytes(), 3 * one);
    ASSERT_NE(cache.find(key_of(0)), nullptr);  // 1 is now the least recently used
    ASSERT_NE(cache.insert(key_of(3), pixels.data(), 6, 6, 4), nullptr);
    EXPECT_LE(cache.bytes(), cache.capacity());
    EXPECT_EQ(cache.find(key_of(1)), nullptr);
    for (int i : {0, 2, 3}) EXPECT_NE(cache.find(key_of(i)), nullptr) << i;

    // A smaller bound drops the oldest until the rest fit; a line alone above it is not kept.
    cache.set_capacity(one);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_NE(cache.find(key_of(3)), nullptr);
    const auto big = block(7, 4, 5);
    EXPECT_EQ(cache.insert(key_of(1), big.data(), 7, 7, 4), nullptr);
    EXPECT_LE(cache.bytes(), cache.capacity());
    EXPECT_EQ(cache.find(key_of(1)), nullptr);
    EXPECT_NE(cache.find(key_of(3)), nullptr);  // refusing a line drops nothing

    cache.set_capacity(10 * one);
    for (int i = 0; i < 3; ++i)
        cache.insert(LineCache::Key(i == 1 ? 2 : 1, 0xFFFFFFFF, texts[size_t(i)]), pixels.data(), 6, 6, 4);
    cache.drop_font(1);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_NE(cache.find(LineCache::Key(2, 0xFFFFFFFF, texts[1])), nullptr);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
}

// ---- Drawing through the cache ---------------------------------------------------------------

class CachedDrawing : public ::testing::Test {
protected:
    static constexpr int kW = 160, kH = 140;
    void SetUp() override {
        if (!file_exists(kSans)) GTEST_SKIP() << kSans << " is not installed";
        attach_framebuffer(v, kW, kH);
    }
    void paint_background() {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                v.framebuffer[y * kW + x] = 0xFF000000u | uint32_t(x * 5 << 8 | y * 3);
    }
    std::vector<Color> frame() const {
        return std::vector<Color>(v.framebuffer.get(), v.framebuffer.get() + kW * kH);
    }
    // Draws on a fresh background and returns the frame.
    std::vector<Color> draw(int x, int y, const char* text, Color color, const char* font, int size) {
        paint_background();
        v.draw_text_font(x, y, text, color, font, size);
        return frame();
    }
    // The same drawing with nothing kept: every line rendered anew.
    std::vector<Color> draw_uncached(int x, int y, const char* text, Color color, const char* font,
                                     int size) {
        const size_t capacity = v.line_cache.capacity();
        v.line_cache.set_capacity(0);
        auto out = draw(x, y, text, color, font, size);
        EXPECT_EQ(v.line_cache.size(), 0u);
        v.line_cache.set_capacity(capacity);
        return out;
    }
    Vandrel v;
};

const std::string kLong =
    "The quick brown fox jumps over the lazy dog 0123456789 while \xC3\xA9t\xC3\xA9 and "
    "\xC3\x84pfel wait, again and again: the quick brown fox jumps over the lazy dog.";

TEST_F(CachedDrawing, FirstDrawAndHitsGiveThePixelsOfRenderingAnew) {
    const std::vector<std::string> texts = {
        "Score 0012345",
        "W\xC3\xA9 \xC3\x84\xC3\x96 \xC3\xB1 gjpq|",  // accents and descenders
        "",
        " ",
        kLong,
        "two\nlines",
        "\nafter an empty line\r\n\xC3\x84",
    };
    const std::vector<int> sizes = {9, 20, 37};
    const std::vector<Color> colors = {0xFFFFFFFF, 0xFF20C040, 0x80FF8040, 0x01FFFFFF, 0xFE102030};
    struct Place {
        int x, y;
    };
    const std::vector<Place> places = {{3, 2}, {-2, -6}, {100, 40}};
    for (const std::string& text : texts) {
        size_t lines_with_text = 0;
        for_each_text_line(text.c_str(), [&](const char*, size_t n) { lines_with_text += n > 0; });
        for (int size : sizes) {
            for (Color color : colors) {
                const Place at = places[(text.size() + size_t(size) + color) % places.size()];
                const auto want = draw_uncached(at.x, at.y, text.c_str(), color, "sans", size);
                v.line_cache.clear();
                EXPECT_EQ(draw(at.x, at.y, text.c_str(), color, "sans", size), want)
                    << "first draw of '" << text << "' at " << size << " colour " << std::hex << color;
                // Lines that reach the frame are kept, and every line of every case does.
                EXPECT_EQ(v.line_cache.size(), lines_with_text) << "'" << text << "' at " << size;
                EXPECT_EQ(draw(at.x, at.y, text.c_str(), color, "sans", size), want)
                    << "hit for '" << text << "' at " << size << " colour " << std::hex << color;
                // A kept line drawn elsewhere and clipped differently is still the rendered one.
                EXPECT_EQ(draw(at.x + 7, at.y - 5, text.c_str(), color, "sans", size),
                          draw_uncached(at.x + 7, at.y - 5, text.c_str(), color, "sans", size))
                    << "moved '" << text << "' at " << size;
            }
        }
    }
}

TEST_F(CachedDrawing, EvictionKeepsThePixelsAndTheBound) {
    std::vector<std::string> lines;
    for (int i = 0; i < 12; ++i)
        lines.push_back("Menu item " + std::to_string(i * 7919) + (i % 2 ? " \xC3\xA9" : ""));
    std::vector<std::vector<Color>> want;
    for (size_t i = 0; i < lines.size(); ++i)
        want.push_back(draw_uncached(2, int(i % 5) * 12 - 4, lines[i].c_str(), 0xC0FFE0A0, "sans", 18));

    // Room for about three of these lines.
    v.line_cache.clear();
    draw(2, 0, lines[0].c_str(), 0xC0FFE0A0, "sans", 18);
    const size_t one = v.line_cache.bytes();
    ASSERT_GT(one, 0u);
    v.line_cache.set_capacity(3 * one + one / 2);
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < lines.size(); ++i) {
            // Forwards, backwards, then every third: hits and evictions in every order.
            const size_t k = round == 0 ? i : round == 1 ? lines.size() - 1 - i : (i * 3) % lines.size();
            EXPECT_EQ(draw(2, int(k % 5) * 12 - 4, lines[k].c_str(), 0xC0FFE0A0, "sans", 18), want[k])
                << "round " << round << " line " << k;
            ASSERT_LE(v.line_cache.bytes(), v.line_cache.capacity());
            ASSERT_LE(v.line_cache.size(), 4u);
            ASSERT_GE(v.line_cache.size(), 1u);
        }
    }
    // A bound below one line: drawn, never kept.
    v.line_cache.set_capacity(one / 2);
    EXPECT_EQ(v.line_cache.size(), 0u);
    EXPECT_EQ(draw(2, -4, lines[0].c_str(), 0xC0FFE0A0, "sans", 18), want[0]);
    EXPECT_EQ(v.line_cache.size(), 0u);
    EXPECT_EQ(v.line_cache.bytes(), 0u);
}

// The font file behind a path is replaced while its font is closed to make room: the font opened
// again reads the new file, and the lines kept from the old one must not come back.
TEST_F(CachedDrawing, FontReopenedFromAnotherFileNeverMeetsOldLines) {
    if (!file_exists(kSerif)) GTEST_SKIP() << kSerif << " is not installed";
    char folder[] = "/tmp/vandrel_ttf_cache_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/game.ttf";
    ASSERT_TRUE(copy_file(kSerif, path));

    const auto serif = draw_uncached(3, 2, "Ag Wy", 0xFFFFFFFF, kSerif, 30);
    const auto sans = draw_uncached(3, 2, "Ag Wy", 0xFFFFFFFF, kSans, 30);
    ASSERT_NE(serif, sans);
    v.line_cache.clear();
    EXPECT_EQ(draw(3, 2, "Ag Wy", 0xFFFFFFFF, path.c_str(), 30), serif);
    EXPECT_EQ(v.line_cache.size(), 1u);

    ASSERT_TRUE(copy_file(kSans, path));
    for (int size = 40; size < 40 + int(kMaxOpenFonts); ++size) ASSERT_NE(v.get_font("sans", size), nullptr);
    EXPECT_EQ(v.line_cache.size(), 0u) << "lines of a closed font are dropped with it";
    EXPECT_EQ(draw(3, 2, "Ag Wy", 0xFFFFFFFF, path.c_str(), 30), sans);
    EXPECT_EQ(draw(3, 2, "Ag Wy", 0xFFFFFFFF, path.c_str(), 30), sans);

    std::remove(path.c_str());
    rmdir(folder);
}

// A path that does not exist yet means the fallback font; once the file appears the name means
// it, within the recheck interval, and draws its pixels rather than the fallback's kept lines.
TEST_F(CachedDrawing, NameThatComesToMeanAnotherFileDrawsThatFile) {
    if (!file_exists(kSerif)) GTEST_SKIP() << kSerif << " is not installed";
    char folder[] = "/tmp/vandrel_ttf_cache_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/later.ttf";

    const auto serif = draw_uncached(3, 2, "Ag Wy", 0xFFFFFFFF, kSerif, 30);
    const auto sans = draw_uncached(3, 2, "Ag Wy", 0xFFFFFFFF, kSans, 30);
    EXPECT_EQ(draw(3, 2, "Ag Wy", 0xFFFFFFFF, path.c_str(), 30), sans);
    EXPECT_EQ(draw(3, 2, "Ag Wy", 0xFFFFFFFF, path.c_str(), 30), sans);

    ASSERT_TRUE(copy_file(kSerif, path));
    std::this_thread::sleep_for(std::chrono::milliseconds(kFontRecheckMs + 20));
    EXPECT_EQ(draw(3, 2, "Ag Wy", 0xFFFFFFFF, path.c_str(), 30), serif);
    EXPECT_EQ(draw(3, 2, "Ag Wy", 0xFFFFFFFF, path.c_str(), 30), serif);

    // And back to the fallback once it goes.
    std::remove(path.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(kFontRecheckMs + 20));
    EXPECT_EQ(draw(3, 2, "Ag Wy", 0xFFFFFFFF, path.c_str(), 30), sans);
    rmdir(folder);
}

// Engines are independent: each keeps its own lines, and a second open keeps them valid.
TEST_F(CachedDrawing, SecondOpenAndSecondEngine) {
    const auto want = draw_uncached(4, 4, "Lives 3", 0xFFFF0000, "sans", 20);
    EXPECT_EQ(draw(4, 4, "Lives 3", 0xFFFF0000, "sans", 20), want);
    attach_framebuffer(v, kW, kH);  // a new frame of the same size, as a second open gives
    EXPECT_EQ(draw(4, 4, "Lives 3", 0xFFFF0000, "sans", 20), want);
    {
        Vandrel other;
        attach_framebuffer(other, kW, kH);
        other.draw_text_font(4, 4, "Lives 3", 0xFFFF0000, "sans", 20);
        EXPECT_EQ(other.line_cache.size(), 1u);
    }
    EXPECT_EQ(draw(4, 4, "Lives 3", 0xFFFF0000, "sans", 20), want);
}

// A game draws the same line every frame: once kept, drawing it allocates nothing.
TEST_F(CachedDrawing, HitAllocatesNothing) {
    ASSERT_TRUE(alloc_count::hook_works());
    draw(3, 2, "Score 0012345\nLives 3", 0xFFFFFFFF, "Arial", 20);
    ASSERT_EQ(v.line_cache.size(), 2u);
    alloc_count::allocations = 0;
    alloc_count::counting = true;
    for (int i = 0; i < 10; ++i) v.draw_text_font(3, 2, "Score 0012345\nLives 3", 0xFFFFFFFF, "Arial", 20);
    alloc_count::counting = false;
    EXPECT_EQ(alloc_count::allocations.load(), 0);
}

// ---- Font names ------------------------------------------------------------------------------

TEST_F(CachedDrawing, NamesAreRememberedWithinABound) {
    TTF_Font* sans = v.get_font("sans", 20);
    ASSERT_NE(sans, nullptr);
    // Names no alias knows fall back to the same file, however many there are.
    for (int i = 0; i < 3 * int(kMaxFontChoices); ++i) {
        const std::string name = "Unknown Font " + std::to_string(i);
        ASSERT_EQ(v.get_font(name.c_str(), 20), sans) << name;
        ASSERT_LE(v.font_choices.size(), kMaxFontChoices);
    }
    EXPECT_EQ(v.font_cache.size(), 1u);
    // Names differing only in case or size are different entries with the right fonts.
    EXPECT_EQ(v.get_font("SANS", 20), sans);
    EXPECT_EQ(v.get_font(nullptr, 20), sans);
    EXPECT_EQ(v.get_font("", 20), sans);
    TTF_Font* bigger = v.get_font("sans", 21);
    EXPECT_NE(bigger, sans);
    EXPECT_EQ(v.get_font("Arial", 21), bigger);
    EXPECT_EQ(v.get_font("sans", 0), nullptr);
}

}  // namespace
