// Layer III: side information, bit reservoir, scale factors, Huffman decoding,
// dequantisation and stereo processing. The hybrid filter is in layer3_hybrid.cpp.
#include "kmpeg/klayer3decoder.h"

#include <cmath>
#include <cstring>

#include "kmpeg/kbitstream.h"
#include "kmpeg/kmpegheader.h"
#include "kmpeg/kpcmbuffer.h"
#include "kmpeg/ksynthesisfilter.h"
#include "layer3_tables.h"

using kmpeg::Layer3Tables;

namespace {

constexpr int kSlen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                              {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};

// MPEG-2 scale-factor partitions: [table][long, short, mixed][partition].
constexpr int kPartitions[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},       {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},     {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}}};

inline bool isShort(const KLayer3Decoder::Granule& g) { return g.windowSwitching && g.blockType == 2; }

}  // namespace

KLayer3Decoder::KLayer3Decoder(KBitstream& stream, KMpegHeader& header, KSynthesisFilter* filter0,
                               KSynthesisFilter* filter1, KPcmBuffer& output, int channelSelection)
    : m_stream(stream),
      m_header(header),
      m_filter{filter0, filter1},
      m_output(output),
      m_selection(channelSelection < 0 || channelSelection > 3 ? KMPEG_CHANNELS_BOTH : channelSelection) {
    kmpeg::tables();
    m_granules = header.version() == 1 ? 2 : 1;
    m_sfbRow = header.frequencyIndex() + (header.version() == 1 ? 3 : 0);
    resetAfterSeek();
}

void KLayer3Decoder::resetAfterSeek() {
    m_frameStart = 0;
    m_reservoir.clear();
    std::memset(m_overlap, 0, sizeof m_overlap);
}

// ---- side information ------------------------------------------------------

bool KLayer3Decoder::readSideInfo(int channels) {
    KBitstream& s = m_stream;
    const bool mpeg1 = m_header.version() == 1;
    m_mainDataBegin = int(s.readBits(mpeg1 ? 9 : 8));
    m_privateBits = int(s.readBits(mpeg1 ? (channels == 1 ? 5 : 3) : (channels == 1 ? 1 : 2)));
    if (mpeg1)
        for (int ch = 0; ch < channels; ++ch)
            for (int band = 0; band < 4; ++band) m_scfsi[ch][band] = int(s.readBits(1));
    bool valid = true;
    for (int gr = 0; gr < m_granules; ++gr)
        for (int ch = 0; ch < channels; ++ch) {
            Granule& g = m_granule[gr][ch];
            g.part23Length = int(s.readBits(12));
            g.bigValues = int(s.readBits(9));
            if (g.bigValues > 288) g.bigValues = 288;
            g.globalGain = int(s.readBits(8));
            g.scalefacCompress = int(s.readBits(mpeg1 ? 4 : 9));
            g.windowSwitching = int(s.readBits(1));
            if (g.windowSwitching) {
                g.blockType = int(s.readBits(2));
                g.mixedBlock = int(s.readBits(1));
                g.tableSelect[0] = int(s.readBits(5));
                g.tableSelect[1] = int(s.readBits(5));
                g.tableSelect[2] = 0;
                for (int w = 0; w < 3; ++w) g.subblockGain[w] = int(s.readBits(3));
                g.region0Count = (g.blockType == 2 && !g.mixedBlock) ? 8 : 7;
                g.region1Count = 20 - g.region0Count;
                if (g.blockType == 0) valid = false;
            } else {
                for (int r = 0; r < 3; ++r) g.tableSelect[r] = int(s.readBits(5));
                g.region0Count = int(s.readBits(4));
                g.region1Count = int(s.readBits(3));
                g.blockType = 0;
                g.mixedBlock = 0;
                g.subblockGain[0] = g.subblockGain[1] = g.subblockGain[2] = 0;
            }
            g.preflag = mpeg1 ? int(s.readBits(1)) : 0;
            g.scalefacScale = int(s.readBits(1));
            g.count1Table = int(s.readBits(1));
        }
    return valid;
}

// ---- scale factors ---------------------------------------------------------

