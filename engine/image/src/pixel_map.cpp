/*
 * Allocates, frees and swaps images whose struct comes from new and whose pixel buffer comes from
 * malloc, so an image made here must end in destroyPixelMap or be consumed by replacePixelMap.
 */
#include "pixel_map.h"

#include <cstdlib>
#include <new>

namespace kimage {

bool sizeAllowed(int64_t width, int64_t height) {
    if (width < 0 || height < 0 || width > MAX_SIDE || height > MAX_SIDE) return false;
    // The sides are checked first so that this product stays far inside 64 bits; 8192 x 8192 gives
    // exactly 256 MiB and passes.
    return width * height * 4 <= MAX_PIXEL_BYTES;
}

TPixelMap* createPixelMap(int32_t width, int32_t height) {
    if (!sizeAllowed(width, height)) return nullptr;
    TPixelMap* image = new (std::nothrow) TPixelMap{};
    if (image == nullptr) return nullptr;
    image->width = width;
    image->height = height;
    image->stride = width * 4;
    if (width == 0 || height == 0) return image;
    size_t bytes = size_t(width) * size_t(height) * 4;
    image->pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (image->pixels == nullptr) {
        delete image;
        return nullptr;
    }
    // Fits in 32 bits, since sizeAllowed caps the bytes at 2^28.
    image->size = int32_t(bytes);
    return image;
}

TPixelMap* createPixelMapZeroed(int32_t width, int32_t height) {
    TPixelMap* image = createPixelMap(width, height);
    if (image != nullptr && image->pixels != nullptr) std::memset(image->pixels, 0, size_t(image->size));
    return image;
}

void destroyPixelMap(TPixelMap* image) {
    if (image == nullptr) return;
    std::free(image->pixels);
    delete image;
}

// The two must be different images, because the old buffer is freed before the struct is copied.
void replacePixelMap(TPixelMap* to, TPixelMap* from) {
    std::free(to->pixels);
    *to = *from;
    from->pixels = nullptr;
    delete from;
}

}  // namespace kimage
