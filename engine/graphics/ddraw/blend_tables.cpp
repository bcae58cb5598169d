#include "blend_tables.h"

#include <algorithm>
#include <new>

namespace {

// The multiplier m with (v * m) >> 16 == want[v] for every v, if there is one.
bool findFactor(const uint8_t want[256], long double weight, uint16_t* out) {
    const long centre = static_cast<long>(weight * 65536.0L);
    for (long m = std::max(0L, centre - 8); m <= std::min(65535L, centre + 8); ++m) {
        bool exact = true;
        for (int v = 0; v < 256 && exact; ++v) exact = ((v * m) >> 16) == want[v];
        if (exact) {
            *out = static_cast<uint16_t>(m);
            return true;
        }
    }
    return false;
}

void findAlphaFactors(BlendTables* t, int a) {
    // Each level is built as its destination part plus its source part; it is
    // separable when no entry saturates. Both parts grow with their channel, so
    // white over white is the largest sum.
    uint8_t dest[256], source[256];
    for (int v = 0; v < 256; ++v) {
        dest[v] = t->alpha[a][v][0];
        source[v] = t->alpha[a][0][v];
    }
    const bool separable = dest[255] + source[255] <= 255 && t->alpha[a][255][255] == dest[255] + source[255];
    const long double k = static_cast<long double>(0.032258064f);
    t->alphaExact[a] =
        separable && findFactor(dest, 1.0L - a * k, &t->alphaDest[a]) && findFactor(source, a * k, &t->alphaSource[a]);
}

void findProductFactor(BlendTables* t) {
    t->multiplyExact = t->multiply2xExact = false;
    for (uint32_t m = 65536 + 250; m <= 65536 + 266; ++m) {
        bool exact = true, exact2 = true;
        for (uint32_t d = 0; d < 256 && (exact || exact2); ++d)
            for (uint32_t s = 0; s < 256; ++s) {
                const uint64_t p = static_cast<uint64_t>(d * s) * m;
                exact = exact && (p >> 24) == t->multiply[d][s];
                exact2 = exact2 && std::min<uint64_t>(255, p >> 23) == t->multiply2x[d][s];
            }
        if (exact && exact2) {
            t->productFactor = m;
            t->multiplyExact = t->multiply2xExact = true;
            return;
        }
    }
}

}  // namespace

// The constants are the single-precision values of 1/31 and 1/255, and the
// products are formed in extended precision, so that every entry is the same
// on every machine (alpha 16 of white over black is 131, multiply of 200 and
// 100 is 78).
std::unique_ptr<BlendTables> buildBlendTables() {
    std::unique_ptr<BlendTables> t(new (std::nothrow) BlendTables);
    if (!t) return t;
    const long double k = static_cast<long double>(0.032258064f);
    const long double f = static_cast<long double>(0.003921569f);
    // Every alpha entry is the truncated destination part plus the truncated
    // source part, so each level needs only those two columns of 256 values.
    for (int a = 0; a < 32; ++a) {
        const long double srcWeight = a * k;
        const long double destWeight = 1.0L - a * k;
        int destPart[256], sourcePart[256];
        for (int v = 0; v < 256; ++v) {
            destPart[v] = static_cast<int>(static_cast<long long>(v * destWeight));
            sourcePart[v] = static_cast<int>(static_cast<long long>(v * srcWeight));
        }
        for (int d = 0; d < 256; ++d) {
            uint8_t* row = t->alpha[a][d];
            const int base = destPart[d];
            for (int s = 0; s < 256; ++s) row[s] = static_cast<uint8_t>(std::min(255, base + sourcePart[s]));
        }
    }
    // The products: 255 * (s / 255) * (d / 255) with the same operand order as
    // ever; the doubled one is exactly twice the same product (scaling by two
    // is exact), so one product serves both tables.
    long double sourceScaled[256], destScaled[256];
    for (int v = 0; v < 256; ++v) {
        sourceScaled[v] = 255.0L * (v * f);
        destScaled[v] = v * f;
    }
    for (int d = 0; d < 256; ++d)
        for (int s = 0; s < 256; ++s) {
            t->add[d][s] = static_cast<uint8_t>(std::min(255, d + s));
            const long double m = sourceScaled[s] * destScaled[d];
            t->multiply[d][s] = static_cast<uint8_t>(std::min<long long>(255, static_cast<long long>(m)));
            t->multiply2x[d][s] = static_cast<uint8_t>(std::min<long long>(255, static_cast<long long>(2.0L * m)));
        }
    for (int a = 0; a < 32; ++a) findAlphaFactors(t.get(), a);
    findProductFactor(t.get());
    t->mapExact = true;
    for (int a = 1; a < 32; ++a) t->mapExact = t->mapExact && t->alphaExact[a] && t->alphaSource[a] != 0;
    for (int v = 0; v < 256; ++v) {
        const int level = std::min(v, 31);
        t->mapDest[v] = level == 0 ? 0 : t->alphaDest[level];
        t->mapSource[v] = level == 0 ? 0 : t->alphaSource[level];
        t->mapKeep[v] = level == 0 ? 0xFFFF : 0;
        t->mapFactors4[v][0] = t->mapDest[v] * 0x0001000100010001ull;
        t->mapFactors4[v][1] = t->mapSource[v] * 0x0001000100010001ull;
    }
    for (int level = 0; level < 32; ++level)
        for (int half = 0; half < 2; ++half) {
            const int shift = 8 * half;
            t->mapShuffle[2 * half + level / 16][level % 16] = static_cast<uint8_t>(t->mapDest[level] >> shift);
            t->mapShuffle[2 * half + level / 16][16 + level % 16] = static_cast<uint8_t>(t->mapSource[level] >> shift);
        }
    return t;
}
