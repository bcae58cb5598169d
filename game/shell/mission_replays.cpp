/*
 * Steers one mission at a time from its replay file, with the keyboard as the fallback. prepare()
 * comes first: it reads the replay, restores its start state and creates the input. mapLoaded()
 * then either refuses that input or sets the difficulty, and finish() prints how the mission
 * compared with the recording.
 */
#include "mission_replays.h"

#include <cinttypes>
#include <cstdio>

#include "active_mission.h"
#include "game_paths.h"
#include "key_bindings.h"
#include "kplat/paths.h"
#include "mission_start.h"
#include "state_hash.h"

namespace bulwark {

MissionReplays gMissionReplays;

void MissionReplays::Input::beginStep(int32_t status) {
    // Steps before the first one in Playing do not use up the recording. After it, later steps
    // count whatever their status.
    if (!playing && status != Playing) return;
    playing = true;
    // done() turns true within the replay's last step, whose keys still count.
    usedUp = playback.done();
    if (!usedUp) playback.beginStep(status);
}

bool MissionReplays::Input::keyDown(int32_t virtualKey) {
    if (playing && !refused && !usedUp) return playback.keyDown(virtualKey);
    return boundKeyDown(virtualKey);
}

StepInput* MissionReplays::prepare(const char* campaign, const char* campaignDir, int32_t levelIndex) {
    // Dropped first, so that after an early return mapLoaded() and finish() find no input and do
    // nothing.
    input_.reset();
    if (!enabled() || !campaign || !campaignDir) return nullptr;
    // Past the campaign's last level there is nothing to steer.
    char mapPath[GAME_PATH_SIZE];
    if (!formatPath(mapPath, "%s\\Level%.2d.map", campaignDir, static_cast<int>(levelIndex)) ||
        !kplat::fileExists(mapPath))
        return nullptr;
    char name[96];
    // The file name carries the index counted from 0: index 2 reads Level02.rpl, while the message
    // in mapLoaded() calls it level 3.
    std::snprintf(name, sizeof name, "/%s/Level%.2d.rpl", campaign, static_cast<int>(levelIndex));
    const std::string path = folder_ + name;
    Replay replay;
    ReplayError error = readReplayFile(path, replay);
    if (error == ReplayError::None) error = replayIsPlayable(replay);
    const char* why = error != ReplayError::None ? replayErrorText(error)
                      : replay.campaign != campaign || replay.levelIndex != levelIndex
                          ? "the replay is of another level"
                          : nullptr;
    if (why) {
        std::fprintf(stderr, "bulwark: %s: %s; the mission is played on the keys\n", path.c_str(), why);
        return nullptr;
    }
    replay_ = std::move(replay);
    // Built from the member, because the local replay ends with this function.
    input_ = std::make_unique<Input>(replay_);
    restoreMissionStart(replay_.start);
    return input_.get();
}

void MissionReplays::mapLoaded(ActiveMission& mission) {
    if (!input_) return;
    if (mission.mapChecksum != replay_.mapChecksum) {
        std::fprintf(stderr, "bulwark: %s level %d: %s; the mission is played on the keys\n", replay_.campaign.c_str(),
                     replay_.levelIndex + 1, replayErrorText(ReplayError::MapChanged));
        // The input is flagged rather than destroyed, because the caller still holds the pointer
        // from prepare(); keyDown() now answers from the keyboard.
        input_->refused = true;
        return;
    }
    mission.difficulty = static_cast<Difficulty>(replay_.difficulty);
}

void MissionReplays::finish(const ActiveMission& mission) {
    if (!input_ || input_->refused) return;
    const ReplayResult result = replayResultOf(mission, replay_, input_->playback.stepsPlayed());
    char line[256];
    formatReplayResult(line, sizeof line, "mission replay", replay_, result);
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace bulwark
