// Rendered TrueType lines kept for the next draw of the same line. Games draw the same score,
// labels and menus every frame, and rendering a line through SDL_ttf costs many times what
// blending its pixels does. Plain C++ over pixel buffers: no SDL here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/constants.h"

namespace vandrel {

// Bytes of rendered lines kept at most: some 140 lines of 30 characters at 20 points, more than a
// screen of menus and labels. A line that alone needs more is drawn without being kept.
constexpr size_t kLineCacheBytes = size_t(4) << 20;

// A rendered line's pixels, ARGB, row by row without padding.
struct RenderedLine {
    int32_t width = 0, height = 0;
    std::unique_ptr<Color[]> pixels;  // width x height
};

// Least recently used lines go first once the bytes kept would pass the capacity. A line is known
// by the font it was rendered with (an id that is never given to another font, so a font closed
// and opened again, or a name that comes to mean another file, never meets its old pixels), the
// colour (SDL_ttf folds the alpha into the pixels) and the line's bytes.
class LineCache {
public:
    // What a line is looked up by. The hash is taken once and serves the lookup and, after a
    // miss, the insertion; the text is only viewed, so a lookup copies nothing.
    struct Key {
        Key(uint64_t font_id, Color color, std::string_view text);
        Key(uint64_t font_id, Color color, std::string_view text, size_t hash)
            : font_id(font_id), color(color), text(text), hash(hash) {}
        uint64_t font_id;
        Color color;
        std::string_view text;
        size_t hash;
    };

    explicit LineCache(size_t capacity = kLineCacheBytes) : capacity_(capacity) {}

    // The line kept under key, made the most recently used; null when none is kept.
    const RenderedLine* find(const Key& key);
    // Keeps a copy of a w x h block of pixels (stride in pixels) under key, which must not be kept
    // already, dropping the least recently used lines to make room. Null, keeping nothing, when
    // the line alone would exceed the capacity.
    const RenderedLine* insert(const Key& key, const Color* pixels, size_t stride, int32_t w, int32_t h);
    // Drops every line rendered with a font that is being closed.
    void drop_font(uint64_t font_id);
    void clear();
    // Changes the bound, dropping lines until the rest fit.
    void set_capacity(size_t bytes);

    size_t capacity() const { return capacity_; }
    size_t bytes() const { return bytes_; }        // what the kept lines count for
    size_t size() const { return order_.size(); }  // lines kept

private:
    struct Entry {
        uint64_t font_id;
        Color color;
        std::string text;  // the index's key views these bytes: list nodes never move
        size_t hash;
        size_t bytes;  // counted against the capacity: pixels, text and bookkeeping
        RenderedLine line;
    };
    using Order = std::list<Entry>;
    struct KeyHash {
        size_t operator()(const Key& key) const { return key.hash; }
    };
    struct KeyEqual {
        bool operator()(const Key& a, const Key& b) const {
            return a.font_id == b.font_id && a.color == b.color && a.text == b.text;
        }
    };

    void erase(Order::iterator entry);
    void shrink_to(size_t bytes);

    Order order_;  // most recently used first
    std::unordered_map<Key, Order::iterator, KeyHash, KeyEqual> index_;
    size_t bytes_ = 0;
    size_t capacity_;
};

}  // namespace vandrel
