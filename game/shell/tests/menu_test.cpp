// The main menu driven by kplat's input script through the game's callbacks, with
// the recording graphics double running the main loop.
#include <gtest/gtest.h>

#include <cstdio>

#include <sstream>

#include <fstream>

#include <cstdint>
#include <string>

#include "campaign.h"
#include "ini_file.h"
#include "kplat/input_script.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "main_menu.h"
#include "recording_doubles.h"
#include "shell_globals.h"
#include "startup.h"
#include "widgets.h"

namespace bulwark {
namespace {

using test::recorder;

// Button pictures 200 x 50 (buttons 100 x 50); slider pictures 200 x 60 (sliders
// 100 x 48, bands of 12, a track of 60 starting 20 in, arrows of 12 at both ends).
class MenuTest : public test::ShellFixture {
protected:
    // The picture sizes must be known before a test calls run, since the menu takes its widgets'
    // sizes from them while it is built.
    void SetUp() override {
        ShellFixture::SetUp();
        for (const char* b : {"btn00", "btn01", "btn05", "btn06"})
            recorder().pictures[std::string("\\UI\\Main\\") + b + ".bmp"] = {200, 50};
        // The 60 rows of a slider picture are 48 for the face and 12 for the band below it;
        // SlidersDrawFaceTrackAndAFilling checks these parts.
        for (const char* s : {"btn02", "btn03", "btn04"})
            recorder().pictures[std::string("\\UI\\Main\\") + s + ".bmp"] = {200, 60};
        recorder().pictures["\\Screens\\credits.jpg"] = {640, 480};
    }

    // Runs the game from the display on; the script ends with F12 at frame `end`.
    void run(const std::string& script, int end = 60) {
        // F12 is what ends the main loop, so `end` must lie after the last frame the script uses,
        // or the rest of the script is never played.
        kplat::loadInputScriptText((script + "frame " + std::to_string(end) + " key F12\n").c_str());
        EXPECT_EQ(playGame(DisplayOptions{}), 0);
        // Some tests call run more than once, and the next game must not start with this script
        // still loaded.
        kplat::clearInputScript();
    }

