// The 40 exported functions of kbitmapgl: argument conventions (low 16 bits,
// top-based y, colour byte order), then the library's own code. No exception
// leaves the library.
#include <cmath>
#include <cstring>
#include <vector>

#include "buffer_codec.h"
#include "filers.h"
#include "format_stack.h"
#include "options_dialog.h"
#include "pixel_map.h"
#include "sources.h"
#include "transforms.h"
#include "values.h"

using namespace kimage;

namespace {

// R is deduced from the failure value, so callers whose failure is nullptr have to name the
// pointer type themselves.
template <class R, class F>
R guarded(R failure, F&& body) {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// Coordinates are signed and sizes are not: 65535 is -1 as a coordinate but 65535 as an extent,
// and 65536 becomes 0 in both.
inline int32_t coord(int32_t v) { return int16_t(uint16_t(v)); }
inline int32_t extent(int32_t v) { return uint16_t(v); }
inline int32_t result(bool ok) { return ok ? KB_TRUE : KB_FALSE; }

// A y argument as a stored row.
inline int32_t rowArg(int32_t y, int32_t height) {
    // The cut to 16 bits comes before the flip, so a y of -1 in an image of height 100 becomes row
    // 100, just outside, and a y of 0 becomes row 99.
    y = coord(y);
    return values().yFromTop != 0 ? height - 1 - y : y;
}

// A type of KB_FILE_NONE is passed on and makes decodeData look at the contents.
TPixelMap* loadFileAs(const char* path, int32_t type) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) return nullptr;
    return decodeData(bytes.data(), bytes.size(), type);
}

// Takes over the temporary image and destroys it even when the format is unknown. A null image
// stands for a failure in the call that was to make it, so callers can pass that result straight
// in.
bool encodeTemporary(TPixelMap* temporary, void* buffer, KbFormat format) {
    if (temporary == nullptr) return false;
    const TPixelDescriptor* d = outputFormat(format);
    bool ok = d != nullptr && encodeImage(*temporary, *d, static_cast<uint8_t*>(buffer), outputLayout());
    destroyPixelMap(temporary);
    return ok;
}

// The whole file is built in memory before writing starts, so bad options or a failed encoding
// leave an existing file at path untouched.
bool saveBmp(TPixelMap* image, const char* path, const KbBmpOptions& options) {
    if (!bmpOptionsValid(options)) return false;
    std::vector<uint8_t> bytes;
    if (!bmpWrite(*image, options, bytes)) return false;
    return writeWholeFile(path, bytes);
}

}  // namespace

