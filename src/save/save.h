// Key/value save files: module-level functions that need no engine object.
//
// A save file is text: the header line "VANDREL_SAVE", then one "key=value" line per entry, at
// most 256 entries, keys of 1 to 63 bytes without '=', CR or LF, values of at most 1023 bytes.
// Every call reads the whole file; every change writes the whole file to a temporary file in the
// same folder and renames it over the old one (util/file_replace.h), so a failed or killed save
// leaves the old file as it was. A change holds an exclusive lock on the file from its read to
// its rewrite, so concurrent saves from several processes all land. Nothing is accepted and then
// changed: a value too long to store whole is refused, and a hand-edited line that no save could
// have written (longer than 1199 bytes, a value over 1023 bytes, a NUL byte) is skipped whole.
//
// Sections: the public functions (bound as free functions of the module), then the file format
// helpers that the tests and the fuzz harness reach directly.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// ---- Public functions ----------------------------------------------------------------------------
// Writers answer false, and readers the default, for a missing filename, a refused key, or a file
// that cannot be read or replaced. Nothing raises.
bool save_int(const char* filename, const char* key, int value);
bool save_float(const char* filename, const char* key, double value);
bool save_string(const char* filename, const char* key, const char* value);
int load_int(const char* filename, const char* key, int default_value = 0);
double load_float(const char* filename, const char* key, double default_value = 0.0);
// The unescaped bytes as stored; they need not be valid UTF-8 in a hand-edited file.
std::string load_string(const char* filename, const char* key, const char* default_value = "");
bool has_save_key(const char* filename, const char* key);
bool delete_save_key(const char* filename, const char* key);
bool delete_save(const char* filename);

// ---- File format ---------------------------------------------------------------------------------
constexpr const char* kSaveHeader = "VANDREL_SAVE";
constexpr size_t kSaveMaxEntries = 256;
constexpr size_t kSaveKeyMax = 63;      // bytes of a key
constexpr size_t kSaveValueMax = 1023;  // bytes of a stored (escaped) value
constexpr size_t kSaveLineBuffer = 1200;

struct SaveEntry {
    char key[kSaveKeyMax + 1];
    char value[kSaveValueMax + 1];
};

struct SaveTable {
    SaveEntry entries[kSaveMaxEntries];
    size_t count;
};

// Present, 1 to 63 bytes, and free of '=', CR and LF.
bool save_key_ok(const char* key);

// Parses a save file from an open stream into `table` and answers the entry count. Any content is
// accepted: a missing header gives 0 entries, malformed lines are skipped, and so are lines longer
// than 1199 bytes, lines with a value longer than 1023 bytes and lines with a NUL byte, each whole.
size_t read_save_stream(std::FILE* file, SaveTable& table);
// The same for a path; a file that cannot be opened reads as empty.
size_t read_save_file(const char* path, SaveTable& table);

// Doubles backslashes and turns LF into "\n". Stops before the first byte whose escaped form
// would take the result past 1023 bytes; a stop never splits a UTF-8 sequence of the input.
// `complete` (may be null) tells whether the whole text was escaped.
std::string escape_save_value(const char* text, bool* complete = nullptr);
// Undoes escape_save_value; a backslash before anything else stays. Cut at 1023 bytes.
std::string unescape_save_value(const char* text);
