/*
 * Runs one replay at a time as an ordinary mission whose input comes from the file. begin builds
 * the playback and the mission, frame advances them until the keys run out or the mission ends,
 * and finish reports the outcome. Both finish and a failed begin go through stop, which tears the
 * two down.
 */
#include "replay_session.h"

#include <cinttypes>
#include <cstdio>

#include "callbacks.h"
#include "game_paths.h"
#include "kplat/messages.h"
#include "shell_globals.h"
#include "user_campaigns.h"

namespace bulwark {

ReplaySession gReplaySession;

ReplaySession::~ReplaySession() {
    // At exit the libraries may be gone; a mission still here is left to the
    // process's end rather than released into an unloaded library.
    if (!gGraphics.module) (void)mission_.release();
}

ReplayError ReplaySession::begin(const Replay& replay, AtEnd atEnd) {
    // Must come before the capture below: stopping an attract replay puts its saved state back,
    // and that state is what the new session should remember.
    stop();
    char folder[GAME_PATH_SIZE];
    char mapPath[GAME_PATH_SIZE];
    if (!campaignFolderPath(folder, replay.campaign.c_str()) ||
        !formatPath(mapPath, "%s\\Level%.2d.map", folder, replay.levelIndex))
        return ReplayError::MapMissing;
    before_ = captureMissionStart();
    atEnd_ = atEnd;
    replay_ = replay;
    // Built from the session's own copy, so the caller's replay may go once begin returns.
    playback_ = std::make_unique<ReplayPlayback>(replay_);
    GameServices services = shellGameServices();
    services.stepInput = playback_.get();
    services.leaveToMenu = nullptr;  // an Escape in the file stays in the replay
    mission_ = std::make_unique<ActiveMission>(services);
    const ReplayError error = beginReplayMission(*mission_, replay_, mapPath);
    if (error != ReplayError::None) {
        stop();
        return error;
    }
    if (atEnd == AtEnd::Attract) std::snprintf(mission_->banner, sizeof mission_->banner, "Press any key");
    matched_ = false;
    return ReplayError::None;
}

void ReplaySession::frame(uint32_t tick) {
    if (!mission_) return;
    const int32_t result = mission_->frame(tick);
    const int32_t status = mission_->status;
    if (result == SKIP_MISSION || playback_->done() || status == Victory || status == Failed) finish();
}

// The result is taken before stop, which destroys the mission and the playback it is computed
// from. matched_ is set before exitCode reads it.
void ReplaySession::finish() {
    const ReplayResult result = replayResultOf(*mission_, replay_, playback_->stepsPlayed());
    matched_ = result.matches;
    char line[256];
    formatReplayResult(line, sizeof line, "replay", replay_, result);
    std::printf("%s\n", line);
    std::fflush(stdout);
    stop();
    if (atEnd_ == AtEnd::Quit)
        kplat::postQuitMessage(exitCode());
    else
        gShell.state = ShellState::Menu;
}

void ReplaySession::stop() {
    const bool wasRunning = mission_ != nullptr;
    if (mission_) mission_->release();
    // The mission goes before the playback, because its services hold a plain pointer to it. A
    // repeated stop finds no mission and restores nothing.
    mission_.reset();
    playback_.reset();
    if (wasRunning && atEnd_ == AtEnd::Attract) restoreMissionStart(before_);
}

}  // namespace bulwark
