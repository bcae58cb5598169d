// attract_mode.h - the menu's demo: after ATTRACT_IDLE_MS without a key or a click,
// the menu plays the solution replay of a random level behind "Press any key", one
// after another; any key or click ends it at once and the menu is as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bulwark {

inline constexpr uint32_t ATTRACT_IDLE_MS = 30000;

class AttractMode {
public:
    // A key or mouse message: the idle time starts again, a running demo ends.
    // True when the message ended a demo (it is not passed on).
    bool noteInput(uint32_t tick);
    // In each menu frame: starts a demo once the menu has been idle long enough
    // (and no page or prompt is open).
    void menuFrame(uint32_t tick);

    // The solution replays shipped beside the maps (Data/Maps/<campaign>/LevelNN.rpl).
    static std::vector<std::string> solutionFiles();

    uint32_t lastInput = 0;
    bool seen = false;  // lastInput holds a time
    uint32_t seed = 1;  // the demo's own choice of level; the game's generators stay untouched
};

extern AttractMode gAttract;

}  // namespace bulwark
