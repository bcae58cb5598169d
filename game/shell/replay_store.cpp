/*
 * Keeps replays as files whose names carry the campaign, level and time, with no separate index.
 * saveReplay writes a file and then prunes the folder, keepReplay takes a file out of pruning by
 * renaming it, and listSavedReplays rebuilds the list from the files themselves. File system
 * errors go into error codes, so a folder that cannot be opened gives an empty listing.
 */
#include "replay_store.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "game_paths.h"
#include "kplat/paths.h"

namespace bulwark {

namespace {

namespace fs = std::filesystem;

// A name that is nothing but ".rpl" does not count.
bool isReplayName(const std::string& name) { return name.size() > 4 && name.rfind(".rpl") == name.size() - 4; }

bool isKeptName(const std::string& name) { return name.rfind(KEPT_REPLAY_PREFIX, 0) == 0; }

// Removes the oldest unkept replays (the names sort by their time) beyond the limit.
void pruneReplays(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && isReplayName(name) && !isKeptName(name)) names.push_back(name);
    }
    if (names.size() <= REPLAYS_KEPT) return;
    // Names end in their recording time; for one time the level orders them.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // The last 19 characters are the time stamp (15) and ".rpl" (4). Comparing whole names
        // would order them by campaign first and prune the wrong ones.
        const std::string ta = a.substr(a.size() >= 19 ? a.size() - 19 : 0);
        const std::string tb = b.substr(b.size() >= 19 ? b.size() - 19 : 0);
        return ta != tb ? ta < tb : a < b;
    });
    // The oldest come first: with 22 names and a limit of 20, entries 0 and 1 are removed.
    for (std::size_t i = 0; i + REPLAYS_KEPT < names.size(); ++i) fs::remove(folder / names[i], error);
}

}  // namespace

std::string replayFolder() {
    // The folder of a file in it (playerFilePath makes the folder).
    char path[GAME_PATH_SIZE];
    if (!playerFilePath(path, kplat::UserFiles::Saves, "Replays\\replay.rpl")) return {};
    return kplat::resolvePath(kplat::directoryOf(path));
}

std::string saveReplay(const Replay& replay) {
    const std::string folder = replayFolder();
    // The campaign name becomes part of the file name, so a refused one ends the save before a
    // path is built.
    if (folder.empty() || !replayCampaignNameIsSafe(replay.campaign)) return {};
    std::error_code error;
    fs::create_directories(folder, error);
    // This test decides, not the error of the call above.
    if (!fs::is_directory(folder, error)) return {};
    const std::time_t when = static_cast<std::time_t>(replay.recordedAt);
    std::tm utc{};
    // UTC keeps the stamps in order of time when the local clock shifts, which pruning relies on.
    gmtime_r(&when, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    char name[128];
    std::snprintf(name, sizeof name, "%s_Level%.2d_%s.rpl", replay.campaign.c_str(), replay.levelIndex, stamp);
    const std::string path = (fs::path(folder) / name).string();
    if (!writeReplayFile(path, replay)) return {};
    // Runs only after a successful write, so a failed save costs no older replay.
    pruneReplays(folder);
    return path;
}

std::string keepReplay(const std::string& path) {
    const fs::path from(path);
    const std::string name = from.filename().string();
    // A kept replay keeps its path, so the prefix is not added twice.
    if (isKeptName(name)) return path;
    const fs::path to = from.parent_path() / (KEPT_REPLAY_PREFIX + name);
    std::error_code error;
    fs::rename(from, to, error);
    return error ? std::string() : to.string();
}

std::vector<SavedReplay> listSavedReplays() {
    std::vector<SavedReplay> list;
    const std::string folder = replayFolder();
    std::error_code error;
    if (folder.empty()) return list;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !isReplayName(name)) continue;
        SavedReplay saved;
        saved.path = entry.path().string();
        // A file that fails to read is skipped and stays in the folder.
        if (readReplayFile(saved.path, saved.replay) != ReplayError::None) continue;
        // Frees the key data at once, so a long list holds only headers; playing one needs a new
        // read from its path.
        saved.replay.runs.clear();
        saved.replay.runs.shrink_to_fit();
        saved.kept = isKeptName(name);
        list.push_back(std::move(saved));
    }
    std::sort(list.begin(), list.end(), [](const SavedReplay& a, const SavedReplay& b) {
        // Replays with the same time are ordered by path, so the list does not depend on the order
        // the folder gives.
        return a.replay.recordedAt != b.replay.recordedAt ? a.replay.recordedAt > b.replay.recordedAt : a.path < b.path;
    });
    return list;
}

}  // namespace bulwark
