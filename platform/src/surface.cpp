// Pixel surfaces in memory, their colour keys, locks, fills, lost state and
// the fast (keyed) copy the software graphics backend's plain blits use.
#include "kplat/surface.h"
#include "kplat/testing.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "row_copy.h"
#include "surface_internal.h"

namespace kplat {

namespace {

// Keeps pixel surfaces in plain memory and gives access to them by lock, fill and rectangle copy.
// A surface is one block of rows, each pitch bytes long, and a colour key stored on the source
// decides which pixels a keyed copy leaves out. Lock, copy and fill first refuse a lost surface,
// then a locked one, so direct access and drawing do not overlap. Display surfaces are also kept
// in a list and charged to an optional budget, which lets tests lose them together or run out of
// memory.
constexpr int MAX_SIDE = 16384;

// Display-memory surfaces, so that a test can lose them all at once. Never
// destroyed: a library that releases its surfaces from its unload hook may run
// after the process's exit handlers have destroyed kplat's static objects.
std::vector<Surface*>& displaySurfaces() {
    static auto* list = new std::vector<Surface*>;
    return *list;
}

long long g_displayBudget = -1;  // bytes; negative: unlimited

// Counts the padding at the row ends as well: 100 x 50 pixels at 16 bits have a pitch of 208 and
// take 10400 bytes, not 10000.
std::size_t surfaceBytes(const Surface& s) { return static_cast<std::size_t>(s.pitch) * s.height; }

// Right and bottom are exclusive, so they may equal the surface's size. An empty or inverted
// rectangle counts as outside.
bool rectInside(const SurfaceRect& r, const Surface& s) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= s.width &&
           r.bottom <= s.height;
}

// Keyed row copies. A pixel is skipped when p - low <= high - low (unsigned),
// which is the range test low <= p <= high in one compare. The loops are
// written on GCC/Clang vector types so that they run 4 or 8 pixels a step
// without a branch per pixel.
typedef uint32_t U32x4 __attribute__((vector_size(16), aligned(4), may_alias));
// The reduced alignment allows loads from any pixel, since a rectangle may start in mid-row;
// may_alias permits viewing the pixel memory as vectors.
typedef uint16_t U16x8 __attribute__((vector_size(16), aligned(2), may_alias));

// range is high - low. With low 10 and range 5, pixel 12 gives 2 and is skipped, while pixel 8
// wraps to 4294967294 and is copied. Only the low end needs subtracting, because the wrap takes
// care of smaller values.
void keyedRow32(uint32_t* d, const uint32_t* s, int n, uint32_t low, uint32_t range) {
    int i = 0;
    const U32x4 vlow = {low, low, low, low};
    const U32x4 vrange = {range, range, range, range};
    for (; i + 4 <= n; i += 4) {
        U32x4 sv = *reinterpret_cast<const U32x4*>(s + i);
        U32x4 dv = *reinterpret_cast<const U32x4*>(d + i);
        // The comparison yields all ones in each lane that matches the key and zeros elsewhere, so
        // the mask picks the old destination pixel or the source pixel without a branch.
        U32x4 skip = (U32x4)((sv - vlow) <= vrange);
        *reinterpret_cast<U32x4*>(d + i) = (dv & skip) | (sv & ~skip);
    }
    for (; i < n; ++i) d[i] = (s[i] - low <= range) ? d[i] : s[i];
}

void keyedRow16(uint16_t* d, const uint16_t* s, int n, uint16_t low, uint16_t range) {
    int i = 0;
    U16x8 vlow, vrange;
    for (int k = 0; k < 8; ++k) {
        vlow[k] = low;
        vrange[k] = range;
    }
    for (; i + 8 <= n; i += 8) {
        U16x8 sv = *reinterpret_cast<const U16x8*>(s + i);
        U16x8 dv = *reinterpret_cast<const U16x8*>(d + i);
        U16x8 skip = (U16x8)((U16x8)(sv - vlow) <= vrange);
        *reinterpret_cast<U16x8*>(d + i) = (dv & skip) | (sv & ~skip);
    }
    // The cast back to 16 bits is needed because the subtraction is done in int: pixel 3 with low
    // 5 gives -2, which would pass the test as a key match. As uint16_t it is 65534 and the pixel
    // is copied.
    for (; i < n; ++i) d[i] = (static_cast<uint16_t>(s[i] - low) <= range) ? d[i] : s[i];
}

}  // namespace

bool isSupportedFormat(const SurfaceFormat& f) {
    auto same = [&](const SurfaceFormat& g) {
        return f.bitsPerPixel == g.bitsPerPixel && f.redMask == g.redMask && f.greenMask == g.greenMask &&
               f.blueMask == g.blueMask && f.alphaMask == g.alphaMask;
    };
    return same(FORMAT_RGB565) || same(FORMAT_XRGB8888);
}