extern "C" {

KB_API int32_t kbSetTransparentColor(TPixelMap* image, uint32_t color) {
    if (!hasPixels(image)) return KB_FALSE;
    setTransparentColor(*image, colorToPixel(color));
    return KB_TRUE;
}

KB_API int32_t kbDrawRect(TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    if (!hasPixels(image)) return KB_FALSE;
    // In mode 1 the inside takes fillColor, passed on as stored without colorToPixel. In mode 2
    // the fill equals the drawing colour, so drawRect fills the box in one go; mode 0 ignores the
    // fill.
    const Values& v = values();
    drawRect(*image, coord(x1), rowArg(y1, image->height), coord(x2), rowArg(y2, image->height), colorToPixel(color),
             v.rectMode == 1 ? v.fillColor : colorToPixel(color), v.rectMode, v.channelMask);
    return KB_TRUE;
}

KB_API int32_t kbDrawEllipse(TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    if (!hasPixels(image)) return KB_FALSE;
    // With a top-based y the two rows arrive in reverse order, which drawEllipse puts right by
    // swapping.
    drawEllipse(*image, coord(x1), rowArg(y1, image->height), coord(x2), rowArg(y2, image->height), colorToPixel(color),
                values().channelMask);
    return KB_TRUE;
}

KB_API int32_t kbDrawLine(TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    if (!hasPixels(image)) return KB_FALSE;
    // Lines follow value 10 like every other drawing function: the graphics
    // backend draws points, lines and rectangles into a bitmap with the same
    // top-based coordinates.
    drawLine(*image, coord(x1), rowArg(y1, image->height), coord(x2), rowArg(y2, image->height), colorToPixel(color),
             values().channelMask);
    return KB_TRUE;
}

KB_API int32_t kbSetPixel(TPixelMap* image, int32_t x, int32_t y, uint32_t color) {
    if (!hasPixels(image)) return KB_FALSE;
    // A point outside the image gives KB_FALSE, unlike the line, rectangle and ellipse calls,
    // which clip and still return KB_TRUE.
    return result(setPixel(*image, coord(x), rowArg(y, image->height), colorToPixel(color), values().channelMask));
}

// Returns the pixel as stored, without turning it back into the byte order of the colour
// arguments. A result of 0 can mean no pixels, a point outside the image or a pixel that is 0.
KB_API uint32_t kbGetPixel(TPixelMap* image, int32_t x, int32_t y) {
    if (!hasPixels(image)) return 0;
    x = coord(x);
    y = rowArg(y, image->height);
    if (x < 0 || y < 0 || x >= image->width || y >= image->height) return 0;
    return rowOf(image, y)[x];
}

KB_API int32_t kbDraw(TPixelMap* destination, TPixelMap* source, int32_t x, int32_t y) {
    if (!hasPixels(destination) || !hasPixels(source)) return KB_FALSE;
    // y is turned into a stored row by the destination's height; the source's height plays no part
    // here.
    draw(*destination, *source, coord(x), rowArg(y, destination->height), values().channelMask);
    return KB_TRUE;
}

KB_API int32_t kbEffect(TPixelMap* image, int32_t kind) {
    if (image == nullptr) return KB_FALSE;
    return result(effect(*image, kind, values().fillColor, values().channelMask));
}

KB_API int32_t kbGrayscale(TPixelMap* image) {
    if (!hasPixels(image)) return KB_FALSE;
    grayscale(*image);
    return KB_TRUE;
}

KB_API int32_t kbRotate(TPixelMap* image, float angle) {
    if (!hasPixels(image)) return KB_FALSE;
    // With rotateDegrees set, 90 becomes about 1.5708; otherwise the angle is taken as radians.
    // rotateReverse then flips the sign, whichever unit was used.
    double radians = values().rotateDegrees != 0 ? double(angle) * M_PI / 180.0 : double(angle);
    if (values().rotateReverse != 0) radians = -radians;
    return guarded(KB_FALSE, [&] { return result(rotate(*image, radians)); });
}

KB_API int32_t kbFlip(TPixelMap* image, int32_t mode) {
    if (image == nullptr) return KB_FALSE;
    return result(flip(*image, mode));
}

KB_API int32_t kbResample(TPixelMap* image, int32_t width, int32_t height) {
    if (!hasPixels(image)) return KB_FALSE;
    // The new pixels are made in a separate map and swapped in only on success. The caller goes on
    // using the same image pointer.
    TPixelMap* made = resampled(*image, extent(width), extent(height));
    if (made == nullptr) return KB_FALSE;
    replacePixelMap(image, made);
    return KB_TRUE;
}

KB_API int32_t kbSaveFileEx(TPixelMap* image, const char* path, int32_t type, const KbBmpOptions* options) {
    if (!hasPixels(image) || path == nullptr) return KB_FALSE;
    if (type != KB_FILE_BMP) return KB_TRUE;  // only BMP is written; nothing to do
    // The options are copied, and a null pointer selects those kept in the library's values.
    KbBmpOptions chosen = options != nullptr ? *options : values().bmpOptions;
    return guarded(KB_FALSE, [&] { return result(saveBmp(image, path, chosen)); });
}

// The type comes from the name alone. "photo.jpg", or a name without an extension, returns KB_TRUE
// and writes no file, so KB_TRUE is no proof that one exists.
KB_API int32_t kbSaveFile(TPixelMap* image, const char* path) {
    if (!hasPixels(image) || path == nullptr) return KB_FALSE;
    if (detectByName(path) != KB_FILE_BMP) return KB_TRUE;
    return guarded(KB_FALSE, [&] { return result(saveBmp(image, path, values().bmpOptions)); });
}

KB_API TPixelMap* kbLoadFile(const char* path, int32_t type) {
    if (path == nullptr) return nullptr;
    return guarded<TPixelMap*>(nullptr, [&]() -> TPixelMap* {
        // Name detection applies only when the caller gives no type. An unknown extension then
        // fails before the file is opened, rather than falling back to the contents.
        if (type == KB_FILE_NONE && values().detectByName != 0) {
            type = detectByName(path);
            if (type == KB_FILE_NONE) return nullptr;
        }
        return loadFileAs(path, type);
    });
}

KB_API int32_t kbDetectFileType(const char* path) {
    if (path == nullptr) return KB_FILE_NONE;
    // By name, the file is not opened and need not exist. By contents, a file that cannot be read
    // gives the same KB_FILE_NONE as one of unknown type.
    if (values().detectByName != 0) return detectByName(path);
    return guarded(KB_FILE_NONE, [&] {
        std::vector<uint8_t> bytes;
        // The cast gives both returns of the lambda the same type, which the deduction of its
        // return type requires.
        if (!readWholeFile(path, bytes)) return int32_t(KB_FILE_NONE);
        return detectByContents(bytes.data(), bytes.size());
    });
}

// The detectByName value has no effect here: resources are judged by their contents.
KB_API int32_t kbDetectResourceType(void* module, const char* name, const char* resourceType) {
    ResourceBytes r;
    if (!findResourceBytes(module, name, resourceType, r)) return KB_FILE_NONE;
    return detectByContents(r.data, r.size);
}

KB_API TPixelMap* kbLoadResource(void* module, const char* name, const char* resourceType, int32_t type) {
    ResourceBytes r;
    if (!findResourceBytes(module, name, resourceType, r)) return nullptr;
    return guarded<TPixelMap*>(nullptr, [&] { return decodeData(r.data, r.size, type); });
}

KB_API TPixelMap* kbLoadBitmapResource(void* module, const char* name) {
    ResourceBytes r;
    if (!findResourceBytes(module, name, reinterpret_cast<const char*>(RESOURCE_BITMAP), r)) return nullptr;
    // Goes straight to the reader for bitmap resources, with no type detection and no use of
    // decodeData.
    return guarded<TPixelMap*>(nullptr, [&] { return bmpReadResource(r.data, r.size); });
}

KB_API TPixelMap* kbLoadBuffer(const void* data, int32_t size, int32_t type) {
    // The size is checked while still signed, since a negative one would become huge in the
    // conversion to size_t.
    if (data == nullptr || size <= 0) return nullptr;
    return guarded<TPixelMap*>(nullptr,
                               [&] { return decodeData(static_cast<const uint8_t*>(data), size_t(size), type); });
}

KB_API int32_t kbDetectBufferType(const void* data, int32_t size) {
    if (data == nullptr || size <= 0) return KB_FILE_NONE;
    return detectByContents(static_cast<const uint8_t*>(data), size_t(size));
}

KB_API int32_t kbGetCrop(TPixelMap* image, void* buffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         KbFormat format) {
    if (!hasPixels(image) || buffer == nullptr) return KB_FALSE;
    const TPixelDescriptor* d = outputFormat(format);
    if (d == nullptr) return KB_FALSE;
    x1 = coord(x1), x2 = coord(x2);
    // With a top-based y in an image of height 100, 10 and 19 become rows 89 and 80, so the
    // corners reach clipRect in reverse order, while encodeRect needs the lower-left one first.
    y1 = rowArg(y1, image->height), y2 = rowArg(y2, image->height);
    if (!clipRect(*image, x1, y1, x2, y2)) return KB_FALSE;
    const Values& v = values();
    return guarded(KB_FALSE, [&] {
        // Both corners belong to the rectangle, hence the + 1: columns 10 to 19 make 10 pixels.
        // Rows in the buffer are as long as this width needs, not as long as the image's.
        return result(encodeRect(*image, x1, y1, x2 - x1 + 1, y2 - y1 + 1, *d, static_cast<uint8_t*>(buffer),
                                 outputLayout(), v.dither != 0 ? v.ditherMethod : -1));
    });
}

KB_API int32_t kbCrop(TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!hasPixels(image)) return KB_FALSE;
    return result(crop(*image, coord(x1), rowArg(y1, image->height), coord(x2), rowArg(y2, image->height)));
}

