/*
 * Converts rows of pixels between packed formats of 1 to 32 bits and 32-bit pixels that hold red
 * in the lowest byte, then green, blue and alpha. The make functions build a descriptor: channel
 * masks become shifts and lookup tables, and prepareRows stores pointers to template instances
 * picked by bit count, bit order and kind of format. Colour formats of whole bytes avoid the
 * decoding tables, and the common 24- and 32-bit layouts then replace the general row pointers
 * with faster routines. Palette formats search for the nearest entry and remember the answers in
 * the descriptor, so that cache has to be emptied with paletteChanged whenever the palette
 * changes.
 */
#include "pixel_format.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace kimage {

// ---------------------------------------------------------------- palette

void TRGBAPalette::setCount(int n) {
    // The count is held to 0..256 and the unused entries are zeroed, so an index past a short
    // palette decodes to 0 instead of a leftover colour.
    count = n < 0 ? 0 : (n > 256 ? 256 : n);
    for (int i = count; i < 256; ++i) entries[i] = 0;
}

// Entries keep red in the lowest byte, so the bytes 0x10, 0x20, 0x30 (blue, green, red) become
// 0x102030. The loop runs to the clamped count, not n: with n = 300 only 256 triples are read.
void TRGBAPalette::readBgrTriples(const uint8_t* data, int n) {
    setCount(n);
    for (int i = 0; i < count; ++i) entries[i] = data[3 * i + 2] | (data[3 * i + 1] << 8) | (data[3 * i] << 16);
}

void TRGBAPalette::readBgrQuads(const uint8_t* data, int n) {
    setCount(n);
    // The fourth byte of each quad is skipped, so the entry's top byte stays 0.
    for (int i = 0; i < count; ++i) entries[i] = data[4 * i + 2] | (data[4 * i + 1] << 8) | (data[4 * i] << 16);
}

void TRGBAPalette::readRgbTriples(const uint8_t* data, int n) {
    setCount(n);
    for (int i = 0; i < count; ++i) entries[i] = data[3 * i] | (data[3 * i + 1] << 8) | (data[3 * i + 2] << 16);
}

// Writes exactly count triples; out needs room for 3 * count bytes.
void TRGBAPalette::writeBgrTriples(uint8_t* out) const {
    for (int i = 0; i < count; ++i) {
        out[3 * i] = uint8_t(entries[i] >> 16);
        out[3 * i + 1] = uint8_t(entries[i] >> 8);
        out[3 * i + 2] = uint8_t(entries[i]);
    }
}

void TRGBAPalette::writeBgrQuads(uint8_t* out) const {
    for (int i = 0; i < count; ++i) {
        out[4 * i] = uint8_t(entries[i] >> 16);
        out[4 * i + 1] = uint8_t(entries[i] >> 8);
        out[4 * i + 2] = uint8_t(entries[i]);
        out[4 * i + 3] = 0;
    }
}

// ---------------------------------------------------------------- values

