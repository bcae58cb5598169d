// The library as a whole: its exports, version, values, directories, the
// path rule and the device's set-up and release with their log lines.
#include <cstring>
#include <filesystem>

#include "kaudio_fixture.h"
#include "kplat/testing.h"

namespace {

// Lists the dynamic symbols with nm and compares them with the binding. The count of 42 and the 42
// functions bound by name together leave no room for a further export. Should nm not run, the list
// is empty and the count fails.
TEST_F(KaudioTest, ExportsExactlyItsFortyTwoFunctions) {
    std::string command = "nm -D --defined-only '" BULWARK_ENGINE_DIR "/kaudio.so'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        // nm prints address, type and name, so the name is what follows the last space, less the
        // line end that fgets keeps.
        std::string name = text.substr(text.find_last_of(' ') + 1);
        name.erase(name.find_last_not_of("\r\n") + 1);
        names.push_back(name);
    }
    pclose(pipe);
    EXPECT_EQ(names.size(), 42u);
    for (const std::string& name : names) EXPECT_EQ(name.rfind("ka", 0), 0u) << name;
    EXPECT_EQ(ka.bound, 42);
}

TEST_F(KaudioTest, VersionAndValues) {
    EXPECT_EQ(ka.kaGetVersion(nullptr), 0x4B410201u);
    KaVersionInfo info;
    // Filled with a non-zero byte beforehand, so that the length check on credit shows that the
    // library itself wrote a terminator inside the field.
    std::memset(&info, 0x55, sizeof info);
    EXPECT_EQ(ka.kaGetVersion(&info), 0x4B410201u);
    EXPECT_EQ(info.versionCode, 0x4B410201u);
    EXPECT_EQ(info.platformCode, 0x44580900u);
    EXPECT_STREQ(info.banner, "Kestrel 3D Audio Library v1.1 (DX7)");
    EXPECT_GT(std::strlen(info.credit), 0u);
    EXPECT_LT(std::strlen(info.credit), sizeof info.credit);

    // Value 0 is the device as a number: zero before init and after release, non-zero between.
    // Value 1 stays 0 even with a device.
    EXPECT_EQ(ka.kaGetValue(0), 0u);
    EXPECT_EQ(ka.kaGetValue(1), 0u);
    init();
    EXPECT_NE(ka.kaGetValue(0), 0u);
    EXPECT_EQ(ka.kaGetValue(1), 0u);
    ka.kaRelease();
    EXPECT_EQ(ka.kaGetValue(0), 0u);
    ka.kaRelease();  // twice is harmless
}

// The last call puts the limit at 16 because the library stays loaded for the whole process, and
// the manager tests count on sixteen sounds.
TEST_F(KaudioTest, SoundManagerLimitRefusesZero) {
    EXPECT_EQ(ka.kaSetSoundManagerLimit(0), 0);
    EXPECT_EQ(ka.kaSetSoundManagerLimit(5), 1);
    EXPECT_EQ(ka.kaSetSoundManagerLimit(0), 0);
    EXPECT_EQ(ka.kaSetSoundManagerLimit(16), 1);
}

// constantBuffer still writes its WAVE file here; it is the library that returns 0 without a
// device. The handle 1234 names nothing and has to be turned down, with or without the managed
// flag.
TEST_F(KaudioTest, NothingIsCreatedBeforeInitAndNothingLogged) {
    ka.clearLog();
    KaBufferHandle b = constantBuffer(100);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(ka.kaCreateSound(1234, KA_SOUND_VOLUME), 0u);
    EXPECT_EQ(ka.kaCreateSound(1234, KA_SOUND_MANAGED), 0u);
    EXPECT_EQ(ka.kaCreateStream(0, "\\Music\\none.km"), 0);
    EXPECT_TRUE(ka.logLines().empty());
}

// One run of kaInitAudio: the flags passed, the step made to fail, and the return value, log lines
// and device state expected afterwards.
struct InitCase {
    const char* name;
    uint32_t flags;
    uint32_t failures;
    int32_t result;
    std::vector<std::string> lines;  // after the three opening lines
    // Whether ka3DApplyChanges succeeds afterwards, which takes a listener.
    bool listener;
    // Output rate of the device; not looked at when no device was made.
    uint32_t rate;
};

// googletest finds this overload through the namespace of InitCase and prints the name instead of
// the raw bytes of the struct.
void PrintTo(const InitCase& c, std::ostream* os) { *os << c.name; }

class KaudioInitTest : public KaudioTest, public ::testing::WithParamInterface<InitCase> {};

