/*
 * Runs a campaign from opening its folder to its last level. Open takes the names and settings,
 * LoadLevel builds a fresh mission for levelIndex, and Step then drives that mission once per
 * frame. When the mission reaches an outcome, Step has the recording finished and a win saved,
 * then waits for Space through screenGate before it reloads the level or goes on to the next. The
 * mission is owned through the raw pointer game, and every load or close destroys it first, so no
 * pointer to it may be kept across those calls.
 */
#include "campaign.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "active_mission.h"
#include "best_results.h"
#include "callbacks.h"
#include "campaign_won_screen.h"
#include "ini_file.h"
#include "kplat/clock.h"
#include "kplat/keys.h"
#include "kplat/message_box.h"
#include "kplat/paths.h"
#include "library_binding.h"
#include "main_menu.h"
#include "map_file.h"
#include "replay_store.h"
#include "screen_timing.h"
#include "shell_globals.h"
#include "state_hash.h"
#include "user_campaigns.h"

namespace bulwark {

namespace {

constexpr std::size_t CAMPAIGN_VALUE_SIZE = 128;
constexpr const char* DEFAULT_MUSIC = "main_theme.km";

// Copies at most size - 1 characters and the terminating NUL (a NULL source
// copies ""). By hand rather than snprintf("%s"), whose intended truncation
// GCC reports as -Wformat-truncation.
void copyBounded(char* to, std::size_t size, const char* from) {
    if (size == 0) return;
    const char* text = from ? from : "";
    const std::size_t length = strnlen(text, size - 1);
    std::memcpy(to, text, length);
    to[length] = '\0';
}

bool spaceDown() { return kplat::keyHeld(kplat::VK_SPACE); }

// The top bit of the key state says that the key is down now.
bool keepKeyDown() { return (kplat::asyncKeyState('K') & 0x8000) != 0; }

constexpr const char* KEEP_REPLAY_NOTE = "K - keep the replay of this mission";
constexpr const char* REPLAY_KEPT_NOTE = "The replay is kept in Replays";

}  // namespace

void playMusic(const char* path) {
    if (!gAudio.available()) return;
    // A status of 0 is taken to mean that slot 0 has no stream yet.
    if (gAudio.call(&AudioBinding::kaGetStreamStatus, 0u, static_cast<KaSoundInfo*>(nullptr)) == 0) {
        gAudio.call(&AudioBinding::kaCreateStream, 0u, path);
        gAudio.call(&AudioBinding::kaExecuteStream, 0u, 1);
    } else {
        gAudio.call(&AudioBinding::kaSwitchStream, 0u, path);
    }
}

Campaign::~Campaign() {
    // At exit the libraries are gone; a mission still here is left to the process's
    // end rather than released into a library that has been unloaded.
    if (gGraphics.module) destroyGame();
}

void Campaign::destroyGame() {
    // A new mission may be allocated at the address of the old one. Forgetting the pointer and the
    // status here makes Step open the gate again for the new mission's first screen.
    gatedGame = nullptr;
    gatedStatus = -1;
    if (!game) return;
    game->release();
    delete game;
    game = nullptr;
}

int32_t Campaign::Open(const char* player, const char* name, int32_t index) {
    Close();
    if (!player || !name) return 0;
    // A shipped campaign's folder in the Data folder's Maps, or the player's own.
    campaignFolderPath(campaignDir, name);
    copyBounded(playerName, sizeof playerName, player);
    displayName[0] = '\0';
    char iniPath[GAME_PATH_SIZE];
    IniFile ini;
    levelCount = 0;
    // Without a campaign.ini the campaign still opens, with no display name and a count of 0.
    // nextLevel goes by a missing map file and not by this count.
    if (campaignDir[0] && formatPath(iniPath, "%s\\campaign.ini", campaignDir) && ini.SetPath(iniPath) &&
        ini.Exists()) {
        levelCount = ini.ReadInt("Campaign", "Levels", 0);
        char text[CAMPAIGN_VALUE_SIZE] = {};
        if (ini.ReadString("Campaign", "Name", text, sizeof text)) copyBounded(displayName, sizeof displayName, text);
    }
    copyBounded(campaignName, sizeof campaignName, name);
    campaignIndex = index;
    levelIndex = 0;
    difficulty = gSettings.difficulty;
    // Any setting other than 2 means one player.
    players = gSettings.players == 2 ? 2 : 1;
    respawnPlayers = gSettings.respawnPlayers;
    char line[256];
    std::snprintf(line, sizeof line, "Create New Campaign :\tPlayer : '%s'\tName : '%s'\tLevels : %d", playerName,
                  campaignName, levelCount);
    if (gGraphics.klWriteLog) gGraphics.klWriteLog(line);
    return 1;
}

void Campaign::Close() {
    destroyGame();
    levelCount = 0;
    levelIndex = 0;
    campaignIndex = 0;
    playerName[0] = '\0';
    campaignName[0] = '\0';
    displayName[0] = '\0';
    campaignDir[0] = '\0';
    wonScreen = false;
}

int32_t Campaign::LoadLevel() {
    destroyGame();
    const GraphicsBinding& g = gGraphics;
    // Shown before the load because the load runs to its end within this call, and no other frame
    // is drawn meanwhile.
    g.klPrepareBuffer(1, 0);
    g.klDrawTextGDI(0, 0, "Loading...", 0xFFFFFF, nullptr);
    g.klShowBuffer();

    GameServices services = shellGameServices();
    // The recorder is given the real key source and then set as the mission's step input. Both
    // must happen before the mission is constructed from services.
    recorder.begin(services.keyDown);
    services.stepInput = &recorder;
    // Otherwise K on a later victory screen could keep the replay of an earlier mission.
    lastReplayPath.clear();
    game = new ActiveMission(services);
    game->difficulty = difficulty;
    game->playerCount = players;
    game->respawnPlayers = respawnPlayers;
    char mapPath[GAME_PATH_SIZE];
    // An empty folder (a path too long to hold) or a map path too long fails like a
    // missing map.
    refusal_ = nullptr;
    // From here on a return of 0 leaves game pointing at a mission that was never started. The
    // callers in nextLevel therefore switch to the won screen or the menu, so that Step does not
    // run it.
    if (!campaignDir[0] || !formatPath(mapPath, "%s\\Level%.2d.map", campaignDir, levelIndex)) return 0;
    if (!game->loadMap(mapPath)) {
        // A file that is there but cannot be played is a fault, not the end.
        if (kplat::fileExists(mapPath)) refusal_ = game->loadError();
        return 0;
    }
    game->start();

    char music[CAMPAIGN_VALUE_SIZE];
    // Set before the ini file is tried, so a campaign without one still has music.
    copyBounded(music, sizeof music, DEFAULT_MUSIC);
    char iniPath[GAME_PATH_SIZE];
    IniFile ini;
    if (formatPath(iniPath, "%s\\campaign.ini", campaignDir) && ini.SetPath(iniPath) && ini.Exists()) {
        char section[32];
        // Map files count from 0 and ini sections from 1: levelIndex 0 loads Level00.map and reads
        // [Level_01].
        std::snprintf(section, sizeof section, "Level_%.2d", levelIndex + 1);
        char text[CAMPAIGN_VALUE_SIZE];
        // Two more than text for the "- " in front: 127 characters, the prefix and the NUL make
        // 130.
        char line[CAMPAIGN_VALUE_SIZE + 2];
        // Name and the objectives take what the read gives, the absent-key text too.
        ini.ReadString(section, "Name", text, sizeof text);
        game->setName(text);
        ini.ReadString(section, "Objective1", text, sizeof text);
        if (text[0]) {
            std::snprintf(line, sizeof line, "- %s", text);
            game->setObjectiveLine(0, line);
        }
        ini.ReadString(section, "Objective2", text, sizeof text);
        if (text[0]) {
            std::snprintf(line, sizeof line, "- %s", text);
            game->setObjectiveLine(1, line);
        }
        // The name becomes part of a path: it must name a file in the music folder
        // and nothing else (no separators, no "..").
        if (!ini.ReadString(section, "Music", music, sizeof music) || !tilesetNameIsSafe(music))
            copyBounded(music, sizeof music, DEFAULT_MUSIC);
    }
    // The folder part adds 7 characters, so the longest name needs 7 + 127 + 1 = 135 of the 136
    // bytes.
    char musicFile[CAMPAIGN_VALUE_SIZE + 8];
    std::snprintf(musicFile, sizeof musicFile, "\\music\\%s", music);
    char musicPath[GAME_PATH_SIZE];
    if (gAudio.available() && dataPath(musicPath, musicFile)) playMusic(musicPath);

    game->levelIndex = levelIndex;
    // The briefing shows the level's best result so far.
    if (const uint32_t best = gBestResults.best(campaignName, levelIndex)) {
        char note[64];
        std::snprintf(note, sizeof note, "Best result: won in %u game steps", best);
        game->setResultNote(note);
    }
    return 1;
}

void Campaign::campaignWon(uint32_t tick) {
    // A player's own campaign has index -1 and no place in this array.
    if (campaignIndex >= 0 && campaignIndex < CAMPAIGN_COUNT) gMainMenu.completed[campaignIndex] = 1;
    // Level 0 clears the level reached, so a won campaign no longer has one to continue from.
    progress.record(campaignIndex, 0);
    char savePath[GAME_PATH_SIZE];
    // Saved after the completed mark is set, so that the mark can be part of the save.
    if (playerFilePath(savePath, kplat::UserFiles::Saves, "player.sav")) gMainMenu.SaveProgress(savePath);
    wonScreen = true;
    screenGate.open(tick);
    char musicPath[GAME_PATH_SIZE];
    if (gAudio.available() && dataPath(musicPath, "\\\\music\\main_theme.km")) playMusic(musicPath);
}

// Called after each mission frame that is not a skip. The finished() test keeps the later frames
// of an outcome screen from saving the same win again. A failed mission also has its recording
// finished, but nothing is stored for it.
void Campaign::noteOutcome() {
    if (recorder.finished() || (game->status != Victory && game->status != Failed)) return;
    recorder.finish(game->status, missionStateHash(*game));
    Replay replay;
    if (game->status != Victory || !recorder.toReplay(replay)) return;
    replay.campaign = campaignName;
    replay.levelIndex = levelIndex;
    replay.difficulty = static_cast<uint8_t>(game->difficulty);
    replay.playerCount = static_cast<uint8_t>(game->playerCount);
    // The rule only matters with two tanks, so a one-player replay carries 0 whatever the respawn
    // setting is.
    replay.rules = game->playerCount == 2 && !game->respawnPlayers ? REPLAY_RULE_NO_RESPAWN : 0;
    replay.mapChecksum = game->mapChecksum;
    replay.recordedAt = static_cast<int64_t>(std::time(nullptr));
    // Best results are one player's: two tanks win faster.
    if (replay.playerCount == 1) gBestResults.record(campaignName, levelIndex, replay.stepCount);
    lastReplayPath = saveReplay(replay);
    if (!lastReplayPath.empty()) game->setResultNote(KEEP_REPLAY_NOTE);
}

void Campaign::keepLastReplay() {
    if (lastReplayPath.empty() || !keepKeyDown()) return;
    const std::string kept = keepReplay(lastReplayPath);
    if (kept.empty()) return;
    // With the path gone, holding K does not keep the replay twice. When keeping fails, the path
    // stays and the next poll with K down tries again.
    lastReplayPath.clear();
    game->setResultNote(REPLAY_KEPT_NOTE);
}

void Campaign::levelRefused() {
    kplat::showMessageBox(ERROR_CAPTION, refusal_, kplat::MessageBoxIcon::Error);
    gShell.state = ShellState::Menu;
    char musicPath[GAME_PATH_SIZE];
    if (gAudio.available() && dataPath(musicPath, "\\\\music\\main_theme.km")) playMusic(musicPath);
}

// levelIndex goes up before the load and stays up when that fails. After winning a last level of
// index 4, Level05.map is missing and the won screen is given 5, the number of levels passed.
void Campaign::nextLevel(uint32_t tick) {
    ++levelIndex;
    if (LoadLevel()) {
        progress.record(campaignIndex, levelIndex);
    } else if (refusal_) {
        levelRefused();
    } else {
        campaignWon(tick);
    }
}

void Campaign::wonScreenFrame(uint32_t tick) {
    drawCampaignWon(displayName[0] ? displayName : campaignName, levelIndex);
    // The screen is drawn every frame, but the key is polled only once the interval has passed.
    // The unsigned difference stays right when the tick counter wraps.
    if (tick - lastKeyPoll <= SCREEN_POLL_MS) return;
    lastKeyPoll = tick;
    if (!screenGate.pressed(tick, spaceDown())) return;
    wonScreen = false;
    gShell.state = ShellState::Menu;
    kplat::sleepMs(BRIEFING_SLEEP_MS);
}

void Campaign::Step(uint32_t tick) {
    if (wonScreen) {
        wonScreenFrame(tick);
        return;
    }
    if (!game) return;
    // A skip moves on without noteOutcome, so it stores no replay and no best result, though the
    // next level still counts as reached.
    if (game->frame(tick) == SKIP_MISSION) {
        nextLevel(tick);
        kplat::sleepMs(SKIP_LEVEL_SLEEP_MS);
        return;
    }
    // Must come before the key handling below: K needs the saved path, and Space destroys the
    // mission that the replay is made from.
    noteOutcome();
    const int32_t status = game->status;
    // No screen is waiting for Space. Forgetting the status makes the next one open the gate even
    // if it is of the same kind as the last.
    if (status != Victory && status != Failed && status != Briefing) {
        gatedStatus = -1;
        return;
    }
    if (game != gatedGame || status != gatedStatus) {
        screenGate.open(tick);
        gatedGame = game;
        gatedStatus = status;
    }
    if (tick - lastKeyPoll <= SCREEN_POLL_MS) return;
    if (status == Victory) keepLastReplay();
    if (!screenGate.pressed(tick, spaceDown())) {
        lastKeyPoll = tick;
        return;
    }
    if (status == Failed) {
        // levelIndex is unchanged, so this starts the same level afresh.
        LoadLevel();
        kplat::sleepMs(REPLAY_SLEEP_MS);
    } else if (status == Victory) {
        nextLevel(tick);
        kplat::sleepMs(NEXT_LEVEL_SLEEP_MS);
    } else {
        game->status = Playing;
        // The Space that closes the briefing may still be held and must not act as a key press in
        // the mission.
        game->swallowUntilReleased(kplat::VK_SPACE);
        kplat::sleepMs(BRIEFING_SLEEP_MS);
    }
}

}  // namespace bulwark
