#include "blend_tables.h"

#include <algorithm>
#include <new>

// The constants are the single-precision values of 1/31 and 1/255, and the
// products are formed in extended precision, so that every entry is the same
// on every machine (alpha 16 of white over black is 131, multiply of 200 and
// 100 is 78).
std::unique_ptr<BlendTables> buildBlendTables()
{
    std::unique_ptr<BlendTables> t(new (std::nothrow) BlendTables);
    if (!t)
        return t;
    const long double k = static_cast<long double>(0.032258064f);
    const long double f = static_cast<long double>(0.003921569f);
    for (int a = 0; a < 32; ++a) {
        const long double srcWeight = a * k;
        const long double destWeight = 1.0L - a * k;
        for (int d = 0; d < 256; ++d)
            for (int s = 0; s < 256; ++s) {
                const long long v =
                    static_cast<long long>(d * destWeight) + static_cast<long long>(s * srcWeight);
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
    return t;
}
