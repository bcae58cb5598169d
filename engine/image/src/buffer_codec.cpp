/*
 * Turns stored image rows into packed pixel buffers and back. encodeImage runs encodeRect over the
 * full image, and encodeRect sets up a BufferWriter and feeds it rows from 0 up, an order that
 * matters because the ditherer carries errors from row to row. decodeBuffer is the reverse path
 * and finds its rows with the same formula. Layouts, default formats and the dithering method come
 * from the shared values, read anew at each call.
 */
#include "buffer_codec.h"

#include "dither.h"
#include "format_stack.h"
#include "pixel_map.h"
#include "values.h"

namespace kimage {

BufferLayout outputLayout() {
    const Values& v = values();
    return BufferLayout{v.outAlign, v.outLsbFirst != 0, v.outTopDown != 0};
}

BufferLayout inputLayout() {
    const Values& v = values();
    return BufferLayout{v.inAlign, v.inLsbFirst != 0, v.inTopDown != 0};
}

const TPixelDescriptor* outputFormat(KbFormat format) {
    return formatStack().resolve(format == 0 ? values().outFormat : format);
}

const TPixelDescriptor* inputFormat(KbFormat format) {
    return formatStack().resolve(format == 0 ? values().inFormat : format);
}

int outputDitherMethod() {
    const Values& v = values();
    return v.dither != 0 ? v.ditherMethod : -1;
}

// The ditherer is set up only when method is not negative and the format asks for it, so false can
// come only from its allocations. format is kept by pointer and must outlive the writer.
bool BufferWriter::init(const TPixelDescriptor& format, int width, int height, uint8_t* buffer,
                        const BufferLayout& layout, int method) {
    format_ = &format;
    width_ = width;
    height_ = height;
    buffer_ = buffer;
    layout_ = layout;
    rowBytes_ = format.rowBytes(width, layout.alignment);
    // The row length without padding: 5 pixels of 24 bits use 15 bytes, and with an alignment of 4
    // the row takes 16, so put clears one byte.
    usedBytes_ = alignedRowBytes(width, format.bits, 1);
    dither_ = method >= 0 && format.wantsDither();
    return !dither_ || ditherer_.init(format, width, method);
}

void BufferWriter::put(int r, const uint32_t* src) {
    // In a top-down buffer of height 4, stored row 0 lands in buffer row 3.
    uint8_t* dst = buffer_ + size_t(layout_.topDown ? height_ - 1 - r : r) * rowBytes_;
    if (dither_)
        ditherer_.ditherRow(src, dst, layout_.lsbFirst);
    else
        format_->encodeRow[layout_.lsbFirst ? 1 : 0](*format_, src, dst, width_);
    // Alignment bytes are written too: the caller gets a defined buffer.
    for (size_t i = usedBytes_; i < rowBytes_; ++i) dst[i] = 0;
}

bool encodeRect(const TPixelMap& image, int x, int y, int width, int height, const TPixelDescriptor& format,
                uint8_t* buffer, const BufferLayout& layout, int method) {
    BufferWriter writer;
    if (!writer.init(format, width, height, buffer, layout, method)) return false;
    for (int r = 0; r < height; ++r) writer.put(r, rowOf(&image, y + r) + x);
    return true;
}

bool encodeImage(const TPixelMap& image, const TPixelDescriptor& format, uint8_t* buffer, const BufferLayout& layout) {
    return encodeRect(image, 0, 0, image.width, image.height, format, buffer, layout, outputDitherMethod());
}

void decodeBuffer(const uint8_t* buffer, const TPixelDescriptor& format, const BufferLayout& layout, TPixelMap& image) {
    size_t rowBytes = format.rowBytes(image.width, layout.alignment);
    int bitOrder = layout.lsbFirst ? 1 : 0;
    for (int r = 0; r < image.height; ++r) {
        const uint8_t* src = buffer + size_t(layout.topDown ? image.height - 1 - r : r) * rowBytes;
        format.decodeRow[bitOrder](format, src, rowOf(&image, r), image.width);
    }
}

}  // namespace kimage
