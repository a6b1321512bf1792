#include "draw/line_cache.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace vandrel {

namespace {

// What one kept line costs besides its pixels and text: the list node with its entry and the
// index node. An estimate, but it keeps a flood of tiny lines from growing without bound.
constexpr size_t kEntryOverhead = 96;

}  // namespace

LineCache::Key::Key(uint64_t font_id, Color color, std::string_view text)
    : font_id(font_id), color(color), text(text) {
    // Mixed so that the same text in two fonts or colours lands in different buckets.
    const uint64_t mixed =
        (font_id * 0x9E3779B97F4A7C15ull) ^ (uint64_t(color) << 17 | uint64_t(color) >> 15);
    hash = std::hash<std::string_view>()(text) ^ size_t(mixed + (mixed >> 29));
}

const RenderedLine* LineCache::find(const Key& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    if (found->second != order_.begin()) order_.splice(order_.begin(), order_, found->second);
    return &found->second->line;
}

const RenderedLine* LineCache::insert(const Key& key, const Color* pixels, size_t stride, int32_t w,
                                      int32_t h) {
    if (w <= 0 || h <= 0) return nullptr;
    const size_t pixel_bytes = size_t(w) * size_t(h) * sizeof(Color);
    const size_t bytes = pixel_bytes + key.text.size() + kEntryOverhead;
    if (bytes > capacity_) return nullptr;
    shrink_to(capacity_ - bytes);

    RenderedLine line;
    line.width = w;
    line.height = h;
    line.pixels.reset(new Color[size_t(w) * size_t(h)]);
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(line.pixels.get() + size_t(row) * size_t(w), pixels + size_t(row) * stride,
                    size_t(w) * sizeof(Color));
    order_.push_front(Entry{key.font_id, key.color, std::string(key.text), key.hash, bytes, std::move(line)});
    const Entry& entry = order_.front();
    index_.emplace(Key(entry.font_id, entry.color, entry.text, entry.hash), order_.begin());
    bytes_ += bytes;
    return &entry.line;
}

void LineCache::erase(Order::iterator entry) {
    index_.erase(Key(entry->font_id, entry->color, entry->text, entry->hash));
    bytes_ -= entry->bytes;
    order_.erase(entry);
}

void LineCache::shrink_to(size_t bytes) {
    while (bytes_ > bytes && !order_.empty()) erase(std::prev(order_.end()));
}

void LineCache::drop_font(uint64_t font_id) {
    for (auto entry = order_.begin(); entry != order_.end();) {
        const auto next = std::next(entry);
        if (entry->font_id == font_id) erase(entry);
        entry = next;
    }
}

void LineCache::clear() {
    index_.clear();
    order_.clear();
    bytes_ = 0;
}

void LineCache::set_capacity(size_t bytes) {
    capacity_ = bytes;
    shrink_to(bytes);
}

}  // namespace vandrel
