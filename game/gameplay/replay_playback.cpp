/*
 * Plays a replay back on a real mission and compares where it ends with what was recorded.
 * beginReplayMission puts back the start state, loads the map and leaves the mission just past its
 * briefing. Each game step then begins with beginStep on the ReplayPlayback, which picks the key
 * mask that keyDown answers from until the next step. At the end replayResultOf takes the status,
 * step count and state hash and sets them against the replay's.
 */
#include "replay_playback.h"

#include <cinttypes>
#include <cstdio>

#include "kplat/keys.h"
#include "state_hash.h"

namespace bulwark {

void ReplayPlayback::beginStep(int32_t) {
    current_ = 0;
    // Moves to the next run once the current one has given all its steps: with runs of 2 and 1
    // steps, the first mask serves two calls and the third call lands on the second run. The loop
    // also passes over runs of length 0, which decodeReplay refuses but a replay built in memory
    // could hold.
    while (run_ < replay_.runs.size() && inRun_ >= replay_.runs[run_].steps) {
        ++run_;
        inRun_ = 0;
    }
    // Past the last run no key is down and played_ stands still, so done() relies on the runs
    // adding up to stepCount.
    if (run_ >= replay_.runs.size()) return;
    current_ = replay_.runs[run_].keys;
    ++inRun_;
    ++played_;
}

ReplayError replayIsPlayable(const Replay& replay) {
    const bool players = replay.playerCount >= 1 && replay.playerCount <= MAX_PLAYERS;
    return replay.difficulty <= REPLAY_HARD && players ? ReplayError::None : ReplayError::CannotPlay;
}

namespace {

template <typename LoadMap>
ReplayError beginWith(ActiveMission& mission, const Replay& replay, LoadMap loadMap) {
    if (const ReplayError e = replayIsPlayable(replay); e != ReplayError::None) return e;
    // Restored before the map is loaded, the same point at which ReplayRecorder::begin is meant to
    // capture it.
    restoreMissionStart(replay.start);
    if (!loadMap()) return ReplayError::MapMissing;
    if (mission.mapChecksum != replay.mapChecksum) return ReplayError::MapChanged;
    mission.difficulty = static_cast<Difficulty>(replay.difficulty);
    mission.playerCount = replay.playerCount;
    mission.respawnPlayers = (replay.rules & REPLAY_RULE_NO_RESPAWN) == 0;
    mission.start();
    mission.levelIndex = replay.levelIndex;
    // As in a campaign: Space closed the briefing, and while it stays held it
    // does not fire.
    mission.status = Playing;
    mission.swallowUntilReleased(kplat::VK_SPACE);
    return ReplayError::None;
}

}  // namespace

ReplayError beginReplayMission(ActiveMission& mission, const Replay& replay, const uint8_t* map, std::size_t size) {
    return beginWith(mission, replay, [&] { return mission.loadMapData(map, size) != 0; });
}

ReplayError beginReplayMission(ActiveMission& mission, const Replay& replay, const char* mapPath) {
    return beginWith(mission, replay, [&] { return mission.loadMap(mapPath) != 0; });
}

ReplayResult replayResultOf(const ActiveMission& mission, const Replay& replay, uint32_t steps) {
    ReplayResult result;
    result.outcome = mission.status;
    result.steps = steps;
    result.finalStateHash = missionStateHash(mission);
    result.matches =
        result.outcome == replay.outcome && steps == replay.stepCount && result.finalStateHash == replay.finalStateHash;
    return result;
}

ReplayResult playReplay(const GameServices& services, const Replay& replay, const uint8_t* map, std::size_t size) {
    ReplayPlayback playback(replay);
    // A copy, so the caller's services keep their own stepInput. playback is declared before
    // mission and so outlives it.
    GameServices playing = services;
    playing.stepInput = &playback;
    playing.leaveToMenu = nullptr;
    ActiveMission mission(playing);
    ReplayResult result;
    result.error = beginReplayMission(mission, replay, map, size);
    if (result.error != ReplayError::None) return result;
    // Each frame 26 ms after the last is one game step.
    uint32_t tick = 10000;
    // Help stays in the loop because steps spent there after play has begun are recorded too.
    while (!playback.done() && (mission.status == Playing || mission.status == Help)) {
        tick += GAME_STEP_MS + 1;
        if (mission.frame(tick) == SKIP_MISSION) break;
    }
    return replayResultOf(mission, replay, playback.stepsPlayed());
}

namespace {

const char* outcomeName(int32_t status) {
    switch (status) {
        case Victory: return "Victory";
        case Failed: return "Failed";
        default: return "unfinished";
    }
}

}  // namespace

// levelIndex counts from 0, so index 0 prints as level 1.
void formatReplayResult(char* out, std::size_t size, const char* label, const Replay& replay,
                        const ReplayResult& result) {
    std::snprintf(out, size,
                  "%s %s level %d: %s after %" PRIu32 " steps, state %016" PRIx64 " (recorded: %s after %" PRIu32
                  " steps, state %016" PRIx64 "): %s",
                  label, replay.campaign.c_str(), replay.levelIndex + 1, outcomeName(result.outcome), result.steps,
                  result.finalStateHash, outcomeName(replay.outcome), replay.stepCount, replay.finalStateHash,
                  result.matches ? "matches" : "DOES NOT MATCH");
}

}  // namespace bulwark
