// The names scripts may give keys and mouse buttons instead of their codes: the KEY_* and MOUSE_*
// constant names with or without their prefix, in any case, and a few common aliases ("return",
// "backspace", "ctrl"). vandrel.testing reads the same table, so a test and a game agree on names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace friendly {

struct InputName {
    const char* name;  // upper case, without prefix
    int code;
};

// Every key name with its code, the constant names first, then the aliases.
const std::vector<InputName>& key_names();
const std::vector<InputName>& button_names();

// The code a name stands for, or nothing.
std::optional<int> key_by_name(const char* text, size_t size);
std::optional<int> button_by_name(const char* text, size_t size);

// "did you mean 'space'? Key names: ..." for a name that matched nothing.
std::string unknown_key_hint(const std::string& text);
std::string unknown_button_hint(const std::string& text);

}  // namespace friendly
