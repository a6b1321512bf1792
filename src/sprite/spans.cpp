// Sprite rows cut into spans, the cache that keeps the cuts on the sprite, and the span walk.
#include "sprite/spans.h"

#include <algorithm>
#include <new>

#include "sprite/key_rows.h"
#include "util/simd_path.h"

using vandrel::kSpriteAlpha;
using vandrel::kSpriteColorKey;

namespace {

// With a translucent rule, a stretch of at least this many pixels that the rule leaves alone is
// skipped, and one it stores raw is copied; shorter ones stay with the blending kernel, where they
// cost less than a span of their own would.
constexpr size_t kShortestStretch = 8;
// Kernel spans are widened to a whole AVX2 vector where the row allows, so that none of them goes
// through the kernels' narrow or scalar ends.
constexpr size_t kWidestVector = 8;
// With the colour key alone every kept stretch is copied and every key stretch skipped, however
// short: the keyed kernel has to load the destination, and a destination line that has left the
// cache stalls that load, while a copy only stores. A row of more stretches than one per this many
// pixels (a dithered key) goes through the kernel whole instead.
constexpr size_t kPixelsPerKeyRun = 4;

enum Class : uint8_t { kLeave, kRaw, kKernel };

Class class_of(Color p, int rule, Color key) {
    if ((rule & kSpriteColorKey) && p == key) return kLeave;
    if (!(rule & kSpriteAlpha)) return kRaw;
    const Color alpha = p >> 24;
    return alpha == 0 ? kLeave : alpha == 255 ? kRaw : kKernel;
}

size_t rule_index(int rule) {
    return rule == kSpriteColorKey ? 0 : rule == kSpriteAlpha ? 1 : 2;
}

// The spans of the sprite's rule, sized for the sprite and cut for its present key; null when
// memory is short.
RuleSpans* rule_spans(const SpriteSlot& sprite, int rule) {
    try {
        SpanCache* cache = sprite.spans.get();
        if (!cache || cache->pixels != sprite.pixels.get() || cache->width != sprite.width ||
            cache->height != sprite.height) {
            sprite.spans.reset(new SpanCache);
            cache = sprite.spans.get();
            cache->pixels = sprite.pixels.get();
            cache->width = sprite.width;
            cache->height = sprite.height;
        }
        RuleSpans& spans = cache->rules[rule_index(rule)];
        const size_t rows = size_t(sprite.height);
        if (spans.cut.size() != rows) {
            spans.rows.resize(rows);
            spans.cut.assign(rows, 0);
            spans.uncut = rows;
        }
        if ((rule & kSpriteColorKey) && spans.key != sprite.color_key) {
            std::fill(spans.cut.begin(), spans.cut.end(), 0);
            spans.uncut = rows;
            spans.key = sprite.color_key;
        }
        return &spans;
    } catch (const std::bad_alloc&) {
        sprite.spans.reset();
        return nullptr;
    }
}

}  // namespace

void SpanCacheDeleter::operator()(SpanCache* cache) const noexcept {
    delete cache;
}

void sprite_row_changed(SpriteSlot& sprite, int64_t y) {
    if (!sprite.spans || y < 0) return;
    for (RuleSpans& spans : sprite.spans->rules)
        if (size_t(y) < spans.cut.size() && spans.cut[size_t(y)]) {
            spans.cut[size_t(y)] = 0;
            ++spans.uncut;
        }
}

namespace {

// Colour key alone: the kept stretches exactly.
std::vector<Span> cut_keyed_row(const Color* row, size_t width, Color key) {
    std::vector<Span> spans;
    for (size_t x = 0; x < width;) {
        if (row[x] == key) {
            ++x;
            continue;
        }
        size_t end = x + 1;
        while (end < width && row[end] != key) ++end;
        spans.push_back(Span{uint16_t(x), uint16_t(end), true});
        x = end;
    }
    if (spans.size() > 1 && spans.size() * kPixelsPerKeyRun > width) return {Span{0, uint16_t(width), false}};
    return spans;
}

// The spans of one row for `rule`.
std::vector<Span> cut_row(const Color* row, size_t width, int rule, Color key) {
    if (rule == kSpriteColorKey) return cut_keyed_row(row, width, key);
    // What happens to each pixel: left alone, copied raw, or given to the kernel.
    std::vector<uint8_t> what(width);
    for (size_t x = 0; x < width;) {
        const Class c = class_of(row[x], rule, key);
        size_t end = x + 1;
        while (end < width && class_of(row[end], rule, key) == c) ++end;
        const size_t length = end - x;
        const Class whole = c != kKernel && length >= kShortestStretch ? c : kKernel;
        std::fill(what.begin() + ptrdiff_t(x), what.begin() + ptrdiff_t(end), whole);
        x = end;
    }
    // Widening takes pixels from the neighbouring stretches; the kernel treats them by the rule, as
    // those stretches did.
    for (size_t x = 0; x < width;) {
        if (what[x] != kKernel) {
            ++x;
            continue;
        }
        size_t end = x;
        while (end < width && what[end] == kKernel) ++end;
        while (end - x < kWidestVector && (end < width || x > 0)) {
            if (end < width) {
                what[end++] = kKernel;
                while (end < width && what[end] == kKernel) ++end;
            } else {
                what[--x] = kKernel;
            }
        }
        x = end;
    }
    std::vector<Span> spans;
    for (size_t x = 0; x < width;) {
        size_t end = x + 1;
        while (end < width && what[end] == what[x]) ++end;
        if (what[x] != kLeave) spans.push_back(Span{uint16_t(x), uint16_t(end), what[x] == kRaw});
        x = end;
    }
    return spans;
}

}  // namespace

bool draw_spans(const SpriteSlot& sprite, int rule, Color* dst, ptrdiff_t dst_stride, int64_t first_row,
                int row_step, size_t rows, int64_t col, size_t n) {
    RuleSpans* spans = rule_spans(sprite, rule);
    if (!spans) return false;
    const Color key = sprite.color_key;
    const size_t width = size_t(sprite.width);
    try {
        for (size_t r = 0; r < rows && spans->uncut > 0; ++r) {
            const size_t y = size_t(first_row + int64_t(r) * row_step);
            if (spans->cut[y]) continue;
            spans->rows[y] = cut_row(sprite.pixels.get() + y * width, width, rule, key);
            spans->cut[y] = 1;
            --spans->uncut;
        }
    } catch (const std::bad_alloc&) {
        return false;  // nothing drawn yet; the rows already cut stay
    }
    const RowKernels& kernels = row_kernels(simd_path());
    const SpanBlock block{dst,
                          dst_stride,
                          sprite.pixels.get() + size_t(first_row) * width,
                          ptrdiff_t(row_step) * ptrdiff_t(width),
                          spans->rows.data() + first_row,
                          row_step,
                          rows,
                          col,
                          n,
                          rule != kSpriteColorKey};
    if (rule == kSpriteAlpha) {
        kernels.spans_alpha(block);
    } else {
        kernels.spans(block, key, rule == kSpriteColorKey ? kernels.key_copy : kernels.key_blend);
    }
    return true;
}
