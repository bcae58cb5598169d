// active_mission.h - one run of one mission.
//
// The shell creates it with the program's services, calls loadMap with the map
// file's path and, on success, start; then frame once per display frame while the
// mission screen is up, reading `status` after each call. Destroying the mission
// releases its world and its player tanks.
//
//   ActiveMission mission(services);
//   if (mission.loadMap(path)) mission.start();
//   ... each frame: if (mission.frame(tick) == SKIP_MISSION) next level;
//       Briefing + Space: mission.status = Playing; Victory/Failed + Space: next/replay.
#pragma once

#include <cstddef>
#include <cstdint>

#include "units.h"
#include "world.h"

namespace bulwark {

enum MissionStatus : int32_t { Playing = 0, Victory = 1, Failed = 2, Briefing = 4, Help = 5 };

// frame's result after the L key: the mission counts as won, the next level is wanted at once.
inline constexpr int32_t SKIP_MISSION = 10;
inline constexpr int32_t MISSION_TEXT_SIZE = 128;
// The game step runs only when more than this many milliseconds have passed.
inline constexpr uint32_t GAME_STEP_MS = 25;
// The player tank fades in on arrival and out on departure over this many game
// steps, one alpha level a step, up to opaque. teleportIn counts up to it (the
// arrival is over); teleportOut stays at it until the objective is met, then
// counts down to 0 (the mission is won).
inline constexpr int32_t TELEPORT_STEPS = KL_ALPHA_OPAQUE;
// With two players, a destroyed tank comes back after 3 seconds of game steps
// while the other one takes part.
inline constexpr int32_t RESPAWN_STEPS = 3000 / (GAME_STEP_MS + 1);

class ActiveMission {
public:
    explicit ActiveMission(const GameServices& services);
    ~ActiveMission();
    ActiveMission(const ActiveMission&) = delete;
    ActiveMission& operator=(const ActiveMission&) = delete;

    // Reads a map file and builds the world; 1 on success, 0 (with a log line) on failure.
    int32_t loadMap(const char* path);
    // Same, from the bytes of a map file already in memory.
    int32_t loadMapData(const uint8_t* data, std::size_t size);
    // The log line of the last load that failed; null after one that worked.
    const char* loadError() const { return loadError_; }
    // Places the player tank on the first start point (with two players, the
    // second tank on the second start point, or the free cell nearest the first);
    // after a successful loadMap, with playerCount set.
    void start();
    // One display frame at the given tick (ms); SKIP_MISSION after L, else 1.
    int32_t frame(uint32_t tick);
    // Draws the mission as it stands into the back buffer, without a game step
    // and without showing it (a pause screen goes over it).
    void drawStill() const;
    // One game step: Playing (go on), Victory or Failed.
    MissionStatus update();
    int32_t objectiveMet() const;
    // What the objective still wants destroyed or collected (enemies, buildings,
    // items or marked enemies); -1 for an objective the game does not know.
    int32_t objectiveLeft() const;
    int32_t exitReached() const;
    // The floor cell nearest (cx, cy) that a tank can appear on: reachable over
    // floor, no structure, item, enemy or active player tank on it. False when
    // there is none.
    bool freeCellNear(int32_t cx, int32_t cy, int32_t& outX, int32_t& outY) const;
    // Resets and destroys the world and releases the player tanks.
    void release();

    // The key counts as up until it is released: the key that closed a screen does
    // not also act in the mission (Space fire, Escape leave).
    void swallowUntilReleased(int32_t virtualKey) { swallowedKey = virtualKey; }
    bool swallowed(int32_t virtualKey) const { return swallowedKey != 0 && swallowedKey == virtualKey; }

    // Bounded copies into the three texts (cut to 127 characters).
    void setName(const char* text);
    void setObjectiveLine(int32_t line, const char* text);  // line 0 or 1
    // A line the shell adds to the briefing, or under the victory or failure text
    // (empty: none).
    void setResultNote(const char* text);

    World* world() const { return worlds[currentWorld]; }
    const GameServices& services() const { return services_; }

    World* worlds[2] = {nullptr, nullptr};
    int32_t currentWorld = 0;
    PlayerTank playerTanks[2];
    int32_t objective = 0;
    int32_t exitRequired = 0;
    int32_t tankModel = 0;
    int32_t teleportIn = 0;
    int32_t teleportOut = TELEPORT_STEPS;
    char name[MISSION_TEXT_SIZE] = {};
    char objectiveLine1[MISSION_TEXT_SIZE] = {};
    char objectiveLine2[MISSION_TEXT_SIZE] = {};
    char resultNote[MISSION_TEXT_SIZE] = {};
    // A line over the whole scene in every status ("Press any key" of a demo).
    char banner[MISSION_TEXT_SIZE] = {};
    int32_t levelIndex = 0;
    int32_t objectiveTotal = 0;  // objectiveLeft when the mission started
    uint32_t lastTick = 0;
    int32_t status = Briefing;  // MissionStatus
    // The rules of this run: the player's shots and the damage it takes.
    Difficulty difficulty = Difficulty::Normal;
    // 1 or 2 tanks take part (set before start). With two, a destroyed tank comes
    // back at its start point while the other one lives, unless respawnPlayers is
    // false; the mission is lost once both are gone.
    int32_t playerCount = 1;
    bool respawnPlayers = true;
    int32_t swallowedKey = 0;  // a virtual key held since it closed a screen, or 0
    // FNV-1a of the map file's bytes as loadMap read them (replays name their map by it).
    uint64_t mapChecksum = 0;

private:
    int32_t refuseLoad(const char* line);

    const char* loadError_ = nullptr;
    void releaseWorlds();
    // The mission keys of one frame; true after L (skip to the next level).
    bool readKeys();
    void drawScene() const;
    void drawPanel() const;
    // The level's name, what the objective has left and the gauges' values.
    void drawPanelTexts() const;
    // The level's name and what the objective has left, under the gauges.
    void drawLevelTexts() const;
    void drawTeleportEffect() const;
    // The second tank's respawn countdown and return, one game step.
    void stepRespawns();
    // Two players: both tanks' gauges and ammunition in the panel.
    void drawTwoPlayerPanel() const;
    void drawHelp() const;
    void drawOverlay() const;
    void drawFrameRate();
    void shadowedText(int32_t x, int32_t y, const char* text, uint32_t color) const;
    bool keyDown(int32_t vk) const;
    void sleep(uint32_t ms) const;

    GameServices services_;
};

// Program-wide state of the mission frame: the status to return to from the help
// screen, and the help screen's animation (never reset).
struct MissionFrameGlobals {
    int32_t savedStatus = Playing;  // MissionStatus
    int32_t helpFrame = 0;
    int32_t helpSubCounter = 0;
};
extern MissionFrameGlobals gMissionFrame;

}  // namespace bulwark
