// solver - finds, checks and measures the solution replays of a campaign.
//
//   solver solve DATA CAMPAIGN_FOLDER [--beam N] [--hold N] [--max-steps N]
//                [--tank-weight W] [--enemy-weight W]
//                [--players 1|2] [--from N] [--levels N] [--solutions FOLDER]
//   solver measure DATA CAMPAIGN_FOLDER [--players 1|2] [--from N] [--levels N] [--solutions FOLDER]
//
// --players 2 searches two-player solutions (both tanks' keys, see
// SearchOptions::players); --from N starts at level N (1 the first, from the
// program's start state) and --levels N takes only N levels;
// --solutions names the folder the solutions are read from and written to
// (default: CAMPAIGN_FOLDER).
// DATA is a built game folder's Data; CAMPAIGN_FOLDER holds the campaign's level
// sources (content/campaigns/Campaign_01), where the solutions LevelNN.rpl are
// kept. Levels are taken in order: each starts from the program-wide state the
// solution of the level before it ended in, as they do in a campaign played from
// the start. `solve` keeps a solution that still wins and searches the others;
// `measure` plays each solution as it is and with the player reacting late.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game_random.h"
#include "headless_game.h"
#include "solution_search.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;
using namespace bulwark;

constexpr uint32_t DELAYS[] = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20};

int usage() {
    std::fputs(
        "usage: solver solve DATA CAMPAIGN_FOLDER [--beam N] [--hold N] [--max-steps N]\n"
        "                    [--tank-weight W] [--enemy-weight W]\n"
        "                    [--players 1|2] [--from N] [--levels N] [--solutions FOLDER]\n"
        "       solver measure DATA CAMPAIGN_FOLDER [--players 1|2] [--from N] [--levels N]\n"
        "                      [--solutions FOLDER]\n",
        stderr);
    return 2;
}

std::string solutionPath(const fs::path& folder, int level) {
    char name[32];
    std::snprintf(name, sizeof name, "Level%.2d.rpl", level);
    return (folder / name).string();
}

MissionStartState programStart() {
    resetGameRandomToProgramStart();
    gWorldAnimationCounter = 0;
    return captureMissionStart();
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // one line per level as it is done
    if (argc < 4) return usage();
    const std::string command = argv[1];
    if (command != "solve" && command != "measure") return usage();
    const HeadlessGame game(argv[2]);
    const fs::path campaignFolder = argv[3];
    const std::string campaign = campaignFolder.filename().string();
    fs::path folder = campaignFolder;
    int levelLimit = 1 << 30;
    int firstLevel = 0;
    SearchOptions options;
    for (int i = 4; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--solutions"))
            folder = argv[i + 1];
        else if (!std::strcmp(argv[i], "--tank-weight"))
            options.tankWeight = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--enemy-weight"))
            options.enemyWeight = std::atof(argv[i + 1]);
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
        else if (!std::strcmp(argv[i], "--levels"))
            levelLimit = value;
        else if (!std::strcmp(argv[i], "--from"))
            firstLevel = value - 1;
        else
            return usage();
    }

    MissionStartState start = programStart();
    int failures = 0;
    for (int level = firstLevel; level < firstLevel + levelLimit; ++level) {
        std::vector<uint8_t> map;
        if (!game.readMap(campaign, level, map)) break;
        const std::string path = solutionPath(folder, level);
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
                    return 1;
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
        if (!wins) {
            // The next level starts as after a skip of this one.
            ++failures;
            if (command == "measure") std::printf("%s level %d: no winning solution\n", campaign.c_str(), level + 1);
            start = skippedLevelEnd(game, map, start);
            continue;
        }
        const PlayedReplay played = playSolution(game, solution, map);
        if (command == "measure") {
            int lateWins = 0;
            for (uint32_t delay : DELAYS) {
                const PlayedReplay late = playSolution(game, delayedReplay(solution, delay), map);
                lateWins += late.result.outcome == Victory;
            }
            programStart();  // the delayed runs moved the generators; the chain goes on from the solution's end
            std::printf(
                "%s level %d: %u steps, hit points left %d of %d at the lowest, wins with a late reaction %d of %zu\n",
                campaign.c_str(), level + 1, solution.stepCount, played.lowestHitPoints, played.maxHitPoints, lateWins,
                std::size(DELAYS));
        }
        start = played.end;
    }
    return failures == 0 ? 0 : 1;
}
