// ini_text.h - the rules of kplat/ini.h on a file's text (internal; the fuzz
// target drives these directly).
#pragma once

#include <string>
#include <string_view>

namespace kplat {

// A blank of an ini line: space or tab.
inline bool iniBlank(char c) { return c == ' ' || c == '\t'; }

// The text without its leading and trailing blanks.
inline std::string_view iniTrim(std::string_view text) {
    while (!text.empty() && iniBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && iniBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The value of key in section of the text file (the first section and key of
// those names, names compared ignoring ASCII case and blanks). False when
// the section or key is missing.
bool iniLookup(std::string_view file, std::string_view section, std::string_view key, std::string_view& value);

// The text with key in section set to value: the key's line replaced, or a
// new line at the end of the section, or a new section at the end, keeping
// every other line and the file's line ending. The caller has checked that
// the names and the value hold no line break.
std::string iniUpdate(std::string_view file, std::string_view section, std::string_view key, std::string_view value);

}  // namespace kplat