void KLayer3Decoder::readScaleFactorsMpeg1(int gr, int ch) {
    const Granule& g = m_granule[gr][ch];
    const int slen1 = kSlen[0][g.scalefacCompress & 15], slen2 = kSlen[1][g.scalefacCompress & 15];
    KBitReservoir& r = m_reservoir;
    if (isShort(g)) {
        int sfb = 0;
        if (g.mixedBlock) {
            for (; sfb < 8; ++sfb) m_sfLong[ch][sfb] = int(r.read(slen1));
            sfb = 3;
        }
        for (; sfb < 12; ++sfb) {
            const int bits = sfb < 6 ? slen1 : slen2;
            for (int w = 0; w < 3; ++w) m_sfShort[ch][w][sfb] = int(r.read(bits));
        }
        for (int w = 0; w < 3; ++w) m_sfShort[ch][w][12] = 0;
        return;
    }
    static const int kGroups[5] = {0, 6, 11, 16, 21};
    for (int group = 0; group < 4; ++group) {
        if (gr == 1 && m_scfsi[ch][group]) continue;  // kept from the first granule
        const int bits = group < 2 ? slen1 : slen2;
        for (int sfb = kGroups[group]; sfb < kGroups[group + 1]; ++sfb) m_sfLong[ch][sfb] = int(r.read(bits));
    }
    m_sfLong[ch][21] = m_sfLong[ch][22] = 0;
}

void KLayer3Decoder::readScaleFactorsMpeg2(int ch, bool intensityChannel) {
    Granule& g = m_granule[0][ch];
    int slen[4] = {0, 0, 0, 0};
    int table;
    int sfc = g.scalefacCompress;
    g.preflag = 0;
    if (!intensityChannel) {
        if (sfc < 400) {
            slen[0] = (sfc >> 4) / 5;
            slen[1] = (sfc >> 4) % 5;
            slen[2] = (sfc & 15) >> 2;
            slen[3] = sfc & 3;
            table = 0;
        } else if (sfc < 500) {
            sfc -= 400;
            slen[0] = (sfc >> 2) / 5;
            slen[1] = (sfc >> 2) % 5;
            slen[2] = sfc & 3;
            table = 1;
        } else {
            sfc -= 500;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            g.preflag = 1;
            table = 2;
        }
    } else {
        int isc = sfc >> 1;
        if (isc < 180) {
            slen[0] = isc / 36;
            slen[1] = (isc % 36) / 6;
            slen[2] = (isc % 36) % 6;
            table = 3;
        } else if (isc < 244) {
            isc -= 180;
            slen[0] = (isc % 64) >> 4;
            slen[1] = (isc % 16) >> 2;
            slen[2] = isc % 4;
            table = 4;
        } else {
            isc -= 244;
            slen[0] = isc / 3;
            slen[1] = isc % 3;
            table = 5;
        }
    }
    const int kind = isShort(g) ? (g.mixedBlock ? 2 : 1) : 0;
    int values[39], maxima[39];
    int n = 0;
    for (int part = 0; part < 4; ++part)
        for (int i = 0; i < kPartitions[table][kind][part] && n < 39; ++i, ++n) {
            values[n] = int(m_reservoir.read(slen[part]));
            maxima[n] = (1 << slen[part]) - 1;
        }
    for (; n < 39; ++n) values[n] = maxima[n] = 0;

    n = 0;
    if (kind == 0) {
        for (int sfb = 0; sfb < 21; ++sfb, ++n) {
            m_sfLong[ch][sfb] = values[n];
            if (intensityChannel) m_isMaxLong[sfb] = maxima[n];
        }
        m_sfLong[ch][21] = m_sfLong[ch][22] = 0;
        if (intensityChannel) m_isMaxLong[21] = m_isMaxLong[22] = m_isMaxLong[20];
        return;
    }
    int sfb = 0;
    if (kind == 2) {
        for (; sfb < 6; ++sfb, ++n) {
            m_sfLong[ch][sfb] = values[n];
            if (intensityChannel) m_isMaxLong[sfb] = maxima[n];
        }
        sfb = 3;
    }
    for (; sfb < 12; ++sfb)
        for (int w = 0; w < 3; ++w, ++n) {
            m_sfShort[ch][w][sfb] = values[n];
            if (intensityChannel) m_isMaxShort[sfb] = maxima[n];
        }
    for (int w = 0; w < 3; ++w) m_sfShort[ch][w][12] = 0;
    if (intensityChannel) m_isMaxShort[12] = m_isMaxShort[11];
}

