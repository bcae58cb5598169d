// Bitmaps: creation, colour keys, alpha maps, lock copies, backups, lost
// surfaces and release.
#include <cstring>
#include <new>

#include "k2d_state.h"

namespace {

// Every depth other than 16 gets 32-bit pixels, and the pixel loops in klLockBitmap and
// klUnlockBitmap make the same choice.
kplat::SurfaceFormat displaySurfaceFormat() {
    return k2d().format.depth == 16 ? kplat::FORMAT_RGB565 : kplat::FORMAT_XRGB8888;
}

// Zeroed bytes, or null when memory runs out. Callers rely on the zeros for new alpha maps and for
// bytes of a lock copy that nothing fills.
uint8_t* newBytes(std::size_t n) { return new (std::nothrow) uint8_t[n](); }

// Frees everything the record owns but does not touch the list, so the record must be unlinked
// before.
void freeRecord(DDBitmap* b) {
    kplat::releaseSurface(b->surface);
    kplat::releaseSurface(b->backup);
    delete[] b->alphaMap;
    delete[] b->lockCopy;
    delete b;
}

DDBitmap* newRecord(uint16_t width, uint16_t height) {
    DDBitmap* b = new (std::nothrow) DDBitmap;
    if (b == nullptr) return nullptr;
    b->width = width;
    b->height = height;
    return b;
}

// Copies a whole surface into another of the same size and format.
int32_t copyWhole(kplat::Surface* dest, kplat::Surface* source) {
    const kplat::SurfaceRect all{0, 0, kplat::surfaceWidth(source), kplat::surfaceHeight(source)};
    return kplat::copyRect(dest, 0, 0, source, all, false);
}

}  // namespace

// Drawing without a destination goes to the back buffer, and so does drawing to a bitmap that has
// just an alpha map.
kplat::Surface* targetSurface(KlBitmap* dest) {
    DDBitmap* b = asRecord(dest);
    return (b != nullptr && b->surface != nullptr) ? b->surface : k2d().backBuffer;
}

// Brings a lost surface back and refills it from its backup. Changes made since the last
// klBackupBitmap are gone; without a backup the surface is restored but not refilled.
void restoreIfLost(DDBitmap* b) {
    if (b == nullptr || b->surface == nullptr || !kplat::isSurfaceLost(b->surface)) return;
    if (kplat::restoreSurface(b->surface) == kplat::SURFACE_OK && b->backup != nullptr)
        copyWhole(b->surface, b->backup);
}

// freeAll takes each record out of the list before handing it over, as freeRecord needs.
void releaseAllBitmaps() { k2d().bitmaps.freeAll(freeRecord); }

