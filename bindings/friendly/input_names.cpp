// The key and mouse-button name table and its lookups.
#include "input_names.h"

#include <cctype>

#include "core/constants.h"
#include "wide_types.h"

namespace friendly {

namespace {

using namespace vandrel;

// Builds the table in the order that hint() lists it and settles ties by. Entries hold pointers to
// their names, so a name added here must outlive the table, as string literals do.
std::vector<InputName> make_key_names() {
    std::vector<InputName> names = {
        {"BACK", kKeyBack},       {"TAB", kKeyTab},       {"ENTER", kKeyEnter}, {"SHIFT", kKeyShift},
        {"CONTROL", kKeyControl}, {"ESCAPE", kKeyEscape}, {"SPACE", kKeySpace}, {"LEFT", kKeyLeft},
        {"UP", kKeyUp},           {"RIGHT", kKeyRight},   {"DOWN", kKeyDown},
    };
    // The strings live in static tables so that the entries can point at them.
    static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                           "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const kFunctions[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                             "F7", "F8", "F9", "F10", "F11", "F12"};
    // Names and codes run in step: i = 2 pairs "C" with key_letter('C').
    for (int i = 0; i < 26; ++i) names.push_back({kLetters[i], key_letter(char('A' + i))});
    for (int i = 0; i < 10; ++i) names.push_back({kDigits[i], key_digit(char('0' + i))});
    names.push_back({"SUBTRACT", kKeySubtract});
    names.push_back({"ADD", kKeyAdd});
    // key_function counts from 1, so index 0 is F1.
    for (int i = 0; i < 12; ++i) names.push_back({kFunctions[i], key_function(i + 1)});
    // Aliases: what the keys are called on keyboards and in other tools.
    names.push_back({"BACKSPACE", kKeyBack});
    names.push_back({"RETURN", kKeyEnter});
    names.push_back({"CTRL", kKeyControl});
    return names;
}

// Upper case without surrounding spaces and without `prefix` ("KEY_SPACE" -> "SPACE").
std::string normalised(const char* text, size_t size, const char* prefix) {
    // The casts to unsigned char here and below are needed because isspace and toupper are
    // undefined for negative values, which a plain char can hold in non-ASCII text.
    size_t begin = 0, end = size;
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::string name(text + begin, end - begin);
    // Done before the prefix is compared, so that "key_space" loses its prefix just as "KEY_SPACE"
    // does.
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string head = prefix;
    // The name must be longer than the prefix: "KEY_" alone stays as it is and does not become an
    // empty name.
    if (name.size() > head.size() && name.compare(0, head.size(), head) == 0) name.erase(0, head.size());
    return name;
}

// Expects a name that is already normalised, since the comparison is exact.
std::optional<int> find(const std::vector<InputName>& names, const std::string& name) {
    for (const InputName& entry : names)
        if (name == entry.name) return entry.code;
    return std::nullopt;
}

std::string hint(const std::vector<InputName>& names, const std::string& text, const char* prefix,
                 const char* what) {
    // Normalised as in the lookup, so that a prefix or lower case does not count as a spelling
    // mistake.
    const std::string name = normalised(text.data(), text.size(), prefix);
    const InputName* nearest = nullptr;
    // An exclusive limit: names of one or two letters accept one edit, longer ones up to two.
    // "SPAC" is one edit from SPACE and gets that suggestion; a name far from all others gets
    // none.
    size_t best = name.size() <= 2 ? 2 : 3;  // a one-letter name is near every other one
    for (const InputName& entry : names) {
        const size_t distance = edit_distance(name, entry.name);
        // Strictly less, so the earlier entry wins a tie: F13 is one edit from both F1 and F3, and
        // F1 is suggested.
        if (distance < best) best = distance, nearest = &entry;
    }
    // Letters, digits and function keys as ranges, the rest one by one.
    std::string listed;
    for (const InputName& entry : names) {
        const std::string name = entry.name;
        // True for one-character names and for F2 to F12. The digit test keeps a short name that
        // merely starts with F out of the range.
        const bool in_range = name.size() == 1 || (name.size() <= 3 && name[0] == 'F' && name != "F1" &&
                                                   std::isdigit(static_cast<unsigned char>(name[1])));
        // A, 0 and F1 each stand for their whole group; the other members are skipped, so F7
        // appears only within "f1 to f12".
        if (in_range && name != "A" && name != "0") continue;
        std::string shown = name == "A"    ? "a to z"
                            : name == "0"  ? "0 to 9"
                            : name == "F1" ? "f1 to f12"
                                           : name;
        for (char& c : shown) c = char(std::tolower(static_cast<unsigned char>(c)));
        listed += (listed.empty() ? "" : ", ") + shown;
    }
    std::string message;
    if (nearest) {
        std::string lower = nearest->name;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        message = "did you mean '" + lower + "'? ";
    }
    // Without a near name the message is empty here and the text starts with the kind of name.
    return message + what + " names: " + listed;
}

}  // namespace

const std::vector<InputName>& key_names() {
    // Built at the first call and kept for the rest of the process, so the reference stays valid
    // and later lookups build nothing.
    static const std::vector<InputName> names = make_key_names();
    return names;
}

const std::vector<InputName>& button_names() {
    static const std::vector<InputName> names = {
        {"LEFT", kMouseLeft}, {"RIGHT", kMouseRight}, {"MIDDLE", kMouseMiddle}};
    return names;
}

std::optional<int> key_by_name(const char* text, size_t size) {
    // The text is read by its size and needs no terminating zero. An unknown name gives nullopt,
    // and the caller can get the wording from unknown_key_hint.
    return find(key_names(), normalised(text, size, "KEY_"));
}

std::optional<int> button_by_name(const char* text, size_t size) {
    // Only the MOUSE_ prefix is taken off here: "mouse_left" is found, "KEY_LEFT" is not.
    return find(button_names(), normalised(text, size, "MOUSE_"));
}

std::string unknown_key_hint(const std::string& text) {
    return hint(key_names(), text, "KEY_", "Key");
}

std::string unknown_button_hint(const std::string& text) {
    // For "midle" this gives: did you mean 'middle'? Button names: left, right, middle.
    return hint(button_names(), text, "MOUSE_", "Button");
}

}  // namespace friendly