KB_API int32_t kbGetStretch(TPixelMap* image, void* buffer, int32_t width, int32_t height, KbFormat format) {
    if (!hasPixels(image) || buffer == nullptr) return KB_FALSE;
    const TPixelDescriptor* d = outputFormat(format);
    if (d == nullptr) return KB_FALSE;
    const int32_t w = extent(width), h = extent(height);
    return guarded(KB_FALSE, [&] {
        // Each stretched row is encoded as it is made, without a stretched image.
        BufferWriter writer;
        // The writer is set up once for the whole picture, because its ditherer carries errors
        // between rows. stretchedRows therefore has to deliver rows from 0 up without gaps.
        if (!writer.init(*d, w, h, static_cast<uint8_t*>(buffer), outputLayout(), outputDitherMethod()))
            return KB_FALSE;
        return result(stretchedRows(*image, w, h, [&](int32_t y, const uint32_t* pixels) { writer.put(y, pixels); }));
    });
}

KB_API int32_t kbGetResample(TPixelMap* image, void* buffer, int32_t width, int32_t height, KbFormat format) {
    if (!hasPixels(image) || buffer == nullptr) return KB_FALSE;
    return guarded(KB_FALSE, [&] {
        // Unlike kbGetStretch this holds a complete resampled image until it is encoded;
        // encodeTemporary destroys it. The format is looked up only after the resampling.
        return result(encodeTemporary(resampled(*image, extent(width), extent(height)), buffer, format));
    });
}

