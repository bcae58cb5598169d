// state_hash.h - one number for the whole state of a running mission.
//
// Two runs that end with the same hash ended in the same world: the mission's
// status and teleports, both random generators, the player tanks, every enemy,
// item, structure, shot, particle and explosion. Replays and solutions store it
// so that a change to the rules or to the order of the random draws shows at once.
#pragma once

#include <cstdint>

namespace bulwark {

class ActiveMission;

// The hash of a mission with a world (0 without one).
uint64_t missionStateHash(const ActiveMission& mission);

}  // namespace bulwark