namespace {

// Reads the raw value of pixel x from a packed row. Lsb matters only below 8 bits, where it puts
// the first pixel in the low bits of a byte instead of the high ones: at 4 bits, pixel 3 is in
// byte 1, with shift 0 normally and shift 4 with Lsb.
template <int Bits, bool Lsb>
inline uint32_t unpack(const uint8_t* src, int x) {
    if constexpr (Bits == 32) {
        uint32_t v;
        // Copying with memcpy allows rows that are not aligned to four bytes.
        std::memcpy(&v, src + 4 * size_t(x), 4);
        return v;
    } else if constexpr (Bits == 24) {
        const uint8_t* p = src + 3 * size_t(x);
        return p[0] | (p[1] << 8) | (p[2] << 16);
    } else if constexpr (Bits == 16) {
        const uint8_t* p = src + 2 * size_t(x);
        return p[0] | (p[1] << 8);
    } else if constexpr (Bits == 8) {
        return src[x];
    } else {
        constexpr int perByte = 8 / Bits;
        constexpr uint32_t valueMask = (1u << Bits) - 1;
        int slot = x % perByte;
        int shift = Lsb ? slot * Bits : (perByte - 1 - slot) * Bits;
        return (src[x / perByte] >> shift) & valueMask;
    }
}

// Turns a raw value into a table index of at most 8 bits. A 10-bit channel has reduce 2, so its
// value 0x3FF gives index 0xFF.
inline uint32_t channelIndex(const ChannelInfo& c, uint32_t v) { return ((v & c.mask) >> c.shift) >> c.reduce; }

// General colour formats through tables. decode uses the widen tables, filled in the way the
// descriptor's maker asked for, while shown uses the tables scaled to the full 0..255 range. The
// narrow tables hold bits already shifted into place, so encode only has to combine them.
struct ColorKind {
    static uint32_t decode(const TPixelDescriptor& d, uint32_t v) {
        return d.widenRed[channelIndex(d.red, v)] | (d.widenGreen[channelIndex(d.green, v)] << 8) |
               (d.widenBlue[channelIndex(d.blue, v)] << 16) | (uint32_t(d.widenAlpha[channelIndex(d.alpha, v)]) << 24);
    }
    static uint32_t shown(const TPixelDescriptor& d, uint32_t v) {
        return d.scaleRed[channelIndex(d.red, v)] | (d.scaleGreen[channelIndex(d.green, v)] << 8) |
               (d.scaleBlue[channelIndex(d.blue, v)] << 16) | (uint32_t(d.scaleAlpha[channelIndex(d.alpha, v)]) << 24);
    }
    static uint32_t encode(const TPixelDescriptor& d, uint32_t p) {
        return d.narrowRed[p & 0xFF] | d.narrowGreen[(p >> 8) & 0xFF] | d.narrowBlue[(p >> 16) & 0xFF] |
               d.narrowAlpha[p >> 24];
    }
};

// Colour formats whose channels are whole bytes (formats 1, 2, 3 and the
// 24- and 32-bit files): plain shifts and masks, no tables.
struct ByteColorKind {
    static uint32_t decode(const TPixelDescriptor& d, uint32_t v) {
        // byteMask is 0 for a missing channel, which would otherwise pick up bits belonging to
        // another one.
        return ((v >> d.red.shift) & d.byteMask[0]) | (((v >> d.green.shift) & d.byteMask[1]) << 8) |
               (((v >> d.blue.shift) & d.byteMask[2]) << 16) | (((v >> d.alpha.shift) & d.byteMask[3]) << 24);
    }
    // An 8-bit channel widens and scales to the same value, so one routine serves both.
    static uint32_t shown(const TPixelDescriptor& d, uint32_t v) { return decode(d, v); }
    static uint32_t encode(const TPixelDescriptor& d, uint32_t p) { return ColorKind::encode(d, p); }
};

// Grey formats spread one channel over red, green and blue when decoding, and reduce the colour
// with greyOf before the table lookup when encoding.
struct GreyKind {
    static uint32_t decode(const TPixelDescriptor& d, uint32_t v) {
        uint32_t g = d.widenGrey[channelIndex(d.grey, v)];
        return g | (g << 8) | (g << 16) | (uint32_t(d.widenAlpha[channelIndex(d.alpha, v)]) << 24);
    }
    static uint32_t shown(const TPixelDescriptor& d, uint32_t v) {
        uint32_t g = d.scaleGrey[channelIndex(d.grey, v)];
        return g | (g << 8) | (g << 16) | (uint32_t(d.scaleAlpha[channelIndex(d.alpha, v)]) << 24);
    }
    static uint32_t encode(const TPixelDescriptor& d, uint32_t p) {
        return d.narrowGrey[greyOf(p)] | d.narrowAlpha[p >> 24];
    }
};

inline int absDiff(int a, int b) { return a > b ? a - b : b - a; }

struct PaletteKind {
    // The mask keeps the index within the values the bit count allows.
    static uint32_t decode(const TPixelDescriptor& d, uint32_t v) { return d.palette.entries[v & d.indexMask]; }
    static uint32_t shown(const TPixelDescriptor& d, uint32_t v) { return decode(d, v); }
    // Finds the entry with the smallest sum of channel differences, ignoring alpha. Answers are
    // kept in a direct-mapped cache inside the descriptor, which is written even though d is
    // const.
    static uint32_t encode(const TPixelDescriptor& d, uint32_t p) {
        uint32_t rgb = p & 0xFFFFFF;
        // The top 12 bits of the product choose one of 4096 slots.
        uint32_t slot = (rgb * 2654435761u) >> 20;
        // Stored keys have the top bit set, so an emptied slot with key 0 can't be mistaken for
        // cached black.
        if (d.cacheKey[slot] == (rgb | 0x80000000u)) return d.cacheIndex[slot];
        int r = int(rgb & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb >> 16);
        int best = 0, bestDistance = 1 << 30;
        // An empty palette is searched as if it had one entry, so the result is index 0.
        int n = d.palette.count > 0 ? d.palette.count : 1;
        for (int i = 0; i < n; ++i) {
            uint32_t e = d.palette.entries[i];
            int distance =
                absDiff(r, int(e & 0xFF)) + absDiff(g, int((e >> 8) & 0xFF)) + absDiff(b, int((e >> 16) & 0xFF));
            // The strict comparison keeps the lowest index on a tie: for red 5 against entries
            // with red 0 and red 10, both at distance 5, the first one wins.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
                if (distance == 0) break;
            }
        }
        // A colour that falls on an occupied slot simply replaces the earlier one.
        d.cacheKey[slot] = rgb | 0x80000000u;
        d.cacheIndex[slot] = uint8_t(best);
        return uint32_t(best);
    }
};

