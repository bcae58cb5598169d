/*
 * Plays the edited level as a real mission while a recorder sits on its step input, and turns the
 * ending into a result the editor takes once. begin loads the mission and switches the shell to
 * it, frame drives it, and finish stores the result before it releases the mission and returns to
 * the menu.
 */
#include "editor_test_play.h"

#include "active_mission.h"
#include "callbacks.h"
#include "kplat/clock.h"
#include "kplat/keys.h"
#include "screen_timing.h"
#include "shell_globals.h"
#include "state_hash.h"

namespace bulwark {

EditorTestPlay gTestPlay;

EditorTestPlay::EditorTestPlay() = default;

EditorTestPlay::~EditorTestPlay() {
    // At exit the libraries may be gone; a mission still here is left to the
    // process's end rather than released into an unloaded library.
    if (!gGraphics.module) (void)mission_.release();
}

bool EditorTestPlay::begin(const std::vector<uint8_t>& mapBytes, const std::string& campaign, int32_t level,
                           const std::string& levelName, std::string& why) {
    // Any earlier play and result go first. If the load then fails, no mission is left and the
    // shell's state is untouched.
    stop();
    result_.reset();
    GameServices services = shellGameServices();
    recorder_.begin(services.keyDown);
    services.stepInput = &recorder_;
    services.leaveToMenu = &EditorTestPlay::leave;
    services.hostContext = this;
    auto mission = std::make_unique<ActiveMission>(services);
    mission->difficulty = Difficulty::Normal;
    if (!mission->loadMapData(mapBytes.data(), mapBytes.size())) {
        why = mission->loadError() ? mission->loadError() : "The level cannot be loaded";
        mission->release();
        return false;
    }
    mission->start();
    mission->levelIndex = level;
    mission->setName(levelName.c_str());
    mission->setObjectiveLine(0, "- A test play of the level being edited");
    mission->setObjectiveLine(1, "- Escape returns to the editor; a win is kept as the level's solution");
    mission_ = std::move(mission);
    campaign_ = campaign;
    level_ = level;
    gatedStatus_ = -1;
    leaving_ = false;
    gShell.state = ShellState::Mission;
    return true;
}

// Just sets a flag. frame() acts on it after the mission's own frame has returned, so the mission
// is not released while its code may still be running.
void EditorTestPlay::leave(void* self) { static_cast<EditorTestPlay*>(self)->leaving_ = true; }

void EditorTestPlay::frame(uint32_t tick) {
    if (!mission_) return;
    ActiveMission& m = *mission_;
    if (m.frame(tick) == SKIP_MISSION || leaving_) {
        // L skips a level in a campaign; here it proves nothing.
        finish(false);
        // finish() has released the mission, so m must not be used any more.
        return;
    }
    const int32_t status = m.status;
    // The recording is closed once, on the first frame that shows the ending, not when Space is
    // pressed later.
    if ((status == Victory || status == Failed) && !recorder_.finished()) recorder_.finish(status, missionStateHash(m));
    if (status != Victory && status != Failed && status != Briefing) {
        gatedStatus_ = -1;
        return;
    }
    // The key gate opens once for each new screen; play in between resets gatedStatus_ to -1.
    if (status != gatedStatus_) {
        gate_.open(tick);
        gatedStatus_ = status;
    }
    if (tick - lastPoll_ <= SCREEN_POLL_MS) return;
    lastPoll_ = tick;
    if (!gate_.pressed(tick, kplat::keyHeld(kplat::VK_SPACE))) return;
    if (status == Briefing) {
        m.status = Playing;
        // Keeps the Space that closed the briefing from also acting in the mission.
        m.swallowUntilReleased(kplat::VK_SPACE);
        return;
    }
    finish(status == Victory);
}

void EditorTestPlay::finish(bool won) {
    Result result;
    result.won = won;
    Replay replay;
    // A win whose recording gives no replay is still a win, but without a solution.
    if (won && recorder_.toReplay(replay)) {
        replay.campaign = campaign_;
        replay.levelIndex = level_;
        replay.difficulty = static_cast<uint8_t>(Difficulty::Normal);
        replay.mapChecksum = mission_->mapChecksum;
        result.solution = std::move(replay);
    }
    result_ = std::move(result);
    // Must come after the checksum is read from the mission above.
    stop();
    gShell.state = ShellState::Menu;
    kplat::sleepMs(SCREEN_KEY_PAUSE_MS);
}

void EditorTestPlay::stop() {
    if (mission_) mission_->release();
    mission_.reset();
}

std::optional<EditorTestPlay::Result> EditorTestPlay::take() {
    std::optional<Result> taken = std::move(result_);
    result_.reset();
    return taken;
}

}  // namespace bulwark
