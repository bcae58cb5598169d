// Error-diffusion ditherers: encode rows into formats with few bits per channel
// or a palette, spreading each pixel's error over its neighbours ahead. Rows
// are scanned alternately left to right and right to left.
#pragma once

#include <cstdint>
#include <vector>

#include "pixel_format.h"

namespace kimage {

class TDitherer {
public:
    // `method` 0 to 6 (nearest colour, Floyd-Steinberg, Stucki, Sierra,
    // Jarvis-Judice-Ninke, Stevenson-Arce, Burkes). Allocates once for rows of
    // `width` pixels; false when out of memory.
    bool init(const TPixelDescriptor& format, int width, int method);
    // Encodes the next row of the picture into `dst` (packed, see RowEncoder).
    void ditherRow(const uint32_t* src, uint8_t* dst, bool lsbFirst);

private:
    struct Tap {
        int dx, dy, weight;
    };
    const TPixelDescriptor* format_ = nullptr;
    int width_ = 0;
    const Tap* taps_ = nullptr;
    int tapCount_ = 0;
    int divisor_ = 1;
    int lines_ = 1;
    int row_ = 0;
    static constexpr int MARGIN = 3;
    int lineLength_ = 0;
    std::vector<int32_t> errors_;  // lines x 4 bytes x (width + margins)
    std::vector<uint32_t> values_;

    int32_t* errorLine(int line, int channel) {
        int physical = (row_ + line) % lines_;
        return errors_.data() + (size_t(physical) * 4 + size_t(channel)) * size_t(lineLength_) + MARGIN;
    }
};

}  // namespace kimage
