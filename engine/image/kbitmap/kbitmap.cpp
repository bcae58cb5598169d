// kbitmap: the six-function image library of the software graphics backend,
// over the same readers as kbitmapgl. It holds one current image.
#include "kbitmap.h"

#include <vector>

#include "buffer_codec.h"
#include "filers.h"
#include "format_stack.h"
#include "pixel_map.h"
#include "sources.h"
#include "transforms.h"

using namespace kimage;

namespace {

// The one image all the exported functions work on, owned here; null while nothing is loaded. Only
// setCurrent assigns it, so replacing and freeing stay together.
TPixelMap* current = nullptr;

// Takes ownership of image and frees the one held before. Passing the image that is already
// current would leave current pointing at freed memory.
void setCurrent(TPixelMap* image) {
    destroyPixelMap(current);
    current = image;
}

// Format 2 is blue-green-red rows padded to 4 bytes, format 19 grey bytes
// without padding; both top row first.
bool layoutOf(int32_t format, const TPixelDescriptor*& descriptor, BufferLayout& layout) {
    if (format == KBM_FORMAT_BGR24) {
        descriptor = formatStack().resolve(KB_FORMAT_BGR24);
        layout = BufferLayout{4, false, true};
    } else if (format == KBM_FORMAT_GREY8) {
        descriptor = formatStack().resolve(KB_FORMAT_GRAY8);
        layout = BufferLayout{1, false, true};
    } else {
        return false;
    }
    // A descriptor that can't be resolved is refused just like an unknown format. None of the
    // callers frees the descriptor.
    return descriptor != nullptr;
}

// Returns a new image that the caller must free, or null. For files and raw resources KB_FILE_NONE
// leaves the picture type to be detected from the bytes.
TPixelMap* load(const char* name, int32_t source, const char* resourceType) {
    if (source == KBM_SOURCE_FILE) {
        std::vector<uint8_t> bytes;
        if (!readWholeFile(name, bytes)) return nullptr;
        return decodeData(bytes.data(), bytes.size(), KB_FILE_NONE);
    }
    ResourceBytes r;
    if (source == KBM_SOURCE_RAW_RESOURCE) {
        if (resourceType == nullptr || !findResourceBytes(nullptr, name, resourceType, r)) return nullptr;
        return decodeData(r.data, r.size, KB_FILE_NONE);
    }
    if (source == KBM_SOURCE_BITMAP_RESOURCE) {
        if (!findResourceBytes(nullptr, name, reinterpret_cast<const char*>(RESOURCE_BITMAP), r)) return nullptr;
        // These bytes start at the info header, without the 'BM' file header that detection looks
        // for, so the BMP reader is called directly.
        return bmpReadResource(r.data, r.size);
    }
    return nullptr;
}

bool copyOut(const TPixelMap& image, void* buffer, int32_t format) {
    const TPixelDescriptor* d;
    BufferLayout layout;
    if (!layoutOf(format, d, layout)) return false;
    return encodeRect(image, 0, 0, image.width, image.height, *d, static_cast<uint8_t*>(buffer), layout, -1);
}

}  // namespace

extern "C" {

// The new picture is decoded completely before the old one is given up: on failure the current
// image, width and height all stay as they were.
KBM_API int32_t kbLoadBitmap(const char* name, int32_t, int32_t source, const char* resourceType, uint16_t* width,
                             uint16_t* height) {
    if (name == nullptr) return 0;
    try {
        TPixelMap* image = load(name, source, resourceType);
        if (!hasPixels(image)) {
            destroyPixelMap(image);
            return 0;
        }
        setCurrent(image);
        if (width != nullptr) *width = uint16_t(image->width);
        if (height != nullptr) *height = uint16_t(image->height);
        return 1;
    } catch (...) {
        // Exceptions end here, because callers reach these functions through a C interface.
        return 0;
    }
}

KBM_API int32_t kbGetBitmap(void* buffer, int32_t format) {
    if (!hasPixels(current) || buffer == nullptr) return 0;
    try {
        return copyOut(*current, buffer, format) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

KBM_API int32_t kbGetBitmapEx(void* buffer, int32_t format, int32_t width, int32_t height, int32_t) {
    if (!hasPixels(current) || buffer == nullptr) return 0;
    // Sizes are cut to 16 bits before the test for 0, so 65536 also selects the image's own side.
    width = uint16_t(width);
    height = uint16_t(height);
    if (width == 0) width = current->width;
    if (height == 0) height = current->height;
    if (width == current->width && height == current->height) return kbGetBitmap(buffer, format);
    const TPixelDescriptor* d;
    BufferLayout layout;
    if (!layoutOf(format, d, layout)) return 0;
    try {
        // Each stretched row is encoded as it is made, without a stretched image.
        BufferWriter writer;
        // The writer works with the final size, so buffer must hold kbComputeBufferSize bytes for
        // that size, after any 0 was replaced.
        if (!writer.init(*d, width, height, static_cast<uint8_t*>(buffer), layout, -1)) return 0;
        return stretchedRows(*current, width, height, [&](int32_t y, const uint32_t* pixels) { writer.put(y, pixels); })
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}

KBM_API void kbFreeBitmap(void) { setCurrent(nullptr); }

KBM_API int32_t kbComputeBufferSize(int32_t width, int32_t height, int32_t format) {
    const TPixelDescriptor* d;
    BufferLayout layout;
    if (!layoutOf(format, d, layout)) return 0;
    // The product is formed in 64 bits so that it can be compared before narrowing. A 5 x 3
    // picture takes 16 * 3 = 48 bytes in format 2 and 15 in format 19; 65535 x 65535 grey bytes
    // exceed INT32_MAX and give 0.
    int64_t bytes = int64_t(d->rowBytes(uint16_t(width), layout.alignment)) * uint16_t(height);
    return bytes > INT32_MAX ? 0 : int32_t(bytes);
}

KBM_API int32_t kbSetBitmap(const void* buffer, int32_t format, int32_t width, int32_t height) {
    const TPixelDescriptor* d;
    BufferLayout layout;
    width = uint16_t(width);
    height = uint16_t(height);
    if (buffer == nullptr || width == 0 || height == 0 || !layoutOf(format, d, layout)) return 0;
    TPixelMap* image = createPixelMap(width, height);
    if (image == nullptr) return 0;
    decodeBuffer(static_cast<const uint8_t*>(buffer), *d, layout, *image);
    // The image becomes current only once it is filled; the refusals above leave the previous one
    // in place.
    setCurrent(image);
    return 1;
}

}  // extern "C"
