#include "blitters.h"

namespace {

// Channel positions of a 32-bit format. The common x8r8g8b8 layout gets its
// own instantiation with constant shifts.
struct Shifts {
    int r, g, b;
};

template <bool Keyed, bool Standard>
void blendLoop32(const BlendBlock& k, BlendTable t, Shifts sh, uint32_t key)
{
    const int rs = Standard ? 16 : sh.r;
    const int gs = Standard ? 8 : sh.g;
    const int bs = Standard ? 0 : sh.b;
    for (int y = 0; y < k.height; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(k.dest + static_cast<std::ptrdiff_t>(y) * k.destPitch);
        const uint32_t* s =
            reinterpret_cast<const uint32_t*>(k.source + static_cast<std::ptrdiff_t>(y) * k.sourcePitch);
        for (int x = 0; x < k.width; ++x) {
            const uint32_t sp = s[x];
            const uint32_t dp = d[x];
            const uint32_t out = (uint32_t(t[(dp >> rs) & 0xFF][(sp >> rs) & 0xFF]) << rs)
                                 | (uint32_t(t[(dp >> gs) & 0xFF][(sp >> gs) & 0xFF]) << gs)
                                 | (uint32_t(t[(dp >> bs) & 0xFF][(sp >> bs) & 0xFF]) << bs);
            if constexpr (Keyed)
                d[x] = sp == key ? dp : out;
            else
                d[x] = out;
        }
    }
}

template <bool Keyed>
void blendLoop16(const BlendBlock& k, BlendTable t, const ChannelTables& c, uint32_t key)
{
    const uint32_t* expand = c.expand;
    for (int y = 0; y < k.height; ++y) {
        uint16_t* d = reinterpret_cast<uint16_t*>(k.dest + static_cast<std::ptrdiff_t>(y) * k.destPitch);
        const uint16_t* s =
            reinterpret_cast<const uint16_t*>(k.source + static_cast<std::ptrdiff_t>(y) * k.sourcePitch);
        for (int x = 0; x < k.width; ++x) {
            const uint16_t sp = s[x];
            const uint16_t dp = d[x];
            const uint32_t se = expand[sp];
            const uint32_t de = expand[dp];
            const uint16_t out = narrowPixel(c, t[de >> 16][se >> 16], t[(de >> 8) & 0xFF][(se >> 8) & 0xFF],
                                             t[de & 0xFF][se & 0xFF]);
            if constexpr (Keyed)
                d[x] = sp == key ? dp : out;
            else
                d[x] = out;
        }
    }
}

inline BlendTable levelTable(const BlendTables& tables, uint8_t level)
{
    return tables.alpha[level > 31 ? 31 : level];
}

template <bool Standard>
void alphaMapLoop32(const BlendBlock& k, const BlendTables& tables, const uint8_t* levels, int levelPitch,
                    Shifts sh)
{
    const int rs = Standard ? 16 : sh.r;
    const int gs = Standard ? 8 : sh.g;
    const int bs = Standard ? 0 : sh.b;
    for (int y = 0; y < k.height; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(k.dest + static_cast<std::ptrdiff_t>(y) * k.destPitch);
        const uint32_t* s =
            reinterpret_cast<const uint32_t*>(k.source + static_cast<std::ptrdiff_t>(y) * k.sourcePitch);
        const uint8_t* a = levels + static_cast<std::ptrdiff_t>(y) * levelPitch;
        for (int x = 0; x < k.width; ++x) {
            const BlendTable t = levelTable(tables, a[x]);
            const uint32_t sp = s[x];
            const uint32_t dp = d[x];
            d[x] = (uint32_t(t[(dp >> rs) & 0xFF][(sp >> rs) & 0xFF]) << rs)
                   | (uint32_t(t[(dp >> gs) & 0xFF][(sp >> gs) & 0xFF]) << gs)
                   | (uint32_t(t[(dp >> bs) & 0xFF][(sp >> bs) & 0xFF]) << bs);
        }
    }
}

bool isStandard(const DisplayPixelFormat& f) { return f.redShift == 16 && f.greenShift == 8 && f.blueShift == 0; }

}  // namespace

void blend32(const BlendBlock& block, BlendTable table, const DisplayPixelFormat& format, bool useKey, uint32_t key)
{
    const Shifts sh{format.redShift, format.greenShift, format.blueShift};
    const bool standard = isStandard(format);
    if (useKey)
        standard ? blendLoop32<true, true>(block, table, sh, key) : blendLoop32<true, false>(block, table, sh, key);
    else
        standard ? blendLoop32<false, true>(block, table, sh, key)
                 : blendLoop32<false, false>(block, table, sh, key);
}

void blend16(const BlendBlock& block, BlendTable table, const ChannelTables& channels, bool useKey, uint32_t key)
{
    if (useKey)
        blendLoop16<true>(block, table, channels, key);
    else
        blendLoop16<false>(block, table, channels, key);
}

void blendAlphaMap32(const BlendBlock& block, const BlendTables& tables, const uint8_t* levels, int levelPitch,
                     const DisplayPixelFormat& format)
{
    const Shifts sh{format.redShift, format.greenShift, format.blueShift};
    if (isStandard(format))
        alphaMapLoop32<true>(block, tables, levels, levelPitch, sh);
    else
        alphaMapLoop32<false>(block, tables, levels, levelPitch, sh);
}

void blendAlphaMap16(const BlendBlock& k, const BlendTables& tables, const uint8_t* levels, int levelPitch,
                     const ChannelTables& c)
{
    const uint32_t* expand = c.expand;
    for (int y = 0; y < k.height; ++y) {
        uint16_t* d = reinterpret_cast<uint16_t*>(k.dest + static_cast<std::ptrdiff_t>(y) * k.destPitch);
        const uint16_t* s =
            reinterpret_cast<const uint16_t*>(k.source + static_cast<std::ptrdiff_t>(y) * k.sourcePitch);
        const uint8_t* a = levels + static_cast<std::ptrdiff_t>(y) * levelPitch;
        for (int x = 0; x < k.width; ++x) {
            const BlendTable t = levelTable(tables, a[x]);
            const uint32_t se = expand[s[x]];
            const uint32_t de = expand[d[x]];
            d[x] = narrowPixel(c, t[de >> 16][se >> 16], t[(de >> 8) & 0xFF][(se >> 8) & 0xFF],
                               t[de & 0xFF][se & 0xFF]);
        }
    }
}
