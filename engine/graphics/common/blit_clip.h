// blit_clip.h - clipping of bitmap copies.
//
// A copy takes the source rectangle (srcX, srcY, width, height) to (x, y) of
// the destination; KL_SIZE_FULL as width or height means the source's whole
// width or height. Clipping keeps the copy inside both bitmaps: parts left of
// or above either one move the other side along, parts past the right or
// bottom edge are cut.
#pragma once

#include <cstdint>

struct ClippedBlit {
    int destX;
    int destY;
    int srcLeft;
    int srcTop;
    int width;   // > 0
    int height;  // > 0
};

// Resolves KL_SIZE_FULL and limits the source rectangle to the source's right
// and bottom edges only (a backend whose frame buffer clips the rest).
// False when width or height is 0 or nothing is left.
bool limitToSource(int srcWidth, int srcHeight, int srcX, int srcY, int width, int height, int* outWidth,
                   int* outHeight);

// The full clip against source and destination. False when nothing is drawn.
bool clipBlit(int destWidth, int destHeight, int srcWidth, int srcHeight, int x, int y, int srcX, int srcY, int width,
              int height, ClippedBlit* out);
