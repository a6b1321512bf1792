// Whole-file replacement: temporary file, fsync, rename, fsync of the folder, and the sweep of
// temporary files that killed writers left.
#include "util/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Writes reach the temporary file in blocks of this size.
constexpr size_t kBufferSize = size_t(64) << 10;

// Temporary files are named <file>.tmp<pid>-<serial>, the file's name cut short enough that the
// whole stays within a folder entry's 255 bytes. A writer killed before its rename leaves one
// behind, so every successful replacement removes the leftovers of earlier ones. A writer holds
// an exclusive flock on its temporary file from just after creating it until it closes it, just
// before the rename, so a file whose lock is free has no writer left, unless that writer sits in
// one of those two gaps. The gaps are closed by asking whether the named process still runs and,
// for a live process (or a recycled pid), by the file's age: no write lingers there for seconds.
constexpr time_t kSettledSeconds = 2;
constexpr size_t kLongestSuffix = 4 + 10 + 1 + 10;  // ".tmp", a pid, '-', a serial
constexpr size_t kLongestEntry = NAME_MAX;

struct Split {
    std::string folder, prefix;  // prefix: the temporary files' names up to the pid
};

Split split_target(const std::string& target) {
    const size_t slash = target.rfind('/');
    Split split;
    split.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.size() > kLongestEntry - kLongestSuffix) name.resize(kLongestEntry - kLongestSuffix);
    split.prefix = name + ".tmp";
    return split;
}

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

// Removes the temporary files of `target` that no writer is writing any more.
void remove_stale_temp_files(const std::string& target) {
    const Split split = split_target(target);
    DIR* listing = ::opendir(split.folder.c_str());
    if (!listing) return;
    const int dir_fd = ::dirfd(listing);
    const long own_pid = long(::getpid());
    while (const dirent* entry = ::readdir(listing)) {
        const long pid = temp_file_pid(entry->d_name, split.prefix);
        if (pid < 0) continue;
        // Any open mode can take the lock; a replacement of a write-only file is write-only too.
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | flags);
        if (fd < 0 && errno == EACCES) fd = ::openat(dir_fd, entry->d_name, O_WRONLY | flags);
        if (fd < 0) continue;
        struct stat held, named;
        // A lock that cannot be taken belongs to a write in progress.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const time_t now = std::time(nullptr);
            const bool settled =
                now - held.st_mtime >= kSettledSeconds || held.st_mtime - now >= kSettledSeconds;
            // The engine's writers run one at a time on the script's thread, so an unlocked file
            // of our own pid is old.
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

// Makes a finished rename durable. A folder that cannot be opened or synced (some file systems
// refuse fsync on folders) leaves the rename done but perhaps not yet on the disk.
void sync_folder(const std::string& target) {
    const int fd = ::open(split_target(target).folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

}  // namespace

std::string FileReplacement::resolved_target(const char* path) {
    std::string target = path ? path : "";
    struct stat info;
    if (path && ::lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* real = ::realpath(path, nullptr)) {
            target = real;
            std::free(real);
        }
    }
    return target;
}

FileReplacement::FileReplacement(const char* path) {
    if (!path || !*path) {
        fail(ENOENT);
        return;
    }
    target_ = resolved_target(path);
    const size_t slash = target_.rfind('/');
    if (target_.size() - (slash == std::string::npos ? 0 : slash + 1) > kLongestEntry) {
        fail(ENAMETOOLONG);  // known before anything is written
        return;
    }
    struct stat info;
    const bool exists = ::stat(target_.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        fail(EISDIR);
        return;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        in_place_ = true;
        fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) fail(errno);
        return;
    }
    // A file the caller may not write stays as it is, as with an in-place rewrite.
    if (exists && ::access(target_.c_str(), W_OK) != 0) {
        fail(errno);
        return;
    }
    static unsigned serial = 0;
    const Split split = split_target(target_);
    const std::string folder = target_.find('/') == std::string::npos ? "" : split.folder + "/";
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = folder + split.prefix + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temporary_.clear();
        fail(errno ? errno : EEXIST);
        return;
    }
    // Marks the file as being written until close; a file system without flock simply keeps its
    // leftovers, since the sweep cannot take their locks either.
    (void)::flock(fd_, LOCK_EX | LOCK_NB);
    if (exists) {
        // Keep the old file's permissions (and, where allowed, its owner) on the replacement.
        (void)::fchmod(fd_, info.st_mode & 07777);
        // Only a privileged process may give a file away; otherwise the caller owns it, fine too.
        (void)!::fchown(fd_, info.st_uid, info.st_gid);
    }
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void FileReplacement::fail(int error) {
    if (error_ == 0) error_ = error ? error : EIO;
}

bool FileReplacement::flush() {
    if (ok() && !buffer_.empty() && !write_all(fd_, buffer_.data(), buffer_.size())) fail(errno);
    buffer_.clear();
    return ok();
}

bool FileReplacement::write(const void* data, size_t size) {
    if (!ok() || committed_) return false;
    const char* bytes = static_cast<const char*>(data);
    if (buffer_.size() + size > kBufferSize && !flush()) return false;
    if (size >= kBufferSize) {
        if (!write_all(fd_, bytes, size)) fail(errno);
        return ok();
    }
    buffer_.append(bytes, size);
    return true;
}

bool FileReplacement::commit() {
    if (!ok() || committed_ || !flush()) return false;
    if (!in_place_ && ::fsync(fd_) != 0) fail(errno);
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
    if (!ok()) return false;
    if (in_place_) return committed_ = true;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(errno);
        return false;
    }
    committed_ = true;
    sync_folder(target_);
    remove_stale_temp_files(target_);
    return true;
}

namespace {

size_t replacement_write(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    auto* replacement = static_cast<FileReplacement*>(stream->hidden.unknown.data1);
    if (size == 0 || count == 0) return 0;
    return replacement->write(data, size * count) ? count : 0;
}

size_t replacement_read(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

Sint64 replacement_seek(SDL_RWops*, Sint64, int) {
    return -1;
}

Sint64 replacement_size(SDL_RWops*) {
    return -1;
}

int replacement_close(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

}  // namespace

SDL_RWops* file_replacement_stream(FileReplacement& replacement) {
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) return nullptr;
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->size = replacement_size;
    stream->seek = replacement_seek;
    stream->read = replacement_read;
    stream->write = replacement_write;
    stream->close = replacement_close;
    stream->hidden.unknown.data1 = &replacement;
    return stream;
}
