// Whole buffers in a pixel format: rows aligned, in either row order, with
// either sub-byte bit order, optionally dithered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dither.h"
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

// The dithering method of the library's settings (values 13, 14); -1 for none.
int outputDitherMethod();

// Encodes rows into a buffer one at a time, from stored row 0 up: what
// encodeRect does, for a producer that makes its rows one by one and need not
// keep them (a transform writing straight into the caller's buffer).
class BufferWriter {
public:
    // `method` < 0: no dithering. False only when out of memory.
    bool init(const TPixelDescriptor& format, int width, int height, uint8_t* buffer, const BufferLayout& layout,
              int method);
    // Encodes `width` pixels as stored row `r`; rows come in order from 0.
    void put(int r, const uint32_t* src);

private:
    const TPixelDescriptor* format_ = nullptr;
    int width_ = 0, height_ = 0;
    uint8_t* buffer_ = nullptr;
    BufferLayout layout_;
    size_t rowBytes_ = 0, usedBytes_ = 0;
    bool dither_ = false;
    TDitherer ditherer_;
};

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
