// The resource catalogue: every slot loaded in order with its colour key and
// flags, and the arrays addressed by index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue_loading.h"
#include "recording_doubles.h"
#include "shell_globals.h"

namespace bulwark {
namespace {

using test::recorder;

// Runs the shell's LoadBitmaps and LoadSounds on the global gCatalogue and checks two things
// afterwards: the library calls noted by the recorder, and the handles left in the catalogue's
// slots. A test first tells the recorder which pictures exist and how large they are, because that
// decides whether a load succeeds. expectedBitmaps() supplies the reference list that the first
// test compares with the recorded file loads, index by index. The remaining bitmap tests cover
// pictures that do not load, a null binding and the memory budget; the last two cover sounds with
// and without audio.
struct Expected {
    std::string path;
    uint32_t key, flags;
};

// Position matters here, since the caller compares entry i with file load i. The list has 28 fixed
// entries, then 5 + 1 + 19 + 1 + 5 built below, 59 in all. The cursor is absent because it is
// loaded from a resource, not a file.
std::vector<Expected> expectedBitmaps() {
    // Full red and blue without green, passed as the colour key; a 0 stands in the entries that
    // are loaded with key 0.
    const uint32_t M = 0xFF00FF;
    std::vector<Expected> e = {
        {"\\cannon.bmp", M, 1},
        {"\\missile.bmp", M, 1},
        {"\\blaster.bmp", M, 1},
        {"\\disruptor.bmp", M, 1},
        {"\\shield.bmp", M, 1},
        {"\\infocube.bmp", M, 1},
        {"\\crystal.bmp", M, 1},
        {"\\portal.bmp", M, 0},
        {"\\expl01.jpg", 0, 0},
        {"\\expl02.jpg", 0, 0},
        {"\\expl03.jpg", 0, 0},
        {"\\expl05.jpg", 0, 0},
        {"\\missile_smoke.bmp", 0, 1},
        {"\\missile_flame.bmp", 0, 0},
        {"\\shield_fx.bmp", 0, 0},
        {"\\weapon_fx.bmp", M, 1},
        {"\\weapon_fx_disruptor.bmp", 0, 0},
        {"\\weapon_fx_ripper.bmp", M, 1},
        {"\\expl_particle01.bmp", 0, 1},
        {"\\expl_particle02.bmp", 0, 1},
        {"\\green_marker.bmp", 0, 0},
        {"\\UI\\Main\\background.jpg", 0, 1},
        {"\\UI\\Main\\campaign_sel.jpg", 0, 0},
        {"\\UI\\help_bk.jpg", 0, 0},
        {"\\UI\\Panel\\panel.jpg", 0, 0},
        {"\\UI\\Panel\\icons.jpg", 0, 1},
        {"\\UI\\Panel\\panel_tank.bmp", M, 1},
        {"\\UI\\Panel\\digits.jpg", 0, 1},
    };
    // The longest name built here, \player2_tank05.bmp, takes 19 characters and the terminator, so
    // 32 bytes hold it.
    char path[32];
    for (int i = 1; i <= 5; ++i) {
        std::snprintf(path, sizeof path, "\\player_tank%02d.bmp", i);
        e.push_back({path, M, 0});
    }
    e.push_back({"\\enemy_building01.bmp", M, 0});
    // File numbers start at 1 and slots at 0: enemy_tank19.bmp is expected in enemyTank[18].
    for (int i = 1; i <= 19; ++i) {
        std::snprintf(path, sizeof path, "\\enemy_tank%02d.bmp", i);
        e.push_back({path, M, 0});
    }
    e.push_back({"\\teleport_fx.jpg", 0, 0});
    for (int i = 1; i <= 5; ++i) {
        std::snprintf(path, sizeof path, "\\player2_tank%02d.bmp", i);
        e.push_back({path, M, 0});
    }
    return e;
}

class CatalogueTest : public test::ShellFixture {};

TEST_F(CatalogueTest, BitmapsLoadInOrderWithTheirKeysAndFlagsIntoTheirSlots) {
    // Applies to all pictures without an entry of their own in recorder().pictures. Without this
    // size the loads fail, as the next test relies on.
    recorder().defaultPicture = {64, 64};
    EXPECT_EQ(LoadBitmaps(gCatalogue, &gGraphics), 1);
    const auto res = recorder().named("klLoadBitmapRes");
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0].text, "BMP_CURSOR");
    EXPECT_EQ(res[0].args, (std::vector<int64_t>{0, 0, 0, 0xFF00FF, 0}));
    // named() filters by function, which loses the order between resource and file loads, so the
    // first call of the whole record is checked instead.
    EXPECT_EQ(recorder().calls.front().name, "klLoadBitmapRes") << "the cursor comes first";

