/*
 * Picks texture sizes and the factors that turn picture pixels into texture coordinates.
 * textureRect works from computeTextureLayout's result, so layout and height must describe the
 * same bitmap.
 */
#include "texture_layout.h"

int textureSide(int n, int maxSize) {
    int side = 1;
    while (side < n && side < maxSize && side < (1 << 30)) side <<= 1;
    // Cuts only when maxSize isn't a power of two: for n 600 and maxSize 300, side reaches 512 and
    // becomes 300.
    return side > maxSize && maxSize > 0 ? maxSize : side;
}

TextureLayout computeTextureLayout(int width, int height, int maxSize) {
    TextureLayout t{};
    t.texWidth = textureSide(width, maxSize);
    t.texHeight = textureSide(height, maxSize);
    t.scaledX = width > t.texWidth;
    t.scaledY = height > t.texHeight;
    t.uploadWidth = t.scaledX ? t.texWidth : width;
    t.uploadHeight = t.scaledY ? t.texHeight : height;
    // A scaled image fills its texture: the whole width of the picture is
    // the texture's width.
    t.invW = 1.0 / (t.scaledX ? width : t.texWidth);
    t.invH = 1.0 / (t.scaledY ? height : t.texHeight);
    return t;
}

TexRect textureRect(const TextureLayout& layout, int height, int srcX, int srcY, int w, int h) {
    // Widening to double first keeps srcX + w from overflowing int.
    return TexRect{srcX * layout.invW, (static_cast<double>(srcX) + w) * layout.invW,
                   (static_cast<double>(height) - srcY) * layout.invH,
                   (static_cast<double>(height) - srcY - h) * layout.invH};
}
