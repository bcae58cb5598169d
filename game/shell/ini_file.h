// ini_file.h - the game's reader and writer of ini files (config.ini, campaign.ini).
//
// Every read passes "def_template" to the platform as the default, so a key whose
// value is literally "def_template" reads exactly as an absent one. An empty path
// means there is no file: reads give their defaults and writes are skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kplat/ini.h"
#include "tagged_object.h"

namespace bulwark {

inline constexpr const char* INI_ABSENT = "def_template";
inline constexpr std::size_t INI_PATH_SIZE = 260;   // 259 characters and the NUL
inline constexpr std::size_t INI_VALUE_SIZE = 255;  // a read gives at most 254 characters

class IniFile : public TaggedObject {
public:
    IniFile() : TaggedObject(TAG_INI_FILE) {}
    explicit IniFile(const char* filePath) : IniFile() { SetPath(filePath); }
    ~IniFile() override { Release(); }

    // Forgets the file: the path becomes empty.
    void Release() override { path[0] = '\0'; }

    // Takes the file's path. A null path or one longer than 259 characters leaves the
    // path empty (no file) and gives false: a path that does not fit counts as missing.
    bool SetPath(const char* filePath);

    // True when the file (filePath, or `path` when null) can be opened for reading.
    bool Exists(const char* filePath = nullptr) const;

    // Reads section/key into buffer (at most min(size, 255) - 1 characters). False
    // without reading when there is no path, no buffer or size 0; else true unless
    // the value read is the absent-key text (which is then in the buffer).
    bool ReadString(const char* section, const char* key, char* buffer, std::size_t size) const;

    // Blanks, an optional sign, decimal digits up to the first other character (no
    // digits: 0; beyond the int range: clamped); `def` when absent.
    int32_t ReadInt(const char* section, const char* key, int32_t def);

    // True exactly when the value equals "True" ignoring case; `def` when absent.
    bool ReadBool(const char* section, const char* key, bool def);

    // Writes key=text (the file is replaced atomically); 0 when skipped or failed.
    int32_t WriteString(const char* section, const char* key, const char* text) const;

    // Writes "%d" of number.
    int32_t WriteInt(const char* section, const char* key, int32_t number) const;

    // Writes several keys of one section in one atomic replacement of the file
    // (all of them or none); 0 when skipped or failed.
    int32_t WriteStrings(const char* section, const kplat::IniEntry* entries, std::size_t count) const;

    char path[INI_PATH_SIZE] = {};
    char value[INI_VALUE_SIZE] = {};  // scratch of ReadInt and ReadBool
};

// The integer rule of ReadInt on a text.
int32_t parseIniInteger(const char* text);

}  // namespace bulwark
