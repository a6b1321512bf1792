// Line and number reading for tilemap files, shared by the loader and its tests.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Hands out the bytes of a stream one at a time while reading it in blocks, so a map of millions
// of cells does not cost one stream call per byte. Does not own the stream.
struct ByteReader {
    explicit ByteReader(SDL_RWops* stream) : stream(stream) {}
    // The next byte, or -1 at the end of the data (or on a read error).
    int next() {
        if (pos == len) {
            if (done) return -1;
            len = SDL_RWread(stream, buffer, 1, sizeof buffer);
            pos = 0;
            if (len == 0) {
                done = true;
                return -1;
            }
        }
        return buffer[pos++];
    }

    SDL_RWops* stream;
    uint8_t buffer[16384];
    size_t pos = 0, len = 0;
    bool done = false;
};

// Reads one line into text without its line feed and without one carriage return before it.
// Answers false only when the data ended before any byte of a new line; an empty line (a bare
// line feed) answers true with empty text, and a last line without a line feed still counts.
bool read_text_line(ByteReader& stream, std::string& text);

enum class NumberResult { ok, end_of_line, format_error };

// Skips spaces and tabs from *pos, then reads one base-10 number: an optional sign and at least
// one digit, within the signed 32-bit range, followed directly by the end of the line, a space or
// a tab. Answers end_of_line when only blanks remained. On ok, *pos is just past the number.
NumberResult read_number(const std::string& line, size_t* pos, int32_t* value);
