// texture_layout.h - how a bitmap's image is stored in its texture.
//
// GL 1.1 textures have power-of-two sizes no larger than the implementation's
// maximum. An image fits in the smallest such texture at its corner; one that
// is wider (higher) than the maximum is scaled down to the maximum in that
// direction. The factors turn pixel positions into texture coordinates.
#pragma once

struct TextureLayout {
    int texWidth;
    int texHeight;
    bool scaledX;  // the image is wider than the largest texture
    bool scaledY;
    int uploadWidth;  // the size the image is stored at
    int uploadHeight;
    double invW;  // pixel x to texture s
    double invH;  // pixel y to texture t
};

// The smallest power of two not below n (1 for n up to 1), at most maxSize.
int textureSide(int n, int maxSize);

TextureLayout computeTextureLayout(int width, int height, int maxSize);

// Texture coordinates of the source rectangle (srcX, srcY, w, h) of a bitmap
// of height `height`: s from left to right, t at the rectangle's top and
// bottom. The image's bottom row lies at t = 0.
struct TexRect {
    double s0, s1, tTop, tBottom;
};
TexRect textureRect(const TextureLayout& layout, int height, int srcX, int srcY, int w, int h);