// ---- Huffman decoding ------------------------------------------------------

namespace {

inline float pow43(const Layer3Tables& t, uint32_t a) {
    // pow43[0] is 0; magnitudes of 1024 and more (linbits) are rare.
    return a < 1024 ? t.pow43[a] : float(std::pow(double(a), 4.0 / 3.0));
}

// v with its sign bit set when negative is 1 (v is never negative itself).
inline float withSign(float v, uint32_t negative) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    b |= negative << 31;
    std::memcpy(&v, &b, 4);
    return v;
}

// The signs of a count1 quadruple: for each symbol (values v, w, x, y in bits 3
// to 0) and the next 4 bits of the stream, which values are negative (the same
// bits) and how many sign bits the symbol takes.
struct QuadSigns {
    uint8_t negative[16][16];
    int count[16];
    QuadSigns() {
        for (uint32_t symbol = 0; symbol < 16; ++symbol) {
            count[symbol] = __builtin_popcount(symbol);
            for (uint32_t next = 0; next < 16; ++next) {
                uint32_t bits = next << 28, mask = 0;
                for (int k = 3; k >= 0; --k)
                    if ((symbol >> k) & 1) {
                        mask |= (bits >> 31) << k;
                        bits <<= 1;
                    }
                negative[symbol][next] = uint8_t(mask);
            }
        }
    }
};

const QuadSigns& quadSigns() {
    static const QuadSigns signs;
    return signs;
}

// Decodes one symbol from the next 32 bits: returns (length << 8) | symbol.
inline uint32_t lookup(const kmpeg::HuffmanTable& h, uint32_t window) {
    uint32_t e = h.root[window >> (32 - h.rootBits)];
    if (e & 0x80000000u) {
        const int bits = int((e >> 24) & 0x7F);
        e = h.root[(e & 0xFFFFFFu) + ((window << h.rootBits) >> (32 - bits))];
    }
    return e;
}

}  // namespace