// This is the image's own pixel memory, not a copy, so writing through it changes the image.
KB_API void* kbGetMemory(TPixelMap* image) { return image != nullptr ? image->pixels : nullptr; }

KB_API TPixelMap* kbSet(const void* data, int32_t width, int32_t height, KbFormat format) {
    if (data == nullptr) return nullptr;
    // Cut to 16 bits before the zero test, so a width of 65536 counts as 0 and is refused.
    width = extent(width), height = extent(height);
    if (width == 0 || height == 0) return nullptr;
    const TPixelDescriptor* d = inputFormat(format);
    if (d == nullptr) return nullptr;
    TPixelMap* image = createPixelMap(width, height);
    if (image == nullptr) return nullptr;
    // No buffer size is passed in, so data must hold height full rows, each padded to the input
    // alignment.
    decodeBuffer(static_cast<const uint8_t*>(data), *d, inputLayout(), *image);
    return image;
}

// The buffer must have room for the image's width and height as kbGetBufferSize counts them; that
// function uses the same format lookup and output alignment.
KB_API int32_t kbGet(TPixelMap* image, void* buffer, KbFormat format) {
    if (!hasPixels(image) || buffer == nullptr) return KB_FALSE;
    const TPixelDescriptor* d = outputFormat(format);
    if (d == nullptr) return KB_FALSE;
    return guarded(KB_FALSE,
                   [&] { return result(encodeImage(*image, *d, static_cast<uint8_t*>(buffer), outputLayout())); });
}

// Returns its argument whatever release did, so the result does not tell whether the format was
// known.
KB_API KbFormat kbReleaseFormat(KbFormat format) {
    formatStack().release(format);
    return format;
}

