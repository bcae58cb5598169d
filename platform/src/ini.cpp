// Ini files: the lookup and update rules of profile strings, on files.
#include "kplat/ini.h"

#include <cstring>
#include <mutex>
#include <string>

#include "ini_text.h"
#include "kplat/paths.h"

namespace kplat {

namespace {

// The text up to its first NUL (a C string cannot hold more) and at most
// size - 1 bytes of it.
std::size_t copyOut(std::string_view text, char* buffer, std::size_t size) {
    text = text.substr(0, text.find('\0'));
    std::size_t count = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return count;
}

bool usableName(const char* text, char forbidden) {
    if (text == nullptr || iniTrim(text).empty()) return false;
    return std::strpbrk(text, "\r\n") == nullptr && std::strchr(text, forbidden) == nullptr;
}

// Writers of one process take turns, so two updates of one file never lose
// each other's key.
std::mutex g_writeLock;

}  // namespace

std::size_t readIniString(std::string_view path, const char* section, const char* key, const char* defaultValue,
                          char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return 0;
    std::string file;
    if (section != nullptr && key != nullptr && readFile(path, file, MAX_INI_FILE_SIZE)) {
        std::string_view value;
        if (iniLookup(file, section, key, value)) return copyOut(value, buffer, size);
    }
    std::string_view fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && iniBlank(fallback.back())) fallback.remove_suffix(1);
    return copyOut(fallback, buffer, size);
}

bool writeIniString(std::string_view path, const char* section, const char* key, const char* value) {
    const IniEntry entry{key, value};
    return writeIniStrings(path, section, &entry, 1);
}

bool writeIniStrings(std::string_view path, const char* section, const IniEntry* entries, std::size_t count) {
    if (!usableName(section, ']') || (entries == nullptr && count > 0)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const IniEntry& e = entries[i];
        if (!usableName(e.key, '=') || e.value == nullptr || std::strpbrk(e.value, "\r\n") != nullptr) return false;
    }
    std::lock_guard<std::mutex> guard(g_writeLock);
    std::string file;
    if (!readFile(path, file, MAX_INI_FILE_SIZE) && fileExists(path)) return false;  // never drop what we cannot read

    for (std::size_t i = 0; i < count; ++i) file = iniUpdate(file, section, entries[i].key, entries[i].value);
    return replaceFileAtomically(path, file.data(), file.size());
}

}  // namespace kplat
