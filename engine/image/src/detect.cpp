// File-type detection by contents and by name, and decoding by type.
#include <cctype>
#include <cstring>
#include <string>

#include "filers.h"

namespace kimage {

// The tests run in a fixed order and the first match wins; data that matches none of them gives
// KB_FILE_NONE.
int32_t detectByContents(const uint8_t* data, size_t size) {
    if (data == nullptr) return KB_FILE_NONE;
    if (bmpTest(data, size)) return KB_FILE_BMP;
    if (gifTest(data, size)) return KB_FILE_GIF;
    if (jpegTest(data, size)) return KB_FILE_JPEG;
    return KB_FILE_NONE;
}

int32_t detectByName(const char* path) {
    if (path == nullptr) return KB_FILE_NONE;
    // For "photos.v2/readme" the last dot starts ".v2/readme", which the separator test below
    // rejects.
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr) return KB_FILE_NONE;
    // A dot in a folder name is no extension.
    if (std::strpbrk(dot, "\\/:") != nullptr) return KB_FILE_NONE;
    std::string ext;
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 may
    // be.
    for (const char* p = dot + 1; *p != '\0'; ++p) ext += char(std::tolower(static_cast<unsigned char>(*p)));
    if (ext == "bmp") return KB_FILE_BMP;
    if (ext == "gif") return KB_FILE_GIF;
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe") return KB_FILE_JPEG;
    return KB_FILE_NONE;
}

// A given type is used as it is, without looking at the contents; KB_FILE_NONE asks for detection,
// and if that finds nothing the result is null.
TPixelMap* decodeData(const uint8_t* data, size_t size, int32_t type) {
    if (data == nullptr) return nullptr;
    if (type == KB_FILE_NONE) type = detectByContents(data, size);
    switch (type) {
        case KB_FILE_BMP: return bmpRead(data, size);
        case KB_FILE_GIF: return gifRead(data, size);
        case KB_FILE_JPEG: return jpegRead(data, size);
        default: return nullptr;
    }
}

}  // namespace kimage
