// mission_start.h - the program-wide state a mission's course depends on.
//
// Besides the map and the keys, a mission's course depends on three values that
// live for the whole run of the program: both random generators and the world
// animation counter. Taken just before the map is read and put back before it is
// read again, they make the same keys replay the same mission.
#pragma once

#include <cstdint>

namespace bulwark {

struct MissionStartState {
    int32_t gameRandom = 0;
    uint32_t effectSeed = 0;
    int32_t animationCounter = 0;  // 0 to 2
};

MissionStartState captureMissionStart();
void restoreMissionStart(const MissionStartState& state);

}  // namespace bulwark
