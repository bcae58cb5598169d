/*
 * Starts a solution replay when the menu has stood idle and ends it on input. menuFrame measures
 * the idle time from lastInput, picks a file and hands its replay to gReplaySession, which plays
 * it; noteInput restarts that time and stops an attracting session.
 */
#include "attract_mode.h"

#include <filesystem>
#include <system_error>

#include "game_paths.h"
#include "kplat/paths.h"
#include "main_menu.h"
#include "replay_session.h"
#include "shell_globals.h"

namespace bulwark {

AttractMode gAttract;

bool AttractMode::noteInput(uint32_t tick) {
    lastInput = tick;
    seen = true;
    if (!gReplaySession.attracting()) return false;
    gReplaySession.stop();
    return true;
}

std::vector<std::string> AttractMode::solutionFiles() {
    std::vector<std::string> files;
    char maps[GAME_PATH_SIZE];
    if (!dataPath(maps, "\\Maps")) return files;
    for (const CampaignArea& area : CAMPAIGN_AREAS) {
        for (int level = 0; level < 100; ++level) {
            char path[GAME_PATH_SIZE];
            // Levels 0 to 99 all give two digits, so when one path is too long the area's others
            // are too.
            if (!formatPath(path, "%s\\%s\\Level%.2d.rpl", maps, area.folderName, level)) break;
            if (kplat::fileExists(path)) files.push_back(kplat::resolvePath(path));
        }
    }
    return files;
}

void AttractMode::menuFrame(uint32_t tick) {
    if (!seen) {
        lastInput = tick;
        seen = true;
    }
    if (gReplaySession.active() || gMainMenu.page || gMainMenu.prompt || tick - lastInput < ATTRACT_IDLE_MS) return;
    const std::vector<std::string> files = solutionFiles();
    if (files.empty()) return;
    seed = seed * 1103515245u + 12345u + tick;
    Replay replay;
    // The low bits of such a generator repeat soonest, so the index is taken from bit 8 up.
    const std::string& file = files[(seed >> 8) % files.size()];
    if (readReplayFile(file, replay) != ReplayError::None ||
        gReplaySession.begin(replay, ReplaySession::AtEnd::Attract) != ReplayError::None) {
        lastInput = tick;  // try again after another idle time, not every frame
    }
}

}  // namespace bulwark