// Decodes and dequantises the granule's values into xr; returns how many were
// decoded (the caller zeroes the rest). The read position is kept in a local
// and written back once.
int KLayer3Decoder::decodeHuffman(const Granule& g, int part2Start, int dataEnd, float* xr) {
    const Layer3Tables& t = kmpeg::tables();
    const KBitReservoir& r = m_reservoir;
    int end = part2Start + g.part23Length;
    if (end > dataEnd) end = dataEnd;  // never beyond this frame's main data
    // Bit cache: the next bits left-aligned in a register, at least 32 valid,
    // refilled 32 at a time, so that the table lookups do not wait on a load.
    int pos = r.bitCount();
    int nextByte = pos >> 3;
    uint64_t cache = uint64_t(r.word32At(nextByte)) << 32;
    int avail = 32;
    nextByte += 4;
    auto skip = [&](int n) {
        cache <<= n;
        avail -= n;
        pos += n;
        if (avail < 32) {
            cache |= uint64_t(r.word32At(nextByte)) << (32 - avail);
            avail += 32;
            nextByte += 4;
        }
    };
    auto peek = [&]() -> uint32_t { return uint32_t(cache >> 32); };
    const int align = pos & 7;
    skip(align);
    pos -= align;  // the alignment bits were counted once already

    const int* sfb = t.sfbLong[m_sfbRow];
    int region1, region2;
    if (isShort(g)) {
        region1 = 36;
        region2 = 576;
    } else {
        int b1 = g.region0Count + 1, b2 = g.region0Count + g.region1Count + 2;
        if (b1 > 22) b1 = 22;
        if (b2 > 22) b2 = 22;
        region1 = sfb[b1];
        region2 = sfb[b2];
    }
    const int bigEnd = g.bigValues * 2;
    if (region1 > bigEnd) region1 = bigEnd;
    if (region2 > bigEnd) region2 = bigEnd;
    if (region2 < region1) region2 = region1;

    int i = 0;
    int band = 0;  // band boundaries are even, so a pair never straddles one
    const int bounds[3] = {region1, region2, bigEnd};
    for (int region = 0; region < 3; ++region) {
        const kmpeg::HuffmanTable& h = t.pairs[g.tableSelect[region] & 31];
        const int stop = bounds[region];
        if (i >= stop) continue;
        if (!h.exists) {  // tables 4 and 14: the bits that follow cannot be read
            m_reservoir.setBitCount(pos);
            return i;
        }
        if (!h.root) {  // table 0: zeros, no bits
            for (; i < stop; ++i) xr[i] = 0.0f;
            continue;
        }
        const int linbits = h.linbits;
        // The region in runs of one band each, so that the band's factor is
        // looked up once per run rather than once per pair.
        while (i < stop) {
            while (i >= m_bandEnd[band]) ++band;
            const int runEnd = m_bandEnd[band] < stop ? m_bandEnd[band] : stop;
            const float factor = m_bandFactor[band];
            if (!linbits) {
                for (; i < runEnd; i += 2) {
                    // No code is empty, so a pair begun at or after the end always
                    // ends past it and is dropped below.
                    const int before = pos;
                    const uint32_t w = peek();
                    const uint32_t e = lookup(h, w);
                    const int len = int(e >> 8);
                    const uint32_t x = (e >> 4) & 15, y = e & 15;
                    // Codes are at most 19 bits: both signs are in the same 32 bits.
                    const uint32_t after = uint32_t(uint64_t(w) << len);
                    const uint32_t sx = x != 0, sy = y != 0;
                    const uint32_t negX = (after >> 31) & sx;
                    const uint32_t negY = ((after << sx) >> 31) & sy;
                    skip(len + int(sx + sy));
                    if (pos > end) {  // the pair runs past the granule's data
                        m_reservoir.setBitCount(before);
                        return i;
                    }
                    xr[i] = withSign(t.pow43[x] * factor, negX);
                    xr[i + 1] = withSign(t.pow43[y] * factor, negY);
                }
            } else {
                for (; i < runEnd; i += 2) {
                    const int before = pos;
                    const uint32_t e = lookup(h, peek());
                    const uint32_t x = (e >> 4) & 15, y = e & 15;
                    skip(int(e >> 8));
                    // The linbits and signs of both values take at most 28 bits:
                    // one look at the next 32 serves them all.
                    uint32_t w = peek();
                    const int extraX = x == 15 ? linbits : 0;
                    const uint32_t mx = x + uint32_t((uint64_t(w) << extraX) >> 32);
                    w <<= extraX;
                    const uint32_t sx = x != 0;
                    const uint32_t negX = (w >> 31) & sx;
                    w <<= sx;
                    const int extraY = y == 15 ? linbits : 0;
                    const uint32_t my = y + uint32_t((uint64_t(w) << extraY) >> 32);
                    w <<= extraY;
                    const uint32_t sy = y != 0;
                    const uint32_t negY = (w >> 31) & sy;
                    skip(extraX + extraY + int(sx + sy));
                    if (pos > end) {
                        m_reservoir.setBitCount(before);
                        return i;
                    }
                    xr[i] = withSign(pow43(t, mx) * factor, negX);
                    xr[i + 1] = withSign(pow43(t, my) * factor, negY);
                }
            }
        }
    }

    const kmpeg::HuffmanTable& quad = g.count1Table ? t.quadB : t.quadA;
    const QuadSigns& signs = quadSigns();
    while (i + 4 <= 576 && pos < end) {
        const int before = pos;
        const uint32_t w = peek();
        const uint32_t e = lookup(quad, w);
        // At most 6 code bits and 4 signs: all in the same 32 bits. Values v, w,
        // x, y are bits 3 to 0 of the symbol; each nonzero one takes the next
        // sign bit.
        const uint32_t symbol = e & 15;
        const uint32_t negative = signs.negative[symbol][uint32_t(uint64_t(w) << (e >> 8)) >> 28];
        skip(int(e >> 8) + signs.count[symbol]);
        if (pos > end) {
            // The last quadruple read past the end: it is dropped.
            pos = before;
            break;
        }
        while (i >= m_bandEnd[band]) ++band;
        uint32_t f;
        std::memcpy(&f, &m_bandFactor[band], 4);
        for (int k = 0; k < 4; ++k, ++i) {
            if (i >= m_bandEnd[band]) {  // a band begins within the quadruple
                while (i >= m_bandEnd[band]) ++band;
                std::memcpy(&f, &m_bandFactor[band], 4);
            }
            // A value is 0 or the band's factor with its sign.
            const uint32_t bit = 3u - uint32_t(k);
            const uint32_t v = (f & (0u - ((symbol >> bit) & 1))) | (((negative >> bit) & 1) << 31);
            std::memcpy(&xr[i], &v, 4);
        }
    }
    m_reservoir.setBitCount(pos);
    return i;
}

