// kplat/ini.h - reading and writing keys of ini files.
//
// An ini file is lines of text: "[Section]" starts a section, "key=value"
// sets a key in the section above it, a line that starts with ';' is a
// comment, other lines are ignored. Section and key names compare ignoring
// ASCII case; blanks (spaces, tabs) around names and values do not count.
// When a section or a key appears twice, the first one counts.
// Paths go through kplat/paths.h ('\' or '/', any letter case).
// Every function may be called from any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "kplat/api.h"

namespace kplat {

// Largest ini file read, in bytes; a larger file counts as missing for
// reading and is never rewritten.
inline constexpr std::size_t MAX_INI_FILE_SIZE = 4 * 1024 * 1024;

// Copies the value of key in section into buffer, or defaultValue (null: an
// empty text; trailing blanks dropped) when the file, the section or the key
// is missing, or section or key is null. At most size - 1 characters are
// copied, followed by a NUL. Returns the number of characters copied, not
// counting the NUL; 0 with nothing written when buffer is null or size is 0.
KPLAT_API std::size_t readIniString(std::string_view path, const char* section, const char* key,
                                    const char* defaultValue, char* buffer, std::size_t size);

// Sets key in section to value, creating the file, the section (at the end
// of the file) and the key (at the end of its section) as needed, and keeping
// every other line, comment and line ending as it was. The file is replaced
// atomically. False, with the file unchanged, when an argument is null, a
// name is empty, a text holds a line break (it would make lines of its own),
// the section holds ']' or the key '=', or the file cannot be read or written.
KPLAT_API bool writeIniString(std::string_view path, const char* section, const char* key, const char* value);

// One key and its value for writeIniStrings.
struct IniEntry {
    const char* key;
    const char* value;
};

// Sets several keys of one section as writeIniString sets one, in a single
// atomic replacement of the file: either every key is written or the file is
// unchanged (false, as for writeIniString, when any entry could not be).
KPLAT_API bool writeIniStrings(std::string_view path, const char* section, const IniEntry* entries, std::size_t count);

}  // namespace kplat
