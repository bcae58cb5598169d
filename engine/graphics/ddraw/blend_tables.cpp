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
    // The level is separable when every entry is its destination part plus
    // its source part (the weights add up to 1, so nothing saturates).
    uint8_t dest[256], source[256];
    for (int v = 0; v < 256; ++v) {
        dest[v] = t->alpha[a][v][0];
        source[v] = t->alpha[a][0][v];
    }
    bool separable = true;
    for (int d = 0; d < 256 && separable; ++d)
        for (int s = 0; s < 256 && separable; ++s) separable = t->alpha[a][d][s] == dest[d] + source[s];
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
    for (int a = 0; a < 32; ++a) {
        const long double srcWeight = a * k;
        const long double destWeight = 1.0L - a * k;
        for (int d = 0; d < 256; ++d)
            for (int s = 0; s < 256; ++s) {
                const long long v = static_cast<long long>(d * destWeight) + static_cast<long long>(s * srcWeight);
                t->alpha[a][d][s] = static_cast<uint8_t>(std::min<long long>(255, v));
            }
    }
    for (int d = 0; d < 256; ++d)
        for (int s = 0; s < 256; ++s) {
            t->add[d][s] = static_cast<uint8_t>(std::min(255, d + s));
            const long double m = 255.0L * (s * f) * (d * f);
            t->multiply[d][s] = static_cast<uint8_t>(std::min<long long>(255, static_cast<long long>(m)));
            const long double m2 = 255.0L * 2.0L * (s * f) * (d * f);
            t->multiply2x[d][s] = static_cast<uint8_t>(std::min<long long>(255, static_cast<long long>(m2)));
        }
    for (int a = 0; a < 32; ++a) findAlphaFactors(t.get(), a);
    findProductFactor(t.get());
    t->mapExact = true;
    for (int a = 1; a < 32; ++a) t->mapExact = t->mapExact && t->alphaExact[a];
    for (int v = 0; v < 256; ++v) {
        const int level = std::min(v, 31);
        t->mapDest[v] = level == 0 ? 0 : t->alphaDest[level];
        t->mapSource[v] = level == 0 ? 0 : t->alphaSource[level];
        t->mapKeep[v] = level == 0 ? 0xFFFF : 0;
        t->mapDest4[v] = t->mapDest[v] * 0x0001000100010001ull;
        t->mapSource4[v] = t->mapSource[v] * 0x0001000100010001ull;
        t->mapKeep4[v] = t->mapKeep[v] * 0x0001000100010001ull;
    }
    return t;
}