// ---- dequantisation --------------------------------------------------------

// value = sign x |q|^(4/3) x 2^((global_gain - 210) / 4) x 2^(-k/2): the factor
// of each band is computed once per granule, the values while they are decoded.
void KLayer3Decoder::bandFactors(const Granule& g, int ch) {
    const Layer3Tables& t = kmpeg::tables();
    const float gain = t.gain[g.globalGain & 255];
    const int shift = 1 + g.scalefacScale;
    const int* sfbL = t.sfbLong[m_sfbRow];
    const int* sfbS = t.sfbShort[m_sfbRow];
    int n = 0;
    auto longBands = [&](int bands) {
        for (int sfb = 0; sfb < bands; ++sfb) {
            const int k = shift * (m_sfLong[ch][sfb] + (g.preflag ? kmpeg::kPretab[sfb] : 0));
            m_bandFactor[n] = gain * t.scaleStep[k < 63 ? k : 63];
            m_bandEnd[n++] = sfbL[sfb + 1];
        }
    };
    if (!isShort(g)) {
        longBands(22);
        return;
    }
    int firstShort = 0;
    if (g.mixedBlock) {
        int bands = 0;
        while (sfbL[bands] < 36) ++bands;  // 8 for MPEG-1, 6 for MPEG-2
        longBands(bands);
        firstShort = 3;
    }
    int end = 3 * sfbS[firstShort];
    for (int sfb = firstShort; sfb < 13; ++sfb) {
        const int width = sfbS[sfb + 1] - sfbS[sfb];
        for (int w = 0; w < 3; ++w) {
            const int k = 4 * g.subblockGain[w] + shift * m_sfShort[ch][w][sfb];
            m_bandFactor[n] = gain * t.scaleStep[k < 63 ? k : 63];
            end += width;
            m_bandEnd[n++] = end;
        }
    }
}

// ---- stereo processing -----------------------------------------------------

namespace {

// Intensity position of each line of the right channel, -1 where it is not
// intensity-coded.
struct IntensityMap {
    int8_t pos[576];
};

inline bool bandIsZero(const float* x, int from, int to) {
    for (int i = from; i < to; ++i)
        if (x[i] != 0.0f) return false;
    return true;
}

}  // namespace

