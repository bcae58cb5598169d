// Test helpers: kbitmapgl and kbitmap loaded by name from the game folder's
// Engine directory and bound function by function, as their callers do.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kbitmap.h"
#include "kbitmapgl.h"

// Gives the image tests their access to the two libraries and the means to make input for them.
// The library structs expand a function list header twice, once for null function pointers and
// once in load() to fill them, so load() must succeed before a pointer is called. ValueGuard saves
// and restores the library's settings around a test. BmpSpec and buildBmp make BMP bytes,
// writeFile puts them on disk, and pixelFromTop reads a result back from the bottom-first rows.
struct ImageLibrary {
#define KB_FUNCTION(result, name, ...) KB_FN_##name name = nullptr;
#include "kbitmapgl_functions.h"
    void* handle = nullptr;

    bool load() {
        handle = dlopen(BULWARK_ENGINE_DIR "/kbitmapgl.so", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return false;
        bool ok = true;
// #name turns the list entry into the symbol to look up. A missing symbol doesn't stop the loop:
// the others are still bound and load() returns false.
#define KB_FUNCTION(result, name, ...)                           \
    name = reinterpret_cast<KB_FN_##name>(dlsym(handle, #name)); \
    ok = ok && name != nullptr;
#include "kbitmapgl_functions.h"
        return ok;
    }
};

struct SmallImageLibrary {
#define KBM_FUNCTION(result, name, ...) KBM_FN_##name name = nullptr;
#include "kbitmap_functions.h"
    void* handle = nullptr;

    bool load() {
        handle = dlopen(BULWARK_ENGINE_DIR "/kbitmap.so", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return false;
        bool ok = true;
#define KBM_FUNCTION(result, name, ...)                           \
    name = reinterpret_cast<KBM_FN_##name>(dlsym(handle, #name)); \
    ok = ok && name != nullptr;
#include "kbitmap_functions.h"
        return ok;
    }
};

// The library's values as they are at load; tests that change values put
// them back with this.
struct ValueGuard {
    // Held by reference and used in the destructor, so the library object must outlive the guard.
    ImageLibrary& kb;
    std::vector<std::pair<int32_t, intptr_t>> saved;
    explicit ValueGuard(ImageLibrary& lib) : kb(lib) {
        for (int32_t key : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 20, 21, 22, 24, 25, 27})
            saved.emplace_back(key, kb.kbGetValue(key));
        // Value 23 is read with value 27 at 0, the same state in which the destructor writes it
        // back. The loop above has already saved the real value 27.
        kb.kbSetValue(27, 0);
        saved.emplace_back(23, kb.kbGetValue(23));
    }
    ~ValueGuard() {
        kb.kbSetValue(27, 0);
        // Going backwards restores 23 first, while 27 is still 0, and then 27 itself. Moving 23
        // within the list would break that pairing.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) kb.kbSetValue(it->first, it->second);
    }
};

// A BMP file built field by field.
struct BmpSpec {
    uint32_t headerSize = 40;
    int32_t width = 2, height = 2;
    uint16_t planes = 1, bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks;   // inside a header of 52 bytes or more, else after it
    std::vector<uint8_t> palette;  // raw entries
    // Copied as given, so the caller adds the row padding and picks the row order.
    std::vector<uint8_t> pixels;   // raw pixel data
    bool zeroOffset = false;       // file header's data offset 0
};

// Writes the low `bytes` bytes, lowest first: 40 in 4 bytes is 28 00 00 00 in hex. Higher bytes
// are dropped.
inline void putLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

inline std::vector<uint8_t> buildBmp(const BmpSpec& s) {
    std::vector<uint8_t> header;
    // The 12-byte core header has 16-bit sizes and no compression, colour count or masks, so those
    // fields of the spec are ignored here.
    if (s.headerSize == 12) {
        putLe(header, 12, 4);
        putLe(header, uint32_t(s.width), 2);
        putLe(header, uint32_t(s.height), 2);
        putLe(header, s.planes, 2);
        putLe(header, s.bits, 2);
    } else {
        putLe(header, s.headerSize, 4);
        // The casts keep the bit pattern, so a negative height, which marks a top-down BMP,
        // reaches the file as two's complement.
        putLe(header, uint32_t(s.width), 4);
        putLe(header, uint32_t(s.height), 4);
        putLe(header, s.planes, 2);
        putLe(header, s.bits, 2);
        putLe(header, s.compression, 4);
        putLe(header, 0, 4);
        putLe(header, 0, 4);
        putLe(header, 0, 4);
        putLe(header, s.colorsUsed, 4);
        putLe(header, 0, 4);
        bool inside = s.headerSize >= 52;
        if (inside)
            for (uint32_t m : s.masks) putLe(header, m, 4);
        // The fields so far take 40 bytes. With a size of 52, three masks fill the header exactly;
        // a larger one is filled up with zeros. At 40 nothing changes, and the masks follow the
        // header.
        header.resize(s.headerSize, 0);
        if (!inside)
            for (uint32_t m : s.masks) putLe(header, m, 4);
    }
    std::vector<uint8_t> out = {'B', 'M'};
    // header.size() already includes masks written after the header. A 24-bit file with the
    // default header and no palette gives 14 + 40 = 54.
    uint32_t offset = uint32_t(14 + header.size() + s.palette.size());
    putLe(out, uint32_t(offset + s.pixels.size()), 4);
    putLe(out, 0, 4);
    putLe(out, s.zeroOffset ? 0 : offset, 4);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), s.palette.begin(), s.palette.end());
    out.insert(out.end(), s.pixels.begin(), s.pixels.end());
    return out;
}

inline bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may only fail to reach the disk there.
    return std::fclose(f) == 0 && ok;
}

// The picture's pixel at (x, y) counted from the top.
inline uint32_t pixelFromTop(const TPixelMap* image, int x, int y) {
    const uint8_t* p = image->pixels + size_t(image->height - 1 - y) * image->stride + size_t(x) * 4;
    // The first stored byte ends up lowest: bytes 1, 2, 3, 4 give 0x04030201.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
