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
        if (pushed_count > 0) return pushed[--pushed_count];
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
    // Gives a byte taken by next() back; at most two may wait.
    void unget(int byte) {
        if (byte >= 0) pushed[pushed_count++] = byte;
    }
    // The next byte without taking it, or -1 at the end of the data.
    int peek() {
        const int byte = next();
        unget(byte);
        return byte;
    }

    SDL_RWops* stream;
    uint8_t buffer[16384];
    size_t pos = 0, len = 0;
    bool done = false;
    int pushed[2] = {};
    int pushed_count = 0;
};

// Reads one line into text without its line feed and without one carriage return before it.
// Answers false when the data ended before any byte of a new line, and when the line holds more
// than max_length bytes (the rest of it is left unread: such a line is refused, not measured).
// An empty line (a bare line feed) answers true with empty text, and a last line without a line
// feed still counts.
bool read_text_line(ByteReader& stream, std::string& text, size_t max_length);

enum class NumberResult { ok, end_of_line, format_error };

// Skips spaces and tabs, then reads one base-10 number from the current line of the stream: an
// optional sign and at least one digit, within the signed 32-bit range, followed directly by the
// end of the line, a space or a tab. Answers end_of_line when only blanks remained; the line end
// itself (a line feed, one carriage return before it, or the end of the data) is left for
// skip_line. Nothing of the line is kept, so its length costs time but no memory.
NumberResult read_number(ByteReader& stream, int32_t* value);

// Reads up to and including the next line feed; false when the data had already ended.
bool skip_line(ByteReader& stream);

// Whether the stream is at the end of a line: a line feed, a carriage return before a line feed
// or the end of the data, or the end of the data itself. Takes nothing.
bool at_line_end(ByteReader& stream);