    std::string config() const { return readFile("Engine/config.ini"); }
    int drawsOf(const std::string& picture) const {
        // The handle is null if the picture was never loaded. The count then stays 0 instead of
        // matching draws that have a null handle.
        const void* handle = test::pictureHandle(picture);
        int n = 0;
        for (const auto& c : recorder().named("klDrawBitmap")) n += handle && c.handle == handle;
        return n;
    }
    int texts(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 can match only at the start, so this is a starts-with test whose
        // result is added as 0 or 1.
        for (const auto& c : recorder().named("klDrawTextGDI")) n += c.text.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(MenuTest, BuildMakesSevenWidgetsInListOrderWithTheFirstHighlighted) {
    run("");
    // An ASSERT, because the loop below reads widgets 0 to 6 and must not run on a shorter list.
    ASSERT_EQ(gMainMenu.widgets.count, 7);
    // List order is neither id order nor screen order: id 6 stands between 3 and 4, and the last
    // item, id 5, sits at the top of the screen, 64 above the first one.
    const int32_t ids[] = {0, 1, 2, 3, 6, 4, 5};
    const int32_t ys[] = {100, 164, 228, 292, 356, 420, 36};
    for (int32_t i = 0; i < 7; ++i) {
        Widget* w = gMainMenu.widgetAt(i);
        EXPECT_EQ(w->id, ids[i]) << i;
        EXPECT_EQ(w->x, 500) << i;
        EXPECT_EQ(w->y, ys[i]) << i;
        EXPECT_EQ(w->kindTag, TAG_MENU_WIDGET);
        EXPECT_EQ(w->owner, &gMainMenu);
    }
    auto* gamma = dynamic_cast<ImageSlider*>(gMainMenu.widgetAt(1));
    ASSERT_NE(gamma, nullptr);
    // Half the picture's width, as the normal and the highlighted look lie side by side. The
    // height is 60 less the band of 12.
    EXPECT_EQ(gamma->width, 100);
    EXPECT_EQ(gamma->height, 48);
    EXPECT_EQ(gamma->bandHeight, 12);
    EXPECT_EQ(gamma->trackLength, 60);
    EXPECT_EQ(gMainMenu.widgetAt(0)->highlighted, 1);
    EXPECT_EQ(gMainMenu.widgetAt(0)->width, 100);
}

// Up wraps from item 0 to item 6, which can be selected although it is not drawn. Return on it
// plays the click and leaves the state alone.
TEST_F(MenuTest, UpFromTheFirstItemReachesTheInvisibleResumeItemWhereEnterDoesNothing) {
    run("frame 5 key UP\nframe 7 key RETURN\n");
    EXPECT_EQ(gMainMenu.selected, 6);
    EXPECT_EQ(gMainMenu.widgetAt(6)->highlighted, 1);
    EXPECT_EQ(gMainMenu.widgetAt(0)->highlighted, 0);
    EXPECT_EQ(gShell.state, ShellState::Menu);
    EXPECT_EQ(drawsOf("\\UI\\Main\\btn00.bmp"), 0) << "the resume item is not drawn without a mission";
    EXPECT_EQ(recorder().count("kaPlaySound"), 1) << "the click still sounds";
}

TEST_F(MenuTest, DownFromTheLastItemWrapsToTheFirst) {
    run("frame 5 key UP\nframe 7 key DOWN\n");
    EXPECT_EQ(gMainMenu.selected, 0);
}

TEST_F(MenuTest, ClickOnTheResumeItemResumesOnlyWhenAMissionWasLeft) {
    for (int32_t resumable : {0, 1}) {
        SCOPED_TRACE(resumable);
        // rebind comes first in each pass, then the resumable flag and a fresh gShell, so that
        // nothing of the previous pass, such as the state Mission, leaks into this one.
        rebind();
        gMainMenu.SetResumable(resumable);
        gShell = ShellVariables{};
        // The resume item covers x 500 to 600 and y 36 to 86, so (550, 60) is well inside it.
        run("frame 5 click 550 60\n");
        EXPECT_EQ(gShell.state, resumable ? ShellState::Mission : ShellState::Menu);
        // The flag is 0 in both passes: it was never set in the first, and resuming used it up in
        // the second.
        EXPECT_EQ(gMainMenu.resumable, 0);
        EXPECT_EQ(drawsOf("\\UI\\Main\\btn00.bmp") > 0, resumable == 1);
    }
}

TEST_F(MenuTest, AClickOnAnAreaEdgeIsNoHitAndTheFirstClickOnlySelects) {
    // Campaign_02's area is x 5..90, y 95..185 in the map, 65..150 and 130..220 on screen.
    run("frame 5 click 65 180\nframe 8 click 100 130\n");
    // The first click lies on the left edge, x 65, the second on the top edge, y 130. Neither
    // counts as inside, so the selection does not move.
    EXPECT_EQ(gMainMenu.selectedCampaign, 0);
    rebind();
    // x 66 is one pixel further in than the edge that missed, at the same height, and it selects
    // index 1, Campaign_02.
    run("frame 5 click 66 180\n");
    EXPECT_EQ(gMainMenu.selectedCampaign, 1);
    EXPECT_EQ(recorder().count("klWriteLog"), 1) << "only the loading line: no campaign was opened";
}

// The first click selects the area, the second on the same spot opens the campaign. Loading then
// fails, so the menu stays and shows the error text.
TEST_F(MenuTest, SecondClickStartsAndAMissingCampaignIsShownBelowTheMap) {
    run("frame 5 click 100 180\nframe 8 click 100 180\n");
    EXPECT_EQ(gMainMenu.selectedCampaign, 1);
    EXPECT_EQ(gShell.state, ShellState::Menu);
    EXPECT_STREQ(gMainMenu.campaignError, "Can't load campaign : 'Campaign_02'");
    EXPECT_GT(texts("Can't load campaign : 'Campaign_02'"), 0);
    // The log line proves that the second click really tried to open the campaign, and did not
    // just select it again.
    bool opened = false;
    for (const auto& c : recorder().named("klWriteLog"))
        opened = opened || c.text == "Create New Campaign :\tPlayer : 'Player'\tName : 'Campaign_02'\tLevels : 0";
    EXPECT_TRUE(opened);
    EXPECT_EQ(gCampaign.game, nullptr) << "the failed campaign is closed";
}

TEST_F(MenuTest, CampaignErrorDisappearsAfterAFewSeconds) {
    // 300 frames of 16 ms are 4.8 s.
    run("frame 5 click 100 180\nframe 8 click 100 180\n", 320);
    int lastShown = -1, frame = 0;
    for (const auto& c : recorder().calls) {
        // A frame ends with klShowBuffer, so counting these calls dates each text by the frames
        // shown before it.
        if (c.name == "klShowBuffer") ++frame;
        if (c.name == "klDrawTextGDI" && c.text.rfind("Can't load campaign", 0) == 0) lastShown = frame;
    }
    // At 16 ms a frame the two bounds stand for 1.6 s and 4.8 s. The run goes on to frame 320, so
    // a message that never went away would break the upper bound.
    EXPECT_GT(lastShown, 100);
    EXPECT_LT(lastShown, 300);
}

TEST_F(MenuTest, GammaSliderKeysClampAtBothEndsAndWriteTheOffset) {
    std::string script = "frame 5 key DOWN\n";
    // A press moves the slider by 5, so twelve presses go 60 down. From a gamma of 0 the end at
    // -50 is reached with the tenth, and the last two must change nothing.
    for (int i = 0; i < 12; ++i) script += "frame " + std::to_string(10 + 2 * i) + " key LEFT\n";
    run(script);
    EXPECT_EQ(gSettings.gammaLevel, -50);
    EXPECT_NE(config().find("GammaLevel=-50"), std::string::npos);
    // The slider's end maps to the curve's end.
    EXPECT_EQ(recorder().named("klSetGamma").back().args, (std::vector<int64_t>{-20, -20, -20}));

    rebind();
    script = "frame 5 key DOWN\n";
    // 22 presses cover 110, more than the slider's whole range of 100, so the upper end is reached
    // from any starting point.
    for (int i = 0; i < 22; ++i) script += "frame " + std::to_string(10 + 2 * i) + " key RIGHT\n";
    run(script, 80);
    EXPECT_EQ(gSettings.gammaLevel, 50);
    EXPECT_NE(config().find("GammaLevel=50"), std::string::npos);
}

TEST_F(MenuTest, SettingsOutOfRangeAreClampedWhenReadAndTheSliderStaysInRange) {
    const struct {
        const char* config;
        // Expected in all three arguments of the first klSetGamma. A level outside the slider's
        // -50 to 50 still has its effect here: -70 gives -34, beyond the -20 that belongs to the
        // slider's own end.
        int64_t gammaApplied;
        // The slider shows an outside level at its nearest end and steps from there: a level far
        // above 50 becomes 50 and then 45, one below -50 stays at -50.
        int32_t gammaAfterLeft, sound, music;
    } cases[] = {
        {"[Display]\nGammaLevel=2147483647\n[Audio]\nSoundVol=-2147483648\nMusicVol=99999999999\n", 60, 45, 0, 100},
        {"[Display]\nGammaLevel=-1000000\n[Audio]\nSoundVol=101\nMusicVol=-1\n", -60, -50, 100, 0},
        {"[Display]\nGammaLevel=-70\n[Audio]\nSoundVol=30\nMusicVol=60\n", -34, -50, 30, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        rebind();
        // Written after rebind and before run, because the game reads its settings while it
        // starts.
        writeFile("Engine/config.ini", c.config);
        run("frame 5 key DOWN\nframe 10 key LEFT\n");
        const auto gamma = recorder().named("klSetGamma");
        // One call at start-up and one for the Left key. Moving the selection with Down sends
        // none, and the ASSERT guards the index below.
        ASSERT_EQ(gamma.size(), 2u);
        EXPECT_EQ(gamma[0].args, (std::vector<int64_t>{c.gammaApplied, c.gammaApplied, c.gammaApplied}));
        EXPECT_EQ(gSettings.gammaLevel, c.gammaAfterLeft) << "one step left of where the slider shows it";
        EXPECT_EQ(gSettings.soundVolume, c.sound);
        EXPECT_EQ(gSettings.musicVolume, c.music);
    }
}

TEST(Sliders, StepsNeverOverflow) {
    // The two extremes would overflow if 5 were added or subtracted before the comparison; 98 and
    // 2 lie within one step of an end and must land exactly on 100 and 0.
    for (const int32_t start : {INT32_MAX, INT32_MIN, 98, 2}) {
        SCOPED_TRACE(start);
        Slider right;
        right.highlighted = 1;
        right.value = start;
        right.OnKey(kplat::MSG_KEYDOWN, kplat::VK_RIGHT);
        // Only the end the key moves towards is enforced. Right on INT32_MIN gives INT32_MIN + 5,
        // still far below 0, while Left on the same value gives 0.
        EXPECT_EQ(right.value, start >= 95 ? 100 : start + 5);
        Slider left;
        left.highlighted = 1;
        left.value = start;
        left.OnKey(kplat::MSG_KEYDOWN, kplat::VK_LEFT);
        EXPECT_EQ(left.value, start > 5 ? start - 5 : 0);
    }
}

TEST_F(MenuTest, SliderArrowsStepAndAClickBetweenThemResendsTheValue) {
    // The sound slider at (500, 228): band y 252..263, left arrow x 520..531, right
    // arrow x 568..579.
    run("frame 5 click 525 255\nframe 9 click 550 255\nframe 13 click 575 255\nframe 17 click 575 251\n");
    const auto volumes = recorder().named("kaSetGlobalVolume");
    // The volume goes from 80 to 75 with the left arrow, is sent again as 75 by the click between
    // the arrows, and returns to 80 with the right arrow. The fourth click is at y 251, one pixel
    // above the band, and sends nothing.
    ASSERT_EQ(volumes.size(), 4u) << "start-up and three clicks in the band";
    EXPECT_FLOAT_EQ(volumes[1].gain, volumeGain(75));
    EXPECT_FLOAT_EQ(volumes[2].gain, volumeGain(75));
    EXPECT_FLOAT_EQ(volumes[3].gain, volumeGain(80));
    EXPECT_EQ(gSettings.soundVolume, 80);
    // The click outside the band makes no sound either.
    EXPECT_EQ(recorder().count("kaPlaySound"), 3);
    EXPECT_NE(config().find("SoundVol=80"), std::string::npos);
}

TEST_F(MenuTest, SoundSliderAtZeroSilencesAndFiveGivesPointEightOne) {
    writeFile("Engine/config.ini", "[Audio]\nSoundVol=10\n");
    // Starting from 10, the clicks give 5, 0 and 5. With the start-up call in front, index 2 is
    // the gain for 0 and index 3 the gain for 5.
    run("frame 5 click 525 255\nframe 9 click 525 255\nframe 13 click 575 255\n");
    const auto volumes = recorder().named("kaSetGlobalVolume");
    ASSERT_EQ(volumes.size(), 4u);
    // 0 is silence and not the low end of a smooth curve, since the very next step up is already
    // at 0.81.
    EXPECT_FLOAT_EQ(volumes[2].gain, 0.0f);
    EXPECT_FLOAT_EQ(volumes[3].gain, 0.81f);
}

TEST_F(MenuTest, SliderArrowsStayInsideTheRangeAtBothEnds) {
    // Left arrows at x 525, right arrows at x 575; the sound band at y 255, the
    // music band at y 320. Two clicks each, so a missing clamp shows either way.
    struct Case {
        const char* config;
        const char* clicks;
        // A pointer to member lets one loop check the sound and the music setting alike.
        int32_t GameSettings::*setting;
        int32_t expected;
        const char* written;
    } cases[] = {
        {"SoundVol=0", "frame 5 click 525 255\nframe 9 click 525 255\n", &GameSettings::soundVolume, 0, "SoundVol=0"},
        {"SoundVol=100", "frame 5 click 575 255\nframe 9 click 575 255\n", &GameSettings::soundVolume, 100,
         "SoundVol=100"},
        {"MusicVol=0", "frame 5 click 525 320\nframe 9 click 525 320\n", &GameSettings::musicVolume, 0, "MusicVol=0"},
        {"MusicVol=100", "frame 5 click 575 320\nframe 9 click 575 320\n", &GameSettings::musicVolume, 100,
         "MusicVol=100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.config) + " then " + c.clicks);
        rebind();
        // Each case starts with the value already at the end its clicks push towards, so the first
        // step too far would show at once.
        writeFile("Engine/config.ini", std::string("[Audio]\n") + c.config + "\n");
        run(c.clicks);
        EXPECT_EQ(gSettings.*c.setting, c.expected);
        EXPECT_NE(config().find(c.written), std::string::npos);
    }
}

// The music goes from 5 to 0 with the first click and back to 5 with the second. Reaching 0 stops
// the stream, and leaving it has to start one again, not merely raise a volume.
TEST_F(MenuTest, MusicSliderStopsAtZeroAndStartsAgainAboveIt) {
    writeFile("Engine/config.ini", "[Audio]\nMusicVol=5\n");
    // The music slider at (500, 292): band y 316..327.
    run("frame 5 click 525 320\nframe 9 click 575 320\n");
    EXPECT_EQ(recorder().named("kaStopStream").size(), 1u);
    const auto executes = recorder().named("kaExecuteStream");
    ASSERT_EQ(executes.size(), 2u) << "the title music at start and again after 0";
    EXPECT_EQ(executes[1].args, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(gSettings.musicVolume, 5);
    EXPECT_NE(config().find("MusicVol=5"), std::string::npos);
}

TEST_F(MenuTest, F11ShowsTheMeasuredFrameRateWithAShadowAfterAHundredFrames) {
    // The rate is measured over a hundred frames, so the run must be well longer than that; 260
    // frames leave room for more than one measurement.
    run("frame 2 key F11\n", 260);
    int shadow = 0, text = 0;
    for (const auto& c : recorder().named("klDrawTextGDI")) {
        if (c.text.rfind("FPS : ", 0) != 0) continue;
        // The shadow is the same text drawn one pixel right and down in colour 0, the text itself
        // is drawn at the origin in 0xFFFFFF.
        shadow += c.args == std::vector<int64_t>{1, 1, 0};
        text += c.args == std::vector<int64_t>{0, 0, 0xFFFFFF};
    }
    EXPECT_GT(shadow, 0);
    // Equal counts show that the text is not drawn without its shadow, nor the shadow without its
    // text.
    EXPECT_EQ(shadow, text);
    // 1000 / 16 is 62.5, which is cut to 62.
    EXPECT_STREQ(gShell.menuFrameRate.text, "FPS : 62") << "100 frames of 16 ms";
}

TEST_F(MenuTest, TheMenuAndTheMissionCountTheirOwnFrames) {
    // 150 menu frames, a mission for 300, then the menu again for 160.
    ASSERT_FALSE(installFirstShippedMap().empty());
    recorder().defaultPicture = {800, 600};
    // Two clicks on one spot select and start the campaign. Escape is held from frame 460 to 463
    // to leave the mission, and the remaining frames give the menu time for a new measurement.
    run("frame 2 key F11\nframe 150 click 190 90\nframe 152 click 190 90\nframe 460 keydown ESCAPE\n"
        "frame 463 keyup ESCAPE\n",
        620);
    EXPECT_EQ(gMainMenu.resumable, 1) << "the mission ran and was left";
    EXPECT_NE(gShell.missionFrameRate.text[0], '\0');
    // About 62 (16 ms a frame; the mission's sleeps shift a frame or two), not the
    // far lower rate the mission's time would give.
    int rate = 0;
    ASSERT_EQ(std::sscanf(gShell.menuFrameRate.text, "FPS : %d", &rate), 1);
    EXPECT_GE(rate, 58) << "the mission's frames and time are not the menu's";
    EXPECT_LE(rate, 66);
}

TEST_F(MenuTest, CreditsShowUntilAKeyAndTheMenuReturns) {
    // Three times Up goes from item 0 to 6, 5 and 4, the credits. The key A at frame 20 then
    // dismisses the picture.
    run("frame 5 key UP\nframe 6 key UP\nframe 7 key UP\nframe 9 key RETURN\nframe 20 keydown A\n"
        "frame 24 keyup A\n");
    EXPECT_EQ(gShell.state, ShellState::Menu);
    const auto loads = recorder().named("klLoadBitmapFile");
    bool loaded = false;
    for (const auto& c : loads)
        loaded = loaded || (c.text == "\\Screens\\credits.jpg" && c.args == std::vector<int64_t>{0, 0, 0, 0});
    EXPECT_TRUE(loaded);
    const void* credits = test::pictureHandle("\\Screens\\credits.jpg");
    // Without a valid handle the comparisons below could match calls that have a null handle.
    ASSERT_NE(credits, nullptr);
    // The picture is 640 x 480 on a screen of 800 x 600, so its corner belongs at (800 - 640) / 2
    // = 80 and (600 - 480) / 2 = 60.
    bool centred = false;
    for (const auto& c : recorder().named("klDrawBitmap"))
        centred = centred || (c.handle == credits && c.args[0] == 80 && c.args[1] == 60);
    EXPECT_TRUE(centred);
    bool released = false;
    for (const auto& c : recorder().named("klReleaseBitmap")) released = released || c.handle == credits;
    EXPECT_TRUE(released);
    // The pointer must be cleared along with the release, or it would go on naming a bitmap that
    // is gone.
    EXPECT_EQ(gShell.picture, nullptr);
}

TEST_F(MenuTest, SlidersDrawFaceTrackAndAFillingProportionalToTheValue) {
    // Drawn directly without the menu, so position, sizes and highlight are set by hand to what
    // Build would give it.
    ImageSlider slider;
    slider.x = 500;
    slider.y = 164;
    slider.width = 100;
    slider.height = 48;
    slider.bandHeight = 12;
    slider.trackLength = 60;
    slider.highlighted = 1;
    const struct {
        int32_t value;
        // The arrows take 12 at each end of the track, which leaves 36 to fill. 99 gives 35.64 and
        // so 35; 1 gives 0.36 and so 0, and then no third draw is made.
        int64_t fill;  // (value / 100) x (60 - 2 x 12), truncated
    } cases[] = {{50, 18}, {100, 36}, {1, 0}, {0, 0}, {99, 35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        recorder().clear();
        slider.value = c.value;
        slider.Draw();
        const auto draws = recorder().named("klDrawBitmap");
        ASSERT_EQ(draws.size(), c.fill ? 3u : 2u);
        // Target position, source position, size, then two fixed values. The source x of 100 picks
        // the highlighted half of the picture.
        EXPECT_EQ(draws[0].args, (std::vector<int64_t>{500, 164, 100, 0, 100, 48, 31, 1}));
        // The track starts 20 in from the slider's left and halfway down its height of 48, at 164
        // + 24 = 188. Its source is the strip below the face.
        EXPECT_EQ(draws[1].args, (std::vector<int64_t>{520, 188, 0, 48, 60, 12, 31, 1}));
        if (c.fill) {
            // The filling starts after the left arrow, at 520 + 12 = 532, and comes from the part
            // of the strip to the right of the 60 wide track.
            EXPECT_EQ(draws[2].args, (std::vector<int64_t>{532, 188, 60, 48, c.fill, 12, 31, 1}));
        }
    }
    ImageButton button;
    button.x = 500;
    button.y = 36;
    button.width = 100;
    button.height = 50;
    for (int32_t highlighted : {0, 1}) {
        recorder().clear();
        button.highlighted = highlighted;
        button.Draw();
        EXPECT_EQ(recorder().named("klDrawBitmap").at(0).args,
                  (std::vector<int64_t>{500, 36, highlighted ? 100 : 0, 0, 100, 50, 31, 1}));
    }
}

TEST_F(MenuTest, QuitItemEndsTheMainLoop) {
    // Loaded directly and not through run, which would add an F12 and end the loop by itself. Two
    // Ups lead from item 0 over 6 to 5.
    kplat::loadInputScriptText("frame 5 key UP\nframe 6 key UP\nframe 8 key RETURN\n");
    // A stop for the case that quitting fails; the check on the frame count tells the two endings
    // apart.
    recorder().frameLimit = 500;
    EXPECT_EQ(playGame(DisplayOptions{}), 0);
    kplat::clearInputScript();
    EXPECT_EQ(gMainMenu.selected, 5);
    int frames = recorder().count("klShowBuffer");
    EXPECT_LT(frames, 100) << "the loop ended on the quit request, not on the frame limit";
}

}  // namespace
}  // namespace bulwark
