// frame_rate.h - a frame-rate measurement (the menu and the mission keep one each).
//
// Every 100th counted frame takes the multimedia time and turns the elapsed time into
// a rate, kept as the text "FPS : %d".
#pragma once

#include <cstdint>

namespace bulwark {

struct FrameRateCounter {
    int32_t frameCount = 0;
    uint32_t prevTime = 0;  // multimedia time (ms) of the measurement before the last
    uint32_t lastTime = 0;  // multimedia time (ms) of the last measurement
    char text[32] = {};     // "FPS : %d" of the last measured rate, empty before

    // Counts one drawn frame; on the 100th, nowMs (the multimedia time in ms) is taken
    // as the new measurement time and the text is formed. Returns true when it measured.
    bool countFrame(uint32_t nowMs);
    // Starts a new measurement at nowMs (its screen comes back after another one):
    // frames and time of another screen do not count. The last text stays.
    void restart(uint32_t nowMs) {
        frameCount = 0;
        lastTime = nowMs;
    }
};

}  // namespace bulwark
