// Bitmaps: the store, empty and loaded bitmaps, alpha bitmaps, colour keys
// and release. Each bitmap's pixels live in an image of the image library,
// mirrored into a texture.
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "gl_state.h"
#include "kplat/modules.h"
#include "project_dir.h"

namespace {

GLBitmap* newRecord(bool alphaOnly) {
    GLBitmap* b = new (std::nothrow) GLBitmap;
    if (b == nullptr) return nullptr;
    b->width = 0;
    b->height = 0;
    b->alphaOnly = alphaOnly;
    gls().bitmaps.append(b);
    return b;
}

// Unlinks and frees a record the caller never got.
void discard(GLBitmap* b) {
    gls().bitmaps.unlink(b);
    freeBitmapRecord(b);
}

// A resource type is either a small integer id or a name; only an id can be
// an image format code (0 detects the format from the data).
int32_t formatCodeOf(const char* type) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(type);
    return v < 0x10000 ? static_cast<int32_t>(v) : 0;
}

struct Decoded {
    TPixelMap* image = nullptr;
    std::string subject;  // full path or resource name, for the log
};

// Decodes a file (a "\"-path is relative to the data folder); logs a failure
// under `step`.
Decoded decodeFile(const char* path, const char* step) {
    GLState& s = gls();
    Decoded d;
    if (path == nullptr || !resolveDataPath(s.projectDir, path, &d.subject)) {
        s.log.writeError(step, path != nullptr ? path : "", "Can't load image file.");
        return d;
    }
    d.image = s.kb.kbLoadFile(d.subject.c_str(), KB_FILE_NONE);
    if (d.image == nullptr) s.log.writeError(step, d.subject.c_str(), "Can't load image file.");
    return d;
}

Decoded decodeResource(const char* name, int32_t rawResource, const char* type, const char* step) {
    GLState& s = gls();
    Decoded d;
    d.subject = name != nullptr ? name : "";
    if (name == nullptr) {
        s.log.writeError(step, "", rawResource ? "Can't load resource." : "Can't load bitmap resource.");
        return d;
    }
    void* program = kplat::programModule();
    if (rawResource) {
        d.image = s.kb.kbLoadResource(program, name, KB_RESOURCE_RAWDATA, formatCodeOf(type));
        if (d.image == nullptr) s.log.writeError(step, name, "Can't load resource.");
    } else {
        d.image = s.kb.kbLoadBitmapResource(program, name);
        if (d.image == nullptr) s.log.writeError(step, name, "Can't load bitmap resource.");
    }
    return d;
}

// Makes the record of a decoded image: texture, resampling, colour key
// (colour bitmaps) and the log line. NULL when decoding failed.
KlBitmap* finishLoad(Decoded d, bool alphaOnly, uint16_t width, uint16_t height, const uint32_t* colorKey,
                     uint32_t flags, const char* logName) {
    GLState& s = gls();
    if (d.image == nullptr) return nullptr;
    GLBitmap* b = newRecord(alphaOnly);
    if (b == nullptr) {
        s.kb.kbRelease(d.image);
        return nullptr;
    }
    b->image = d.image;
    buildTexture(b);
    if (width != 0 || height != 0) {
        s.kb.kbResample(b->image, width != 0 ? width : b->width, height != 0 ? height : b->height);
        buildTexture(b);
    }
    if (colorKey != nullptr) klSetBitmapColorKey(b, *colorKey);
    b->flags = flags & 2u;
    char line[KL_MAX_PATH + 64];
    std::snprintf(line, sizeof line, "%s : %s : W:%d H:%d", logName, d.subject.c_str(), b->width, b->height);
    s.log.write(line);
    return b;
}

// Attaches a new alpha bitmap to target, releasing the one it had.
KlBitmap* attachAlpha(KlBitmap* loaded, KlBitmap* target) {
    if (loaded == nullptr || target == nullptr) return loaded;
    GLBitmap* t = asRecord(target);
    if (t->alphaBitmap != nullptr) klReleaseBitmap(t->alphaBitmap);
    t->alphaBitmap = asRecord(loaded);
    return loaded;
}

}  // namespace

