// Files written whole or not at all: save files, tilemaps and screenshots.
//
// A FileReplacement writes the new content into a temporary file beside the target, and commit()
// makes it durable (fsync), renames it over the target and makes the rename durable (fsync of the
// folder). At every moment the path names the complete old file or the complete new one, so a
// kill, a crash, a full disk or a write error leaves the old file as it was, and a failure leaves
// no temporary file behind; a temporary file left by a process killed mid-write is removed by the
// next successful replacement of the same file.
//
// A symbolic link is followed, so the link keeps naming the file it named. A device, a pipe or
// any other node that is not a regular file is written in place instead: renaming over it would
// replace the node itself (think /dev/null), which no caller means.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>

class FileReplacement {
public:
    // Starts replacing `path`. Check ok(): the path may name a file the caller may not write, or a
    // folder where no temporary file can be made.
    explicit FileReplacement(const char* path);
    // Abandons an uncommitted replacement: the temporary file goes, the target stays.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The file a replacement of `path` replaces: the path itself, or the file a symbolic link
    // there names.
    static std::string resolved_target(const char* path);

    bool ok() const { return error_ == 0; }
    // The errno of the first failure, 0 while all went well.
    int error() const { return error_; }
    // The file that is replaced: the path itself, or the file a symbolic link names.
    const std::string& target() const { return target_; }

    // Appends bytes; answers ok().
    bool write(const void* data, size_t size);
    // Puts the new content in place; answers whether it is there. Without a commit nothing changes.
    bool commit();

private:
    bool flush();
    void fail(int error);

    std::string target_, temporary_;
    std::string buffer_;
    int fd_ = -1;
    int error_ = 0;
    bool in_place_ = false;
    bool committed_ = false;
};

// An SDL stream over a replacement, for writers that take one (SDL_RWwrite, IMG_SavePNG_RW). It
// only writes; closing it leaves the replacement uncommitted. Null when SDL cannot make one.
SDL_RWops* file_replacement_stream(FileReplacement& replacement);
