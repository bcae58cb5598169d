#include "gif_lzw.h"

namespace kimage {

TGifLzwDecoder::Result TGifLzwDecoder::decode(int minCodeSize, const uint8_t* data, size_t size, uint8_t* out,
                                              size_t count) {
    if (minCodeSize < 1 || minCodeSize > 11) return Result::Corrupt;
    const uint32_t clear = 1u << minCodeSize;
    const uint32_t end = clear + 1;
    for (uint32_t i = 0; i < clear; ++i) {
        prefix_[i] = 0;
        suffix_[i] = uint8_t(i);
        first_[i] = uint8_t(i);
        length_[i] = 1;
    }
    uint32_t next = clear + 2;
    int codeSize = minCodeSize + 1;
    uint32_t codeMask = (1u << codeSize) - 1;
    int32_t previous = -1;

    uint64_t bits = 0;
    int bitCount = 0;
    size_t in = 0;
    size_t pos = 0;

    // Codes are read up to the end code: a stream that stops without one is
    // cut short even when every pixel came. Pixels past the image's end are
    // decoded (the table must grow with them) and dropped.
    for (;;) {
        // Refill whole bytes; at most 7 bits stay behind.
        while (bitCount <= 56 && in < size) {
            bits |= uint64_t(data[in++]) << bitCount;
            bitCount += 8;
        }
        if (bitCount < codeSize) return Result::Truncated;
        uint32_t code = uint32_t(bits) & codeMask;
        bits >>= codeSize;
        bitCount -= codeSize;

        if (code == clear) {
            next = clear + 2;
            codeSize = minCodeSize + 1;
            codeMask = (1u << codeSize) - 1;
            previous = -1;
            continue;
        }
        if (code == end) return pos == count ? Result::Done : Result::Truncated;

        if (previous < 0) {
            // The first code after a clear must be a literal.
            if (code >= clear) return Result::Corrupt;
            if (pos < count) out[pos++] = uint8_t(code);
            previous = int32_t(code);
            continue;
        }

        uint8_t firstByte;
        if (code < next) {
            firstByte = first_[code];
        } else if (code == next && next < 4096) {
            // The code being defined: the previous string plus its own first byte.
            firstByte = first_[previous];
        } else {
            return Result::Corrupt;
        }

        if (next < 4096) {
            prefix_[next] = uint16_t(previous);
            suffix_[next] = firstByte;
            first_[next] = first_[previous];
            length_[next] = uint16_t(length_[previous] + 1);
            ++next;
            if (next == (1u << codeSize) && codeSize < 12) {
                ++codeSize;
                codeMask = (1u << codeSize) - 1;
            }
        }
        // With the entry just made, `code` is defined in both cases.
        uint32_t length = length_[code];
        size_t room = count - pos;
        uint32_t c = code;
        if (room == 0) {
            // Past the image's end: nothing to write.
        } else if (length <= room) {
            uint8_t* p = out + pos + length;
            while (c >= clear) {
                *--p = suffix_[c];
                c = prefix_[c];
            }
            *--p = uint8_t(c);
            pos += length;
        } else {
            // More pixels than the image holds: keep the ones that fit.
            uint32_t skip = length - uint32_t(room);
            while (skip-- > 0) c = prefix_[c];
            uint8_t* p = out + count;
            while (c >= clear) {
                *--p = suffix_[c];
                c = prefix_[c];
            }
            *--p = uint8_t(c);
            pos = count;
        }
        previous = int32_t(code);
    }
}

}  // namespace kimage
