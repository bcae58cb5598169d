// kmdec as a program: a stream to a WAVE file, channel selections, failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs the built kmdec binary through the shell and checks its exit code, its standard error and
// the WAVE file it leaves. Both tests start the program through run and take file names from
// local, which builds them from the running test's name. One test walks the channel selections
// over a single stream and reads the header fields back; the other walks the failures, which must
// end in 1 or 2.
const std::string kTool = std::string(BULWARK_ENGINE_DIR) + "/kmdec";
const std::string kData = std::string(BULWARK_TESTDATA) + "/mp3/";

// Files of their own per test: ctest runs the cases in parallel.
std::string local(const char* suffix) {
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix;
}

// The exit code is unpacked from the wait status that system returns; a status that is no normal
// exit becomes -1, which matches none of the expected codes.
int run(const std::string& args, std::string* err = nullptr) {
    const std::string errors = local("_err.txt");
    const std::string command = kTool + " " + args + " 2>" + errors;
    const int status = std::system(command.c_str());
    if (err) {
        std::ifstream in(errors);
        *err = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<unsigned char> read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The top byte is cast before its shift because it would otherwise promote to int, where 128 or
// more shifted by 24 does not fit.
uint32_t u32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

TEST(Kmdec, DecodesToWaveWithTheChosenChannels) {
    struct Case {
        const char* selection;
        int channels;
    } const cases[] = {{"", 2}, {"--channels left", 1}, {"--channels right", 1}, {"--channels downmix", 1}};
    for (const Case& c : cases) {
        ASSERT_EQ(run(std::string(c.selection) + " " + kData + "iso11172-4/sin1k0db.bit " + local(".wav")), 0)
            << c.selection;
        const std::vector<unsigned char> wav = read(local(".wav"));
        // An ASSERT, since the reads below go up to byte 43 and would run past a shorter file.
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(wav[22], c.channels);
        EXPECT_EQ(u32(wav, 24), 44100u);
        // 315 decodable frames of 1152 samples.
        EXPECT_EQ(u32(wav, 40), 315u * 1152 * 2 * uint32_t(c.channels));
        // For two channels the data is 315 * 1152 * 4 = 1451520 bytes, so the file must have
        // 1451564.
        EXPECT_EQ(wav.size(), 44 + u32(wav, 40));
    }
    std::remove(local(".wav").c_str());
}

TEST(Kmdec, FailsWithOneClearLine) {
    std::string err;
    EXPECT_EQ(run("/nonexistent.km " + local(".wav"), &err), 1);
    EXPECT_NE(err.find("cannot open"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(run(kData + "iso11172-4/he_free.bit " + local(".wav"), &err), 1);
    EXPECT_NE(err.find("no MPEG-1/2 Layer III frame"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(run(kData + "iso11172-4/compl.bit /nonexistent/dir/out.wav", &err), 1);
    EXPECT_NE(err.find("cannot create"), std::string::npos);
    // Wrong command lines are turned away before a file is opened, so a and b need not exist.
    EXPECT_EQ(run("--channels sideways a b", &err), 2);
    EXPECT_EQ(run("only-one-argument", &err), 2);
}
