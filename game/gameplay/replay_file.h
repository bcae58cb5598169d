// replay_file.h - a recorded mission: the file format, its writer and its reader.
//
// A replay names its level (campaign folder, level index, the map file's
// checksum), the program-wide state the mission started from, the keys of every
// game step from the end of the briefing on (run-length coded), the outcome and
// the whole-world state hash it ended in. Layout, little-endian, version 1:
//
//   "BWRP", u16 version, u8 difficulty (0 Easy, 1 Normal, 2 Hard), u8 player count
//   (1 or 2), u8 n + n bytes of campaign folder name, u16 level index, u64 map
//   checksum, i32 GameRandom, u32 EffectSeed, u8 animation counter, i64 recording
//   time (seconds since 1970, UTC), u8 outcome (1 Victory, 2 Failed), u32 steps,
//   u64 final state hash, u32 run count, then per run u16 key mask (bits in the
//   order of MISSION_KEYS, the first 13 keys only) and u16 length in steps (1 or
//   more).
//
// Version 2 holds two players: after the player count comes u8 rules (bit 0: a
// player whose tank is destroyed stays out instead of coming back), and each run
// is a u32 key mask (every key of MISSION_KEYS) and a u16 length. A replay is
// written in version 1 whenever that holds it (one player, none of the later
// keys), so a one-player recording reads as it always did.
//
// The runs' lengths add up to the step count, and nothing follows the last run.
// A file is outside input: decodeReplay checks every field before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mission_start.h"
#include "step_input.h"

namespace bulwark {

// The newest format version; files of every version from 1 up to it are read.
inline constexpr uint16_t REPLAY_VERSION = 2;
// Rules bits of a version 2 replay.
inline constexpr uint8_t REPLAY_RULE_NO_RESPAWN = 1;
inline constexpr std::size_t REPLAY_CAMPAIGN_NAME_MAX = 63;
// Longer missions than this (about 12 hours of play) are not replays we keep.
inline constexpr uint32_t REPLAY_MAX_STEPS = 1u << 24;
inline constexpr uint32_t REPLAY_MAX_RUNS = 1u << 20;
inline constexpr std::size_t REPLAY_FILE_LIMIT = 64 + REPLAY_CAMPAIGN_NAME_MAX + 6 * std::size_t{REPLAY_MAX_RUNS};

enum ReplayDifficulty : uint8_t { REPLAY_EASY = 0, REPLAY_NORMAL = 1, REPLAY_HARD = 2 };

struct ReplayRun {
    KeyMask keys = 0;
    uint16_t steps = 0;
};

struct Replay {
    // The format version it was read in; 0 for a new replay. encodeReplay writes
    // this version, or the oldest that holds the replay when that is later.
    uint16_t version = 0;
    uint8_t difficulty = REPLAY_NORMAL;
    uint8_t playerCount = 1;
    uint8_t rules = 0;     // REPLAY_RULE_* bits
    std::string campaign;  // the campaign's folder name, "Campaign_01"
    int32_t levelIndex = 0;
    uint64_t mapChecksum = 0;
    MissionStartState start;
    int64_t recordedAt = 0;
    int32_t outcome = 0;  // MissionStatus: Victory or Failed
    uint32_t stepCount = 0;
    uint64_t finalStateHash = 0;
    std::vector<ReplayRun> runs;
};

enum class ReplayError {
    None,
    CannotRead,      // the file cannot be opened or read, or is not a regular file
    TooLarge,        // larger than any replay can be
    NotAReplay,      // no "BWRP" at the start
    UnknownVersion,  // a format version this program does not know
    Truncated,       // the file ends inside a field
    BadField,        // a field holds a value no replay has
    BadRuns,         // the runs do not add up to the step count, or bytes follow them
    MapChanged,      // the level's map file is not the one the replay was made on
    MapMissing,      // the level's map file cannot be loaded
    CannotPlay,      // recorded with a difficulty or player count this game does not play
};

// A sentence for the player, e.g. "the map has changed since the replay was recorded".
const char* replayErrorText(ReplayError error);

// Whether a campaign folder name can stand in a path: 1 to 63 letters, digits, '_'
// and '-' (so no separators and no "..").
bool replayCampaignNameIsSafe(const std::string& name);

// The format version encodeReplay writes the replay in (see Replay::version).
uint16_t replayVersionFor(const Replay& replay);
// The file's bytes; replay must be valid (runs adding up to the step count).
std::vector<uint8_t> encodeReplay(const Replay& replay);
// Reads a replay from bytes; on failure replay is left in an unspecified state.
ReplayError decodeReplay(const uint8_t* data, std::size_t size, Replay& replay);

// Reads a replay file (a native or '\\'-separated path).
ReplayError readReplayFile(const std::string& path, Replay& replay);
// Writes the file atomically; false (the old file untouched) when it cannot.
bool writeReplayFile(const std::string& path, const Replay& replay);

// The keys of each step, in order: calls f(mask) stepCount times.
template <typename F>
void forEachReplayStep(const Replay& replay, F&& f) {
    for (const ReplayRun& run : replay.runs)
        for (uint32_t i = 0; i < run.steps; ++i) f(run.keys);
}

}  // namespace bulwark
