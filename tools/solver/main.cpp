// solver - finds, checks and measures the solution replays of a campaign.
//
//   solver solve DATA CAMPAIGN_FOLDER [--beam N] [--hold N] [--max-steps N]
//                [--tank-weight W] [--enemy-weight W] [--block-weight W]
//                [--players 1|2] [--from N] [--levels N] [--solutions FOLDER]
//   solver measure DATA CAMPAIGN_FOLDER...
//
// --players 2 searches two-player solutions (both tanks' keys, see
// SearchOptions::players); --from N starts at level N (1 the first, from the
// program's start state) and --levels N takes only N levels; --solutions names
// the folder the solutions are read from and written to (default:
// CAMPAIGN_FOLDER).
// DATA is a built game folder's Data; CAMPAIGN_FOLDER holds the campaign's level
// sources (content/campaigns/Campaign_01), where the solutions LevelNN.rpl are
// kept. Levels are taken in order: each starts from the program-wide state the
// solution of the level before it ended in, as they do in a campaign played from
// the start. `solve` keeps a solution that still wins and searches the others;
// `measure` prints a table of every level of the campaigns given: its solution's
// steps and lowest hit points, and how a player who reacts late fares
// (difficulty_measure.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "difficulty_measure.h"
#include "game_random.h"
#include "headless_game.h"
#include "solution_search.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;
using namespace bulwark;

int usage() {
    std::fputs(
        "usage: solver solve DATA CAMPAIGN_FOLDER [--beam N] [--hold N] [--max-steps N]\n"
        "                    [--tank-weight W] [--enemy-weight W] [--block-weight W]\n"
        "                    [--players 1|2] [--from N] [--levels N] [--solutions FOLDER]\n"
        "       solver measure DATA CAMPAIGN_FOLDER...\n",
        stderr);
    return 2;
}

std::string solutionPath(const fs::path& folder, int level) {
    char name[32];
    std::snprintf(name, sizeof name, "Level%.2d.rpl", level);
    return (folder / name).string();
}