Surface* createSurface(int width, int height, const SurfaceFormat& format, SurfaceMemory memory) {
    // The side limit keeps the pitch sum well inside int: at most 16384 * 4 bytes a row.
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE || !isSupportedFormat(format)) return nullptr;
    auto s = std::make_unique<Surface>();
    s->width = width;
    s->height = height;
    s->format = format;
    s->memory = memory;
    s->bytesPerPixel = format.bitsPerPixel / 8;
    // Rows start 16-byte aligned so that row loops can use whole vectors.
    s->pitch = (width * s->bytesPerPixel + 15) & ~15;
    const std::size_t bytes = surfaceBytes(*s);
    if (memory == SurfaceMemory::Display && g_displayBudget >= 0) {
        if (static_cast<long long>(bytes) > g_displayBudget) return nullptr;
        g_displayBudget -= static_cast<long long>(bytes);
    }
    // The trailing parentheses zero the pixels, so a new surface starts black. nothrow turns a
    // failed allocation into a null result.
    s->pixels.reset(new (std::nothrow) uint8_t[bytes]());
    if (!s->pixels) return nullptr;
    if (memory == SurfaceMemory::Display) displaySurfaces().push_back(s.get());
    return s.release();
}

void releaseSurface(Surface* surface) {
    if (surface == nullptr) return;
    if (surface->memory == SurfaceMemory::Display) {
        auto& list = displaySurfaces();
        list.erase(std::remove(list.begin(), list.end(), surface), list.end());
        if (g_displayBudget >= 0) g_displayBudget += static_cast<long long>(surfaceBytes(*surface));
    }
    delete surface;
}

int surfaceWidth(const Surface* surface) { return surface ? surface->width : 0; }
int surfaceHeight(const Surface* surface) { return surface ? surface->height : 0; }

SurfaceFormat surfaceFormat(const Surface* surface) {
    if (surface == nullptr) {
        // With no surface to ask, the answer has 0 bits per pixel, which no supported format has.
        SurfaceFormat none = FORMAT_XRGB8888;
        none.bitsPerPixel = 0;
        return none;
    }
    return surface->format;
}

SurfaceMemory surfaceMemory(const Surface* surface) { return surface ? surface->memory : SurfaceMemory::System; }

int32_t setColorKey(Surface* surface, uint32_t low, uint32_t high) {
    // Both ends belong to the key, so low equal to high selects a single value. Refusing high <
    // low keeps the high - low of the keyed copy from wrapping.
    if (surface == nullptr || high < low) return SURFACE_ERR_INVALID;
    surface->keyLow = low;
    surface->keyHigh = high;
    return SURFACE_OK;
}

int32_t getColorKey(const Surface* surface, uint32_t* low, uint32_t* high) {
    if (surface == nullptr) return SURFACE_ERR_INVALID;
    if (low != nullptr) *low = surface->keyLow;
    if (high != nullptr) *high = surface->keyHigh;
    return SURFACE_OK;
}

// One lock at a time, for the given rectangle or the whole surface when rect is null. The pointer
// is to the rectangle's top left pixel, and callers step rows by pitch, not by width. An empty
// rectangle is refused.
int32_t lockSurface(Surface* surface, const SurfaceRect* rect, uint8_t** pixels, int* pitch) {
    if (surface == nullptr || pixels == nullptr || pitch == nullptr) return SURFACE_ERR_INVALID;
    if (surface->lost) return SURFACE_ERR_LOST;
    if (surface->locked) return SURFACE_ERR_LOCKED;
    const SurfaceRect whole{0, 0, surface->width, surface->height};
    const SurfaceRect& r = rect ? *rect : whole;
    if (!rectInside(r, *surface)) return SURFACE_ERR_INVALID;
    surface->locked = true;
    *pixels = surface->row(r.top) + static_cast<std::size_t>(r.left) * surface->bytesPerPixel;
    *pitch = surface->pitch;
    return SURFACE_OK;
}

int32_t unlockSurface(Surface* surface) {
    if (surface == nullptr || !surface->locked) return SURFACE_ERR_INVALID;
    surface->locked = false;
    return SURFACE_OK;
}

