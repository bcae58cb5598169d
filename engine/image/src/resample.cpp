// Filtered resampling in two passes (rows, then columns) with the
// Mitchell-Netravali cubic (B = C = 1/3), and nearest-pixel stretching.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pixel_map.h"
#include "transforms.h"

namespace kimage {

namespace {

constexpr double SUPPORT = 3.0;

double mitchell(double t) {
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    t = std::fabs(t);
    if (t < 1.0)
        return ((12.0 - 9.0 * B - 6.0 * C) * t * t * t + (-18.0 + 12.0 * B + 6.0 * C) * t * t + (6.0 - 2.0 * B)) / 6.0;
    if (t < 2.0)
        return ((-B - 6.0 * C) * t * t * t + (6.0 * B + 30.0 * C) * t * t + (-12.0 * B - 48.0 * C) * t +
                (8.0 * B + 24.0 * C)) /
               6.0;
    return 0.0;
}

struct Contribution {
    int32_t first;  // index into taps
    int32_t count;
};
struct Tap {
    int32_t source;
    float weight;
};

// The contributions of every destination position along one direction.
// The weights are used as the filter gives them, not normalised.
void contributions(int32_t oldSize, int32_t newSize, std::vector<Contribution>& spans, std::vector<Tap>& taps) {
    // A size of 1 at either end uses the plain ratio; (new - 1) / (old - 1)
    // would divide by zero or give a scale of 0.
    double scale = (oldSize == 1 || newSize == 1) ? double(newSize) / oldSize : double(newSize - 1) / (oldSize - 1);
    double radius = SUPPORT, factor = 1.0;
    if (scale < 1.0) {
        radius = SUPPORT / scale;
        factor = scale;
    }
    spans.resize(size_t(newSize));
    taps.clear();
    for (int32_t i = 0; i < newSize; ++i) {
        double centre = i / scale;
        int32_t left = int32_t(std::floor(centre - radius));
        int32_t right = int32_t(std::ceil(centre + radius));
        spans[size_t(i)].first = int32_t(taps.size());
        for (int32_t j = left; j <= right; ++j) {
            double w = mitchell((centre - j) * factor) * factor;
            if (w == 0.0) continue;
            // Mirrored once at the nearer edge; what still falls outside
            // (pictures narrower than the filter) takes the edge pixel.
            int32_t n = j;
            if (n < 0)
                n = -n;
            else if (n >= oldSize)
                n = 2 * oldSize - 1 - n;
            if (n < 0) n = 0;
            if (n >= oldSize) n = oldSize - 1;
            taps.push_back(Tap{n, float(w)});
        }
        spans[size_t(i)].count = int32_t(taps.size()) - spans[size_t(i)].first;
    }
}

#if defined(__SSE2__)

// The vector loops below do per channel exactly what a scalar walk does: the
// products and sums of single-precision lanes in tap order (no fused
// multiply-add), then the clamp into 0..255 and truncation, so their pixels
// are the scalar definition's bit for bit.

// Four channels of a pixel as floats, red in the lowest lane.
inline __m128 pixelLanes(uint32_t p) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(int32_t(p));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

// Channels clamped into 0..255 and truncated, as 32-bit lanes.
inline __m128i channelLanes(__m128 v) {
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}

inline uint32_t packLanes(__m128 v) {
    const __m128i c = channelLanes(v);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(c, c), c)));
}

// Rows to the new width. Each source row is turned into floats once (`line`,
// four per pixel); every destination pixel then sums its taps of it, a
// vector of four channels per tap.
void resampleRows(const TPixelMap& from, TPixelMap& to, const std::vector<Contribution>& spans,
                  const std::vector<Tap>& taps, std::vector<float>& line) {
    const __m128i zero = _mm_setzero_si128();
    for (int32_t y = 0; y < from.height; ++y) {
        const uint32_t* src = rowOf(&from, y);
        float* f = line.data();
        int32_t x = 0;
        for (; x + 4 <= from.width; x += 4, f += 16) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            const __m128i lo = _mm_unpacklo_epi8(four, zero), hi = _mm_unpackhi_epi8(four, zero);
            _mm_storeu_ps(f, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)));
            _mm_storeu_ps(f + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)));
            _mm_storeu_ps(f + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)));
            _mm_storeu_ps(f + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)));
        }
        for (; x < from.width; ++x, f += 4) _mm_storeu_ps(f, pixelLanes(src[x]));
        uint32_t* dst = rowOf(&to, y);
        for (size_t i = 0; i < spans.size(); ++i) {
            const Tap* t = taps.data() + spans[i].first;
            __m128 sum = _mm_setzero_ps();
            for (int32_t k = 0; k < spans[i].count; ++k)
                sum = _mm_add_ps(
                    sum, _mm_mul_ps(_mm_loadu_ps(line.data() + 4 * size_t(t[k].source)), _mm_set1_ps(t[k].weight)));
            dst[i] = packLanes(sum);
        }
    }
}