extern "C" {

// Creates a bitmap in the display's pixel format. Video memory is a wish: when it is refused or
// the renderer works in software, the surface is made in system memory and the call still
// succeeds.
KL_API KlBitmap* klCreateBitmap(uint16_t width, uint16_t height, int32_t videoMemory) {
    K2DState& s = k2d();
    if (width == 0 || height == 0 || !s.initialized) return nullptr;
    const kplat::SurfaceFormat format = displaySurfaceFormat();
    kplat::Surface* surface = nullptr;
    kplat::Surface* backup = nullptr;
    if (videoMemory && !s.software) {
        surface = kplat::createSurface(width, height, format, kplat::SurfaceMemory::Display);
        // Just a surface in display memory gets a backup. If the backup can't be made, the bitmap
        // is used without one.
        if (surface != nullptr) backup = kplat::createSurface(width, height, format, kplat::SurfaceMemory::System);
    }
    if (surface == nullptr) surface = kplat::createSurface(width, height, format, kplat::SurfaceMemory::System);
    if (surface == nullptr) return nullptr;
    DDBitmap* b = newRecord(width, height);
    if (b == nullptr) {
        kplat::releaseSurface(surface);
        kplat::releaseSurface(backup);
        return nullptr;
    }
    b->surface = surface;
    b->backup = backup;
    s.bitmaps.append(b);
    // A new bitmap starts with colour 0 as its key until the caller sets another.
    klSetBitmapColorKey(b, 0);
    return b;
}

// Gives target a fresh map of its own size, or makes a bitmap with a map and no surface when
// target is null.
KL_API KlBitmap* klCreateBitmapAlpha(uint16_t width, uint16_t height, KlBitmap* target) {
    K2DState& s = k2d();
    if (target != nullptr) {
        width = target->width;
        height = target->height;
    }
    if (width == 0 || height == 0 || !s.initialized) return nullptr;
    // The map starts at level 0 (nothing shows) rather than with whatever the
    // memory held.
    uint8_t* map = newBytes(static_cast<std::size_t>(width) * height);
    if (map == nullptr) return nullptr;
    if (target != nullptr) {
        DDBitmap* t = asRecord(target);
        // Replaced after the allocation succeeded, so a failure leaves the target's old map in
        // place.
        delete[] t->alphaMap;
        t->alphaMap = map;
        return target;
    }
    DDBitmap* b = newRecord(width, height);
    if (b == nullptr) {
        delete[] map;
        return nullptr;
    }
    b->alphaMap = map;
    s.bitmaps.append(b);
    return b;
}

KL_API int32_t klSetBitmapColorKey(KlBitmap* bitmap, uint32_t color) {
    DDBitmap* b = asRecord(bitmap);
    if (b == nullptr || b->surface == nullptr) return 0;
    // The key is a range whose two ends are the same pixel, so a single colour is keyed out.
    const uint32_t pixel = colorToPixel(k2d().format, color);
    return kplat::setColorKey(b->surface, pixel, pixel) == kplat::SURFACE_OK ? 1 : 0;
}

// Gives a copy of the bitmap with four bytes for each pixel: red, green, blue and alpha level.
// Rows follow each other without padding, so in a bitmap 10 wide pixel (3, 2) begins at byte (2 *
// 10 + 3) * 4 = 92. The bitmap owns the copy, which lasts until the unlock, the next lock or the
// release.
KL_API uint8_t* klLockBitmap(KlBitmap* bitmap) {
    K2DState& s = k2d();
    DDBitmap* b = asRecord(bitmap);
    if (b == nullptr || (b->surface == nullptr && b->alphaMap == nullptr)) return nullptr;
    const std::size_t count = static_cast<std::size_t>(b->width) * b->height;
    uint8_t* copy = newBytes(count * 4);
    if (copy == nullptr) return nullptr;
    if (b->surface != nullptr) {
        // Done before locking, so that the copy shows the backup's pixels and not those of a lost
        // surface.
        restoreIfLost(b);
        uint8_t* pixels = nullptr;
        int pitch = 0;
        if (kplat::lockSurface(b->surface, nullptr, &pixels, &pitch) != kplat::SURFACE_OK) {
            delete[] copy;
            return nullptr;
        }
        const DisplayPixelFormat& f = s.format;
        uint8_t* out = copy;
        for (int y = 0; y < b->height; ++y) {
            // The surface's rows are pitch bytes apart, which can be more than the pixels take.
            const uint8_t* row = pixels + static_cast<std::ptrdiff_t>(pitch) * y;
            for (int x = 0; x < b->width; ++x, out += 4) {
                if (f.depth == 16) {
                    const uint32_t e = s.channels->expand[reinterpret_cast<const uint16_t*>(row)[x]];
                    out[0] = static_cast<uint8_t>(e >> 16);
                    out[1] = static_cast<uint8_t>(e >> 8);
                    out[2] = static_cast<uint8_t>(e);
                } else {
                    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
                    out[0] = static_cast<uint8_t>(p >> f.redShift);
                    out[1] = static_cast<uint8_t>(p >> f.greenShift);
                    out[2] = static_cast<uint8_t>(p >> f.blueShift);
                }
            }
        }
        kplat::unlockSurface(b->surface);
    }
    if (b->alphaMap != nullptr)
        for (std::size_t i = 0; i < count; ++i) copy[i * 4 + 3] = b->alphaMap[i];
    delete[] b->lockCopy;  // a second lock without an unlock replaces the first copy
    b->lockCopy = copy;
    return copy;
}

// Ends a lock, storing the edited copy when writeBack is set. The copy is freed either way, so its
// pointer is dead afterwards; without a lock the call does nothing.
KL_API void klUnlockBitmap(KlBitmap* bitmap, int32_t writeBack) {
    K2DState& s = k2d();
    DDBitmap* b = asRecord(bitmap);
    if (b == nullptr || b->lockCopy == nullptr) return;
    const std::size_t count = static_cast<std::size_t>(b->width) * b->height;
    // Stays true for a bitmap without a surface, so its alpha map is still written back.
    bool ok = true;
    if (writeBack && b->surface != nullptr) {
        restoreIfLost(b);
        uint8_t* pixels = nullptr;
        int pitch = 0;
        ok = kplat::lockSurface(b->surface, nullptr, &pixels, &pitch) == kplat::SURFACE_OK;
        if (ok) {
            const DisplayPixelFormat& f = s.format;
            const uint8_t* in = b->lockCopy;
            for (int y = 0; y < b->height; ++y) {
                uint8_t* row = pixels + static_cast<std::ptrdiff_t>(pitch) * y;
                for (int x = 0; x < b->width; ++x, in += 4) {
                    if (f.depth == 16)
                        reinterpret_cast<uint16_t*>(row)[x] = narrowPixel(*s.channels, in[0], in[1], in[2]);
                    else
                        reinterpret_cast<uint32_t*>(row)[x] = (uint32_t(in[0]) << f.redShift) |
                                                              (uint32_t(in[1]) << f.greenShift) |
                                                              (uint32_t(in[2]) << f.blueShift);
                }
            }
            kplat::unlockSurface(b->surface);
        }
    }
    // When the surface could not be locked the alpha map is left alone too, so colours and alpha
    // don't drift apart.
    if (writeBack && ok && b->alphaMap != nullptr)
        for (std::size_t i = 0; i < count; ++i) b->alphaMap[i] = b->lockCopy[i * 4 + 3];
    delete[] b->lockCopy;
    b->lockCopy = nullptr;
}

// Gives 1 also for a bitmap that has no backup to fill; 0 means a null bitmap.
KL_API int32_t klBackupBitmap(KlBitmap* bitmap) {
    DDBitmap* b = asRecord(bitmap);
    if (b == nullptr) return 0;
    if (b->backup != nullptr && b->surface != nullptr) {
        // A lost surface is refilled first, or its lost pixels would overwrite the good backup.
        restoreIfLost(b);
        copyWhole(b->backup, b->surface);
    }
    return 1;
}

KL_API void klReleaseBitmap(KlBitmap* bitmap) {
    DDBitmap* b = asRecord(bitmap);
    // A bitmap the list does not hold is ignored.
    if (b == nullptr || !k2d().bitmaps.contains(b)) return;
    k2d().bitmaps.unlink(b);
    freeRecord(b);
}

}  // extern "C"