int32_t copyRect(Surface* dest, int x, int y, Surface* source, const SurfaceRect& rect, bool useKey) {
    if (dest == nullptr || source == nullptr) return SURFACE_ERR_INVALID;
    if (dest->lost || source->lost) return SURFACE_ERR_LOST;
    if (dest->locked || source->locked) return SURFACE_ERR_LOCKED;
    if (dest->format.bitsPerPixel != source->format.bitsPerPixel || !rectInside(rect, *source))
        return SURFACE_ERR_INVALID;
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    const SurfaceRect placed{x, y, x + w, y + h};
    if (!rectInside(placed, *dest)) return SURFACE_ERR_INVALID;
    if (dest == source) {
        // Within one surface, source and destination must not touch the same pixels; a shared edge
        // is fine because right and bottom are exclusive. An overlapping copy could read pixels it
        // has already overwritten.
        const bool apart = placed.right <= rect.left || rect.right <= placed.left || placed.bottom <= rect.top ||
                           rect.bottom <= placed.top;
        if (!apart) return SURFACE_ERR_INVALID;
    }

    const int bpp = dest->bytesPerPixel;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * bpp;
    if (!useKey) {
        copyRows(dest->row(y) + static_cast<std::size_t>(x) * bpp, dest->pitch,
                 source->row(rect.top) + static_cast<std::size_t>(rect.left) * bpp, source->pitch, rowBytes, h);
        return SURFACE_OK;
    }
    for (int row = 0; row < h; ++row) {
        uint8_t* d = dest->row(y + row) + static_cast<std::size_t>(x) * bpp;
        const uint8_t* s = source->row(rect.top + row) + static_cast<std::size_t>(rect.left) * bpp;
        if (bpp == 4) {
            keyedRow32(reinterpret_cast<uint32_t*>(d), reinterpret_cast<const uint32_t*>(s), w, source->keyLow,
                       source->keyHigh - source->keyLow);
        } else {
            const uint16_t low = static_cast<uint16_t>(source->keyLow);
            // Clamped before narrowing: a key from 0xFFF0 to 0x1FFFF becomes 0xFFF0 to 0xFFFF, a
            // range of 15. Plain truncation could put high below low for other keys, such as
            // 0x10005 turning into 5.
            const uint16_t high = static_cast<uint16_t>(std::min<uint32_t>(source->keyHigh, 0xFFFF));
            if (source->keyLow > 0xFFFF) {
                std::memcpy(d, s, rowBytes);  // a key outside 16 bits matches no pixel
            } else {
                keyedRow16(reinterpret_cast<uint16_t*>(d), reinterpret_cast<const uint16_t*>(s), w, low,
                           static_cast<uint16_t>(high - low));
            }
        }
    }
    return SURFACE_OK;
}

// Unlike copyRect, this clips instead of refusing: left -5 and right 10 fill columns 0 to 9. A
// 16-bit surface takes the low 16 bits of pixel. The lost and locked tests come first, so they
// apply even when nothing is left to fill.
int32_t fillRect(Surface* surface, const SurfaceRect* rect, uint32_t pixel) {
    if (surface == nullptr) return SURFACE_ERR_INVALID;
    if (surface->lost) return SURFACE_ERR_LOST;
    if (surface->locked) return SURFACE_ERR_LOCKED;
    SurfaceRect r{0, 0, surface->width, surface->height};
    if (rect != nullptr) {
        r.left = std::max(rect->left, 0);
        r.top = std::max(rect->top, 0);
        r.right = std::min(rect->right, surface->width);
        r.bottom = std::min(rect->bottom, surface->height);
    }
    if (r.left >= r.right || r.top >= r.bottom) return SURFACE_OK;  // nothing of it is on the surface
    const int w = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        if (surface->bytesPerPixel == 4) {
            uint32_t* d = reinterpret_cast<uint32_t*>(surface->row(y)) + r.left;
            std::fill(d, d + w, pixel);
        } else {
            uint16_t* d = reinterpret_cast<uint16_t*>(surface->row(y)) + r.left;
            std::fill(d, d + w, static_cast<uint16_t>(pixel));
        }
    }
    return SURFACE_OK;
}

bool isSurfaceLost(const Surface* surface) { return surface != nullptr && surface->lost; }

int32_t restoreSurface(Surface* surface) {
    if (surface == nullptr) return SURFACE_ERR_INVALID;
    // Only a lost surface is cleared to zero; calling this on an intact one keeps its picture.
    if (surface->lost) {
        std::memset(surface->pixels.get(), 0, surfaceBytes(*surface));
        surface->lost = false;
    }
    return SURFACE_OK;
}

void loseDisplaySurfaces() {
    for (Surface* s : displaySurfaces()) {
        // What a lost surface held is gone; make that visible to tests.
        std::memset(s->pixels.get(), 0xA5, surfaceBytes(*s));
        // The memory stays allocated and an open lock stays open, so its pointer still refers to
        // valid memory and unlockSurface still works.
        s->lost = true;
    }
}

// Sets what is left for new display surfaces; those that already exist are not deducted. A
// negative value lifts the limit.
void setDisplayMemoryBudget(long long bytes) { g_displayBudget = bytes; }

}  // namespace kplat