template <int Bits, bool Lsb, class Kind>
void decodeRowT(const TPixelDescriptor& d, const uint8_t* src, uint32_t* dst, int width) {
    for (int x = 0; x < width; ++x) dst[x] = Kind::decode(d, unpack<Bits, Lsb>(src, x));
}

// Writes pixel x of a packed row. Below 8 bits the values gather in acc and a byte is written once
// its last slot is filled, so callers must go through x in order from 0 with acc starting at 0. At
// 4 bits, 0xA then 0xB give the byte 0xAB, or 0xBA with Lsb.
template <int Bits, bool Lsb>
inline void store(uint8_t* dst, int x, uint32_t v, uint32_t& acc) {
    if constexpr (Bits == 32) {
        std::memcpy(dst + 4 * size_t(x), &v, 4);
    } else if constexpr (Bits == 24) {
        uint8_t* p = dst + 3 * size_t(x);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    } else if constexpr (Bits == 16) {
        uint8_t* p = dst + 2 * size_t(x);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    } else if constexpr (Bits == 8) {
        dst[x] = uint8_t(v);
    } else {
        constexpr int perByte = 8 / Bits;
        constexpr uint32_t valueMask = (1u << Bits) - 1;
        int slot = x % perByte;
        int shift = Lsb ? slot * Bits : (perByte - 1 - slot) * Bits;
        acc |= (v & valueMask) << shift;
        if (slot == perByte - 1) {
            dst[x / perByte] = uint8_t(acc);
            acc = 0;
        }
    }
}

// Writes the last, partly filled byte that store still holds in acc. Ten 1-bit pixels fill byte 0
// in store and leave two for byte 1 here; the unused bits are 0.
template <int Bits>
inline void flush(uint8_t* dst, int width, uint32_t acc) {
    if constexpr (Bits < 8) {
        constexpr int perByte = 8 / Bits;
        if (width % perByte != 0) dst[width / perByte] = uint8_t(acc);
    }
}

template <int Bits, bool Lsb, class Kind>
void encodeRowT(const TPixelDescriptor& d, const uint32_t* src, uint8_t* dst, int width) {
    uint32_t acc = 0;
    for (int x = 0; x < width; ++x) store<Bits, Lsb>(dst, x, Kind::encode(d, src[x]), acc);
    flush<Bits>(dst, width, acc);
}

