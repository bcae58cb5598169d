// kplat/surface.h - pixel surfaces in memory: the software graphics backend's
// stand-in for display-driver surfaces.
//
// A surface is a rectangle of 16-bit (565) or 32-bit (x8r8g8b8) pixels, rows
// top-down, in "system" or "display" memory. Display-memory surfaces can be
// lost (as when a fullscreen program loses the screen); a lost surface refuses
// locks and copies until it is restored, and its pixels are gone. A test hook
// (kplat/testing.h) loses them on demand. Surfaces carry a source colour key range used by keyed
// copies. Nothing here is thread-safe: surfaces belong to the window's thread.
#pragma once

#include <cstdint>

#include "kplat/api.h"

namespace kplat {

// Results of surface operations: 0 is success, everything else a failure.
constexpr int32_t SURFACE_OK = 0;
constexpr int32_t SURFACE_ERR_INVALID = -1;      // null surface, bad rectangle or format
constexpr int32_t SURFACE_ERR_LOST = -2;         // the surface was lost: restore it first
constexpr int32_t SURFACE_ERR_LOCKED = -3;       // the surface is locked
constexpr int32_t SURFACE_ERR_NO_MEMORY = -4;    // no room for the pixels
constexpr int32_t SURFACE_ERR_UNSUPPORTED = -5;  // the display cannot do this

// A pixel layout: bits per pixel and the channel masks as the surface reports
// them (alphaMask 0 when the pixels have no alpha bits).
struct SurfaceFormat {
    int bitsPerPixel;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
};

constexpr SurfaceFormat FORMAT_RGB565 = {16, 0xF800u, 0x07E0u, 0x001Fu, 0u};
constexpr SurfaceFormat FORMAT_XRGB8888 = {32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0u};

enum class SurfaceMemory { System, Display };

// A rectangle of pixels, right and bottom excluded.
struct SurfaceRect {
    int left;
    int top;
    int right;
    int bottom;
};

struct Surface;  // opaque

// Makes a surface of width x height pixels (1 to 16384 each) in one of the two
// formats above. Its first contents are black. Display memory is a limited
// budget (see setDisplayMemoryBudget); null when the pixels don't fit or the
// arguments are invalid. The caller owns the surface: releaseSurface.
KPLAT_API Surface* createSurface(int width, int height, const SurfaceFormat& format, SurfaceMemory memory);
// Frees the surface and its pixels; null is ignored.
KPLAT_API void releaseSurface(Surface* surface);

KPLAT_API int surfaceWidth(const Surface* surface);   // pixels; 0 for null
KPLAT_API int surfaceHeight(const Surface* surface);  // pixels; 0 for null
// The surface's format; FORMAT_XRGB8888 with bitsPerPixel 0 for null.
KPLAT_API SurfaceFormat surfaceFormat(const Surface* surface);
KPLAT_API SurfaceMemory surfaceMemory(const Surface* surface);

// The source colour key: pixels p with low <= p <= high are skipped by keyed
// copies. A new surface has the key 0..0.
KPLAT_API int32_t setColorKey(Surface* surface, uint32_t low, uint32_t high);
KPLAT_API int32_t getColorKey(const Surface* surface, uint32_t* low, uint32_t* high);

// Locks the rectangle (null: the whole surface) and gives the address of its
// top-left pixel and the distance in bytes between rows. The pointer stays
// valid until unlockSurface. A lost, locked or null surface, or a rectangle
// outside it, fails and leaves the outputs unchanged.
KPLAT_API int32_t lockSurface(Surface* surface, const SurfaceRect* rect, uint8_t** pixels, int* pitch);
KPLAT_API int32_t unlockSurface(Surface* surface);

// Fast copy of the source rectangle to (x, y) of the destination, both of the
// same format; with useKey the source's colour-key pixels are skipped. The
// rectangle must lie inside the source and, placed at (x, y), inside the
// destination (callers clip first): otherwise SURFACE_ERR_INVALID and nothing
// is copied. Source and destination may be the same surface only when the
// rectangles don't overlap.
KPLAT_API int32_t copyRect(Surface* dest, int x, int y, Surface* source, const SurfaceRect& rect, bool useKey);

// Fills the rectangle (null: the whole surface), clipped to the surface, with
// the pixel value (taken to the surface's depth).
KPLAT_API int32_t fillRect(Surface* surface, const SurfaceRect* rect, uint32_t pixel);

// Lost surfaces: isSurfaceLost says whether the surface must be restored;
// restoreSurface makes it usable again with black pixels (its old contents are
// gone; callers keep backups). Restoring a surface that isn't lost is a no-op.
KPLAT_API bool isSurfaceLost(const Surface* surface);
KPLAT_API int32_t restoreSurface(Surface* surface);

}  // namespace kplat
