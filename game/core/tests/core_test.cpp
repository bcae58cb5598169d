/*
 * Checks the core helpers with small fakes and worked values: list order and ownership, audio
 * calls with and without a bound library, gamma and volume curves, difficulty rules and frame
 * rates. Node's destructor bumps one shared counter and the fake audio entries bump another, so
 * deletions and calls can be counted. Both counters are globals that outlive a test, so a test
 * that reads one sets it to zero first.
 */
#include <gtest/gtest.h>

#include <utility>

#include <vector>

#include "audio_binding.h"
#include "frame_rate.h"
#include "game_settings.h"
#include "object_list.h"

namespace bulwark {
namespace {

int gDestroyed = 0;

class Node : public ListNode {
public:
    explicit Node(int v) : value(v) {}
    ~Node() override { ++gDestroyed; }
    int value;
};

// Follows next links only, so prev links need their own checks. The cast requires each element to
// be a Node.
std::vector<int> values(const ObjectList& list) {
    std::vector<int> out;
    for (ListNode* n = list.head; n; n = n->next) out.push_back(static_cast<Node*>(n)->value);
    return out;
}

TEST(ObjectList, InsertsAfterAnIndexAndRefusesIndicesPastTheEnd) {
    ObjectList list;
    EXPECT_TRUE(list.insert(new Node(1), 5));  // an empty list takes any index
    EXPECT_TRUE(list.insert(new Node(3), -1));
    EXPECT_TRUE(list.insert(new Node(2), 0));
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.count, 3);

    // With three elements, index 3 is past the end. A refused node still belongs to the caller,
    // hence the delete below.
    Node* refused = new Node(9);
    EXPECT_FALSE(list.insert(refused, 3));
    EXPECT_EQ(list.count, 3);
    delete refused;

    EXPECT_EQ(static_cast<Node*>(list.at(-1))->value, 3);
    EXPECT_EQ(static_cast<Node*>(list.at(1))->value, 2);
    EXPECT_EQ(list.at(3), nullptr);
}

TEST(ObjectList, RemovingMovesTheHeadAndReleaseDestroysEverything) {
    gDestroyed = 0;
    {
        ObjectList list;
        for (int i = 1; i <= 4; ++i) list.append(new Node(i));
        EXPECT_TRUE(list.remove(list.head));
        EXPECT_EQ(values(list), (std::vector<int>{2, 3, 4}));
        EXPECT_TRUE(list.remove(list.at(1)));
        EXPECT_EQ(values(list), (std::vector<int>{2, 4}));
        EXPECT_EQ(list.head->prev, nullptr);
        EXPECT_EQ(list.head->next->prev, list.head);
        EXPECT_EQ(gDestroyed, 2);

        // Lives on the stack, so remove must find it missing from the list before it deletes
        // anything.
        Node stranger(7);
        EXPECT_FALSE(list.remove(&stranger));
        // Destroys the two nodes left, taking the counter from 2 to 4. The list's destructor later
        // runs Release again on an empty list.
        list.Release();
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.head, nullptr);
        EXPECT_EQ(gDestroyed, 4);
    }
    EXPECT_EQ(gDestroyed, 5);  // the stranger on the stack
}

int gPlayed = 0;
// Returns the new count, so the first call that goes through yields 1 and a skipped one 0.
int32_t fakePlay(KaSoundHandle, uint32_t, int32_t) { return ++gPlayed; }
void fakeRelease() {}
void fakeStop(KaSoundHandle) { ++gPlayed; }

TEST(AudioBinding, CallsAreSkippedAndCountAsZeroWhileAudioIsNotBound) {
    gPlayed = 0;
    AudioBinding audio;
    audio.kaPlaySound = fakePlay;
    audio.kaStopSound = fakeStop;
    EXPECT_FALSE(audio.available());
    EXPECT_EQ(audio.call(&AudioBinding::kaPlaySound, KaSoundHandle{1}, 0u, 0), 0);
    audio.call(&AudioBinding::kaStopSound, KaSoundHandle{1});
    EXPECT_EQ(gPlayed, 0);

    int module = 0;
    audio.module = &module;
    EXPECT_FALSE(audio.available());  // loaded, but without kaRelease
    audio.kaRelease = fakeRelease;
    EXPECT_TRUE(audio.available());
    EXPECT_EQ(audio.call(&AudioBinding::kaPlaySound, KaSoundHandle{1}, 0u, 0), 1);
    audio.call(&AudioBinding::kaStopSound, KaSoundHandle{1});
    EXPECT_EQ(gPlayed, 2);
    // An entry that is not bound is skipped too.
    EXPECT_EQ(audio.call(&AudioBinding::kaGetSoundStatus, KaSoundHandle{1}, static_cast<KaSoundInfo*>(nullptr)), 0);
}

