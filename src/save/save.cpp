// Save files: parsing, escaping, lookups, and the atomic rewrite.
//
// Sections: 1. key check and escaping, 2. reading, 3. writing (temporary file + rename),
// 4. the public functions.
#include "save/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "util/util.h"

namespace {

// Escaping continues while the output holds at most this many bytes; one more escaped byte (two
// at most) can follow, which keeps the result within kSaveValueMax.
constexpr size_t kEscapeLimit = kSaveValueMax - 2;

// Parsing works on one process-wide table so that a lookup allocates nothing; the functions are
// therefore not re-entrant, which the interpreter lock makes moot for scripts.
SaveTable& scratch_table() {
    static SaveTable table;
    return table;
}

void copy_cut(char* dst, const char* src, size_t limit) {
    size_t n = std::strlen(src);
    if (n > limit) n = limit;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

}  // namespace

// ---- 1. Key check and escaping -------------------------------------------------------------------

bool save_key_ok(const char* key) {
    if (!key || key[0] == '\0') return false;
    // Longer keys would be stored cut and then never match again, so every save would add a line.
    size_t n = std::strlen(key);
    if (n > kSaveKeyMax) return false;
    return std::strpbrk(key, "=\r\n") == nullptr;
}

std::string escape_save_value(const char* text) {
    std::string out;
    if (!text) return out;
    size_t i = 0;
    for (; text[i] != '\0' && out.size() <= kEscapeLimit; ++i) {
        char c = text[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    // Stopped inside a multi-byte character: drop its lead and continuation bytes already copied,
    // otherwise the stored value would no longer decode as UTF-8. Bytes >= 0x80 are copied one to
    // one, so the output shrinks by exactly the number of source bytes taken back.
    if (text[i] != '\0' && is_utf8_continuation(text[i])) {
        size_t start = i;
        while (start > 0 && i - start < 2 && is_utf8_continuation(text[start - 1])) --start;
        if (start > 0 && uint8_t(text[start - 1]) >= 0xC0) out.resize(out.size() - (i - (start - 1)));
    }
    return out;
}

std::string unescape_save_value(const char* text) {
    std::string out;
    if (!text) return out;
    for (size_t i = 0; text[i] != '\0' && out.size() < kSaveValueMax; ++i) {
        char c = text[i];
        if (c == '\\' && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (c == '\\' && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// ---- 2. Reading ----------------------------------------------------------------------------------

namespace {

// Removes any mix of trailing LF and CR; answers the remaining length.
size_t strip_line_end(char* line) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    return n;
}

}  // namespace

size_t read_save_stream(std::FILE* file, SaveTable& table) {
    table.count = 0;
    if (!file) return 0;
    char line[kSaveLineBuffer];
    if (!std::fgets(line, sizeof line, file)) return 0;
    strip_line_end(line);
    if (std::strcmp(line, kSaveHeader) != 0) return 0;
    while (table.count < kSaveMaxEntries && std::fgets(line, sizeof line, file)) {
        if (strip_line_end(line) == 0) continue;
        const char* eq = std::strchr(line, '=');
        if (!eq) continue;
        size_t key_len = size_t(eq - line);
        if (key_len < 1 || key_len > kSaveKeyMax) continue;
        SaveEntry& entry = table.entries[table.count++];
        std::memcpy(entry.key, line, key_len);
        entry.key[key_len] = '\0';
        copy_cut(entry.value, eq + 1, kSaveValueMax);
    }
    return table.count;
}

size_t read_save_file(const char* path, SaveTable& table) {
    table.count = 0;
    if (!path) return 0;
    std::FILE* file = std::fopen(path, "r");
    if (!file) return 0;
    size_t count = read_save_stream(file, table);
    std::fclose(file);
    return count;
}

// ---- 3. Writing ----------------------------------------------------------------------------------

namespace {

bool write_all(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= size_t(n);
    }
    return true;
}

// Devices, pipes and the like are written in place: renaming over them would replace the node
// itself (think /dev/null), which no caller means.
bool write_in_place(const char* path, const std::string& content) {
    std::FILE* file = std::fopen(path, "w");
    if (!file) return false;
    bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

// Replaces the file at `path` with `content` so that at every moment the path holds either the
// complete old file or the complete new one: a crash, a full disk or a write error leaves the old
// file untouched. The temporary file lives in the same folder, so the final rename cannot cross
// file systems.
bool replace_file(const char* path, const std::string& content) {
    std::string target = path;
    struct stat st;
    // Follow a symbolic link so that the link keeps pointing at the file it named.
    if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path, nullptr)) {
            target = real;
            std::free(real);
        }
    }
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return write_in_place(target.c_str(), content);
    // A file the caller may not write stays as it is, as with an in-place rewrite.
    if (exists && ::access(target.c_str(), W_OK) != 0) return false;

    static unsigned serial = 0;
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    if (exists) {
        // Keep the old file's permissions (and, where allowed, its owner) on the replacement.
        (void)::fchmod(fd, st.st_mode & 07777);
        // Only a privileged process may give a file away; otherwise the caller owns it, fine too.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) errno = 0;
    }
    bool ok = write_all(fd, content);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool write_save_table(const char* path, const SaveTable& table) {
    std::string content;
    content.reserve(16 + table.count * 64);
    content += kSaveHeader;
    content += '\n';
    for (size_t i = 0; i < table.count; ++i) {
        content += table.entries[i].key;
        content += '=';
        content += table.entries[i].value;
        content += '\n';
    }
    return replace_file(path, content);
}

SaveEntry* find_entry(SaveTable& table, const char* key) {
    for (size_t i = 0; i < table.count; ++i) {
        if (std::strcmp(table.entries[i].key, key) == 0) return &table.entries[i];
    }
    return nullptr;
}

const char* find_save_value(const char* path, const char* key) {
    if (!path || !save_key_ok(key)) return nullptr;
    SaveTable& table = scratch_table();
    read_save_file(path, table);
    SaveEntry* entry = find_entry(table, key);
    return entry ? entry->value : nullptr;
}

bool write_save_value(const char* path, const char* key, const char* text) {
    if (!path || !save_key_ok(key)) return false;
    SaveTable& table = scratch_table();
    read_save_file(path, table);
    if (SaveEntry* entry = find_entry(table, key)) {
        copy_cut(entry->value, text, kSaveValueMax);
    } else {
        if (table.count >= kSaveMaxEntries) return false;
        SaveEntry& added = table.entries[table.count++];
        copy_cut(added.key, key, kSaveKeyMax);
        copy_cut(added.value, text, kSaveValueMax);
    }
    return write_save_table(path, table);
}

}  // namespace

// ---- 4. Public functions -------------------------------------------------------------------------

bool save_int(const char* filename, const char* key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return write_save_value(filename, key, text);
}

bool save_float(const char* filename, const char* key, double value) {
    // Floats are kept in single precision, so 0.1 is stored as the float nearest to it.
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(float(value)));
    return write_save_value(filename, key, text);
}

bool save_string(const char* filename, const char* key, const char* value) {
    if (!value) return false;
    return write_save_value(filename, key, escape_save_value(value).c_str());
}

int load_int(const char* filename, const char* key, int default_value) {
    const char* text = find_save_value(filename, key);
    if (!text) return default_value;
    // strtol saturates out-of-range text; the low 32 bits of that are what the file means.
    return int32_t(uint32_t(std::strtol(text, nullptr, 10)));
}

double load_float(const char* filename, const char* key, double default_value) {
    const char* text = find_save_value(filename, key);
    if (!text) return double(float(default_value));
    return double(float(std::strtod(text, nullptr)));
}

std::string load_string(const char* filename, const char* key, const char* default_value) {
    const char* text = find_save_value(filename, key);
    if (!text) return default_value ? std::string(default_value) : std::string();
    return unescape_save_value(text);
}

bool has_save_key(const char* filename, const char* key) {
    return find_save_value(filename, key) != nullptr;
}

bool delete_save_key(const char* filename, const char* key) {
    if (!filename || !save_key_ok(key)) return false;
    SaveTable& table = scratch_table();
    read_save_file(filename, table);
    SaveEntry* entry = find_entry(table, key);
    if (!entry) return false;
    size_t index = size_t(entry - table.entries);
    std::memmove(&table.entries[index], &table.entries[index + 1],
                 (table.count - index - 1) * sizeof(SaveEntry));
    --table.count;
    return write_save_table(filename, table);
}

bool delete_save(const char* filename) {
    // Only a save file (or a link to one, which goes alone) is removed: a script run as root must
    // never unlink a device such as /dev/null, and unlink, not remove, so a folder never goes.
    struct stat info;
    if (!filename || ::lstat(filename, &info) != 0) return false;
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return false;
    return ::unlink(filename) == 0;
}
