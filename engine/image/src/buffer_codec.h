// Whole buffers in a pixel format: rows aligned, in either row order, with
// either sub-byte bit order, optionally dithered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kbitmapgl.h"
#include "pixel_format.h"

namespace kimage {

struct BufferLayout {
    int alignment = 4;
    bool lsbFirst = false;
    bool topDown = false;
};

// The layouts of buffers the library writes (values 4, 6, 8) and reads (5, 7, 9).
BufferLayout outputLayout();
BufferLayout inputLayout();

// The descriptor of a format argument for writing (0: value 11) or reading
// (0: value 12); NULL for an unknown format.
const TPixelDescriptor* outputFormat(KbFormat format);
const TPixelDescriptor* inputFormat(KbFormat format);

// Encodes the rectangle of `width` x `height` pixels whose lower-left stored
// pixel is (x, y) into `buffer`. `method` < 0: no dithering. False only when
// out of memory.
bool encodeRect(const TPixelMap& image, int x, int y, int width, int height, const TPixelDescriptor& format,
                uint8_t* buffer, const BufferLayout& layout, int method);

// Encodes the whole image with the library's dithering settings (values 13, 14).
bool encodeImage(const TPixelMap& image, const TPixelDescriptor& format, uint8_t* buffer, const BufferLayout& layout);

// Decodes `buffer` into the image, which has the buffer's size.
void decodeBuffer(const uint8_t* buffer, const TPixelDescriptor& format, const BufferLayout& layout, TPixelMap& image);

}  // namespace kimage
