// A bitmap's texture: a mirror of its image in the image library, rebuilt
// wholesale whenever the image changes through the library's own calls.
#include <GL/glu.h>

#include <vector>

#include "gl_state.h"

// The allocated flag decides whether there is a texture to delete, so a repeated call deletes
// nothing.
void deleteTexture(GLBitmap* bitmap) {
    if (bitmap->allocated) glDeleteTextures(1, &bitmap->texture);
    bitmap->texture = 0;
    bitmap->allocated = false;
}

// Returns 0, with any former texture dropped, when there is no image, no context or an empty size,
// and 1 otherwise.
int32_t buildTexture(GLBitmap* bitmap) {
    GLState& s = gls();
    if (bitmap->image == nullptr || s.context == nullptr) {
        deleteTexture(bitmap);
        return 0;
    }
    uint16_t width = 0;
    uint16_t height = 0;
    s.kb.kbGetSize(bitmap->image, &width, &height);
    bitmap->width = width;
    bitmap->height = height;
    if (width == 0 || height == 0) {
        deleteTexture(bitmap);
        return 0;
    }
    // A rebuild keeps the existing texture name and replaces only its contents.
    if (!bitmap->allocated) {
        glGenTextures(1, &bitmap->texture);
        bitmap->allocated = true;
    }
    glBindTexture(GL_TEXTURE_2D, bitmap->texture);
    const TextureLayout t = computeTextureLayout(width, height, s.maxTextureSize);
    bitmap->layout = t;

    // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and texturing would not take effect.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    const GLint components = bitmap->alphaOnly ? GL_LUMINANCE_ALPHA : GL_RGBA;
    // Null data only reserves storage, since the image may be smaller than its texture: 100 x 60
    // pixels go into the corner of 128 x 64.
    glTexImage2D(GL_TEXTURE_2D, 0, components, t.texWidth, t.texHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    if (bitmap->alphaOnly) {
        // Grey rows bottom-up, each padded to 4 bytes as the library writes them.
        const int32_t size = s.kb.kbGetBufferSize(t.uploadWidth, t.uploadHeight, KB_FORMAT_GRAY8);
        std::vector<uint8_t> grey(size > 0 ? static_cast<std::size_t>(size) : 0);
        if (size > 0 &&
            s.kb.kbGetStretch(bitmap->image, grey.data(), t.uploadWidth, t.uploadHeight, KB_FORMAT_GRAY8) != 0) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            // The grey values become alpha; GL sets the colour components absent from GL_ALPHA
            // data to 0, so luminance is 0.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.uploadWidth, t.uploadHeight, GL_ALPHA, GL_UNSIGNED_BYTE,
                            grey.data());
        }
    } else {
        const void* memory = s.kb.kbGetMemory(bitmap->image);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The library's pixels are already RGBA with the bottom row first, as GL expects, so an
        // unscaled image uploads without a copy.
        if (memory != nullptr && !t.scaledX && !t.scaledY) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, memory);
        } else if (memory != nullptr) {
            // A 300 x 10 image under a limit of 256 is stored as 256 x 10, which takes 10240 bytes
            // here.
            std::vector<uint8_t> scaled(static_cast<std::size_t>(t.uploadWidth) * t.uploadHeight * 4);
            if (gluScaleImage(GL_RGBA, width, height, GL_UNSIGNED_BYTE, memory, t.uploadWidth, t.uploadHeight,
                              GL_UNSIGNED_BYTE, scaled.data()) == 0)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.uploadWidth, t.uploadHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                                scaled.data());
        }
    }
    // Unbinding keeps later texture calls from changing this bitmap's texture.
    glBindTexture(GL_TEXTURE_2D, 0);
    return 1;
}
