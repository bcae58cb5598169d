// Loading bitmaps and alpha maps through the image library.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "k2d_state.h"
#include "kplat/paths.h"
#include "project_dir.h"
#include "staging.h"

namespace {

// The texts in which loading from files and from resources differ, so that both can share
// loadBitmap.
struct LoadNames {
    const char* decodeStep;   // name of the decode step in error lines
    const char* createStep;   // name of the later steps
    const char* decodeError;  // text of a failed decode
    const char* logLine;      // "LoadBitmapFile" or "LoadBitmapRes"
};

// For files the two steps carry different names: a failed decode is logged under "LoadBitmapFile",
// a failed creation or copy under "klLoadBitmapFile".
const LoadNames FILE_NAMES{"LoadBitmapFile", "klLoadBitmapFile", "Can't load image file.", "LoadBitmapFile"};
const LoadNames RES_NAMES{"klLoadBitmapRes", "klLoadBitmapRes", "Can't load image.", "LoadBitmapRes"};

// Decodes into the image library's current image; false on failure.
bool decode(const char* name, int32_t source, const char* type, int* width, int* height) {
    const KBitmapApi& kb = k2d().kbitmap;
    if (kb.kbLoadBitmap == nullptr) return false;
    // The library writes 16-bit sizes; 32-bit cells leave room either way.
    uint32_t w = 0, h = 0;
    // Files are handed over as native paths, so that the image library needs
    // no knowledge of "\"-separated names in any letter case.
    const std::string file = source == KBM_SOURCE_FILE ? kplat::resolvePath(name) : std::string(name);
    // Covers both an empty name and a path that resolved to nothing, before the library is called.
    if (file.empty()) return false;
    if (!kb.kbLoadBitmap(file.c_str(), 0, source, type, reinterpret_cast<uint16_t*>(&w),
                         reinterpret_cast<uint16_t*>(&h)))
        return false;
    *width = static_cast<int>(w & 0xFFFF);
    *height = static_cast<int>(h & 0xFFFF);
    return true;
}

// Copies the current image out at (width, height), stretched when asked, and
// frees it in the image library.
bool fetch(uint8_t* buffer, int32_t format, bool stretch, int width, int height) {
    // Call this once after each successful decode: it frees the library's current image whether or
    // not the copy works, so callers must not free it again.
    const KBitmapApi& kb = k2d().kbitmap;
    const int32_t ok = stretch ? kb.kbGetBitmapEx(buffer, format, width, height, 0) : kb.kbGetBitmap(buffer, format);
    kb.kbFreeBitmap();
    return ok != 0;
}

// Decodes the image, copies its pixels out of the library, creates a bitmap of the final size and
// fills its surface. Each failure is logged, frees what was made so far and gives null. A width or
// height of 0 takes the image's own: a 64 x 20 image asked for at 128 x 0 becomes 128 x 20.
KlBitmap* loadBitmap(const std::string& name, int32_t source, const char* type, uint16_t width, uint16_t height,
                     uint32_t colorKey, uint32_t flags, const LoadNames& names) {
    K2DState& s = k2d();
    int imageW = 0, imageH = 0;
    if (!decode(name.c_str(), source, type, &imageW, &imageH)) {
        s.log.writeError(names.decodeStep, name.c_str(), names.decodeError);
        return nullptr;
    }
    const bool stretch = width != 0 || height != 0;
    ImageLevel level;
    const int w = width != 0 ? width : imageW;
    const int h = height != 0 ? height : imageH;
    if (!level.allocate(w, h)) {  // also an image of no pixels
        // fetch is not reached on this path, so the decoded image has to be freed here.
        s.kbitmap.kbFreeBitmap();
        s.log.writeError(names.decodeStep, name.c_str(), names.decodeError);
        return nullptr;
    }
    if (!fetch(level.pixels.data(), KBM_FORMAT_BGR24, stretch, w, h)) {
        s.log.writeError(names.decodeStep, name.c_str(), names.decodeError);
        return nullptr;
    }
    // Bit 0 of flags asks for video memory. This also fails while the display is not initialized,
    // after the image has already been decoded.
    KlBitmap* bitmap = klCreateBitmap(static_cast<uint16_t>(w), static_cast<uint16_t>(h), flags & 1);
    if (bitmap == nullptr) {
        s.log.writeError(names.createStep, name.c_str(), "Can't create bitmap.");
        return nullptr;
    }
    DDBitmap* b = asRecord(bitmap);
    if (!copyLevelToSurface(level, b->surface, s.format, (flags & 4) != 0)) {
        s.log.writeError(names.createStep, name.c_str(), "Can't copy image to surface.");
        // The new bitmap is already in the list of bitmaps, so it has to leave through
        // klReleaseBitmap, which unlinks it before freeing.
        klReleaseBitmap(bitmap);
        return nullptr;
    }
    // Replaces the key 0 that klCreateBitmap set.
    klSetBitmapColorKey(bitmap, colorKey);
    // Must follow the copy to the surface: the backup is what restoreIfLost copies back, so it
    // needs the finished pixels.
    if (flags & 1) klBackupBitmap(bitmap);
    // Names stay below 260 characters and sizes below 65536, so the longest line, 305 characters,
    // fits these 324 bytes.
    char line[KL_MAX_PATH + 64];
    std::snprintf(line, sizeof line, "%s : %s : W:%d H:%d : VM:%s", names.logLine, name.c_str(), w, h,
                  (flags & 1) ? "True" : "False");
    s.log.write(line);
    return bitmap;
}

// Loads a grey image as an alpha map, either into target or into a new bitmap that has a map but
// no surface. Grey values are scaled down and truncated: 128 becomes level 15 and 255 becomes 31.
// On failure target keeps the map it had.
KlBitmap* loadAlpha(const std::string& name, int32_t source, const char* type, KlBitmap* target, uint16_t width,
                    uint16_t height, const char* step) {
    K2DState& s = k2d();
    int imageW = 0, imageH = 0;
    if (!decode(name.c_str(), source, type, &imageW, &imageH)) {
        s.log.writeError(step, name.c_str(), "Can't load file.");
        return nullptr;
    }
    // The map must have one byte for each pixel of its bitmap, so the target's size overrides the
    // one asked for.
    if (target != nullptr) {
        width = target->width;
        height = target->height;
    }
    const int w = width != 0 ? width : imageW;
    const int h = height != 0 ? height : imageH;
    // Stretches just when the size really differs, unlike loadBitmap, which does so whenever a
    // size was given.
    const bool stretch = w != imageW || h != imageH;
    const std::size_t count = static_cast<std::size_t>(w) * h;
    uint8_t* map = count > 0 ? new (std::nothrow) uint8_t[count] : nullptr;
    // Without a map the condition below skips fetch, which would have freed the decoded image.
    if (map == nullptr) s.kbitmap.kbFreeBitmap();
    if (map == nullptr || !fetch(map, KBM_FORMAT_GREY8, stretch, w, h)) {
        delete[] map;
        s.log.writeError(step, name.c_str(), "Can't copy alpha to buffer.");
        return nullptr;
    }
    // Grey 0..255 to levels 0..31 with the single-precision 1/255.
    for (std::size_t i = 0; i < count; ++i)
        map[i] = static_cast<uint8_t>(map[i] * static_cast<double>(0.003921569f) * 31.0);
    KlBitmap* result = target;
    if (target != nullptr) {
        DDBitmap* t = asRecord(target);
        // The old map goes only now that the new one is complete; from here on the bitmap owns the
        // new one.
        delete[] t->alphaMap;
        t->alphaMap = map;
    } else {
        DDBitmap* b = new (std::nothrow) DDBitmap;
        if (b == nullptr) {
            delete[] map;
            return nullptr;
        }
        b->width = static_cast<uint16_t>(w);
        b->height = static_cast<uint16_t>(h);
        b->alphaMap = map;
        // Once in the list, the bitmap is found by klReleaseBitmap and releaseAllBitmaps.
        s.bitmaps.append(b);
        result = b;
    }
    char line[KL_MAX_PATH + 64];
    std::snprintf(line, sizeof line, "%s : %s : W:%d H:%d", step, name.c_str(), w, h);
    s.log.write(line);
    return result;
}

// The full path of a file argument; an overlong one is logged and refused.
bool fullPath(const char* path, const char* step, const char* error, std::string* out) {
    // A null path is refused without a log line, as there is no name to report.
    if (path == nullptr) return false;
    if (!resolveDataPath(k2d().projectDir, path, out)) {
        k2d().log.writeError(step, path, error);
        return false;
    }
    return true;
}

// Resource names are not joined to a folder but keep the same limit as paths: 259 characters pass,
// 260 are logged and refused.
bool usableName(const char* name, const char* step, const char* error) {
    if (name == nullptr) return false;
    if (std::char_traits<char>::length(name) >= KL_MAX_PATH) {
        k2d().log.writeError(step, name, error);
        return false;
    }
    return true;
}

int32_t resourceSource(int32_t rawResource) {
    return rawResource ? KBM_SOURCE_RAW_RESOURCE : KBM_SOURCE_BITMAP_RESOURCE;
}

}  // namespace

