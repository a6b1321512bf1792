// Save-file reader: any bytes parse without a fault, every entry read obeys the format's limits,
// and escaping then unescaping any text gives back a prefix of it that ends on a whole character.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "save/save.h"
#include "utf8_check.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SaveTable table;
    if (size > 0) {
        std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
        if (file) {
            size_t count = read_save_stream(file, table);
            std::fclose(file);
            check(count <= kSaveMaxEntries && count == table.count);
            for (size_t i = 0; i < count; ++i) {
                const SaveEntry& e = table.entries[i];
                size_t key_len = std::strlen(e.key), value_len = std::strlen(e.value);
                check(key_len >= 1 && key_len <= kSaveKeyMax && !std::strchr(e.key, '='));
                check(value_len <= kSaveValueMax && !std::strchr(e.value, '\n'));
                check(unescape_save_value(e.value).size() <= kSaveValueMax);
            }
        }
    }

    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();  // the writer sees a C string
    std::string stored = escape_save_value(text.c_str());
    check(stored.size() <= kSaveValueMax && stored.find('\n') == std::string::npos);
    std::string back = unescape_save_value(stored.c_str());
    check(text.compare(0, back.size(), back) == 0);
    if (text.size() <= 510) check(back == text);  // short enough never to be cut
    if (valid_utf8(text)) check(valid_utf8(back));
    return 0;
}