// The failure has to be set before kaInitAudio runs. The log must match line by line, so a step
// that is missing, added or out of order fails the case. The three opening lines are expected even
// when the device cannot be created.
TEST_P(KaudioInitTest, LogsEveryStep) {
    const InitCase& c = GetParam();
    ka.clearLog();
    kplat::soundSetFailures(c.failures);
    EXPECT_EQ(ka.kaInitAudio(c.flags, nullptr), c.result);
    std::vector<std::string> expected = {"Initialize Audio Library...", "Kestrel 3D Audio Library v1.1 (DX7)",
                                         "Audio Effects : Disabled"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(ka.logLines(), expected);
    // A later step may fail and make init return 0, yet the device stays; only a failed creation
    // leaves none.
    EXPECT_EQ(ka.kaGetValue(0) != 0, c.failures != kplat::SOUND_FAIL_CREATE_DEVICE);
    EXPECT_EQ(ka.ka3DApplyChanges(), c.listener ? 1 : 0);
    if (ka.kaGetValue(0)) {
        EXPECT_EQ(kplat::soundDeviceRate(device()), c.rate);
        // The device works even after a failed set-up step.
        kplat::soundSetFailures(kplat::SOUND_FAIL_NONE);
        EXPECT_NE(constantBuffer(10), 0u);
    }
}

// The text is wrapped twice and opens a quote, which the message in each case closes.
const std::string E = "ERROR : 'ERROR : ";
// Failures of the device, the priority level or the primary buffer end the set-up with 0. Failures
// of the listener or the format are logged, but init still returns 1. In "nolistener" the format
// step follows as usual and 3D calls fail; in "noformat" the device stays at 44100 although the
// low rate was asked for.
INSTANTIATE_TEST_SUITE_P(
    Steps, KaudioInitTest,
    ::testing::Values(
        InitCase{"plain", 0, 0, 1, {"Set Audio Format...OK"}, false, 44100},
        InitCase{"lowrate", KA_INIT_LOWRATE | 4, 0, 1, {"Set Audio Format...OK"}, false, 22050},
        InitCase{"with3d", KA_INIT_3D, 0, 1, {"Create 3D Listener...OK", "Set Audio Format...OK"}, true, 44100},
        InitCase{"nodevice", 0, kplat::SOUND_FAIL_CREATE_DEVICE, 0, {E + "Can't create DirectSound object'"}, false, 0},
        InitCase{"nolevel",
                 0,
                 kplat::SOUND_FAIL_COOPERATIVE_LEVEL,
                 0,
                 {E + "Can't set DirectSound priority level'"},
                 false,
                 44100},
        InitCase{"noprimary",
                 KA_INIT_3D,
                 kplat::SOUND_FAIL_PRIMARY_BUFFER,
                 0,
                 {E + "Can't create primary sound buffer'"},
                 false,
                 44100},
        InitCase{"nolistener",
                 KA_INIT_3D,
                 kplat::SOUND_FAIL_LISTENER,
                 1,
                 {E + "Can't create DirectSound3DListerner object'", "Set Audio Format...OK"},
                 false,
                 44100},
        InitCase{"noformat",
                 KA_INIT_LOWRATE,
                 kplat::SOUND_FAIL_SET_FORMAT,
                 1,
                 {E + "Can't set primary sound buffer format'"},
                 false,
                 44100}),
    [](const ::testing::TestParamInfo<InitCase>& info) { return std::string(info.param.name); });

// A handle from the first device must be unknown after the second init, not merely silent. The 3D
// flag of the second call takes effect, as the successful ka3DApplyChanges shows.
TEST_F(KaudioTest, SecondInitReleasesTheFirstDevice) {
    init();
    KaBufferHandle buffer = constantBuffer(100);
    ASSERT_NE(buffer, 0u);
    uintptr_t first = ka.kaGetValue(0);
    init(KA_INIT_3D);
    EXPECT_NE(ka.kaGetValue(0), 0u);
    EXPECT_EQ(ka.kaGetSoundBufferStatus(buffer, nullptr), 0);  // it went with the first device
    EXPECT_EQ(ka.ka3DApplyChanges(), 1);
    (void)first;
}

TEST_F(KaudioTest, PathRuleReadsBackslashNamesFromTheDataFolder) {
    init();
    ka.clearLog();
    // The data folder is the program's folder followed by Data; any case will do.
    std::string folder = kplat::programFolder() + "/Data/Sound";
    std::filesystem::create_directories(folder);
    // The process id keeps test processes apart, since the data folder is shared, unlike the
    // folder of the library copy.
    std::string name = "Path_" + std::to_string(getpid()) + ".wav";
    std::ofstream(folder + "/" + name, std::ios::binary)
        << waveFile(1, 1, 22050, 16, samples16(std::vector<int16_t>(2205, 7)));
    std::string lower = name;
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    KaBufferHandle b = ka.kaCreateSoundBuffer(("\\sound\\" + lower).c_str(), 0);
    EXPECT_NE(b, 0u);
    std::vector<std::string> lines = ka.logLines();
    ASSERT_EQ(lines.size(), 1u);
    std::string path = kplat::programFolder() + "/Data/sound/" + lower;
    // The log shows the path as asked for, not as spelled on disk. Its figures are cut to whole
    // thousands: 22050 * 16 = 352800 gives 352 kbps, and 22050 Hz gives 22 kHz.
    EXPECT_EQ(lines[0], "CreateSoundBuffer : " + path + " : 352 kbps : 22 kHz : mono");
    // Without the backslash the name is used as it stands (here: relative to
    // the current folder, where it does not exist).
    EXPECT_EQ(ka.kaCreateSoundBuffer(("sound\\" + lower).c_str(), 0), 0u);
    std::remove((folder + "/" + name).c_str());
}

// The device is there but was set up without KA_INIT_3D, so there is no listener to act on.
// Setting the default orientation and applying changes succeed once the flag is given, so the 0
// comes from the missing flag.
TEST_F(KaudioTest, ListenerFunctionsNeedTheThreeDFlag) {
    init();
    float v[3] = {1, 2, 3};
    KaListener3DParams params{};
    EXPECT_EQ(ka.ka3DSetPosition(v, v, 1), 0);
    EXPECT_EQ(ka.ka3DSetOrientation(nullptr, nullptr, 1), 0);
    EXPECT_EQ(ka.ka3DSetAllParams(&params, 1), 0);
    EXPECT_EQ(ka.ka3DGetAllParams(&params), 0);
    EXPECT_EQ(ka.ka3DSetDopplerFactor(1, 1), 0);
    EXPECT_EQ(ka.ka3DSetRolloffFactor(1, 1), 0);
    EXPECT_EQ(ka.ka3DSetDistanceFactor(1, 1), 0);
    EXPECT_EQ(ka.ka3DApplyChanges(), 0);
}

}  // namespace