KB_API KbFormat kbCreateGrayscaleFormat(int32_t bits, uint32_t grayMask, uint32_t alphaMask) {
    return formatStack().addCustom(makeGreyDescriptor(bits, grayMask, alphaMask));
}

KB_API KbFormat kbCreateColorFormat(int32_t bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                    uint32_t alphaMask) {
    return formatStack().addCustom(makeColorDescriptor(bits, redMask, greenMask, blueMask, alphaMask));
}

// Computes a size and makes no image. Either output pointer may be null when just the other number
// is wanted.
KB_API int32_t kbGetThumbnailSize(TPixelMap* image, uint16_t* width, uint16_t* height) {
    if (!hasPixels(image)) return KB_FALSE;
    int32_t w, h;
    thumbnailSize(*image, values().thumbWidth, values().thumbHeight, w, h);
    if (width != nullptr) *width = uint16_t(w);
    if (height != nullptr) *height = uint16_t(h);
    return KB_TRUE;
}

// Checks the pointer but not the pixels, so an image without pixels still reports its stored size.
// The result is the same image, not a new one.
KB_API TPixelMap* kbGetSize(TPixelMap* image, uint16_t* width, uint16_t* height) {
    if (image == nullptr) return nullptr;
    if (width != nullptr) *width = uint16_t(image->width);
    if (height != nullptr) *height = uint16_t(image->height);
    return image;
}

KB_API int32_t kbGetBufferSize(int32_t width, int32_t height, KbFormat format) {
    const TPixelDescriptor* d = outputFormat(format);
    if (d == nullptr) return 0;
    // The product needs 64 bits: 65535 by 65535 pixels of 32 bits take 262140 bytes a row and
    // 17179344900 in all. That is above INT32_MAX, so the result is 0, the same as for an unknown
    // format.
    int64_t bytes = int64_t(d->rowBytes(extent(width), values().outAlign)) * extent(height);
    return bytes > INT32_MAX ? 0 : int32_t(bytes);
}

KB_API TPixelMap* kbDuplicate(TPixelMap* image) {
    if (image == nullptr) return nullptr;
    TPixelMap* copy = createPixelMap(image->width, image->height);
    // An image of size 0 has nothing to copy, and the test keeps a possibly null pixel pointer
    // away from memcpy.
    if (copy != nullptr && image->size != 0) std::memcpy(copy->pixels, image->pixels, size_t(image->size));
    return copy;
}

// The returned pointer is the one passed in, and the map it pointed to has been destroyed.
KB_API TPixelMap* kbRelease(TPixelMap* image) {
    destroyPixelMap(image);
    return image;
}

// With newContents at 2 the bytes of each pixel are 0xFF, the top one included, which is the value
// setTransparentColor writes for a matching pixel. Other settings give zeros.
KB_API TPixelMap* kbCreate(int32_t width, int32_t height) {
    width = extent(width), height = extent(height);
    if (width == 0 || height == 0) return nullptr;
    TPixelMap* image = createPixelMap(width, height);
    if (image == nullptr) return nullptr;
    // "Undefined" contents are zeros here: nothing of an earlier image shows.
    std::memset(image->pixels, values().newContents == 2 ? 0xFF : 0, size_t(image->size));
    return image;
}

KB_API int32_t kbSelectOptions(void* parent, int32_t kind, void* record) {
    // kind says what record points to, so it is checked before the cast: 1 stands for a
    // KbBmpOptions.
    if (kind != 1 || record == nullptr) return KB_FALSE;
    return guarded(KB_FALSE, [&] { return result(runBmpOptionsDialog(parent, *static_cast<KbBmpOptions*>(record))); });
}

// The drawing, loading and encoding functions above read the values when they are called, so a
// change made here affects later calls, not images already made.
KB_API int32_t kbSetValue(int32_t key, intptr_t value) { return result(setValue(key, value)); }

KB_API intptr_t kbGetValue(int32_t key) { return getValue(key); }

}  // extern "C"