void KLayer3Decoder::stereo(const Granule& g, int channels) {
    if (channels != 2 || m_header.mode() != KMpegHeader::KMPEG_JOINT_STEREO) return;
    const bool ms = (m_header.modeExtension() & 2) != 0;
    const bool intensity = (m_header.modeExtension() & 1) != 0;
    float* l = m_xr[0];
    float* r = m_xr[1];
    const int limit = m_nonzero[0] > m_nonzero[1] ? m_nonzero[0] : m_nonzero[1];
    constexpr float kInvSqrt2 = 0.70710678118654752f;
    // After stereo processing either channel may hold values up to the other's end.
    m_nonzero[0] = m_nonzero[1] = limit;
    if (!intensity) {
        if (ms)
            for (int i = 0; i < limit; ++i) {
                const float m = l[i], s = r[i];
                l[i] = (m + s) * kInvSqrt2;
                r[i] = (m - s) * kInvSqrt2;
            }
        return;
    }

    const Layer3Tables& t = kmpeg::tables();
    const bool mpeg1 = m_header.version() == 1;
    const int* sfbL = t.sfbLong[m_sfbRow];
    const int* sfbS = t.sfbShort[m_sfbRow];
    IntensityMap map;
    std::memset(map.pos, -1, sizeof map.pos);
    // A band's position, or -1 when the position says "not intensity-coded".
    auto legal = [&](int position, int maximum) -> int {
        if (mpeg1) return position < 7 ? position : -1;
        return position != maximum && position < 32 ? position : -1;
    };
    auto markLong = [&](int fromBand, int toBand) {
        for (int sfb = fromBand; sfb < toBand; ++sfb) {
            const int src = sfb < 21 ? sfb : 20;  // the last band takes the one before
            const int p = legal(m_sfLong[1][src], m_isMaxLong[src]);
            for (int i = sfbL[sfb]; i < sfbL[sfb + 1]; ++i) map.pos[i] = int8_t(p);
        }
    };
    if (!isShort(g)) {
        int last = 575;
        while (last >= 0 && r[last] == 0.0f) --last;
        int sfb = 0;
        while (sfb < 22 && sfbL[sfb + 1] <= last) ++sfb;
        if (last >= 0) ++sfb;  // bands above the one holding the last nonzero line
        markLong(sfb, 22);
    } else {
        const int firstShort = g.mixedBlock ? 3 : 0;
        int highest = 0;  // highest first intensity band over the windows
        for (int w = 0; w < 3; ++w) {
            int start = firstShort;
            for (int sfb = 12; sfb >= firstShort; --sfb) {
                const int width = sfbS[sfb + 1] - sfbS[sfb];
                const int from = 3 * sfbS[sfb] + w * width;
                if (!bandIsZero(r, from, from + width)) {
                    start = sfb + 1;
                    break;
                }
            }
            if (start > highest) highest = start;
            for (int sfb = start; sfb < 13; ++sfb) {
                const int src = sfb < 12 ? sfb : 11;
                const int p = legal(m_sfShort[1][w][src], m_isMaxShort[src]);
                const int width = sfbS[sfb + 1] - sfbS[sfb];
                const int from = 3 * sfbS[sfb] + w * width;
                for (int i = from; i < from + width; ++i) map.pos[i] = int8_t(p);
            }
        }
        if (g.mixedBlock && highest <= 3) {
            // Nothing in the short part of any window: the long part above its last
            // nonzero line is intensity-coded too.
            int last = 35;
            while (last >= 0 && r[last] == 0.0f) --last;
            int bands = 0;
            while (sfbL[bands] < 36) ++bands;
            int sfb = 0;
            while (sfb < bands && sfbL[sfb + 1] <= last) ++sfb;
            if (last >= 0) ++sfb;
            markLong(sfb, bands);
        }
    }

    const int scale = m_granule[0][1].scalefacCompress & 1;
    for (int i = 0; i < 576; ++i) {
        const int p = map.pos[i];
        if (p >= 0) {
            const float* k = mpeg1 ? t.mpeg1Intensity[p] : t.mpeg2Intensity[scale][p];
            const float v = l[i];
            l[i] = v * k[0];
            r[i] = v * k[1];
        } else if (ms) {
            const float m = l[i], s = r[i];
            l[i] = (m + s) * kInvSqrt2;
            r[i] = (m - s) * kInvSqrt2;
        }
    }
}

// ---- one frame -------------------------------------------------------------

