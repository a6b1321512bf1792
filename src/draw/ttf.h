// TrueType text helpers shared by the engine's font methods, their tests and benchmarks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Open fonts kept by the font cache. Each holds a file descriptor for as long as it stays open, so
// a script that walks through many sizes (a zoom effect) would otherwise use up the process's
// descriptors and make every later file operation fail. Beyond this many, the font used least
// recently is closed; asking for it again reopens it, and draws the same pixels.
constexpr size_t kMaxOpenFonts = 32;

// Appends the candidate font files for one font name, most wanted first: the name itself when it
// looks like a path or a font file, then the files of its alias group, then the fallback list,
// which is appended for every name. Empty strings are never added.
void resolve_font_name(const char* name, std::vector<std::string>& list);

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
