/*
 * Turns the channel masks of a display format into shifts and bit counts, and uses those to
 * convert colours to pixels and to fill the 16-bit look-up tables. The analysed format is the
 * input to both later steps, so its bits, shifts and masks must describe the same layout. The
 * tables are filled in two passes, because the whole-pixel table is computed from the widening
 * tables.
 */
#include "pixel_format.h"

namespace {

// Counts up to the lowest set bit, then along the unbroken run of ones: 0x07E0 gives shift 5 and 6
// bits. An empty mask ends the first loop at 32 and is reported as shift 0 with 0 bits.
void channelOf(uint32_t mask, uint8_t* bits, uint8_t* shift) {
    int s = 0;
    while (s < 32 && !(mask & (1u << s))) ++s;
    int n = 0;
    while (s + n < 32 && (mask & (1u << (s + n)))) ++n;
    *shift = static_cast<uint8_t>(s == 32 ? 0 : s);
    *bits = static_cast<uint8_t>(n);
}

// trunc(c / (256 / 2^bits)), in the exact arithmetic of the conversion rule.
uint32_t topBits(uint32_t c, int bits) {
    const double step = 256.0 / static_cast<double>(1ull << bits);
    return static_cast<uint32_t>(static_cast<double>(c) / step);
}

// Shifting a 32-bit value by 32 or more is undefined in C++, so such shifts give 0.
uint32_t shifted(uint32_t value, int shift) { return shift < 32 ? value << shift : 0; }

}  // namespace

DisplayPixelFormat analysePixelFormat(uint32_t depth, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                      uint32_t alphaMask, bool alphaPixels) {
    DisplayPixelFormat f;
    f.depth = depth;
    f.redMask = redMask;
    f.greenMask = greenMask;
    f.blueMask = blueMask;
    f.alphaMask = alphaPixels ? alphaMask : 0;
    channelOf(redMask, &f.redBits, &f.redShift);
    channelOf(greenMask, &f.greenBits, &f.greenShift);
    channelOf(blueMask, &f.blueBits, &f.blueShift);
    if (alphaPixels) channelOf(alphaMask, &f.alphaBits, &f.alphaShift);
    return f;
}

uint32_t colorToPixel(const DisplayPixelFormat& f, uint32_t color) {
    const uint32_t a = color >> 24;
    const uint32_t r = (color >> 16) & 0xFF;
    const uint32_t g = (color >> 8) & 0xFF;
    const uint32_t b = color & 0xFF;
    if (f.depth == 16) {
        uint32_t p = shifted(topBits(r, f.redBits), f.redShift) | shifted(topBits(g, f.greenBits), f.greenShift) |
                     shifted(topBits(b, f.blueBits), f.blueShift);
        if (a > 0) {
            // Scales alpha by 2^bits / 256 and truncates: with 4 bits, 255 gives 15.94 and so 15.
            // Without alpha bits the level stays below 1 and adds nothing.
            const double level = static_cast<double>(1ull << f.alphaBits) * a * 0.00390625;
            p |= shifted(static_cast<uint32_t>(level), f.alphaShift);
        }
        return p & 0xFFFF;
    }
    if (f.depth == 32) {
        uint32_t p = shifted(r, f.redShift) | shifted(g, f.greenShift) | shifted(b, f.blueShift);
        if (f.alphaBits > 0) p |= shifted(a, f.alphaShift);
        return p;
    }
    return 0;
}

void buildChannelTables(const DisplayPixelFormat& f, ChannelTables* t) {
    struct Channel {
        int bits, shift;
        uint8_t* widen;
        uint16_t* narrow;
        uint32_t mask;
    } channels[3] = {{f.redBits, f.redShift, t->widenRed, t->narrowRed, f.redMask},
                     {f.greenBits, f.greenShift, t->widenGreen, t->narrowGreen, f.greenMask},
                     {f.blueBits, f.blueShift, t->widenBlue, t->narrowBlue, f.blueMask}};
    for (Channel& c : channels) {
        const int bits = c.bits > 8 ? 8 : c.bits;
        const long double step = 256.0L / static_cast<long double>(1u << bits);
        const int n = 1 << bits;
        // A channel of n levels can't produce an index of n or more, so the rest of the table is
        // zero.
        for (int v = 0; v < 256; ++v) c.widen[v] = v < n ? static_cast<uint8_t>(v * step) : 0;
        for (int u = 0; u < 256; ++u)
            c.narrow[u] = static_cast<uint16_t>(shifted(static_cast<uint32_t>(u / step), c.shift) & c.mask);
    }
    for (uint32_t p = 0; p < 65536; ++p) {
        const uint32_t r = t->widenRed[((p & f.redMask) >> f.redShift) & 0xFF];
        const uint32_t g = t->widenGreen[((p & f.greenMask) >> f.greenShift) & 0xFF];
        const uint32_t b = t->widenBlue[((p & f.blueMask) >> f.blueShift) & 0xFF];
        t->expand[p] = (r << 16) | (g << 8) | b;
    }
}
