// The GIF variant of LZW: variable code width from minimum code size + 1 up
// to 12 bits, clear and end codes, a full table kept until the next clear.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kimage {

class TGifLzwDecoder {
public:
    enum class Result { Done, Truncated, Corrupt };
    // Decodes `data` (the image's sub-blocks already joined) into `out`
    // (`count` palette indices). Done: every pixel was decoded and the end
    // code reached; Truncated: the end code came before the last pixel, or
    // the data ended before the end code; Corrupt: a code out of range or a
    // bad minimum code size.
    Result decode(int minCodeSize, const uint8_t* data, size_t size, uint8_t* out, size_t count);

private:
    uint16_t prefix_[4096];
    uint8_t suffix_[4096];
    uint8_t first_[4096];
    uint16_t length_[4096];
};

}  // namespace kimage