// Columns to the new height: four destination pixels at a time keep their
// sums in registers while the taps' rows are walked, and are stored once.
void resampleColumns(const TPixelMap& from, TPixelMap& to, const std::vector<Contribution>& spans,
                     const std::vector<Tap>& taps, std::vector<float>&) {
    const __m128i zero = _mm_setzero_si128();
    const int32_t width = from.width;
    for (size_t i = 0; i < spans.size(); ++i) {
        const Tap* t = taps.data() + spans[i].first;
        const int32_t count = spans[i].count;
        uint32_t* dst = rowOf(&to, int32_t(i));
        int32_t x = 0;
        for (; x + 4 <= width; x += 4) {
            __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
            for (int32_t k = 0; k < count; ++k) {
                const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowOf(&from, t[k].source) + x));
                const __m128 w = _mm_set1_ps(t[k].weight);
                const __m128i lo = _mm_unpacklo_epi8(four, zero), hi = _mm_unpackhi_epi8(four, zero);
                s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)), w));
                s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)), w));
                s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)), w));
                s3 = _mm_add_ps(s3, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)), w));
            }
            const __m128i low = _mm_packs_epi32(channelLanes(s0), channelLanes(s1));
            const __m128i high = _mm_packs_epi32(channelLanes(s2), channelLanes(s3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(low, high));
        }
        for (; x < width; ++x) {
            __m128 sum = _mm_setzero_ps();
            for (int32_t k = 0; k < count; ++k)
                sum = _mm_add_ps(sum, _mm_mul_ps(pixelLanes(rowOf(&from, t[k].source)[x]), _mm_set1_ps(t[k].weight)));
            dst[x] = packLanes(sum);
        }
    }
}

#else

inline uint32_t clampTruncate(float v) {
    if (v <= 0.0f) return 0;
    if (v >= 255.0f) return 255;
    return uint32_t(v);
}

// Rows to the new width: each destination pixel sums its taps of the row.
void resampleRows(const TPixelMap& from, TPixelMap& to, const std::vector<Contribution>& spans,
                  const std::vector<Tap>& taps, std::vector<float>&) {
    for (int32_t y = 0; y < from.height; ++y) {
        const uint32_t* src = rowOf(&from, y);
        uint32_t* dst = rowOf(&to, y);
        for (size_t i = 0; i < spans.size(); ++i) {
            float r = 0, g = 0, b = 0, a = 0;
            const Tap* t = taps.data() + spans[i].first;
            for (int32_t k = 0; k < spans[i].count; ++k) {
                uint32_t p = src[t[k].source];
                float w = t[k].weight;
                r += float(p & 0xFF) * w;
                g += float((p >> 8) & 0xFF) * w;
                b += float((p >> 16) & 0xFF) * w;
                a += float(p >> 24) * w;
            }
            dst[i] = packPixel(clampTruncate(r), clampTruncate(g), clampTruncate(b), clampTruncate(a));
        }
    }
}

// Columns to the new height. Whole source rows are added into one row of
// sums at a time, which keeps the reads in order; every pixel still sums its
// taps in the same order as a column walk would.
void resampleColumns(const TPixelMap& from, TPixelMap& to, const std::vector<Contribution>& spans,
                     const std::vector<Tap>& taps, std::vector<float>& sums) {
    const int32_t width = from.width;
    for (size_t i = 0; i < spans.size(); ++i) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        const Tap* t = taps.data() + spans[i].first;
        for (int32_t k = 0; k < spans[i].count; ++k) {
            const uint32_t* src = rowOf(&from, t[k].source);
            const float w = t[k].weight;
            float* s = sums.data();
            for (int32_t x = 0; x < width; ++x, s += 4) {
                uint32_t p = src[x];
                s[0] += float(p & 0xFF) * w;
                s[1] += float((p >> 8) & 0xFF) * w;
                s[2] += float((p >> 16) & 0xFF) * w;
                s[3] += float(p >> 24) * w;
            }
        }
        uint32_t* dst = rowOf(&to, int32_t(i));
        const float* s = sums.data();
        for (int32_t x = 0; x < width; ++x, s += 4)
            dst[x] = packPixel(clampTruncate(s[0]), clampTruncate(s[1]), clampTruncate(s[2]), clampTruncate(s[3]));
    }
}

