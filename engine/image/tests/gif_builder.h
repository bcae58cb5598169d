// Test helper: small GIF files with a plain LZW stream (9-bit codes, a clear
// code before the table would grow), good enough for any pixels.
#pragma once

#include <cstdint>
#include <vector>

// Builds whole GIF files in memory from palette indices. buildGif writes the header, the global
// palette, two extension blocks and then each frame, whose indices go through lzwPlain into a code
// stream and through putSubBlocks into length-prefixed pieces. Nothing is checked or reordered:
// the caller supplies width * height indices that exist in the palette, already in interlaced
// order if the flag is set.
struct GifFrame {
    uint16_t width, height;
    std::vector<uint8_t> indices;  // in stream order (interlaced order when interlaced)
    bool interlaced = false;
    std::vector<uint8_t> localPalette;  // RGB triples, 2^n entries, or empty
};

inline std::vector<uint8_t> lzwPlain(const std::vector<uint8_t>& indices) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    // Packs codes lowest bit first. Clear code 256 followed by index 5 gives byte 0x00 with one
    // bit left over, then 5 << 1 | 1 = 0x0B with two bits left over.
    auto put = [&](uint32_t code) {
        acc |= code << bits;
        bits += 9;
        while (bits >= 8) {
            out.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    put(256);
    int since = 0;
    for (uint8_t v : indices) {
        // A decoder adds one table entry per code after the first, starting at 258. After 250
        // indices it has reached 506, still below 512, where codes would grow to 10 bits and this
        // fixed width would be misread.
        if (since == 250) {
            put(256);
            since = 0;
        }
        put(v);
        ++since;
    }
    put(257);
    // Writes the remaining bits, padded with zeros; without this the end of code 257 could be
    // lost.
    if (bits > 0) out.push_back(uint8_t(acc));
    return out;
}

inline void putSubBlocks(std::vector<uint8_t>& gif, const std::vector<uint8_t>& data) {
    for (size_t at = 0; at < data.size(); at += 255) {
        // A sub-block's length is one byte, so 600 bytes go out as 255, 255 and 90, followed by
        // the zero that ends the chain.
        size_t n = std::min<size_t>(255, data.size() - at);
        gif.push_back(uint8_t(n));
        gif.insert(gif.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    gif.push_back(0);
}

inline std::vector<uint8_t> buildGif(uint16_t screenW, uint16_t screenH, const std::vector<uint8_t>& globalPalette,
                                     const std::vector<GifFrame>& frames, const char* version = "89a") {
    std::vector<uint8_t> gif = {'G', 'I', 'F', uint8_t(version[0]), uint8_t(version[1]), uint8_t(version[2])};
    auto u16 = [&](uint16_t v) {
        gif.push_back(uint8_t(v));
        gif.push_back(uint8_t(v >> 8));
    };
    // The low three bits hold n for a table of 2 << n entries, and 0x80 says that a table follows.
    // A palette of 12 bytes has 4 entries, so n = 1 and the result is 0x81; 768 bytes give 0x87.
    auto tableFlags = [](size_t bytes) {
        int n = 0;
        while ((2u << n) * 3 < bytes) ++n;
        return uint8_t(0x80 | n);
    };
    u16(screenW);
    u16(screenH);
    gif.push_back(globalPalette.empty() ? 0 : tableFlags(globalPalette.size()));
    gif.push_back(0);
    gif.push_back(0);
    gif.insert(gif.end(), globalPalette.begin(), globalPalette.end());
    // A comment and an application block to read past.
    gif.insert(gif.end(), {0x21, 0xFE, 3, 'h', 'i', '!', 0});
    gif.insert(gif.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    for (const GifFrame& f : frames) {
        gif.push_back(0x2C);
        u16(0);
        u16(0);
        u16(f.width);
        u16(f.height);
        uint8_t flags = (f.interlaced ? 0x40 : 0) | (f.localPalette.empty() ? 0 : tableFlags(f.localPalette.size()));
        gif.push_back(flags);
        gif.insert(gif.end(), f.localPalette.begin(), f.localPalette.end());
        // The minimum code size is 8 whatever the palette's size, because lzwPlain relies on 256
        // as clear, 257 as end and 9-bit codes.
        gif.push_back(8);
        putSubBlocks(gif, lzwPlain(f.indices));
    }
    gif.push_back(0x3B);
    return gif;
}
