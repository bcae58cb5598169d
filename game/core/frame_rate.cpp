#include "frame_rate.h"

#include <cstdio>

namespace bulwark {

bool FrameRateCounter::countFrame(uint32_t nowMs) {
    if (++frameCount < 100) return false;
    prevTime = lastTime;
    lastTime = nowMs;
    // Two measurements in the same millisecond would divide by zero; count that as
    // one millisecond so the rate stays a finite number.
    uint32_t elapsed = lastTime - prevTime;
    if (elapsed == 0) elapsed = 1;
    const double rate = frameCount / (elapsed * 0.001);
    std::snprintf(text, sizeof text, "FPS : %d", static_cast<int>(rate > 2e9 ? 2e9 : rate));
    frameCount = 0;
    return true;
}

}  // namespace bulwark
