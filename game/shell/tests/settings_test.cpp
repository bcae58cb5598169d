// config.ini, the start-up dialog answered through kplat's dialog switch, and the
// start-up steps that apply the settings, against the recording doubles.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "campaign.h"
#include "game_settings.h"
#include "ini_file.h"
#include "kplat/dialog.h"
#include "kplat/input_script.h"
#include "kplat/testing.h"
#include "recording_doubles.h"
#include "shell_globals.h"
#include "startup.h"
#include "startup_dialog.h"

namespace bulwark {
namespace {

using test::recorder;

// Works on Engine/config.ini below the fixture's project folder. The tests write that file first,
// let the code under test read or change it through gConfig, and then compare the whole text, so
// key order and spelling count as well as values.
class SettingsTest : public test::ShellFixture {
protected:
    void writeConfig(const std::string& text) { writeFile("Engine/config.ini", text); }
    std::string config() const { return readFile("Engine/config.ini"); }
    // Runs the real dialog with a scripted answer. The answers are restarted after the variable is
    // set, so each call begins at the start of its own script, and the variable is removed
    // afterwards so that a later dialog does not inherit it. The caller's options are passed by
    // reference and carry the ticked boxes back.
    int32_t answerDialog(const char* answer, DisplayOptions& options) {
        setenv("KPLAT_DIALOG_ANSWER", answer, 1);
        kplat::restartDialogAnswers();
        const int32_t result = runStartupDialog(gConfig, options);
        unsetenv("KPLAT_DIALOG_ANSWER");
        return result;
    }
};

// The rule is blanks, one optional sign, then digits up to the first other character: "  42abc"
// gives 42. The sign must touch its digits, so "- 5" gives 0, as does text without digits. Values
// beyond 32 bits stop at INT_MAX or INT_MIN instead of wrapping.
TEST(IniRules, IntegersTakeBlanksSignAndLeadingDigits) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"42", 42},
                 {"  42abc", 42},
                 {"-7", -7},
                 {"+3", 3},
                 {"abc", 0},
                 {"", 0},
                 {"- 5", 0},
                 {"99999999999", INT_MAX},
                 {"-99999999999", INT_MIN},
                 {"\t-50", -50}};
    for (const auto& c : cases) EXPECT_EQ(parseIniInteger(c.text), c.value) << '"' << c.text << '"';
}

// The mapping is linear, 0.8 + 0.2 * volume / 100, so 5 gives 0.8 + 0.01 = 0.81. Volume 0 is still
// audible at 0.8; silence has to be arranged by the start-up steps, as the StartupTest cases on
// volume zero check.
TEST(IniRules, VolumeGainMapsZeroToHundredOntoPointEightToOne) {
    EXPECT_FLOAT_EQ(volumeGain(0), 0.8f);
    EXPECT_FLOAT_EQ(volumeGain(50), 0.9f);
    EXPECT_FLOAT_EQ(volumeGain(5), 0.81f);
    EXPECT_FLOAT_EQ(volumeGain(100), 1.0f);
}

// Three cases are kept apart: a missing key and the value def_template both give the caller's
// default, while a key that is present with any other text, even an empty one, is decided by that
// text.
TEST_F(SettingsTest, BooleansAreTrueOnlyForTrueInAnyCaseAndTheSentinelIsAbsent) {
    writeConfig(
        "[Display]\nA=True\nB=TRUE\nC=true\nD=no\nE=0\nF=yes\nG=\nH=def_template\n"
        "[Audio]\nI=def_template\nJ=12x\n");
    EXPECT_TRUE(gConfig.ReadBool("Display", "A", false));
    EXPECT_TRUE(gConfig.ReadBool("Display", "B", false));
    // Section and key names match in any case too: "display" and "c" find [Display] C.
    EXPECT_TRUE(gConfig.ReadBool("display", "c", false));
    // The default passed is true, so a false here can only come from the stored text.
    for (const char* key : {"D", "E", "F", "G"}) EXPECT_FALSE(gConfig.ReadBool("Display", key, true)) << key;
    EXPECT_TRUE(gConfig.ReadBool("Display", "H", true));
    EXPECT_FALSE(gConfig.ReadBool("Display", "H", false));
    EXPECT_TRUE(gConfig.ReadBool("Display", "Missing", true));
    EXPECT_EQ(gConfig.ReadInt("Audio", "I", 80), 80);
    EXPECT_EQ(gConfig.ReadInt("Audio", "J", 80), 12);
    EXPECT_EQ(gConfig.ReadInt("Audio", "Missing", 50), 50);
}

