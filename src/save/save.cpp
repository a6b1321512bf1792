// Save files: parsing, escaping, lookups, and the atomic rewrite.
//
// Sections: 1. key check and escaping, 2. reading, 3. writing (the lock, then a whole-file replacement),
// 4. the public functions.
#include "save/save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "util/file_replace.h"
#include "util/util.h"

namespace {

// Parsing works on one process-wide table so that a lookup allocates nothing; the functions are
// therefore not re-entrant, which the interpreter lock makes moot for scripts.
SaveTable& scratch_table() {
    static SaveTable table;
    return table;
}

}  // namespace

// ---- 1. Key check and escaping -------------------------------------------------------------------

bool save_key_ok(const char* key) {
    if (!key || key[0] == '\0') return false;
    // Longer keys would be stored cut and then never match again, so every save would add a line.
    if (std::strlen(key) > kSaveKeyMax) return false;
    return std::strpbrk(key, "=\r\n") == nullptr;
}

std::string escape_save_value(const char* text, bool* complete) {
    std::string out;
    if (complete) *complete = true;
    if (!text) return out;
    size_t i = 0;
    for (; text[i] != '\0'; ++i) {
        const char byte = text[i];
        const bool doubled = byte == '\\' || byte == '\n';
        if (out.size() + (doubled ? 2 : 1) > kSaveValueMax) break;
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\n') {
            out += "\\n";
        } else {
            out += byte;
        }
    }
    if (text[i] == '\0') return out;
    if (complete) *complete = false;
    // Stopped inside a multi-byte character: drop its lead and continuation bytes already copied,
    // otherwise the stored value would no longer decode as UTF-8. Bytes >= 0x80 are copied one to
    // one, so the output shrinks by exactly the number of source bytes taken back.
    if (is_utf8_continuation(text[i])) {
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
        const char byte = text[i];
        if (byte == '\\' && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (byte == '\\' && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += byte;
        }
    }
    return out;
}

// ---- 2. Reading ----------------------------------------------------------------------------------

namespace {

// Removes any mix of trailing LF and CR; answers the remaining length.
size_t strip_line_end(char* line) {
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
    return length;
}

// Reads the next line, without its line feed, into `line`; answers false at the end of the file.
// A line longer than the buffer holds, or one with a NUL byte, is no save line: it is consumed
// whole and comes back empty, so that no piece of it can pass for an entry.
bool next_line(std::FILE* file, char (&line)[kSaveLineBuffer]) {
    size_t length = 0;
    bool any = false, refused = false;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        any = true;
        if (c == '\n') break;
        if (c == '\0' || length + 1 == sizeof line) refused = true;
        if (!refused) line[length++] = char(c);
    }
    line[refused ? 0 : length] = '\0';
    return any;
}

}  // namespace

size_t read_save_stream(std::FILE* file, SaveTable& table) {
    table.count = 0;
    if (!file) return 0;
    char line[kSaveLineBuffer];
    if (!next_line(file, line)) return 0;
    strip_line_end(line);
    if (std::strcmp(line, kSaveHeader) != 0) return 0;
    while (table.count < kSaveMaxEntries && next_line(file, line)) {
        if (strip_line_end(line) == 0) continue;
        const char* eq = std::strchr(line, '=');
        if (!eq) continue;
        size_t key_len = size_t(eq - line);
        if (key_len < 1 || key_len > kSaveKeyMax) continue;
        // A longer value than a save can store was edited in by hand; cutting it would change it.
        if (std::strlen(eq + 1) > kSaveValueMax) continue;
        SaveEntry& entry = table.entries[table.count++];
        std::memcpy(entry.key, line, key_len);
        entry.key[key_len] = '\0';
        std::strcpy(entry.value, eq + 1);
    }
    return table.count;
}

size_t read_save_file(const char* path, SaveTable& table) {
    table.count = 0;
    if (!path) return 0;
    // Only a regular file can hold saves: a device such as /dev/zero never ends its first line, and
    // opening a pipe waits for a writer. Opened without waiting, then looked at.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return 0;
    }
    std::FILE* file = ::fdopen(fd, "r");
    if (!file) {
        ::close(fd);
        return 0;
    }
    size_t count = read_save_stream(file, table);
    std::fclose(file);
    return count;
}

// ---- 3. Writing ----------------------------------------------------------------------------------

