// replay_playback.h - drives a mission from a replay instead of the keyboard.
//
// ReplayPlayback is the StepInput that answers each step's key reads from the
// replay's runs (no keys once they are used up). playReplay runs a whole replay
// without a display on the real game step: the program-wide start state put
// back, the map loaded and checked against the replay's checksum, the mission
// begun after its briefing and stepped until its outcome.
#pragma once

#include <cstddef>
#include <cstdint>

#include "active_mission.h"
#include "replay_file.h"
#include "step_input.h"

namespace bulwark {

class ReplayPlayback : public StepInput {
public:
    // The replay must outlive the playback.
    explicit ReplayPlayback(const Replay& replay) : replay_(replay) {}

    void beginStep(int32_t status) override;
    bool keyDown(int32_t virtualKey) override { return (current_ & missionKeyBit(virtualKey)) != 0; }

    uint32_t stepsPlayed() const { return played_; }
    // True once every recorded step has been played.
    bool done() const { return played_ >= replay_.stepCount; }

private:
    const Replay& replay_;
    std::size_t run_ = 0;
    uint32_t inRun_ = 0;
    uint32_t played_ = 0;
    KeyMask current_ = 0;
};

// Whether the replay can be played by this game at all (difficulty and players).
ReplayError replayIsPlayable(const Replay& replay);

// The first step of playback: the start state put back, the map loaded into the
// mission and checked, the mission started and its briefing over.
ReplayError beginReplayMission(ActiveMission& mission, const Replay& replay, const uint8_t* map, std::size_t size);
// Same, with the map read from its file through the mission's file seam.
ReplayError beginReplayMission(ActiveMission& mission, const Replay& replay, const char* mapPath);

struct ReplayResult {
    ReplayError error = ReplayError::None;
    int32_t outcome = Playing;  // the mission's status at the end
    uint32_t steps = 0;
    uint64_t finalStateHash = 0;
    // Outcome, step count and final state hash as the replay recorded them.
    bool matches = false;
};

// The result of a mission that has played a replay to its end.
ReplayResult replayResultOf(const ActiveMission& mission, const Replay& replay, uint32_t steps);

// The line the program prints when a replay has played: label, the level, the
// outcome, steps and state hash reached beside the recorded ones, and whether
// they match ("replay Campaign_01 level 1: Victory after 673 steps, state ...
// (recorded: ...): matches"). Written into out (at most size bytes, cut short
// if it must be, always ended).
void formatReplayResult(char* out, std::size_t size, const char* label, const Replay& replay,
                        const ReplayResult& result);

// Plays the whole replay on a mission made from services (its stepInput and
// leaveToMenu are replaced) and the map file's bytes.
ReplayResult playReplay(const GameServices& services, const Replay& replay, const uint8_t* map, std::size_t size);

}  // namespace bulwark
