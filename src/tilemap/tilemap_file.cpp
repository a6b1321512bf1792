// Tilemap files: a "VDM1" line, a line with tile size, rows and columns, then one line of tile ids
// per map row. The writer is strict; the reader tolerates what text editors produce (byte-order
// mark, CR LF line ends, runs of blanks, no final line feed, missing rows or cells).
#include <cstdio>
#include <string>

#include "engine.h"
#include "tilemap/text_lines.h"

bool read_text_line(ByteReader& stream, std::string& text) {
    text.clear();
    bool saw_line_feed = false;
    for (int c = stream.next(); c >= 0; c = stream.next()) {
        if (c == '\n') {
            saw_line_feed = true;
            break;
        }
        text.push_back(char(c));
    }
    if (text.empty()) return saw_line_feed;
    if (text.back() == '\r') text.pop_back();
    return true;
}

NumberResult read_number(const std::string& line, size_t* pos, int32_t* value) {
    size_t i = *pos;
    const size_t n = line.size();
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == n) {
        *pos = i;
        return NumberResult::end_of_line;
    }
    bool negative = false;
    if (line[i] == '+' || line[i] == '-') negative = line[i++] == '-';
    const size_t digits_start = i;
    int64_t magnitude = 0;
    // Saturate just past the 32-bit range so that any number of digits cannot overflow.
    const int64_t limit = int64_t(INT32_MAX) + 2;
    while (i < n && line[i] >= '0' && line[i] <= '9') {
        magnitude = magnitude * 10 + (line[i] - '0');
        if (magnitude > limit) magnitude = limit;
        ++i;
    }
    if (i == digits_start) return NumberResult::format_error;
    if (i < n && line[i] != ' ' && line[i] != '\t') return NumberResult::format_error;
    const int64_t v = negative ? -magnitude : magnitude;
    if (v < INT32_MIN || v > INT32_MAX) return NumberResult::format_error;
    *value = int32_t(v);
    *pos = i;
    return NumberResult::ok;
}

namespace {

bool write_all(SDL_RWops* stream, const char* data, size_t len) {
    return SDL_RWwrite(stream, data, 1, len) == len;
}

// Checks line 1: "VDM1", optionally after a UTF-8 byte-order mark.
bool header_ok(const std::string& line) {
    if (line.size() <= 2) return false;
    std::string rest = line;
    if (rest.compare(0, 3, "\xEF\xBB\xBF") == 0) rest.erase(0, 3);
    return rest == "VDM1";
}

}  // namespace

bool Vandrel::save_tilemap(const char* filename, int map_id) {
    const TilemapSlot* map = live_tilemap(map_id);
    if (!filename || !map) return false;
    SDL_RWops* stream = SDL_RWFromFile(filename, "wb");
    if (!stream) return false;

    char head[64];
    int head_len = std::snprintf(head, sizeof head, "VDM1\n%d %d %d\n", map->tile_size, map->rows, map->cols);
    if (head_len < 0 || !write_all(stream, head, size_t(head_len))) {
        SDL_RWclose(stream);
        return false;
    }
    std::string line;
    char number[16];
    for (int32_t r = 0; r < map->rows; ++r) {
        line.clear();
        const int32_t* row = map->tiles.get() + size_t(r) * size_t(map->cols);
        for (int32_t c = 0; c < map->cols; ++c) {
            if (c > 0) line.push_back(' ');
            int len = std::snprintf(number, sizeof number, "%d", row[c]);
            line.append(number, size_t(len));
        }
        line.push_back('\n');
        if (!write_all(stream, line.data(), line.size())) {
            SDL_RWclose(stream);
            return false;
        }
    }
    // Buffered data reaches the disk at close, so a full disk shows up here.
    return SDL_RWclose(stream) == 0;
}

int Vandrel::load_tilemap(const char* filename, int tileset_id) {
    if (!filename) return -1;
    SDL_RWops* stream = SDL_RWFromFile(filename, "rb");
    if (!stream) return -1;
    return load_tilemap_stream(stream, tileset_id);
}

int Vandrel::load_tilemap_stream(SDL_RWops* stream, int tileset_id) {
    if (!stream) return -1;
    ByteReader reader(stream);
    std::string line;
    auto fail = [&](int map_id) {
        if (map_id >= 0) free_tilemap(map_id);
        SDL_RWclose(stream);
        return -1;
    };

    if (!read_text_line(reader, line) || !header_ok(line)) return fail(-1);

    if (!read_text_line(reader, line) || line.empty()) return fail(-1);
    int32_t header[3];
    size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        if (read_number(line, &pos, &header[k]) != NumberResult::ok) return fail(-1);
    }
    // The file gives tile size, rows, columns.
    const int map_id = create_tilemap(header[2], header[1], header[0], tileset_id);
    if (map_id < 0) return fail(-1);

    TilemapSlot& map = tilemaps[size_t(map_id)];
    for (int32_t r = 0; r < map.rows; ++r) {
        if (!read_text_line(reader, line)) break;  // missing rows stay empty
        int32_t* row = map.tiles.get() + size_t(r) * size_t(map.cols);
        pos = 0;
        bool below_empty = false;
        for (int32_t c = 0; c < map.cols; ++c) {
            int32_t value = 0;
            NumberResult result = read_number(line, &pos, &value);
            if (result == NumberResult::end_of_line) break;
            if (result == NumberResult::format_error) return fail(map_id);
            row[c] = value;
            if (value < -1) below_empty = true;
        }
        if (below_empty) return fail(map_id);
    }
    SDL_RWclose(stream);
    return map_id;
}