// Packs values that are already in the format's own form, such as palette indexes, without
// encoding them.
template <int Bits, bool Lsb>
void packValuesT(const uint32_t* values, uint8_t* dst, int width) {
    uint32_t acc = 0;
    for (int x = 0; x < width; ++x) store<Bits, Lsb>(dst, x, values[x], acc);
    flush<Bits>(dst, width, acc);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Checked once, at the first 24-bit row read or written.
bool hasAvx2() {
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

// Eight 24-bit pixels a step: each lane loads twelve bytes (with 16-byte loads
// that reach four bytes further) and one byte shuffle spreads them to four
// pixels. At least two pixels stay for the scalar tail, so the loads never
// pass the row.
__attribute__((target("avx2"))) int decodeBgr24Avx2(const uint8_t* src, uint32_t* dst, int width) {
    // Shuffle positions count within each 128-bit lane, hence the repeated pattern; -1 produces
    // the zero fourth byte.
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2, 1, 0, -1, 5, 4, 3,
                                           -1, 8, 7, 6, -1, 11, 10, 9, -1);
    int x = 0;
    // The second load ends 28 bytes past src, which nine pixels (27 bytes) would not cover but ten
    // (30 bytes) do. At width 17 one step runs and nine pixels remain.
    for (; x + 10 <= width; x += 8, src += 24) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 12));
        const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_shuffle_epi8(both, order));
    }
    return x;
}
#endif

// The layouts nearly every true-colour file has, blue in the lowest byte: rows
// decoded with fixed shifts instead of the per-pixel masks of ByteColorKind
// (the same results).
void decodeBgr24(const TPixelDescriptor&, const uint8_t* src, uint32_t* dst, int width) {
    int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (hasAvx2()) {
        x = decodeBgr24Avx2(src, dst, width);
        // The vector part returns how many pixels it did, and the plain loop carries on from
        // there.
        src += 3 * size_t(x);
    }
#endif
    for (; x < width; ++x, src += 3) dst[x] = uint32_t(src[2]) | (uint32_t(src[1]) << 8) | (uint32_t(src[0]) << 16);
}

template <bool Alpha>
void decodeBgra32(const TPixelDescriptor&, const uint8_t* src, uint32_t* dst, int width) {
    for (int x = 0; x < width; ++x) {
        uint32_t v;
        std::memcpy(&v, src + 4 * size_t(x), 4);
        // Exchanges the lowest and third bytes and leaves green alone: 0x102030 becomes 0x302010.
        const uint32_t swapped = ((v >> 16) & 0xFFu) | (v & 0xFF00u) | ((v & 0xFFu) << 16);
        dst[x] = Alpha ? swapped | (v & 0xFF000000u) : swapped;
    }
}

// Runs after prepareRows, because it overwrites the row decoders set there; a layout that doesn't
// match keeps them. Both bit orders get the same routine since these pixels are whole bytes.
void useFixedLayoutDecoders(TPixelDescriptor& d) {
    if (d.red.mask != 0xFF0000u || d.green.mask != 0xFF00u || d.blue.mask != 0xFFu) return;
    RowDecoder decoder = nullptr;
    if (d.bits == 24 && d.alpha.mask == 0) decoder = decodeBgr24;
    if (d.bits == 32 && d.alpha.mask == 0) decoder = decodeBgra32<false>;
    if (d.bits == 32 && d.alpha.mask == 0xFF000000u) decoder = decodeBgra32<true>;
    if (decoder) d.decodeRow[0] = d.decodeRow[1] = decoder;
}

// Encoders for the layouts of whole-byte channels the buffers and files use:
// blue or red in the lowest byte, without alpha or with it in the top byte.
// Byte moves instead of ByteColorKind's table per channel (the same bytes:
// its tables are identities for 8-bit channels); 24-bit rows go four pixels
// to one 8-byte and one 4-byte store.
template <bool BlueFirst>
inline uint32_t threeBytes(uint32_t p) {
    return BlueFirst ? ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16) : p & 0xFFFFFFu;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels a step: one byte shuffle per four pixels of a lane, each lane's