    const auto files = recorder().named("klLoadBitmapFile");
    const auto expected = expectedBitmaps();
    // Must stop the test on a mismatch, because the loop below indexes expected with the size of
    // files.
    ASSERT_EQ(files.size(), expected.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].text, expected[i].path) << i;
        EXPECT_EQ(files[i].args, (std::vector<int64_t>{0, 0, expected[i].key, expected[i].flags})) << expected[i].path;
    }
    // The double derives a picture's handle from its path, with "res:" in front for a resource.
    // Comparing a slot with that handle therefore shows which file ended up in it.
    const auto handle = [](const char* path) { return static_cast<const void*>(test::pictureHandle(path)); };
    EXPECT_EQ(gCatalogue.cursor, handle("res:BMP_CURSOR"));
    EXPECT_EQ(gCatalogue.pickup[PICKUP_CANNON], handle("\\cannon.bmp"));
    EXPECT_EQ(gCatalogue.pickup[PICKUP_CRYSTAL], handle("\\crystal.bmp"));
    EXPECT_EQ(gCatalogue.expl05, handle("\\expl05.jpg"));
    EXPECT_EQ(gCatalogue.greenMarker, handle("\\green_marker.bmp"));
    EXPECT_EQ(gCatalogue.digits, handle("\\UI\\Panel\\digits.jpg"));
    // First and last elements are picked for the arrays, where an index shifted by one would show.
    EXPECT_EQ(gCatalogue.playerTank[4], handle("\\player_tank05.bmp"));
    EXPECT_EQ(gCatalogue.enemyTank[0], handle("\\enemy_tank01.bmp"));
    EXPECT_EQ(gCatalogue.enemyTank[18], handle("\\enemy_tank19.bmp"));
    EXPECT_EQ(gCatalogue.teleportFx, handle("\\teleport_fx.jpg"));
    EXPECT_EQ(gCatalogue.secondPlayerTank[4], handle("\\player2_tank05.bmp"));
}

TEST_F(CatalogueTest, MissingPicturesLeaveNullSlotsAndNoBindingLoadsNothing) {
    // No default picture is set, so the loads fail, yet the result is still 1: a missing picture
    // is no failure of the whole catalogue.
    EXPECT_EQ(LoadBitmaps(gCatalogue, &gGraphics), 1);
    EXPECT_EQ(gCatalogue.background, nullptr);
    EXPECT_EQ(gCatalogue.enemyTank[3], nullptr);
    // Drops the calls of the first load, so that the empty record below speaks for the null
    // binding alone.
    recorder().clear();
    EXPECT_EQ(LoadBitmaps(gCatalogue, nullptr), 0);
    EXPECT_TRUE(recorder().calls.empty());
}