extern "C" {

// The path is completed first, so the image library and the log both see the full name.
KL_API KlBitmap* klLoadBitmapFile(const char* path, uint16_t width, uint16_t height, uint32_t colorKey,
                                  uint32_t flags) {
    std::string full;
    if (!fullPath(path, FILE_NAMES.decodeStep, FILE_NAMES.decodeError, &full)) return nullptr;
    return loadBitmap(full, KBM_SOURCE_FILE, nullptr, width, height, colorKey, flags, FILE_NAMES);
}

KL_API KlBitmap* klLoadBitmapRes(const char* name, int32_t rawResource, const char* type, uint16_t width,
                                 uint16_t height, uint32_t colorKey, uint32_t flags) {
    // A missing name or type is logged here, with an empty name if need be, because usableName
    // stays silent on null.
    if (name == nullptr || type == nullptr) {
        k2d().log.writeError(RES_NAMES.decodeStep, name ? name : "", RES_NAMES.decodeError);
        return nullptr;
    }
    if (!usableName(name, RES_NAMES.decodeStep, RES_NAMES.decodeError)) return nullptr;
    return loadBitmap(name, resourceSource(rawResource), type, width, height, colorKey, flags, RES_NAMES);
}

KL_API KlBitmap* klLoadBitmapAlphaFile(const char* path, KlBitmap* target, uint16_t width, uint16_t height) {
    std::string full;
    if (!fullPath(path, "LoadBitmapAlphaFile", "Can't load file.", &full)) return nullptr;
    return loadAlpha(full, KBM_SOURCE_FILE, nullptr, target, width, height, "LoadBitmapAlphaFile");
}

KL_API KlBitmap* klLoadBitmapAlphaRes(const char* name, int32_t rawResource, const char* type, KlBitmap* target,
                                      uint16_t width, uint16_t height) {
    if (!usableName(name, "LoadBitmapAlphaRes", "Can't load file.")) return nullptr;
    return loadAlpha(name, resourceSource(rawResource), type, target, width, height, "LoadBitmapAlphaRes");
}

}  // extern "C"
