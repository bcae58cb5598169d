// Replays: a mission recorded through the key seam plays back from its file to
// the same outcome and world state; damaged files and changed maps are refused.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "gameplay_fixture.h"
#include "kplat/keys.h"
#include "replay_playback.h"
#include "replay_recorder.h"
#include "state_hash.h"

namespace bulwark::test {
namespace {

// The range is checked before the cast, since a negative code would otherwise become a huge index.
bool fixtureKeyDown(int32_t vk) { return vk >= 0 && vk < 256 && GameplayTest::held.test(static_cast<size_t>(vk)); }

// Row 6: the player at its left end, three crystals to collect on it, a
// stationary tank at the end of the row that shoots back.
MapBuilder collectMap() {
    // One drive to the right from column 1 passes the crystals at columns 3 and 5 and the cannon
    // at 7, before the enemy at 12.
    MapBuilder map;
    map.objective(CollectAllItems).start(1, 6);
    map.item(ITEM_CRYSTAL, 3, 6).item(ITEM_CRYSTAL, 5, 6).item(ITEM_CANNON, 7, 6);
    map.enemy(14, 12, 6, ENEMY_STATIONARY);
    map.wall(6, 9).wall(7, 9);
    return map;
}

// The keys held together for a number of frames; an empty list means that nothing is held.
struct Segment {
    int frames;
    std::vector<int32_t> keys;
};

// Records missions by script and keeps what playback needs afterwards. mapBytes holds the map of
// the latest recording, so a test can hand the same bytes to playReplay, and tick runs on from one
// recording to the next instead of starting again.
class ReplayTest : public GameplayTest {
protected:
    // Records a scripted mission as the shell would: the briefing (with a look at
    // the help screen) until Space, then the keys of the script.
    Replay record(const MapBuilder& map, const std::vector<Segment>& script, int32_t players = 1) {
        ReplayRecorder recorder;
        // Recording begins, and the start state is captured, before the mission is built. Taken
        // later, the state could already include random draws made by loading or starting, and
        // playback would begin from the wrong point.
        recorder.begin(fixtureKeyDown);
        const MissionStartState start = captureMissionStart();
        services.stepInput = &recorder;
        mapBytes = map.bytes();
        mission = std::make_unique<ActiveMission>(services);
        EXPECT_EQ(mission->loadMapData(mapBytes.data(), mapBytes.size()), 1);
        mission->playerCount = players;
        mission->start();
        for (const Segment& s : script) {
            // Keys do not carry over between segments: the previous ones are let go before the new
            // ones are held.
            releaseAll();
            for (int32_t k : s.keys) hold(k);
            // Once the outcome is recorded, the rest of the script runs no further frames.
            for (int i = 0; i < s.frames && !recorder.finished(); ++i) {
                tick += 26;
                mission->frame(tick);
                // The fixture plays the shell's part here. The check follows the frame, so the
                // frame in which Space is first held still belongs to the briefing, and play
                // begins with the next one.
                if (mission->status == Briefing && held.test(kplat::VK_SPACE)) mission->status = Playing;
                if (mission->status == Victory || mission->status == Failed)
                    recorder.finish(mission->status, missionStateHash(*mission));
            }
        }
        releaseAll();
        // The recorder is local to this function; a pointer left in the fixture's services would
        // hand a dead object to a later mission.
        services.stepInput = nullptr;
        Replay replay;
        replay.campaign = "Campaign_01";
        replay.levelIndex = 2;
        replay.mapChecksum = mission->mapChecksum;
        replay.recordedAt = 1700000000;
        replay.playerCount = static_cast<uint8_t>(players);
        // The fields above describe the mission from outside. toReplay adds what was recorded and
        // returns false for a recording that is not complete.
        EXPECT_TRUE(recorder.toReplay(replay));
        EXPECT_EQ(replay.start.gameRandom, start.gameRandom);
        return replay;
    }

