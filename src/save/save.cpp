// Save files: parsing, escaping, lookups, and the atomic rewrite.
//
// Sections: 1. key check and escaping, 2. reading, 3. writing (temporary file + rename),
// 4. the public functions.
#include "save/save.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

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
    const size_t length = std::min(std::strlen(src), limit);
    std::memcpy(dst, src, length);
    dst[length] = '\0';
}

}  // namespace

// ---- 1. Key check and escaping -------------------------------------------------------------------

bool save_key_ok(const char* key) {
    if (!key || key[0] == '\0') return false;
    // Longer keys would be stored cut and then never match again, so every save would add a line.
    if (std::strlen(key) > kSaveKeyMax) return false;
    return std::strpbrk(key, "=\r\n") == nullptr;
}

std::string escape_save_value(const char* text) {
    std::string out;
    if (!text) return out;
    size_t i = 0;
    for (; text[i] != '\0' && out.size() <= kEscapeLimit; ++i) {
        const char byte = text[i];
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\n') {
            out += "\\n";
        } else {
            out += byte;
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
    const char* next = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        left -= size_t(written);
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

// Temporary files are named <file>.tmp<pid>-<serial>. A save killed before its rename leaves one
// behind, so every successful save removes the leftovers of earlier ones. A writer holds an
// exclusive flock on its temporary file from just after creating it until it closes it, just
// before the rename, so a file whose lock is free has no writer left, unless that writer sits in
// one of those two gaps. The gaps are closed by asking whether the named process still runs and,
// for a live process (or a recycled pid), by the file's age: no save lingers there for seconds.
constexpr time_t kSettledSeconds = 2;

// The pid in "<prefix><pid>-<serial>", or -1 when `name` is not a temporary file of that prefix.
long temp_file_pid(const char* name, const std::string& prefix) {
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return -1;
    const char* cursor = name + prefix.size();
    long pid = 0;
    int digits = 0;
    for (; *cursor >= '0' && *cursor <= '9'; ++cursor, ++digits) {
        if (digits == 10) return -1;
        pid = pid * 10 + (*cursor - '0');
    }
    if (digits == 0 || pid > INT_MAX || *cursor != '-') return -1;
    ++cursor;
    if (*cursor < '0' || *cursor > '9') return -1;
    while (*cursor >= '0' && *cursor <= '9') ++cursor;
    return *cursor == '\0' ? pid : -1;
}

bool process_gone(long pid) {
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files of `target` that no save is writing any more.
void remove_stale_temp_files(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    const int dir_fd = ::dirfd(listing);
    const long own_pid = long(::getpid());
    while (const dirent* entry = ::readdir(listing)) {
        const long pid = temp_file_pid(entry->d_name, prefix);
        if (pid < 0) continue;
        // Any open mode can take the lock; a replacement of a write-only save is write-only too.
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | flags);
        if (fd < 0 && errno == EACCES) fd = ::openat(dir_fd, entry->d_name, O_WRONLY | flags);
        if (fd < 0) continue;
        struct stat held, named;
        // A lock that cannot be taken belongs to a save in progress.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const time_t now = std::time(nullptr);
            const bool settled =
                now - held.st_mtime >= kSettledSeconds || held.st_mtime - now >= kSettledSeconds;
            // Saves within this process never overlap, so an unlocked file of our own pid is old.
            const bool stale = pid == own_pid || process_gone(pid) || settled;
            // Unlink by name only while the name still means the file that was checked.
            if (stale && ::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                named.st_dev == held.st_dev && named.st_ino == held.st_ino)
                ::unlinkat(dir_fd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(listing);
}

// Replaces the file at `path` with `content` so that at every moment the path holds either the
// complete old file or the complete new one: a crash, a full disk or a write error leaves the old
// file untouched. The temporary file lives in the same folder, so the final rename cannot cross
// file systems.
bool replace_file(const char* path, const std::string& content) {
    std::string target = path;
    struct stat info;
    // Follow a symbolic link so that the link keeps pointing at the file it named.
    if (::lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* real = ::realpath(path, nullptr)) {
            target = real;
            std::free(real);
        }
    }
    bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) return write_in_place(target.c_str(), content);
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
    // Marks the file as being written until close; a file system without flock simply keeps its
    // leftovers, since the sweep cannot take their locks either.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    if (exists) {
        // Keep the old file's permissions (and, where allowed, its owner) on the replacement.
        (void)::fchmod(fd, info.st_mode & 07777);
        // Only a privileged process may give a file away; otherwise the caller owns it, fine too.
        if (::fchown(fd, info.st_uid, info.st_gid) != 0) errno = 0;
    }
    bool ok = write_all(fd, content);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    remove_stale_temp_files(target);
    return true;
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
    // Only a regular file (or a link, which goes alone) is removed: a script run as root must
    // never unlink a device such as /dev/null, and unlink, not remove, so a folder never goes.
    struct stat info;
    if (!filename || ::lstat(filename, &info) != 0) return false;
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return false;
    return ::unlink(filename) == 0;
}