// twelve bytes stored with a 16-byte store whose last four bytes the next
// store overwrites. At least two pixels stay for the scalar tail, so those
// four bytes never pass the row.
template <bool BlueFirst>
__attribute__((target("avx2"))) int encode24Avx2(const uint32_t* src, uint8_t* dst, int width) {
    // The -1 positions fill the last four bytes of each lane with zeros after its twelve packed
    // bytes.
    const __m256i order = BlueFirst ? _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0,
                                                       6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)
                                    : _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2,
                                                       4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 10 <= width; x += 8, dst += 24) {
        const __m256i packed =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x)), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 12), _mm256_extracti128_si256(packed, 1));
    }
    return x;
}

#endif

template <bool BlueFirst>
void encode24(const TPixelDescriptor&, const uint32_t* src, uint8_t* dst, int width) {
    int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (hasAvx2()) {
        x = encode24Avx2<BlueFirst>(src, dst, width);
        dst += 3 * size_t(x);
    }
#endif
    for (; x + 4 <= width; x += 4, dst += 12) {
        const uint64_t t0 = threeBytes<BlueFirst>(src[x]), t1 = threeBytes<BlueFirst>(src[x + 1]);
        const uint64_t t2 = threeBytes<BlueFirst>(src[x + 2]), t3 = threeBytes<BlueFirst>(src[x + 3]);
        // Four pixels make twelve bytes. The low word takes the first two pixels and two bytes of
        // the third, whose last byte is shifted out at the top; the high word takes that byte and
        // the fourth pixel. The 64-bit operands are needed for the shift by 48.
        const uint64_t low = t0 | (t1 << 24) | (t2 << 48);
        const uint32_t high = uint32_t(t2 >> 16) | uint32_t(t3 << 8);
        std::memcpy(dst, &low, 8);
        std::memcpy(dst + 8, &high, 4);
    }
    for (; x < width; ++x, dst += 3) {
        const uint32_t t = threeBytes<BlueFirst>(src[x]);
        dst[0] = uint8_t(t);
        dst[1] = uint8_t(t >> 8);
        dst[2] = uint8_t(t >> 16);
    }
}

template <bool BlueFirst, bool Alpha>
void encode32(const TPixelDescriptor&, const uint32_t* src, uint8_t* dst, int width) {
    for (int x = 0; x < width; ++x) {
        // Without an alpha channel the top byte is written as 0, whatever the source pixel holds
        // there.
        const uint32_t v = threeBytes<BlueFirst>(src[x]) | (Alpha ? src[x] & 0xFF000000u : 0u);
        std::memcpy(dst + 4 * size_t(x), &v, 4);
    }
}

// Like the decoder counterpart, this has to follow prepareRows and replaces only the row pointers;
// encodeValue and packValues stay as they were.
void useFixedLayoutEncoders(TPixelDescriptor& d) {
    if (d.green.mask != 0xFF00u || (d.alpha.mask != 0 && d.alpha.mask != 0xFF000000u)) return;
    const bool blueFirst = d.red.mask == 0xFF0000u && d.blue.mask == 0xFFu;
    const bool redFirst = d.red.mask == 0xFFu && d.blue.mask == 0xFF0000u;
    if (!blueFirst && !redFirst) return;
    const bool alpha = d.alpha.mask != 0;
    RowEncoder encoder = nullptr;
    if (d.bits == 24 && !alpha) encoder = blueFirst ? encode24<true> : encode24<false>;
    if (d.bits == 32)
        encoder = blueFirst ? (alpha ? encode32<true, true> : encode32<true, false>)
                            : (alpha ? encode32<false, true> : encode32<false, false>);
    if (encoder) d.encodeRow[0] = d.encodeRow[1] = encoder;
}