void freeBitmapRecord(GLBitmap* b) {
    GLState& s = gls();
    // Colour bitmaps forget an alpha bitmap that goes before them.
    s.bitmaps.forEach([b](GLBitmap* other) {
        if (other->alphaBitmap == b) other->alphaBitmap = nullptr;
    });
    if (b->image != nullptr && s.imageLibraryBound) s.kb.kbRelease(b->image);
    b->image = nullptr;
    if (s.context != nullptr) deleteTexture(b);
    delete b;
}

void releaseAllBitmaps() { gls().bitmaps.freeAll(freeBitmapRecord); }

extern "C" {

KL_API KlBitmap* klCreateBitmap(uint16_t width, uint16_t height, int32_t videoMemory) {
    (void)videoMemory;
    GLState& s = gls();
    if (width == 0 || height == 0 || !s.initialized) return nullptr;
    GLBitmap* b = newRecord(false);
    if (b == nullptr) return nullptr;
    b->image = s.kb.kbCreate(width, height);
    if (b->image == nullptr) {
        discard(b);
        return nullptr;
    }
    buildTexture(b);
    return b;
}

KL_API KlBitmap* klCreateBitmapAlpha(uint16_t, uint16_t, KlBitmap*) { return nullptr; }

KL_API int32_t klSetBitmapColorKey(KlBitmap* bitmap, uint32_t color) {
    if (bitmap == nullptr) return 0;
    GLBitmap* b = asRecord(bitmap);
    if (b->image == nullptr) return 0;
    gls().kb.kbSetTransparentColor(b->image, color);
    return buildTexture(b);
}

KL_API KlBitmap* klLoadBitmapFile(const char* path, uint16_t width, uint16_t height, uint32_t colorKey,
                                  uint32_t flags) {
    if (!gls().initialized) return nullptr;
    return finishLoad(decodeFile(path, "LoadBitmapFile"), false, width, height, &colorKey, flags, "LoadBitmapFile");
}

KL_API KlBitmap* klLoadBitmapRes(const char* name, int32_t rawResource, const char* type, uint16_t width,
                                 uint16_t height, uint32_t colorKey, uint32_t flags) {
    if (!gls().initialized) return nullptr;
    return finishLoad(decodeResource(name, rawResource, type, "LoadBitmapRes"), false, width, height, &colorKey, flags,
                      "LoadBitmapRes");
}

KL_API KlBitmap* klLoadBitmapAlphaFile(const char* path, KlBitmap* target, uint16_t width, uint16_t height) {
    if (!gls().initialized) return nullptr;
    KlBitmap* b =
        finishLoad(decodeFile(path, "LoadBitmapAlphaFile"), true, width, height, nullptr, 0, "LoadBitmapAlphaFile");
    return attachAlpha(b, target);
}

KL_API KlBitmap* klLoadBitmapAlphaRes(const char* name, int32_t rawResource, const char* type, KlBitmap* target,
                                      uint16_t width, uint16_t height) {
    if (!gls().initialized) return nullptr;
    KlBitmap* b = finishLoad(decodeResource(name, rawResource, type, "LoadBitmapAlphaRes"), true, width, height,
                             nullptr, 0, "LoadBitmapAlphaRes");
    return attachAlpha(b, target);
}

KL_API uint8_t* klLockBitmap(KlBitmap*) { return nullptr; }

KL_API void klUnlockBitmap(KlBitmap*, int32_t) {}

KL_API int32_t klBackupBitmap(KlBitmap*) { return 1; }

KL_API void klReleaseBitmap(KlBitmap* bitmap) {
    if (bitmap == nullptr) return;
    GLBitmap* b = asRecord(bitmap);
    if (!gls().bitmaps.contains(b)) return;  // not ours, or already released
    gls().bitmaps.unlink(b);
    freeBitmapRecord(b);
}

}  // extern "C"
