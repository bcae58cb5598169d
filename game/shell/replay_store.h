// replay_store.h - the player's saved replays, in the Replays folder beside the save.
//
// Every won mission's replay is written there as
// "<campaign>_Level<NN>_<YYYYMMDD-HHMMSS>.rpl"; of those, only the newest
// REPLAYS_KEPT stay. A replay the player chose to keep is renamed with the prefix
// "kept-" and is never removed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "replay_file.h"

namespace bulwark {

inline constexpr std::size_t REPLAYS_KEPT = 20;
inline constexpr const char* KEPT_REPLAY_PREFIX = "kept-";

// The Replays folder (native path); empty when there is no folder for the player's files.
std::string replayFolder();

// Writes the replay under a new name and removes the oldest unkept replays beyond
// REPLAYS_KEPT; the file's path, or empty when it cannot be written.
std::string saveReplay(const Replay& replay);

// Renames a saved replay so it is kept; its new path, or empty on failure.
std::string keepReplay(const std::string& path);

struct SavedReplay {
    std::string path;
    Replay replay;  // the runs are left empty: the list needs only the header
    bool kept = false;
};

// Every readable replay of the folder, newest first (unreadable files are left out).
std::vector<SavedReplay> listSavedReplays();

}  // namespace bulwark