bool KLayer3Decoder::decodeFrame() {
    if (m_header.layer() != 3) return false;  // no Layer I/II decoder
    const int channels = m_header.channels();
    const bool valid = readSideInfo(channels);

    // Main data of this frame goes into the reservoir in every case, so that the
    // frames after it find theirs.
    const bool mpeg1 = m_header.version() == 1;
    const int side = mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
    const int offset = side + (m_header.protection() ? 2 : 0);
    int slots = m_header.mainDataSlots();
    if (offset + slots > m_stream.frameBytes()) slots = m_stream.frameBytes() - offset;
    if (slots < 0) slots = 0;
    uint8_t mainData[KBitstream::KMPEG_FRAME_BYTES];
    slots = m_stream.copyFrameBytes(offset, slots, mainData);
    m_reservoir.append(mainData, slots);

    constexpr int kBytes = KBitReservoir::KMPEG_RESERVOIR_BYTES;
    const int mainDataEnd = (m_reservoir.bitCount() + 7) >> 3;
    const int discard = m_frameStart - mainDataEnd - m_mainDataBegin;
    m_frameStart += slots;
    if (discard < 0 || !valid) {
        // A run of frames that yield nothing must not let the counters drift
        // apart: data older than the buffer holds is gone anyway.
        if (m_frameStart - mainDataEnd > kBytes) m_reservoir.setBitCount((m_frameStart - kBytes) * 8);
        if (m_reservoir.bitCount() >= kBytes * 8) {
            m_frameStart -= kBytes;
            m_reservoir.skipBits(-kBytes * 8);
        }
        return false;
    }
    m_reservoir.setBitCount((mainDataEnd + discard) * 8);
    // Keep the counters inside the circular buffer's range.
    if (m_reservoir.bitCount() >= kBytes * 8) {
        m_frameStart -= kBytes;
        m_reservoir.skipBits(-kBytes * 8);
    }
    const int dataEnd = m_frameStart * 8;

    const bool twoIn = channels == 2;
    const bool downmix = twoIn && m_selection == KMPEG_CHANNELS_DOWNMIX;
    // Channels decoded through the hybrid and polyphase synthesis, and their filters.
    int decoded[2], count = 0;
    if (!twoIn || m_selection == KMPEG_CHANNELS_LEFT || downmix)
        decoded[count++] = 0;
    else if (m_selection == KMPEG_CHANNELS_RIGHT)
        decoded[count++] = 1;
    else {
        decoded[count++] = 0;
        decoded[count++] = 1;
    }

    for (int gr = 0; gr < m_granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            const int part2Start = m_reservoir.bitCount();
            if (mpeg1)
                readScaleFactorsMpeg1(gr, ch);
            else
                readScaleFactorsMpeg2(ch, ch == 1 && (m_header.modeExtension() & 1) &&
                                              m_header.mode() == KMpegHeader::KMPEG_JOINT_STEREO);
            const Granule& g = m_granule[gr][ch];
            bandFactors(g, ch);
            const int n = decodeHuffman(g, part2Start, dataEnd, m_xr[ch]);
            for (int i = n; i < 576; ++i) m_xr[ch][i] = 0.0f;
            m_nonzero[ch] = n;
            m_reservoir.setBitCount(part2Start + g.part23Length);
        }
        if (twoIn) stereo(m_granule[gr][0], channels);
        if (downmix) {
            for (int i = 0; i < 576; ++i) m_xr[0][i] = (m_xr[0][i] + m_xr[1][i]) * 0.5f;
            if (m_nonzero[1] > m_nonzero[0]) m_nonzero[0] = m_nonzero[1];
        }
        KSynthesisFilter* used[2] = {nullptr, nullptr};
        for (int c = 0; c < count; ++c) {
            const int ch = decoded[c];
            // Channel 0, or channel 1 with the right selection, uses filter 0.
            KSynthesisFilter* filter = (ch == 0 || count == 1) ? m_filter[0] : m_filter[1];
            hybrid(m_granule[gr][ch], ch, m_xr[ch], m_nonzero[ch]);
            if (filter) synthesise(filter, m_pcm[c]);
            used[c] = filter;
        }
        const int samples = 18 * 32;
        if (count == 2 && used[0] && used[1] && used[0]->channel() == 0 && used[1]->channel() == 1) {
            m_output.putStereo(m_pcm[0], m_pcm[1], samples);
        } else if (!twoIn && m_output.channels() == 2 && used[0]) {
            // A single-channel frame in a two-channel stream: both channels.
            m_output.putStereo(m_pcm[0], m_pcm[0], samples);
        } else {
            for (int c = 0; c < count; ++c)
                if (used[c]) m_output.put(used[c]->channel(), m_pcm[c], samples);
        }
    }
    m_output.completeFrame();
    return true;
}