TEST_F(CatalogueTest, MissingPicturesAreNotedForThePlayersWarning) {
    recorder().defaultPicture = {64, 64};
    recorder().pictures["\\UI\\help_bk.jpg"] = {0, 0};  // does not load
    recorder().pictures["\\player_tank01.bmp"] = {0, 0};
    MissingPictures missing;
    EXPECT_EQ(LoadBitmaps(gCatalogue, &gGraphics, &missing), 1);
    char text[256];
    missing.describe(text, sizeof text);
    // The names come in load order, without their leading backslash but with their subfolder.
    EXPECT_STREQ(text, "UI\\help_bk.jpg, player_tank01.bmp");

    // Many missing: the names that fit, then how many more.
    MissingPictures many;
    // The same name 60 times counts as 60, so repeats are not merged. At 18 characters with its
    // separator, the full list would need over 1000 characters, far more than text holds.
    for (int i = 0; i < 60; ++i) many.add("\\enemy_tank01.bmp");
    many.describe(text, sizeof text);
    const std::string described = text;
    EXPECT_EQ(many.count, 60);
    // rfind with start position 0 can match at the beginning only, which makes this a prefix test.
    EXPECT_EQ(described.rfind("enemy_tank01.bmp, enemy_tank01.bmp", 0), 0u);
    const std::string tail = " and " + std::to_string(60 - many.listed) + " more";
    // Guards the unsigned subtraction below, which would wrap if the text were shorter than the
    // tail.
    ASSERT_GT(described.size(), tail.size());
    EXPECT_EQ(described.substr(described.size() - tail.size()), tail);
    MissingPictures none;
    // text still holds the long list from above, so this also shows that an empty list overwrites
    // the buffer.
    none.describe(text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(CatalogueTest, PicturesPastTheMemoryBudgetAreRefusedWithALogLine) {
    recorder().defaultPicture = {64, 64};
    // The sizes assume 4 bytes a pixel: 16384 * 16384 * 4 is 1 GiB. The background loads before
    // help_bk.jpg, so the latter fitting shows that a refused picture does not use up the budget.
    recorder().pictures["\\UI\\Main\\background.jpg"] = {16384, 16384};  // 1 GiB alone
    recorder().pictures["\\UI\\help_bk.jpg"] = {8192, 8192};             // 256 MiB: fits
    EXPECT_EQ(LoadBitmaps(gCatalogue, &gGraphics), 1);
    // Taken from the path, as the slot is null after the refusal; it is needed to prove that the
    // picture released is the refused one.
    const void* background = test::pictureHandle("\\UI\\Main\\background.jpg");
    EXPECT_EQ(gCatalogue.background, nullptr);
    EXPECT_NE(gCatalogue.helpBk, nullptr);
    EXPECT_NE(gCatalogue.teleportFx, nullptr) << "smaller pictures after the refused one still fit";
    const auto released = recorder().named("klReleaseBitmap");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].handle, background);
    const auto logs = recorder().named("klWriteLog");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].text, "ERROR : LoadBitmaps('\\UI\\Main\\background.jpg') : 'Over the pictures' memory budget.'");
}

TEST_F(CatalogueTest, SoundsLoadInOrderKeepingTheirChannels) {
    EXPECT_EQ(LoadSounds(gCatalogue, gAudio, gGraphics), 1);
    const auto buffers = recorder().named("kaCreateSoundBuffer");
    const char* paths[] = {"\\Sound\\button.km",  "\\Sound\\cannon.km",    "\\Sound\\missile.km",
                           "\\Sound\\blaster.km", "\\Sound\\disruptor.km", "\\Sound\\tank_explosion.km",
                           "\\Sound\\item.km"};
    ASSERT_EQ(buffers.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(buffers[i].text, paths[i]);
        EXPECT_EQ(buffers[i].args, (std::vector<int64_t>{0}));
    }
    // The double numbers its buffers 0x1001, 0x1002, ... in creation order.
    EXPECT_EQ(gCatalogue.button, 0x1001u);
    // Cannon is the second path in the list and disruptor the fifth, hence 0x1002 and 0x1005.
    EXPECT_EQ(gCatalogue.weaponSound[WEAPON_SOUND_CANNON], 0x1002u);
    EXPECT_EQ(gCatalogue.weaponSound[WEAPON_SOUND_DISRUPTOR], 0x1005u);
    EXPECT_EQ(gCatalogue.tankExplosion, 0x1006u);
    EXPECT_EQ(gCatalogue.item, 0x1007u);
}

class SilentCatalogueTest : public test::ShellFixture {
protected:
    // Set in the constructor because gtest runs that before SetUp(), so the flag is in place when
    // the fixture is set up.
    SilentCatalogueTest() { withAudio = false; }
};

TEST_F(SilentCatalogueTest, WithoutAudioEverySoundSlotIsNullAndNoCallIsMade) {
    // Running without audio is still a success: the result is 1, as with sound.
    EXPECT_EQ(LoadSounds(gCatalogue, gAudio, gGraphics), 1);
    EXPECT_TRUE(recorder().calls.empty());
    EXPECT_EQ(gCatalogue.button, 0u);
    for (KaBufferHandle sound : gCatalogue.weaponSound) EXPECT_EQ(sound, 0u);
    EXPECT_EQ(gCatalogue.tankExplosion, 0u);
    EXPECT_EQ(gCatalogue.item, 0u);
}

}  // namespace
}  // namespace bulwark
