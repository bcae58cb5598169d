// screen_gate.h - when a screen that waits for a key may close.
//
// The briefing and the result screens wait for Space, the same key that fires. A
// player still holding fire when such a screen appears must not close it unseen,
// so a screen closes only on a press that began after it appeared, and not before
// it has been shown for SCREEN_MINIMUM_MS.
#pragma once

#include <cstdint>

namespace bulwark {

inline constexpr uint32_t SCREEN_MINIMUM_MS = 1000;

class ScreenGate {
public:
    // The screen appeared at `tick`: a key held now does not count.
    void open(uint32_t tick) {
        openedTick = tick;
        releaseSeen = false;
    }
    // One poll of the key; true when this poll closes the screen.
    bool pressed(uint32_t tick, bool keyDown) {
        if (!keyDown) {
            releaseSeen = true;
            return false;
        }
        return releaseSeen && tick - openedTick >= SCREEN_MINIMUM_MS;
    }

private:
    uint32_t openedTick = 0;
    bool releaseSeen = false;
};

}  // namespace bulwark
