// Tilemap files: a "VDM1" line, a line with tile size, rows and columns, then one line of tile ids
// per map row. The writer is strict; the reader tolerates what text editors produce (byte-order
// mark, CR LF line ends, runs of blanks, no final line feed, missing rows or cells).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "engine.h"
#include "tilemap/text_lines.h"
#include "util/file_replace.h"
#include "util/util.h"

bool read_text_line(ByteReader& stream, std::string& text, size_t max_length) {
    text.clear();
    bool saw_line_feed = false;
    for (int byte = stream.next(); byte >= 0; byte = stream.next()) {
        if (byte == '\n') {
            saw_line_feed = true;
            break;
        }
        // One byte of slack for the carriage return that is not part of the line.
        if (text.size() > max_length) return false;
        text.push_back(char(byte));
    }
    if (text.empty()) return saw_line_feed;
    if (text.back() == '\r') text.pop_back();
    return text.size() <= max_length;
}

bool at_line_end(ByteReader& stream) {
    const int byte = stream.peek();
    if (byte < 0 || byte == '\n') return true;
    if (byte != '\r') return false;
    // A carriage return ends the line only right before the line feed or the end of the data.
    stream.next();
    const int after = stream.peek();
    stream.unget(byte);
    return after < 0 || after == '\n';
}

bool skip_line(ByteReader& stream) {
    int byte = stream.next();
    if (byte < 0) return false;
    while (byte >= 0 && byte != '\n') byte = stream.next();
    return true;
}

NumberResult read_number(ByteReader& stream, int32_t* value) {
    while (stream.peek() == ' ' || stream.peek() == '\t') stream.next();
    if (at_line_end(stream)) return NumberResult::end_of_line;
    bool negative = false;
    if (stream.peek() == '+' || stream.peek() == '-') negative = stream.next() == '-';
    bool any_digit = false;
    int64_t magnitude = 0;
    // Saturate just past the 32-bit range so that any number of digits cannot overflow.
    const int64_t limit = int64_t(INT32_MAX) + 2;
    for (int digit = stream.peek(); digit >= '0' && digit <= '9'; digit = stream.peek()) {
        magnitude = std::min(magnitude * 10 + (digit - '0'), limit);
        any_digit = true;
        stream.next();
    }
    if (!any_digit) return NumberResult::format_error;
    const int after = stream.peek();
    if (after != ' ' && after != '\t' && !at_line_end(stream)) return NumberResult::format_error;
    const int64_t number = negative ? -magnitude : magnitude;
    if (number < INT32_MIN || number > INT32_MAX) return NumberResult::format_error;
    *value = int32_t(number);
    return NumberResult::ok;
}

namespace {

bool write_all(SDL_RWops* stream, const char* data, size_t len) {
    return SDL_RWwrite(stream, data, 1, len) == len;
}

// Line 1 is "VDM1", after a byte-order mark at most.
constexpr size_t kMaxHeaderLine = 7;

// Checks line 1: "VDM1", optionally after a UTF-8 byte-order mark.
bool header_ok(const std::string& line) {
    if (line.size() <= 2) return false;
    std::string rest = line;
    if (rest.compare(0, 3, "\xEF\xBB\xBF") == 0) rest.erase(0, 3);
    return rest == "VDM1";
}

}  // namespace

// The map is written whole into a replacement of the file (util/file_replace.h), so a kill, a
// full disk or a write error leaves the old level in place, never a torn one.
bool Vandrel::save_tilemap(const char* filename, int map_id) {
    const TilemapSlot* map = live_tilemap(map_id);
    if (!filename || !map) return false;
    FileReplacement replacement(filename);
    if (!replacement.ok()) return false;
    SDL_RWops* stream = file_replacement_stream(replacement);
    if (!stream) return false;

    char head[64];
    int head_len = std::snprintf(head, sizeof head, "VDM1\n%d %d %d\n", map->tile_size, map->rows, map->cols);
    if (head_len < 0 || !write_all(stream, head, size_t(head_len))) {
        SDL_RWclose(stream);
        return false;
    }
    std::string line;
    char number[16];
    for (int32_t row = 0; row < map->rows; ++row) {
        line.clear();
        const int32_t* cells = map->tiles.get() + size_t(row) * size_t(map->cols);
        for (int32_t col = 0; col < map->cols; ++col) {
            if (col > 0) line.push_back(' ');
            const int len = std::snprintf(number, sizeof number, "%d", cells[col]);
            line.append(number, size_t(len));
        }
        line.push_back('\n');
        if (!write_all(stream, line.data(), line.size())) {
            SDL_RWclose(stream);
            return false;
        }
    }
    SDL_RWclose(stream);
    // The content reaches the disk here, so a full disk shows up as a failed commit.
    return replacement.commit();
}

int Vandrel::load_tilemap(const char* filename, int tileset_id) {
    // A device or a pipe would never end; a directory never reads.
    if (!filename || !is_regular_file(filename)) return -1;
    SDL_RWops* stream = SDL_RWFromFile(filename, "rb");
    if (!stream) return -1;
    return load_tilemap_stream(stream, tileset_id);
}

// Numbers are read straight from the stream, never a whole line: lines may legally run on with
// blanks and ignored numbers, and must not cost memory for it.
int Vandrel::load_tilemap_stream(SDL_RWops* stream, int tileset_id) {
    if (!stream) return -1;
    ByteReader reader(stream);
    auto fail = [&](int map_id) {
        if (map_id >= 0) free_tilemap(map_id);
        SDL_RWclose(stream);
        return -1;
    };

    std::string header_line;
    if (!read_text_line(reader, header_line, kMaxHeaderLine) || !header_ok(header_line)) return fail(-1);

    // Line 2 must exist and not be empty.
    if (reader.peek() < 0 || at_line_end(reader)) return fail(-1);
    int32_t header[3];
    for (int32_t& field : header) {
        if (read_number(reader, &field) != NumberResult::ok) return fail(-1);
    }
    skip_line(reader);
    // The file gives tile size, rows, columns.
    const int map_id = create_tilemap(header[2], header[1], header[0], tileset_id);
    if (map_id < 0) return fail(-1);

    TilemapSlot& map = tilemaps[size_t(map_id)];
    for (int32_t row = 0; row < map.rows; ++row) {
        if (reader.peek() < 0) break;  // missing rows stay empty
        int32_t* cells = map.tiles.get() + size_t(row) * size_t(map.cols);
        bool below_empty = false;
        for (int32_t col = 0; col < map.cols; ++col) {
            int32_t value = 0;
            NumberResult result = read_number(reader, &value);
            if (result == NumberResult::end_of_line) break;
            if (result == NumberResult::format_error) return fail(map_id);
            cells[col] = value;
            if (value < -1) below_empty = true;
        }
        if (below_empty) return fail(map_id);
        skip_line(reader);  // numbers past the last column are ignored
    }
    SDL_RWclose(stream);
    return map_id;
}
