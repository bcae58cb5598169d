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

bool encodeRect(const TPixelMap& image, int x, int y, int width, int height, const TPixelDescriptor& format,
                uint8_t* buffer, const BufferLayout& layout, int method) {
    size_t rowBytes = format.rowBytes(width, layout.alignment);
    int bitOrder = layout.lsbFirst ? 1 : 0;
    TDitherer ditherer;
    bool dither = method >= 0 && format.wantsDither();
    if (dither && !ditherer.init(format, width, method)) return false;
    for (int r = 0; r < height; ++r) {
        const uint32_t* src = rowOf(&image, y + r) + x;
        uint8_t* dst = buffer + size_t(layout.topDown ? height - 1 - r : r) * rowBytes;
        if (dither)
            ditherer.ditherRow(src, dst, layout.lsbFirst);
        else
            format.encodeRow[bitOrder](format, src, dst, width);
        // Alignment bytes are written too: the caller gets a defined buffer.
        size_t used = alignedRowBytes(width, format.bits, 1);
        for (size_t i = used; i < rowBytes; ++i) dst[i] = 0;
    }
    return true;
}

bool encodeImage(const TPixelMap& image, const TPixelDescriptor& format, uint8_t* buffer, const BufferLayout& layout) {
    const Values& v = values();
    int method = v.dither != 0 ? v.ditherMethod : -1;
    return encodeRect(image, 0, 0, image.width, image.height, format, buffer, layout, method);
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