// An IniFile that was never given a path must stay usable: a failed ReadString leaves the caller's
// buffer as it was, ReadInt returns its default, and a write reports 0.
TEST_F(SettingsTest, WithoutAPathReadsGiveDefaultsAndWritesAreSkipped) {
    IniFile none;
    char buffer[16] = "unchanged";
    EXPECT_FALSE(none.ReadString("Display", "Use32Bit", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(none.ReadInt("Audio", "SoundVol", 80), 80);
    EXPECT_EQ(none.WriteString("Audio", "SoundVol", "5"), 0);
    // A path that does not fit counts as no file at all.
    const std::string longPath = (project / std::string(300, 'x')).string();
    EXPECT_FALSE(none.SetPath(longPath.c_str()));
    EXPECT_EQ(none.path[0], '\0');
}

// The path is dropped first, so the one checked at the end was set by locateSettingsFile. It is
// the project folder followed by backslash separators, although the file itself is found through
// the native path.
TEST_F(SettingsTest, MissingConfigIsCreatedEmptyInTheEngineFolder) {
    gConfig.Release();
    locateSettingsFile();
    EXPECT_TRUE(std::filesystem::exists(project / "Engine" / "config.ini"));
    EXPECT_EQ(std::filesystem::file_size(project / "Engine" / "config.ini"), 0u);
    EXPECT_EQ(std::string(gConfig.path), project.string() + "\\Engine\\config.ini");
}

TEST_F(SettingsTest, AReadOnlyOrLinkedConfigIsRespectedAndLeftoversOfKilledSavesGo) {
    // Saves write their temporary files beside the link's target: one of a
    // process that has ended (a killed save) goes, one of a running process
    // (pid 1) stays.
    writeFile("Settings/.config.ini.tmp1_0", "[Audio]\n");
    // A pid of 999999999 lies above the largest that Linux hands out, so no running process can
    // own this file.
    writeFile("Settings/.config.ini.tmp999999999_4", "[Audio]\n");
    writeFile("Settings/config.ini", "[Audio]\nSoundVol=80\n");
    // The game opens the Engine path while the file and its leftovers lie in Settings, so the
    // clean-up must follow the link to find them.
    std::filesystem::create_symlink(project / "Settings" / "config.ini", project / "Engine" / "config.ini");
    locateSettingsFile();
    EXPECT_FALSE(std::filesystem::exists(project / "Settings" / ".config.ini.tmp999999999_4"));
    EXPECT_TRUE(std::filesystem::exists(project / "Settings" / ".config.ini.tmp1_0"));

    EXPECT_EQ(gConfig.WriteInt("Audio", "SoundVol", 30), 1);
    // A save that renamed its temporary file over the link itself would leave a regular file here
    // and cut off the target.
    EXPECT_TRUE(std::filesystem::is_symlink(project / "Engine" / "config.ini"));
    EXPECT_EQ(readFile("Settings/config.ini"), "[Audio]\nSoundVol=30\n") << "written through to the link's target";

    // With only the owner's read permission left, the write must return 0, keep the value 30 of
    // the previous save and log the reason.
    std::filesystem::permissions(project / "Settings" / "config.ini", std::filesystem::perms::owner_read);
    EXPECT_EQ(gConfig.WriteInt("Audio", "SoundVol", 5), 0);
    EXPECT_EQ(readFile("Settings/config.ini"), "[Audio]\nSoundVol=30\n");
    const auto logs = recorder().named("klWriteLog");
    // Exactly one line is expected: the successful save before logs nothing, and the refused one
    // logs once.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].text, "Not saved: config.ini is read-only");
}

// Covers two failures: the Engine folder is gone, so the file cannot be created, and then the
// project folder is unknown. Both must end in an empty path, the state in which reads give
// defaults and writes are skipped.
TEST_F(SettingsTest, ConfigThatCannotBeCreatedOrFoundLeavesThePathEmpty) {
    std::filesystem::remove_all(project / "Engine");
    locateSettingsFile();
    EXPECT_EQ(gConfig.path[0], '\0');
    recorder().projectDir.clear();
    locateSettingsFile();
    EXPECT_EQ(gConfig.path[0], '\0');
}

// With no file to start from, Play stores all five display keys, including those the player left
// alone. They appear in the order the dialog writes them, with Use32Bit first.
TEST_F(SettingsTest, PlayOnAFreshConfigWritesTheDefaultsTheDialogShowed) {
    DisplayOptions options = readDisplayOptions(gConfig);
    EXPECT_EQ(answerDialog("press:1", options), STARTUP_PLAY);
    EXPECT_EQ(config(),
              "[Display]\nUse32Bit=True\nFullscreen=True\nEnableVSync=False\nDisableHardware=False\n"
              "EnableOpenGL=False\n");
}

// Fullscreen is already in the file, so its line is rewritten in place and stays first, while the
// four other keys are appended. The script does not touch the window choice: the False comes from
// the "no" read earlier, now stored in the normal spelling.
TEST_F(SettingsTest, PlayWritesTheTickedBoxesWithWindowedAsFullscreenFalse) {
    writeConfig("[Display]\nFullscreen=no\n");
    DisplayOptions options = readDisplayOptions(gConfig);
    EXPECT_FALSE(options.fullscreen);
    EXPECT_EQ(answerDialog("check:1000=0,1002=1,1003=1,1004=1;press:1", options), STARTUP_PLAY);
    EXPECT_EQ(config(),
              "[Display]\nFullscreen=False\nUse32Bit=False\nEnableVSync=True\nDisableHardware=True\n"
              "EnableOpenGL=True\n");
    EXPECT_TRUE(options.openGl);
    EXPECT_FALSE(options.fullscreen);
}

// The Exit button and the Escape key must give the same result. No config.ini exists beforehand,
// so its absence afterwards also shows that reading the options did not create one.
TEST_F(SettingsTest, ExitAndCancelWriteNothing) {
    for (const char* answer : {"press:2", "keys:ESCAPE"}) {
        DisplayOptions options = readDisplayOptions(gConfig);
        EXPECT_EQ(answerDialog(answer, options), STARTUP_EXIT) << answer;
        EXPECT_FALSE(std::filesystem::exists(project / "Engine" / "config.ini")) << answer;
    }
}

// ---- the start-up steps after the dialog ----

class StartupTest : public SettingsTest {
protected:
    // Plays one whole run, from start-up to shutdown. The display options are read from config.ini
    // here, so a test must write its settings before calling this. Scripts end with F12, after
    // which playGame is expected to return 0; the script is then cleared for the next run.
    void play(const char* script = "frame 3 key F12\n") {
        kplat::loadInputScriptText(script);
        const DisplayOptions options = readDisplayOptions(gConfig);
        EXPECT_EQ(playGame(options), 0);
        kplat::clearInputScript();
    }
};

// A volume of 0 must give gain 0, not the 0.8 of volumeGain(0); 50 and 100 follow the normal
// mapping.
TEST_F(StartupTest, SoundVolumeSetsTheGlobalGainWithZeroSilent) {
    const struct {
        const char* value;
        float gain;
    } cases[] = {{"0", 0.0f}, {"50", 0.9f}, {"100", 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Each round expects exactly one volume call, so the recording has to start afresh before
        // every run.
        rebind();
        writeConfig(std::string("[Audio]\nSoundVol=") + c.value + "\n");
        play();
        const auto volumes = recorder().named("kaSetGlobalVolume");
        ASSERT_EQ(volumes.size(), 1u);
        EXPECT_FLOAT_EQ(volumes[0].gain, c.gain);
    }
}

TEST_F(StartupTest, ADisplayThatCannotOpenIsShownInABoxAndEndsWithCodeOne) {
    std::vector<kplat::MessageBoxCall> boxes;
    kplat::setMessageBoxHook([&](const kplat::MessageBoxCall& call) {
        boxes.push_back(call);
        return 1;
    });
    // Makes the doubles refuse to open a display. playGame is called directly because play()
    // expects a result of 0.
    recorder().displayOpens = 0;
    DisplayOptions options;
    options.fullscreen = false;
    EXPECT_EQ(playGame(options), 1);
    // The hook holds a reference to the local boxes, so it is removed before the first ASSERT,
    // which could leave the test early.
    kplat::setMessageBoxHook({});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error...");
    EXPECT_EQ(boxes[0].text, "Can't open the display (800 x 600, window).");
    EXPECT_EQ(boxes[0].icon, kplat::MessageBoxIcon::Error);
    EXPECT_EQ(recorder().count("klBeginMainLoop"), 0);
}

// Unlike the sound volume, a music volume of 0 still sets gain 0.8, the result of volumeGain(0);
// the silence comes from never starting the stream.
TEST_F(StartupTest, MusicVolumeZeroPreparesTheTitleMusicWithoutPlayingIt) {
    writeConfig("[Audio]\nMusicVol=0\n");
    play();
    const auto created = recorder().named("kaCreateStream");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].text, "\\Music\\main_theme.km");
    EXPECT_EQ(recorder().count("kaExecuteStream"), 0);
    ASSERT_EQ(recorder().count("kaSetStreamVolume"), 1);
    EXPECT_FLOAT_EQ(recorder().named("kaSetStreamVolume")[0].gain, 0.8f);
}

// No config.ini is written, so every value checked here is a default: fullscreen at 800 x 600,
// gamma 0 and the title music started.
TEST_F(StartupTest, DefaultsOpenFullscreenIn32BitsAndLoopTheTitleMusic) {
    play();
    const auto fullscreen = recorder().named("klInitFullscreenMode");
    ASSERT_EQ(fullscreen.size(), 1u);
    EXPECT_EQ(fullscreen[0].args, (std::vector<int64_t>{800, 600, 1}));
    EXPECT_EQ(recorder().named("klSetWindowCaption").at(0).text, "Bulwark");
    EXPECT_EQ(recorder().named("kaInitAudio").at(0).args.at(0), KA_INIT_LOWRATE);
    EXPECT_EQ(recorder().named("kaExecuteStream").at(0).args, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(recorder().named("klSetGamma").at(0).args, (std::vector<int64_t>{0, 0, 0}));
    const auto logs = recorder().named("klWriteLog");
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs[0].text, "Load game resources...");
    // The click sound comes from the first sound buffer, the button.
    EXPECT_EQ(recorder().named("kaCreateSoundBuffer").at(0).text, "\\Sound\\button.km");
    EXPECT_EQ(recorder().named("kaCreateSound").at(0).args,
              (std::vector<int64_t>{static_cast<int64_t>(gCatalogue.button), KA_SOUND_VOLUME}));
    EXPECT_EQ(gShell.state, ShellState::Menu);
}

// Only "true" in any case counts as fullscreen, so even "yes" opens a window. Gamma level -20
// reaches the library as three equal offsets of -6.
TEST_F(StartupTest, FullscreenOtherThanTrueGivesAWindowAndGammaIsApplied) {
    for (const char* value : {"no", "0", "yes", "False"}) {
        SCOPED_TRACE(value);
        rebind();
        writeConfig(std::string("[Display]\nFullscreen=") + value + "\nGammaLevel=-20\n");
        play();
        EXPECT_EQ(recorder().count("klInitFullscreenMode"), 0);
        const auto window = recorder().named("klInitWindowMode");
        ASSERT_EQ(window.size(), 1u);
        EXPECT_EQ(window[0].args, (std::vector<int64_t>{10, 10, 800, 600, 0}));
        EXPECT_EQ(recorder().named("klSetGamma").at(0).args, (std::vector<int64_t>{-6, -6, -6}));  // gammaOffset(-20)
    }
}

TEST_F(StartupTest, LogoIsDrawnCentredOnceAndReleasedBeforeLoading) {
    // Odd sizes show the rounding: half of 361 is 180 and half of 211 is 105, so on the 800 x 600
    // screen the logo's corner is at (220, 195).
    recorder().pictures["res:LOGO_ARVEN"] = {361, 211};
    play();
    const void* logo = test::pictureHandle("res:LOGO_ARVEN");
    ASSERT_NE(logo, nullptr);
    int draws = 0;
    for (const auto& c : recorder().calls) {
        if (c.name == "klDrawBitmap" && c.handle == logo) {
            ++draws;
            EXPECT_EQ(c.args, (std::vector<int64_t>{400 - 180, 300 - 105, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL,
                                                    KL_ALPHA_OPAQUE, 0}));
        }
    }
    EXPECT_EQ(draws, 1);
    // The logo must be the first bitmap released in the run.
    EXPECT_EQ(recorder().named("klReleaseBitmap").at(0).handle, logo);
}

TEST_F(StartupTest, ShutdownReleasesGraphicsBeforeAudio) {
    play();
    // Each variable ends up with the position of the last call of its name. The expected order is
    // sounds, then the graphics library, then the audio library.
    int graphics = -1, audio = -1, sounds = -1;
    for (int i = 0; i < static_cast<int>(recorder().calls.size()); ++i) {
        const std::string& name = recorder().calls[i].name;
        if (name == "klRelease") graphics = i;
        if (name == "kaRelease") audio = i;
        if (name == "kaReleaseAllSounds") sounds = i;
    }
    EXPECT_LT(sounds, graphics);
    EXPECT_LT(graphics, audio);
    EXPECT_EQ(gGraphics.module, nullptr);
    EXPECT_FALSE(gAudio.available());
}

class SilentStartupTest : public StartupTest {
protected:
    // Set in the constructor because gtest runs it before SetUp.
    SilentStartupTest() { withAudio = false; }
};

TEST_F(SilentStartupTest, WithoutAudioNoSoundIsLoadedAndTheMenuStillWorks) {
    // DOWN moves to the gamma slider, RIGHT raises it from 0 to 5, and F12 ends the run. Sound
    // handles stay 0 throughout, and the new level must still reach config.ini.
    play("frame 3 key DOWN\nframe 4 key RIGHT\nframe 6 key F12\n");
    EXPECT_EQ(gCatalogue.button, 0u);
    EXPECT_EQ(gCatalogue.item, 0u);
    EXPECT_EQ(gClickSound, 0u);
    EXPECT_EQ(gSettings.gammaLevel, 5) << "the gamma slider moved one step right";
    EXPECT_NE(config().find("GammaLevel=5"), std::string::npos);
}

}  // namespace
}  // namespace bulwark
