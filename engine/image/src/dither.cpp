/*
 * Quantises rows to a format's pixel values and spreads the loss over pixels not yet visited. init
 * picks a kernel and clears a ring of error lines, one for each row the kernel reaches. ditherRow
 * must then be called once per row, in order, since it reads the errors that earlier rows left and
 * moves the ring on. Errors are stored multiplied by the tap weights and divided only when used.
 */
#include "dither.h"

#include <algorithm>
#include <new>

namespace kimage {

namespace {

struct Kernel {
    const void* taps;
    int count;
    int divisor;
    int lines;
};

// dx counts along the scan and dy in rows ahead. The fields must match TDitherer::Tap in type and
// order, because init casts the tables to it.
struct T {
    int dx, dy, weight;
};

constexpr T FLOYD[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
constexpr T STUCKI[] = {{1, 0, 8}, {2, 0, 4},  {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4},
                        {2, 1, 2}, {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4},  {1, 2, 2}, {2, 2, 1}};
constexpr T SIERRA[] = {{1, 0, 5}, {2, 0, 3}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5},
                        {1, 1, 4}, {2, 1, 2}, {-1, 2, 2}, {0, 2, 3},  {1, 2, 2}};
constexpr T JARVIS[] = {{1, 0, 7}, {2, 0, 5},  {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7}, {1, 1, 5},
                        {2, 1, 3}, {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5},  {1, 2, 3}, {2, 2, 1}};
constexpr T STEVENSON[] = {{2, 0, 32}, {-3, 1, 12}, {-1, 1, 26}, {1, 1, 30},  {3, 1, 16}, {-2, 2, 12},
                           {0, 2, 26}, {2, 2, 12},  {-3, 3, 5},  {-1, 3, 12}, {1, 3, 12}, {3, 3, 5}};
constexpr T BURKES[] = {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}};

// Jarvis-Judice-Ninke keeps the divisor 38 although its weights sum to 48:
// files dithered by earlier versions look the same.
const Kernel KERNELS[7] = {
    {nullptr, 0, 1, 1},  {FLOYD, 4, 16, 2},       {STUCKI, 12, 42, 3}, {SIERRA, 10, 32, 3},
    {JARVIS, 12, 38, 3}, {STEVENSON, 12, 200, 4}, {BURKES, 7, 32, 2},
};

inline int32_t clampByte(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

}  // namespace

bool TDitherer::init(const TPixelDescriptor& format, int width, int method) {
    // A method outside 0 to 6 becomes Floyd-Steinberg. Method 0 has no taps, which makes ditherRow
    // encode without diffusion.
    if (method < 0 || method > 6) method = 1;
    const Kernel& k = KERNELS[method];
    format_ = &format;
    width_ = width;
    taps_ = static_cast<const Tap*>(k.taps);
    tapCount_ = k.count;
    divisor_ = k.divisor;
    lines_ = k.lines;
    row_ = 0;
    lineLength_ = width + 2 * MARGIN;
    try {
        errors_.assign(size_t(lines_) * 4 * size_t(lineLength_), 0);
        values_.assign(size_t(width), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void TDitherer::ditherRow(const uint32_t* src, uint8_t* dst, bool lsbFirst) {
    const TPixelDescriptor& d = *format_;
    if (tapCount_ == 0) {
        d.encodeRow[lsbFirst ? 1 : 0](d, src, dst, width_);
        return;
    }
    bool leftToRight = (row_ % 2) == 0;
    // Odd rows run right to left, and step mirrors dx so that the taps still point at unvisited
    // pixels.
    int step = leftToRight ? 1 : -1;
    int x = leftToRight ? 0 : width_ - 1;
    int32_t* current[4];
    for (int c = 0; c < 4; ++c) current[c] = errorLine(0, c);
    int half = divisor_ / 2;
    for (int n = 0; n < width_; ++n, x += step) {
        uint32_t p = src[x];
        int32_t wanted[4];
        for (int c = 0; c < 4; ++c) {
            int32_t byte = int32_t((p >> (8 * c)) & 0xFF);
            // With Floyd-Steinberg an error of 10 leaves 70, 30, 50 and 10 in its four targets.
            // Adding half, 8, and dividing by 16 gives 4, 2, 3 and 1, which is 10 again.
            wanted[c] = clampByte(byte + (current[c][x] + half) / divisor_);
        }
        uint32_t pixel = uint32_t(wanted[0]) | (uint32_t(wanted[1]) << 8) | (uint32_t(wanted[2]) << 16) |
                         (uint32_t(wanted[3]) << 24);
        uint32_t value = d.encodeValue(d, pixel);
        uint32_t shown = d.shownValue(d, value);
        values_[size_t(x)] = value;
        for (int c = 0; c < 4; ++c) {
            // Measured from the clamped value, so an overshoot beyond 0 to 255 is dropped rather
            // than passed on.
            int32_t error = wanted[c] - int32_t((shown >> (8 * c)) & 0xFF);
            if (error == 0) continue;
            for (int t = 0; t < tapCount_; ++t) {
                const Tap& tap = taps_[t];
                int target = x + tap.dx * step;
                // The margins take what falls off the ends of the row.
                errorLine(tap.dy, c)[target] += error * tap.weight;
            }
        }
    }
    // Packing waits for the full row, since the scan may have run backwards.
    d.packValues[lsbFirst ? 1 : 0](values_.data(), dst, width_);
    // The current line is used up: clear it and make it the farthest one.
    for (int c = 0; c < 4; ++c) std::fill_n(current[c] - MARGIN, lineLength_, 0);
    ++row_;
}

}  // namespace kimage