    std::vector<uint8_t> mapBytes;
    uint32_t tick = 5000;
};

// The first four segments make 8 briefing frames. The other eight allow up to 466 frames of play,
// cut short when the mission ends.
const std::vector<Segment> COLLECT_SCRIPT = {
    {3, {}},
    {2, {kplat::VK_F1}},      // the help screen from the briefing: not part of the replay
    {2, {kplat::VK_ESCAPE}},  // back to the briefing
    {1, {kplat::VK_SPACE}},   // the shell begins the mission
    {31, {}},
    {20, {kplat::VK_SPACE}},  // a shot down the row (sparks: the effect generator runs)
    {90, {kplat::VK_RIGHT}},
    {3, {kplat::VK_F1}},  // help in the middle of play
    {2, {kplat::VK_SPACE}},
    {60, {kplat::VK_RIGHT, kplat::VK_SPACE}},
    {200, {kplat::VK_LEFT}},
    {60, {}},
};

// Records a mission, sends it through the file format and plays it back, comparing outcome, step
// count and state hash. The hash makes the check strict: reaching Victory by a different course
// would not be enough.
TEST_F(ReplayTest, ARecordedMissionPlaysBackFromItsFileToTheSameEnd) {
    const Replay recorded = record(collectMap(), COLLECT_SCRIPT);
    ASSERT_EQ(mission->status, Victory);
    EXPECT_EQ(recorded.outcome, Victory);
    EXPECT_EQ(recorded.finalStateHash, missionStateHash(*mission));
    // More than four runs show that the changing keys of the script were really captured, not one
    // long stretch.
    EXPECT_GT(recorded.runs.size(), 4u);
    uint32_t steps = 0;
    // Expanding the runs calls the function once per step, so the run lengths must add up to the
    // stored step count.
    forEachReplayStep(recorded, [&steps](KeyMask) { ++steps; });
    EXPECT_EQ(steps, recorded.stepCount);
    // ORs the masks of all runs together, so one run with F1 in it is enough to set the bit.
    const uint32_t recordedHelpKeys = [&recorded] {
        uint32_t keys = 0;
        for (const ReplayRun& run : recorded.runs) keys |= run.keys;
        return keys;
    }();
    EXPECT_NE(recordedHelpKeys & missionKeyBit(kplat::VK_F1), 0u);  // the help during play is in it

    // Through the file format, and from a program state that has moved on since.
    const std::vector<uint8_t> file = encodeReplay(recorded);
    Replay read;
    ASSERT_EQ(decodeReplay(file.data(), file.size(), read), ReplayError::None);
    // Encoding the decoded replay again must give the same bytes; a stored field lost in decoding
    // would show here.
    EXPECT_EQ(encodeReplay(read), file);
    EXPECT_EQ(read.campaign, "Campaign_01");
    EXPECT_EQ(read.levelIndex, 2);
    EXPECT_EQ(read.recordedAt, 1700000000);
    // The recorded mission is gone before playback, so nothing of its state can help the replay
    // along.
    mission.reset();
    for (int i = 0; i < 17; ++i) gameRandom();
    // With values 0 to 2 this differs from the recorded counter, 2 becoming 0. A match then proves
    // that playback restores the start state from the replay.
    gWorldAnimationCounter = (recorded.start.animationCounter + 1) % 3;

    const ReplayResult result = playReplay(services, read, mapBytes.data(), mapBytes.size());
    EXPECT_EQ(result.error, ReplayError::None);
    EXPECT_EQ(result.outcome, Victory);
    EXPECT_EQ(result.steps, recorded.stepCount);
    EXPECT_EQ(result.finalStateHash, recorded.finalStateHash);
    EXPECT_TRUE(result.matches);
}

// Offsets into a version 1 file with an 11-character campaign name.
constexpr std::size_t AT_VERSION = 4, AT_DIFFICULTY = 6, AT_PLAYERS = 7, AT_NAME = 9, AT_RANDOM = 30, AT_ANIMATION = 38,
                      AT_OUTCOME = 47, AT_STEPS = 48, AT_RUN_COUNT = 60, AT_RUNS = 64;

// Checks that the encoder picks the version by content: the keys of one player without weapon
// steps fit version 1, while a second player or a weapon step needs version 2. Playback must match
// in both formats.
TEST_F(ReplayTest, TwoPlayersAndWeaponStepsNeedVersion2AndPlayBackToTheSameEnd) {
    struct Case {
        const char* what;
        int32_t players;
        std::vector<Segment> script;
        uint16_t version;
    };
    const int32_t p2Right = PLAYER_CONTROLS[1].right;
    const int32_t p2Fire = PLAYER_CONTROLS[1].fire;
    const Case cases[] = {
        {"one player, the keys of version 1", 1, COLLECT_SCRIPT, 1},
        // The cannon picked up, then Page Down back round to the gun.
        {"one player stepping through the weapons",
         1,
         {{1, {kplat::VK_SPACE}}, {31, {}}, {140, {kplat::VK_RIGHT}}, {3, {kplat::VK_NEXT}}, {30, {}}, {2, {'L'}}},
         2},
        {"two players",
         2,
         {{1, {kplat::VK_SPACE}}, {31, {}}, {60, {p2Right, p2Fire}}, {140, {kplat::VK_RIGHT}}, {2, {'L'}}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A crystal out of the way keeps the mission going until L ends it.
        MapBuilder map = collectMap();
        // Only the version 2 scripts end with L. The version 1 script must be able to win by
        // collecting everything, so it gets no extra crystal.
        if (c.version == 2) map.item(ITEM_CRYSTAL, 10, 11);
        const Replay recorded = record(map, c.script, c.players);
        // An outcome of 0 would mean that the script ran out before the mission ended.
        ASSERT_NE(recorded.outcome, 0);
        const std::vector<uint8_t> file = encodeReplay(recorded);
        // Makes sure that both version bytes exist before the first is read. The low byte comes
        // first, so it holds the whole number for 1 and 2.
        ASSERT_GT(file.size(), AT_VERSION + 1);
        EXPECT_EQ(file[AT_VERSION], c.version);
        Replay read;
        ASSERT_EQ(decodeReplay(file.data(), file.size(), read), ReplayError::None);
        EXPECT_EQ(read.playerCount, c.players);
        EXPECT_EQ(encodeReplay(read), file);
        const ReplayResult result = playReplay(services, read, mapBytes.data(), mapBytes.size());
        EXPECT_EQ(result.error, ReplayError::None);
        EXPECT_EQ(result.outcome, recorded.outcome);
        EXPECT_TRUE(result.matches);
        if (c.version == 2 && c.players == 1) {
            // The step back to the gun is part of the course: without it the
            // cannon would still be chosen.
            Replay withoutStep = read;
            // Only the key bit goes; the run lengths stay, so the steps still add up and the
            // difference lies in the course alone.
            for (ReplayRun& run : withoutStep.runs) run.keys &= ~missionKeyBit(kplat::VK_NEXT);
            EXPECT_FALSE(playReplay(services, withoutStep, mapBytes.data(), mapBytes.size()).matches);
        }
    }
}

// Separates a replay that runs but ends differently, which gives no error and no match, from one
// that is refused before it can be compared.
TEST_F(ReplayTest, OtherKeysOrAnotherMapDoNotMatchOrAreRefused) {
    Replay recorded = record(collectMap(), COLLECT_SCRIPT);
    Replay altered = recorded;
    for (ReplayRun& run : altered.runs) {
        // Needs Right alone, so the later run with Right and Space together is passed over.
        if (run.keys != missionKeyBit(kplat::VK_RIGHT)) continue;
        run.keys = missionKeyBit(kplat::VK_DOWN);  // the first drive along the row turned south
        break;
    }
    const ReplayResult differs = playReplay(services, altered, mapBytes.data(), mapBytes.size());
    EXPECT_EQ(differs.error, ReplayError::None);
    EXPECT_FALSE(differs.matches);

    MapBuilder moved = collectMap();
    // One more wall is enough to change the map's checksum, although the wall lies off the row
    // that is driven.
    moved.wall(10, 10);
    const std::vector<uint8_t> other = moved.bytes();
    EXPECT_EQ(playReplay(services, recorded, other.data(), other.size()).error, ReplayError::MapChanged);
    // Bytes that do not load as a map are reported as MapMissing, not as MapChanged.
    const uint8_t junk[8] = {'S', 'P', 'M', 'A'};
    EXPECT_EQ(playReplay(services, recorded, junk, sizeof junk).error, ReplayError::MapMissing);
    // Changed last, because the checks above need the replay with its valid player count.
    recorded.playerCount = 3;
    EXPECT_EQ(playReplay(services, recorded, mapBytes.data(), mapBytes.size()).error, ReplayError::CannotPlay);
}

// Builds one valid file for each version and damages a fresh copy of it in one place per case, so
// the reason returned can be traced to that byte alone.
TEST_F(ReplayTest, DamagedFilesAreRefusedWithTheirReason) {
    Replay replay;
    replay.campaign = "Campaign_03";
    replay.levelIndex = 5;
    replay.start = {29377, 29377, 1};
    replay.outcome = Victory;
    replay.stepCount = 70;
    // The lengths 30 and 40 add up to the 70 steps above, which decoding requires.
    replay.runs = {{0, 30}, {missionKeyBit(kplat::VK_RIGHT) | missionKeyBit(kplat::VK_SPACE), 40}};
    const std::vector<uint8_t> good = encodeReplay(replay);
    // A version 1 run takes 4 bytes, a 16-bit mask and a 16-bit length, so two runs add 8.
    ASSERT_EQ(good.size(), AT_RUNS + 8);
    Replay out;
    ASSERT_EQ(decodeReplay(good.data(), good.size(), out), ReplayError::None);

    struct Case {
        const char* what;
        std::size_t at;
        uint8_t value;
        ReplayError expected;
    };
    // The run cases follow from the sizes: a count of 3 asks for bytes that are not there, hence
    // Truncated, while a count of 1 covers just 30 of the 70 steps, hence BadRuns. AT_RUNS + 5 is
    // the high byte of the second run's mask and AT_RUNS + 2 the low byte of the first run's
    // length.
    const Case cases[] = {
        {"magic", 0, 'X', ReplayError::NotAReplay},
        {"a later version", AT_VERSION, 3, ReplayError::UnknownVersion},
        {"version 0", AT_VERSION, 0, ReplayError::UnknownVersion},
        {"difficulty", AT_DIFFICULTY, 3, ReplayError::BadField},
        {"no players", AT_PLAYERS, 0, ReplayError::BadField},
        {"a separator in the folder", AT_NAME + 3, '/', ReplayError::BadField},
        {"a dot in the folder", AT_NAME, '.', ReplayError::BadField},
        {"animation counter", AT_ANIMATION, 3, ReplayError::BadField},
        {"outcome", AT_OUTCOME, 0, ReplayError::BadField},
        {"step count", AT_STEPS, 71, ReplayError::BadRuns},
        {"one more run", AT_RUN_COUNT, 3, ReplayError::Truncated},
        {"one run less", AT_RUN_COUNT, 1, ReplayError::BadRuns},
        {"an unknown key bit", AT_RUNS + 5, 0x80, ReplayError::BadField},
        {"an empty run", AT_RUNS + 2, 0, ReplayError::BadRuns},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        bytes[c.at] = c.value;
        EXPECT_EQ(decodeReplay(bytes.data(), bytes.size(), out), c.expected) << c.what;
    }
    std::vector<uint8_t> zeroRandom = good;
    // Zero must be refused because the generator multiplies its state: from 0 it would return 0
    // forever.
    std::memset(zeroRandom.data() + AT_RANDOM, 0, 4);
    EXPECT_EQ(decodeReplay(zeroRandom.data(), zeroRandom.size(), out), ReplayError::BadField);
    std::vector<uint8_t> longer = good;
    // A byte after the last run is an error too, not ignored.
    longer.push_back(0);
    EXPECT_EQ(decodeReplay(longer.data(), longer.size(), out), ReplayError::BadRuns);
    // Cuts the file at every length from 0 up, so a check on a field's value may not run before
    // its bytes are known to be there.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(decodeReplay(good.data(), n, out), ReplayError::Truncated) << n << " bytes";
    EXPECT_EQ(decodeReplay(nullptr, 100, out), ReplayError::Truncated);

    // Version 2: a rules byte after the players, runs of a 32-bit mask and a length.
    Replay two = replay;
    // A second player is what makes the encoder choose version 2.
    two.playerCount = 2;
    two.runs[1].keys |= missionKeyBit(PLAYER_CONTROLS[1].fire);
    const std::vector<uint8_t> good2 = encodeReplay(two);
    // One rules byte and two runs of 6 bytes: 64 + 1 + 12 = 77.
    ASSERT_EQ(good2.size(), AT_RUNS + 1 + 12);
    ASSERT_EQ(decodeReplay(good2.data(), good2.size(), out), ReplayError::None);
    EXPECT_EQ(out.runs[1].keys, two.runs[1].keys);
    // Offsets after the players move by one for the rules byte. The second run starts 6 bytes
    // after the first, and + 3 reaches the top byte of its 32-bit mask.
    const Case cases2[] = {
        {"an unknown rule", AT_PLAYERS + 1, 2, ReplayError::BadField},
        {"three players", AT_PLAYERS, 3, ReplayError::BadField},
        {"an unknown key bit", AT_RUNS + 1 + 6 + 3, 0x80, ReplayError::BadField},
        {"an empty run", AT_RUNS + 1 + 4, 0, ReplayError::BadRuns},
    };
    for (const Case& c : cases2) {
        std::vector<uint8_t> bytes = good2;
        bytes[c.at] = c.value;
        EXPECT_EQ(decodeReplay(bytes.data(), bytes.size(), out), c.expected) << c.what;
    }
    for (std::size_t n = 0; n < good2.size(); ++n)
        EXPECT_EQ(decodeReplay(good2.data(), n, out), ReplayError::Truncated) << n << " bytes of version 2";
}

TEST_F(ReplayTest, FilesAreWrittenWholeAndOnlyRegularFilesAreRead) {
    // The process id keeps test programs that run at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bulwark_replay_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    Replay replay;
    replay.campaign = "Campaign_02";
    replay.start = {16807, 7, 2};
    replay.outcome = Failed;
    replay.stepCount = 3;
    replay.runs = {{missionKeyBit('L'), 3}};
    ASSERT_TRUE(writeReplayFile((folder / "a.rpl").string(), replay));
    Replay read;
    EXPECT_EQ(readReplayFile((folder / "a.rpl").string(), read), ReplayError::None);
    EXPECT_EQ(encodeReplay(read), encodeReplay(replay));
    EXPECT_EQ(readReplayFile((folder / "missing.rpl").string(), read), ReplayError::CannotRead);
    EXPECT_EQ(readReplayFile(folder.string(), read), ReplayError::CannotRead);
    // Opening a fifo for reading normally waits for a writer, and there is none here, so the
    // reader has to recognise it without such an open.
    ASSERT_EQ(mkfifo((folder / "fifo.rpl").c_str(), 0600), 0);
    EXPECT_EQ(readReplayFile((folder / "fifo.rpl").string(), read), ReplayError::CannotRead);  // never blocks
    std::filesystem::remove_all(folder);
}

// The recorder gets room for 2, but the key changes at every step, so the five steps cannot be
// merged into fewer than five runs.
TEST_F(ReplayTest, ARecordingThatOutgrowsItsBufferIsNotKept) {
    ReplayRecorder recorder(2);
    recorder.begin(fixtureKeyDown);
    for (int step = 0; step < 5; ++step) {
        recorder.beginStep(Playing);
        // Steps 1 and 3 hold the key; steps 0, 2 and 4 do not.
        if (step % 2)
            hold(kplat::VK_UP);
        else
            releaseAll();
        // The recorder learns the keys by being asked for them, so the question stands in for the
        // mission's own.
        recorder.keyDown(kplat::VK_UP);
    }
    recorder.finish(Failed, 1);
    // Steps are counted even after the buffer is full; complete() and toReplay report the loss.
    EXPECT_EQ(recorder.steps(), 5u);
    EXPECT_FALSE(recorder.complete());
    Replay replay;
    EXPECT_FALSE(recorder.toReplay(replay));
}

}  // namespace
}  // namespace bulwark::test
