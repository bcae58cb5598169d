/*
 * Reads and writes single ini values through the platform's ini functions, always on the file held
 * in path. ReadInt and ReadBool fetch their text with ReadString and then interpret it, while
 * WriteInt formats its number and goes through WriteString. A failed write is reported with its
 * system error, but a skipped one is silent.
 */
#include "ini_file.h"

#include <strings.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "kplat/ini.h"
#include "kplat/paths.h"
#include "unsaved_files.h"

namespace bulwark {

bool IniFile::SetPath(const char* filePath) {
    path[0] = '\0';
    if (!filePath) return false;
    const std::size_t length = std::strlen(filePath);
    if (length >= sizeof path) return false;
    // The extra byte copies the NUL.
    std::memcpy(path, filePath, length + 1);
    return true;
}

bool IniFile::Exists(const char* filePath) const {
    const char* name = filePath ? filePath : path;
    if (!name || !*name) return false;
    std::FILE* file = kplat::openFile(name, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool IniFile::ReadString(const char* section, const char* key, char* buffer, std::size_t size) const {
    if (path[0] == '\0' || !buffer || size == 0) return false;
    kplat::readIniString(path, section, key, INI_ABSENT, buffer, size < INI_VALUE_SIZE ? size : INI_VALUE_SIZE);
    return std::strcmp(buffer, INI_ABSENT) != 0;
}

int32_t parseIniInteger(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long number = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        number = number * 10 + (*text - '0');
        // Capping at INT_MAX + 1 on every digit keeps long input from overflowing, yet leaves room
        // for the lowest int: "-2147483648" stays 2147483648 and is negated exactly, while the
        // same digits without a sign are cut to 2147483647 below.
        if (number > static_cast<long long>(INT_MAX) + 1) number = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) number = -number;
    if (number > INT_MAX) number = INT_MAX;
    return static_cast<int32_t>(number);
}

int32_t IniFile::ReadInt(const char* section, const char* key, int32_t def) {
    if (!ReadString(section, key, value, sizeof value)) return def;
    return parseIniInteger(value);
}

bool IniFile::ReadBool(const char* section, const char* key, bool def) {
    if (!ReadString(section, key, value, sizeof value)) return def;
    return strcasecmp(value, "True") == 0;
}

int32_t IniFile::WriteString(const char* section, const char* key, const char* text) const {
    if (path[0] == '\0') return 0;
    if (kplat::writeIniString(path, section, key, text)) return 1;
    // Saved at once, because the calls that build the report could change errno.
    const int error = errno;
    reportUnsaved(kplat::fileNameOf(path).c_str(), error);
    return 0;
}

int32_t IniFile::WriteStrings(const char* section, const kplat::IniEntry* entries, std::size_t count) const {
    if (path[0] == '\0') return 0;
    if (kplat::writeIniStrings(path, section, entries, count)) return 1;
    const int error = errno;
    reportUnsaved(kplat::fileNameOf(path).c_str(), error);
    return 0;
}

int32_t IniFile::WriteInt(const char* section, const char* key, int32_t number) const {
    // Enough for the longest int, "-2147483648", which takes 12 bytes with its NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    return WriteString(section, key, text);
}

}  // namespace bulwark