// The row routines of every supported bit count for one kind of format.
template <class Kind>
bool prepareRows(TPixelDescriptor& d) {
    // Slot 0 of each pair holds the routine with the first pixel in the high bits, slot 1 the one
    // with it in the low bits. An unsupported bit count returns false with nothing set; the make
    // functions reject those counts beforehand.
    switch (d.bits) {
#define KIMAGE_ROWS(B)                               \
    case B:                                          \
        d.decodeRow[0] = decodeRowT<B, false, Kind>; \
        d.decodeRow[1] = decodeRowT<B, true, Kind>;  \
        d.encodeRow[0] = encodeRowT<B, false, Kind>; \
        d.encodeRow[1] = encodeRowT<B, true, Kind>;  \
        d.packValues[0] = packValuesT<B, false>;     \
        d.packValues[1] = packValuesT<B, true>;      \
        break;
        KIMAGE_ROWS(1)
        KIMAGE_ROWS(2)
        KIMAGE_ROWS(4)
        KIMAGE_ROWS(8)
        KIMAGE_ROWS(16)
        KIMAGE_ROWS(24)
        KIMAGE_ROWS(32)
#undef KIMAGE_ROWS
        default: return false;
    }
    // These handle a single value that has already been unpacked, so they don't depend on the bit
    // count.
    d.decodeValue = Kind::decode;
    d.shownValue = Kind::shown;
    d.encodeValue = Kind::encode;
    return true;
}

// Describes a channel by its lowest set bit and the span up to its highest. 0x07E0 gives shift 5,
// count 6 and reduce 0; 0x3FF00000 gives shift 20, count 10 and reduce 2.
ChannelInfo describeMask(uint32_t mask) {
    ChannelInfo c;
    c.mask = mask;
    // An absent channel keeps the default fields; the bit-scan builtins below are undefined for 0.
    if (mask == 0) return c;
    int low = __builtin_ctz(mask);
    int high = 31 - __builtin_clz(mask);
    c.shift = low;
    c.count = high - low + 1;
    c.reduce = c.count > 8 ? c.count - 8 : 0;
    return c;
}

// Fills the tables for one channel: widen and scale go from a channel index to a byte, narrow from
// a byte to bits in place. Wider channels are indexed by their top 8 bits.
void prepareChannel(const ChannelInfo& c, Widen widen, uint8_t* widenTable, uint8_t* scaleTable,
                    uint32_t* narrowTable) {
    int effective = c.count > 8 ? 8 : c.count;
    // An absent channel leaves its tables untouched, which also avoids dividing by zero levels
    // below.
    if (effective == 0) return;
    int levels = 1 << effective;
    for (int x = 0; x < levels; ++x) {
        // Scaling rounds to the nearest value, so the top level reaches 255. With 5 bits, 16
        // scales to 132 and 31 to 255, while plain shifting gives 128 and 248.
        scaleTable[x] = uint8_t((x * 255 + (levels - 1) / 2) / (levels - 1));
        widenTable[x] = widen == Widen::Scale ? scaleTable[x] : uint8_t(x << (8 - effective));
    }
    for (int b = 0; b < 256; ++b) {
        uint32_t top = uint32_t(b) >> (8 - effective);
        // For channels over 8 bits the byte goes to the top and the bits below it are 0: with 10
        // bits, 0xFF becomes 0x3FC, which channelIndex turns back into 0xFF.
        uint32_t value = c.count > 8 ? uint32_t(b) << (c.count - 8) : top;
        narrowTable[b] = (value << c.shift) & c.mask;
    }
}

bool validBits(int bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Shifting a 32-bit value by 32 is undefined, so the full width is handled apart.
uint32_t bitsMask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

}  // namespace

// ---------------------------------------------------------------- descriptor

bool TPixelDescriptor::wantsDither() const {
    // Dithering is wanted when colours can be lost: for a palette, or for any present channel,
    // alpha included, with fewer than 8 bits.
    if (kind & KIND_PALETTE) return true;
    const ChannelInfo* channels[] = {&red, &green, &blue, &alpha, &grey};
    for (const ChannelInfo* c : channels)
        if (c->mask != 0 && c->count < 8) return true;
    return false;
}

// Rounds a row up to whole alignment units, with alignment in bytes and not 0. Five pixels of 24
// bits take 120 bits, which at alignment 4 makes four units, or 16 bytes.
size_t alignedRowBytes(int width, int bits, int alignment) {
    size_t rowBits = size_t(width) * size_t(bits);
    size_t unit = size_t(8) * size_t(alignment);
    return (rowBits + unit - 1) / unit * size_t(alignment);
}

size_t TPixelDescriptor::rowBytes(int width, int alignment) const { return alignedRowBytes(width, bits, alignment); }