#endif

}  // namespace

TPixelMap* resampled(const TPixelMap& image, int32_t width, int32_t height) {
    if (!hasPixels(&image) || width <= 0 || height <= 0) return nullptr;
    TPixelMap* across = createPixelMap(width, image.height);
    if (across == nullptr) return nullptr;
    TPixelMap* result = createPixelMap(width, height);
    if (result == nullptr) {
        destroyPixelMap(across);
        return nullptr;
    }
    try {
        std::vector<Contribution> spans;
        std::vector<Tap> taps;
        // A source row as floats for the rows, a row of sums for the columns.
        std::vector<float> line(size_t(std::max(image.width, width)) * 4);
        contributions(image.width, width, spans, taps);
        resampleRows(image, *across, spans, taps, line);
        contributions(image.height, height, spans, taps);
        resampleColumns(*across, *result, spans, taps, line);
    } catch (const std::bad_alloc&) {
        destroyPixelMap(across);
        destroyPixelMap(result);
        return nullptr;
    }
    destroyPixelMap(across);
    return result;
}

namespace {

// The source column of every destination column; a 1-pixel destination takes
// the first source pixel.
void stretchColumns(int32_t from, int32_t to, std::vector<int32_t>& columns) {
    columns.resize(size_t(to));
    for (int32_t x = 0; x < to; ++x) columns[size_t(x)] = to == 1 ? 0 : mulDiv(x, from - 1, to - 1);
}

inline int32_t stretchSourceRow(int32_t y, int32_t from, int32_t to) {
    return to == 1 ? 0 : mulDiv(y, from - 1, to - 1);
}

// Four independent loads and stores a step keep the loop's own overhead off
// the critical path.
void stretchRow(const uint32_t* src, const int32_t* column, uint32_t* dst, int32_t width) {
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const uint32_t p0 = src[column[x]], p1 = src[column[x + 1]];
        const uint32_t p2 = src[column[x + 2]], p3 = src[column[x + 3]];
        dst[x] = p0;
        dst[x + 1] = p1;
        dst[x + 2] = p2;
        dst[x + 3] = p3;
    }
    for (; x < width; ++x) dst[x] = src[column[x]];
}

}  // namespace

TPixelMap* stretched(const TPixelMap& image, int32_t width, int32_t height) {
    if (!hasPixels(&image) || width <= 0 || height <= 0) return nullptr;
    TPixelMap* result = createPixelMap(width, height);
    if (result == nullptr) return nullptr;
    std::vector<int32_t> columns;
    try {
        stretchColumns(image.width, width, columns);
    } catch (const std::bad_alloc&) {
        destroyPixelMap(result);
        return nullptr;
    }
    int32_t previous = -1;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t sy = stretchSourceRow(y, image.height, height);
        uint32_t* dst = rowOf(result, y);
        // Enlarging repeats source rows: the row just made is copied whole.
        if (sy == previous)
            std::memcpy(dst, rowOf(result, y - 1), size_t(width) * 4);
        else
            stretchRow(rowOf(&image, sy), columns.data(), dst, width);
        previous = sy;
    }
    return result;
}

bool stretchedRows(const TPixelMap& image, int32_t width, int32_t height,
                   const std::function<void(int32_t, const uint32_t*)>& row) {
    if (!hasPixels(&image) || width <= 0 || height <= 0 || !sizeAllowed(width, height)) return false;
    std::vector<int32_t> columns;
    std::vector<uint32_t> line;
    try {
        stretchColumns(image.width, width, columns);
        line.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    int32_t previous = -1;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t sy = stretchSourceRow(y, image.height, height);
        // A repeated source row is handed over again as it is.
        if (sy != previous) stretchRow(rowOf(&image, sy), columns.data(), line.data(), width);
        previous = sy;
        row(y, line.data());
    }
    return true;
}

void thumbnailSize(const TPixelMap& image, int32_t limitW, int32_t limitH, int32_t& w, int32_t& h) {
    w = image.width;
    h = image.height;
    if (w <= limitW && h <= limitH) return;
    if (int64_t(limitW) * image.height < int64_t(image.width) * limitH) {
        w = limitW;
        h = mulDiv(image.height, limitW, image.width);
    } else {
        h = limitH;
        w = mulDiv(image.width, limitH, image.height);
    }
}

}  // namespace kimage
