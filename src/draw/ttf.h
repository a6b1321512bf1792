// TrueType text helpers shared by the engine's font methods, their tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Open fonts kept by the font cache. Each holds a file descriptor for as long as it stays open, so
// a script that walks through many sizes (a zoom effect) would otherwise use up the process's
// descriptors and make every later file operation fail. Beyond this many, the font used least
// recently is closed; asking for it again reopens it, and draws the same pixels.
constexpr size_t kMaxOpenFonts = 32;

// Different (name, size) pairs whose resolution is remembered. Past this many the memory is
// dropped whole and rebuilt as names come back: a zoom through sizes must not grow it for ever.
constexpr size_t kMaxFontChoices = 256;

// How long, in milliseconds, a name keeps the font file it found before the candidate files are
// looked at again.
constexpr int64_t kFontRecheckMs = 100;

// Appends the candidate font files for one font name, most wanted first: the name itself when it
// looks like a path or a font file, then the files of its alias group, then the fallback list,
// which is appended for every name. Empty strings are never added.
void resolve_font_name(const char* name, std::vector<std::string>& list);

// What one font name at one size resolved to. Resolving depends on the name alone; which
// candidate exists is checked again on every call, so only the list and the last answer are kept.
struct FontChoice {
    std::string name;                     // as the script gave it; "" for none
    int size = 0;                         // point size
    std::vector<std::string> candidates;  // resolve_font_name's list for the name
    size_t chosen = SIZE_MAX;             // the first usable candidate last time
    uint64_t font_id = 0;                 // OpenFont::id of the font it gave then; 0 for none
    int64_t checked_at = 0;               // steady clock, milliseconds, when the files were looked at
};

// The font names a script has used, by (name as given, size), so that a game that passes the
// same name every frame costs one hash lookup instead of normalising and resolving the name.
class FontChoices {
public:
    // The entry for a name (null meaning "") and size, resolved and added when new.
    FontChoice& find_or_add(const char* name, int size);
    void clear() { index_.clear(); }
    size_t size() const { return index_.size(); }

private:
    struct Key {
        std::string_view name;  // views the entry's own copy once stored
        int size;
        size_t hash;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const { return key.hash; }
    };
    struct KeyEqual {
        bool operator()(const Key& a, const Key& b) const { return a.size == b.size && a.name == b.name; }
    };
    std::unordered_map<Key, std::unique_ptr<FontChoice>, KeyHash, KeyEqual> index_;
};

// Calls fn(const char* line, size_t length) for each line of text: lines end at LF, and one CR
// just before the LF (or the end) is dropped. A trailing LF leaves a final empty line, and the
// empty text is one empty line.
template <class Fn>
void for_each_text_line(const char* text, Fn&& fn) {
    const char* start = text;
    for (;;) {
        const char* end = start;
        while (*end != '\0' && *end != '\n') ++end;
        size_t length = size_t(end - start);
        if (length > 0 && start[length - 1] == '\r') --length;
        fn(start, length);
        if (*end == '\0') break;
        start = end + 1;
    }
}