TEST(GameSettings, VolumeGainMapsZeroToPointEightAndHundredToOne) {
    EXPECT_FLOAT_EQ(volumeGain(0), 0.8f);
    EXPECT_FLOAT_EQ(volumeGain(50), 0.9f);
    EXPECT_FLOAT_EQ(volumeGain(100), 1.0f);
    EXPECT_FLOAT_EQ(volumeGain(5), 0.81f);
}

TEST(GameSettings, GammaSettingsMapOntoOffsetsThatStayReadableAtTheEnds) {
    // Level 25 gives 25 * 75 = 1875, plus 125 for rounding is 2000, and 2000 / 250 = 8. Negative
    // levels subtract 125 instead, so the results mirror.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},     {1, 0},    {10, 2},   {25, 8},    {50, 20},
                                                 {-50, -20}, {-10, -2}, {100, 60}, {-100, -60}};
    for (auto [level, offset] : cases) EXPECT_EQ(gammaOffset(level), offset) << level;
    for (int32_t level = -100; level < 100; ++level) EXPECT_LE(gammaOffset(level), gammaOffset(level + 1)) << level;
}

TEST(Difficulty, StoredNamesAndUnknownOnesGiveNormal) {
    // "Easier" matches four letters but has text left over, so it is not taken as Easy.
    const std::pair<const char*, Difficulty> cases[] = {
        {"Easy", Difficulty::Easy}, {"hard", Difficulty::Hard},     {"NORMAL", Difficulty::Normal},
        {"", Difficulty::Normal},   {"Easier", Difficulty::Normal}, {nullptr, Difficulty::Normal},
    };
    for (auto [name, expected] : cases) EXPECT_EQ(difficultyFromName(name), expected) << (name ? name : "null");
    // Covers one index beyond either end; -1 and 3 both become Normal.
    for (int32_t i = -1; i <= DIFFICULTY_COUNT; ++i) {
        const Difficulty d = difficultyFromIndex(i);
        EXPECT_EQ(difficultyFromName(difficultyName(d)), d);
    }
}

TEST(Difficulty, LaneSnapMovesOnlyShotsWithinItsReach) {
    // Lanes of 42 pixels: centre lines at 21, 63, 105...
    const struct {
        int32_t across, snap, expected;
    } cases[] = {
        {63, 6, 63}, {57, 6, 63}, {69, 6, 63}, {56, 6, 56}, {70, 6, 70},
        {21, 6, 21}, {15, 6, 21}, {60, 0, 60}, {-3, 6, -3},
    };
    // 56 lies in the lane centred on 42 + 21 = 63. It is 7 away and stays, while 57 is 6 away and
    // moves.
    for (const auto& c : cases) EXPECT_EQ(snapToLane(c.across, 42, c.snap), c.expected) << c.across;
    EXPECT_EQ(laneSnapPixels(Difficulty::Easy), 6);
    EXPECT_EQ(laneSnapPixels(Difficulty::Normal), 0);
    EXPECT_EQ(laneSnapPixels(Difficulty::Hard), 0);
}

TEST(Difficulty, DamageIsHalvedOnEasyAndDoubledOnHard) {
    EXPECT_EQ(playerDamage(Difficulty::Normal, 45), 45);
    EXPECT_EQ(playerDamage(Difficulty::Easy, 45), 22);
    EXPECT_EQ(playerDamage(Difficulty::Easy, 1), 1);  // a hit never becomes harmless
    EXPECT_EQ(playerDamage(Difficulty::Hard, 45), 90);
}

TEST(FrameRateCounter, MeasuresEveryHundredthFrame) {
    FrameRateCounter counter;
    // The first hundred frames set lastTime to 1000, the start of the interval measured next.
    for (int i = 0; i < 99; ++i) EXPECT_FALSE(counter.countFrame(1000));
    EXPECT_TRUE(counter.countFrame(1000));
    for (int i = 0; i < 99; ++i) counter.countFrame(3000);
    EXPECT_TRUE(counter.countFrame(3000));
    // 100 frames over 3000 - 1000 = 2000 ms make 50 per second.
    EXPECT_STREQ(counter.text, "FPS : 50");
    // Two measurements in one millisecond give a finite rate, not a division by zero.
    for (int i = 0; i < 100; ++i) counter.countFrame(3000);
    // The elapsed 0 ms counts as 1, and 100 / 0.001 = 100000.
    EXPECT_STREQ(counter.text, "FPS : 100000");
}

}  // namespace
}  // namespace bulwark