// Zero keys mark every slot as empty; without this, encode would go on returning indexes found in
// the old palette.
void TPixelDescriptor::paletteChanged() { std::memset(cacheKey, 0, sizeof cacheKey); }

// Returns a new descriptor that the caller owns, or nullptr for an unsupported bit count or when
// memory runs out.
TPixelDescriptor* makeColorDescriptor(int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                                      Widen widen) {
    if (!validBits(bits)) return nullptr;
    // Mask bits beyond the pixel's width are cut off first, so a 24-bit format given alpha
    // 0xFF000000 ends up without alpha.
    uint32_t limit = bitsMask(bits);
    TPixelDescriptor* d = new (std::nothrow) TPixelDescriptor{};
    if (d == nullptr) return nullptr;
    d->bits = bits;
    d->red = describeMask(red & limit);
    d->green = describeMask(green & limit);
    d->blue = describeMask(blue & limit);
    d->alpha = describeMask(alpha & limit);
    d->kind = (d->red.mask ? KIND_RED : 0) | (d->green.mask ? KIND_GREEN : 0) | (d->blue.mask ? KIND_BLUE : 0) |
              (d->alpha.mask ? KIND_ALPHA : 0);
    prepareChannel(d->red, widen, d->widenRed, d->scaleRed, d->narrowRed);
    prepareChannel(d->green, widen, d->widenGreen, d->scaleGreen, d->narrowGreen);
    prepareChannel(d->blue, widen, d->widenBlue, d->scaleBlue, d->narrowBlue);
    prepareChannel(d->alpha, widen, d->widenAlpha, d->scaleAlpha, d->narrowAlpha);
    d->paletteChanged();
    const ChannelInfo* channels[4] = {&d->red, &d->green, &d->blue, &d->alpha};
    bool wholeBytes = true;
    for (int i = 0; i < 4; ++i) {
        // Missing channels don't count against the whole-byte path; their zero byteMask makes them
        // decode to 0.
        wholeBytes = wholeBytes && (channels[i]->mask == 0 || channels[i]->count == 8);
        d->byteMask[i] = channels[i]->mask != 0 ? 0xFFu : 0u;
    }
    if (wholeBytes) {
        // The general routines go in first, as the fixed-layout ones cover only some row pointers
        // and some layouts.
        prepareRows<ByteColorKind>(*d);
        useFixedLayoutDecoders(*d);
        useFixedLayoutEncoders(*d);
    } else {
        prepareRows<ColorKind>(*d);
    }
    return d;
}

// Grey counterpart of makeColorDescriptor, with the same limits and ownership; it always uses the
// table routines, even for 8-bit grey.
TPixelDescriptor* makeGreyDescriptor(int bits, uint32_t grey, uint32_t alpha, Widen widen) {
    if (!validBits(bits)) return nullptr;
    uint32_t limit = bitsMask(bits);
    TPixelDescriptor* d = new (std::nothrow) TPixelDescriptor{};
    if (d == nullptr) return nullptr;
    d->bits = bits;
    d->grey = describeMask(grey & limit);
    d->alpha = describeMask(alpha & limit);
    d->kind = (d->grey.mask ? KIND_GREY : 0) | (d->alpha.mask ? KIND_ALPHA : 0);
    prepareChannel(d->grey, widen, d->widenGrey, d->scaleGrey, d->narrowGrey);
    prepareChannel(d->alpha, widen, d->widenAlpha, d->scaleAlpha, d->narrowAlpha);
    d->paletteChanged();
    prepareRows<GreyKind>(*d);
    return d;
}

// Accepts only bit counts whose index fits a byte. The palette itself is not filled here, so
// whoever sets its entries must call paletteChanged if anything was encoded before.
TPixelDescriptor* makePaletteDescriptor(int bits) {
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return nullptr;
    TPixelDescriptor* d = new (std::nothrow) TPixelDescriptor{};
    if (d == nullptr) return nullptr;
    d->bits = bits;
    d->kind = KIND_PALETTE;
    d->indexMask = (1u << bits) - 1;
    d->paletteChanged();
    prepareRows<PaletteKind>(*d);
    return d;
}

}  // namespace kimage
