/*
 * Works out which part of a bitmap copy lies inside the bitmaps. Both public functions get 64-bit
 * source edges from sourceRect, which cuts only at the right and bottom. limitToSource stops
 * there, while clipBlit goes on to trim the left and top and then the destination's edges.
 */
#include "blit_clip.h"

#include <algorithm>

#include "k2dlib.h"

namespace {

// Coordinates are widened so that callers' extreme values can't overflow.
struct Rect64 {
    int64_t left, top, right, bottom;
};

Rect64 sourceRect(int srcWidth, int srcHeight, int srcX, int srcY, int width, int height) {
    const int64_t w = width == KL_SIZE_FULL ? srcWidth : width;
    const int64_t h = height == KL_SIZE_FULL ? srcHeight : height;
    // A negative size other than KL_SIZE_FULL puts right below left, which the callers' empty test
    // turns into false.
    Rect64 r{srcX, srcY, int64_t(srcX) + w, int64_t(srcY) + h};
    r.right = std::min<int64_t>(r.right, srcWidth);
    r.bottom = std::min<int64_t>(r.bottom, srcHeight);
    return r;
}

}  // namespace

bool limitToSource(int srcWidth, int srcHeight, int srcX, int srcY, int width, int height, int* outWidth,
                   int* outHeight) {
    if (width == 0 || height == 0) return false;
    const Rect64 r = sourceRect(srcWidth, srcHeight, srcX, srcY, width, height);
    if (r.left >= r.right || r.top >= r.bottom) return false;
    *outWidth = static_cast<int>(r.right - r.left);
    *outHeight = static_cast<int>(r.bottom - r.top);
    return true;
}

bool clipBlit(int destWidth, int destHeight, int srcWidth, int srcHeight, int x, int y, int srcX, int srcY, int width,
              int height, ClippedBlit* out) {
    if (width == 0 || height == 0) return false;
    Rect64 r = sourceRect(srcWidth, srcHeight, srcX, srcY, width, height);
    int64_t dx = x;
    int64_t dy = y;
    // A source rectangle that starts left of or above the source would read
    // outside it: drop those columns and rows and move the destination along.
    if (r.left < 0) {
        dx -= r.left;
        r.left = 0;
    }
    if (r.top < 0) {
        dy -= r.top;
        r.top = 0;
    }
    // Tested after the source, whose trimming may have raised dx. With srcX -5, x -10 and width 50
    // in a source 100 wide, dx becomes -5 and the columns 0 to 45; then dx becomes 0 and the
    // columns 5 to 45, 40 wide.
    if (dx < 0) {
        r.left -= dx;
        dx = 0;
    }
    if (dy < 0) {
        r.top -= dy;
        dy = 0;
    }
    // A dx beyond destWidth puts right below left, so the empty test also catches copies wholly
    // outside.
    if (dx + (r.right - r.left) > destWidth) r.right = r.left + destWidth - dx;
    if (dy + (r.bottom - r.top) > destHeight) r.bottom = r.top + destHeight - dy;
    if (r.left >= r.right || r.top >= r.bottom) return false;
    *out = ClippedBlit{static_cast<int>(dx),
                       static_cast<int>(dy),
                       static_cast<int>(r.left),
                       static_cast<int>(r.top),
                       static_cast<int>(r.right - r.left),
                       static_cast<int>(r.bottom - r.top)};
    return true;
}
