/*
 * Computes floor((2a + b) / 2b), which rounds -3 / 2 up to -1.
 */
#include "raster_rules.h"

long long roundedDiv(long long a, long long b)
{
    const long long n = 2 * a + b;
    const long long d = 2 * b;
    long long q = n / d;
    // Division truncates towards zero, so negative inexact quotients step down: -5 / 3 gives -7 /
    // 6 = -1, then -2.
    if ((n % d != 0) && (n < 0))
        --q;
    return q;
}