// The level's name from the campaign's campaign.ini ("[Level_01]", "Name=..."),
// empty when it has none.
std::string levelName(const fs::path& folder, int level) {
    std::ifstream ini(folder / "campaign.ini");
    char section[32];
    std::snprintf(section, sizeof section, "[Level_%.2d]", level + 1);
    bool inSection = false;
    for (std::string line; std::getline(ini, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') inSection = line == section;
        if (inSection && line.rfind("Name=", 0) == 0) return line.substr(5);
    }
    return {};
}

// Which levels of a campaign are taken, and where their solutions are kept.
struct LevelRange {
    int first = 0;        // 0 the campaign's first level
    int count = 1 << 30;  // levels taken from there
    fs::path solutions;   // empty: beside the level sources
};

MissionStartState programStart() {
    resetGameRandomToProgramStart();
    gWorldAnimationCounter = 0;
    return captureMissionStart();
}

// Solves (solve) or plays (measure) the levels of one campaign in turn; false
// when a level is left without a winning solution.
bool runCampaign(const std::string& command, const HeadlessGame& game, const fs::path& folder,
                 const SearchOptions& options, const LevelRange& range) {
    const std::string campaign = folder.filename().string();
    MissionStartState start = programStart();
    int failures = 0;
    for (int level = range.first; level - range.first < range.count; ++level) {
        std::vector<uint8_t> map;
        if (!game.readMap(campaign, level, map)) break;
        const std::string path = solutionPath(range.solutions.empty() ? folder : range.solutions, level);
        Replay solution;
        bool wins = false;
        if (readReplayFile(path, solution) == ReplayError::None) {
            const PlayedReplay played = playSolution(game, solution, map);
            wins = played.result.matches && played.result.outcome == Victory &&
                   solution.playerCount == options.players && solution.start.gameRandom == start.gameRandom &&
                   solution.start.effectSeed == start.effectSeed &&
                   solution.start.animationCounter == start.animationCounter;
        }
        if (command == "solve" && !wins) {
            const SearchResult found = searchSolution(game, campaign, level, map, start, options);
            std::printf("%s level %d: %s after %.1f s (%llu missions played)", campaign.c_str(), level + 1,
                        found.won ? "won" : "NOT WON", found.seconds,
                        static_cast<unsigned long long>(found.candidates));
            if (found.won) {
                std::printf(", %u steps to win\n", found.replay.stepCount);
                if (!writeReplayFile(path, found.replay)) {
                    std::fprintf(stderr, "solver: cannot write %s\n", path.c_str());
                    return false;
                }
                solution = found.replay;
                wins = true;
            } else {
                std::printf("\n");
            }
        } else if (command == "solve") {
            std::printf("%s level %d: the solution still wins in %u steps\n", campaign.c_str(), level + 1,
                        solution.stepCount);
        }
        const std::string name = levelName(folder, level);
        if (!wins) {
            // The next level starts as after a skip of this one.
            ++failures;
            if (command == "measure")
                std::printf("%-11s %d  %-16.16s  %5s  %5s  %9s  %6s  %7s  %8s  %5s\n", campaign.c_str(), level + 1,
                            name.c_str(), "-", "-", "-", "-", "-", "-", "-");
            start = skippedLevelEnd(game, map, start);
            continue;
        }
        const PlayedReplay played = playSolution(game, solution, map);
        if (command == "measure") {
            const LevelDifficulty late = measureDifficulty(game, solution, map, MeasureOptions{});
            const int maxHitPoints = played.maxHitPoints > 0 ? played.maxHitPoints : 1;
            std::printf("%-11s %d  %-16.16s  %5u  %4d%%  %4u / %-2u  %6u  %6.0f%%  %7.0f%%  %5.0f\n", campaign.c_str(),
                        level + 1, name.c_str(), solution.stepCount, 100 * played.lowestHitPoints / maxHitPoints,
                        late.wins, late.trials, late.killed, late.hitPointsLeftPercent, late.survivedPercent,
                        late.difficulty());
        }
        start = played.end;
    }
    return failures == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // one line per level as it is done
    if (argc < 4) return usage();
    const std::string command = argv[1];
    if (command != "solve" && command != "measure") return usage();
    const HeadlessGame game(argv[2]);
    std::vector<fs::path> folders;
    int at = 3;
    for (; at < argc && std::strncmp(argv[at], "--", 2) != 0; ++at) folders.emplace_back(argv[at]);
    if (folders.empty() || (command == "solve" && folders.size() != 1)) return usage();
    SearchOptions options;
    LevelRange range;
    for (int i = at; i < argc; i += 2) {
        if (command != "solve" || i + 1 >= argc) return usage();
        const int value = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--solutions"))
            range.solutions = argv[i + 1];
        else if (!std::strcmp(argv[i], "--tank-weight"))
            options.tankWeight = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--enemy-weight"))
            options.enemyWeight = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--block-weight"))
            options.blockWeight = std::atof(argv[i + 1]);
        else if (value <= 0)
            return usage();
        else if (!std::strcmp(argv[i], "--beam"))
            options.beam = value;
        else if (!std::strcmp(argv[i], "--hold"))
            options.hold = value;
        else if (!std::strcmp(argv[i], "--max-steps"))
            options.maxSteps = static_cast<uint32_t>(value);
        else if (!std::strcmp(argv[i], "--players") && value <= 2)
            options.players = value;
        else if (!std::strcmp(argv[i], "--from"))
            range.first = value - 1;
        else if (!std::strcmp(argv[i], "--levels"))
            range.count = value;
        else
            return usage();
    }
    if (command == "measure") {
        const MeasureOptions measure;
        std::printf("Late player: reaction delays");
        for (uint32_t d : measure.delays) std::printf(" %u", d);
        std::printf(" steps (26 ms each), jitter 0 to %u more, %u trials each\n", measure.jitter,
                    measure.trialsPerDelay);
        std::printf("%-11s %s  %-16s  %5s  %5s  %9s  %6s  %7s  %8s  %5s\n", "campaign", "L", "name", "steps", "low",
                    "late wins", "killed", "hp left", "survived", "diff");
    }
    bool allWon = true;
    for (const fs::path& folder : folders) allWon = runCampaign(command, game, folder, options, range) && allWon;
    return allWon ? 0 : 1;
}