namespace {

// An exclusive flock on the save file from before it is read until its replacement is in place,
// so that saves from several processes (a game and its level editor, two test workers) each see
// the file the one before left, and none loses another's keys. Readers need no lock: a rename
// shows them the old file or the new one. The lock is taken on the file itself; since a save
// replaces that file with a new one, a lock won on a file that was meanwhile replaced is dropped
// and taken again on the file the name now means. A missing file is created empty to be locked
// (an empty file reads as no entries), and removed again if the save fails.
class SaveFileLock {
public:
    explicit SaveFileLock(const std::string& target) : target_(target) {}
    ~SaveFileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    SaveFileLock(const SaveFileLock&) = delete;
    SaveFileLock& operator=(const SaveFileLock&) = delete;

    // Answers false when the file cannot be opened; files that are not regular are not locked.
    // Waits as long as another process's save of the file takes (milliseconds each). The wait
    // sleeps in the lock's queue in the kernel: a save that only tried the lock now and then
    // could starve for seconds behind a process saving in a loop.
    bool acquire() {
        for (;;) {
            if (!open_target()) return false;
            if (!regular_) return true;
            while (::flock(fd_, LOCK_EX) != 0) {
                // A file system without flock cannot coordinate saves; they go ahead as before.
                if (errno != EINTR) return true;
            }
            struct stat held, named;
            if (::fstat(fd_, &held) == 0 && ::stat(target_.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                return true;
            ::close(fd_);  // replaced while we waited: lock the new file
            fd_ = -1;
            created_ = false;
        }
    }

    // After a failed save: removes the empty file that acquire() made, if it is still that file.
    void undo_creation() {
        struct stat held, named;
        if (created_ && fd_ >= 0 && ::fstat(fd_, &held) == 0 && held.st_size == 0 &&
            ::stat(target_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            ::unlink(target_.c_str());
    }

private:
    bool open_target() {
        const int flags = O_CLOEXEC | O_NONBLOCK;  // a pipe must not block the open
        fd_ = ::open(target_.c_str(), O_RDONLY | flags);
        if (fd_ < 0 && errno == EACCES) fd_ = ::open(target_.c_str(), O_WRONLY | flags);
        if (fd_ < 0 && errno == ENOENT) {
            fd_ = ::open(target_.c_str(), O_RDONLY | O_CREAT | O_EXCL | flags, 0666);
            created_ = fd_ >= 0;
            if (fd_ < 0 && errno == EEXIST) return open_target();
        }
        if (fd_ < 0) return false;
        struct stat info;
        regular_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
        return true;
    }

    std::string target_;
    int fd_ = -1;
    bool created_ = false, regular_ = false;
};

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
    FileReplacement replacement(path);
    return replacement.write(content.data(), content.size()) && replacement.commit();
}

// Runs `change` on the file's table between reading and rewriting it, under the save file's lock.
// `change` answers false to leave the file as it is. The lock follows a symbolic link as the
// rewrite does.
template <typename Change>
bool change_save_file(const char* path, Change change) {
    SaveFileLock lock(FileReplacement::resolved_target(path));
    if (!lock.acquire()) return false;
    SaveTable& table = scratch_table();
    read_save_file(path, table);
    if (change(table) && write_save_table(path, table)) return true;
    lock.undo_creation();
    return false;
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
    if (!path || !save_key_ok(key) || std::strlen(text) > kSaveValueMax) return false;
    return change_save_file(path, [&](SaveTable& table) {
        if (SaveEntry* entry = find_entry(table, key)) {
            std::strcpy(entry->value, text);
            return true;
        }
        if (table.count >= kSaveMaxEntries) return false;
        SaveEntry& added = table.entries[table.count++];
        std::strcpy(added.key, key);
        std::strcpy(added.value, text);
        return true;
    });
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
    // A value too long to store whole is refused rather than stored cut.
    bool complete = false;
    const std::string stored = escape_save_value(value, &complete);
    return complete && write_save_value(filename, key, stored.c_str());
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
    return change_save_file(filename, [&](SaveTable& table) {
        SaveEntry* entry = find_entry(table, key);
        if (!entry) return false;
        const size_t index = size_t(entry - table.entries);
        std::memmove(&table.entries[index], &table.entries[index + 1],
                     (table.count - index - 1) * sizeof(SaveEntry));
        --table.count;
        return true;
    });
}

bool delete_save(const char* filename) {
    // Only a regular file (or a link, which goes alone) is removed: a script run as root must
    // never unlink a device such as /dev/null, and unlink, not remove, so a folder never goes.
    struct stat info;
    if (!filename || ::lstat(filename, &info) != 0) return false;
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return false;
    return ::unlink(filename) == 0;
}
