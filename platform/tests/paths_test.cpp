/*
 * Checks path handling for names written with either separator and in any case, against a small
 * folder tree built for each test. The text functions only split and convert strings, while
 * resolvePath consults the disk and returns the spelling found there. Opening, querying, reading
 * and replacing files all go through that resolution. Unusable input is reported by an empty
 * string, null or false. Replacement is all or nothing: a failed write leaves the old file and no
 * leftovers beside it.
 */
#include "kplat/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "temp_folder.h"

namespace {

TEST(PathText, SeparatorsOfBothKinds) {
    // Only native converts backslashes. The directory is what precedes the last separator of
    // either kind, with its own separators untouched: a\b/c.txt splits into a\b and c.txt. A file
    // directly under the root gives an empty directory, as does a path without separators.
    struct Case {
        const char* path;
        const char* native;
        const char* directory;
        const char* name;
    } cases[] = {
        {"a\\b/c.txt", "a/b/c.txt", "a\\b", "c.txt"},
        {"\\Music\\main_theme.km", "/Music/main_theme.km", "\\Music", "main_theme.km"},
        {"c.txt", "c.txt", "", "c.txt"},
        {"\\c.txt", "/c.txt", "", "c.txt"},
        {"dir/", "dir/", "dir", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kplat::nativePath(c.path), c.native) << c.path;
        EXPECT_EQ(kplat::directoryOf(c.path), c.directory) << c.path;
        EXPECT_EQ(kplat::fileNameOf(c.path), c.name) << c.path;
    }
}

class PathsTest : public ::testing::Test {
protected:
    // The names mix upper and lower case so that a wrong spelling really misses on a
    // case-sensitive file system. music2 lies beside Music to show that whole names are compared,
    // not beginnings.
    void SetUp() override {
        dir.write("Data/Music/Main_Theme.km", "music");
        dir.write("Data/music2/x", "");
        dir.write("Data/Sound/a.wav", "wave");
    }
    TempFolder dir;
};

TEST_F(PathsTest, ResolvesEachComponentIgnoringCase) {
    // Repeated separators shrink to one, while dot components and a trailing slash are kept. Below
    // Missing the given spelling stays, so SOUND is not changed to Sound.
    struct Case {
        std::string given;
        std::string resolved;
    } cases[] = {
        {dir / "Data/Music/Main_Theme.km", dir / "Data/Music/Main_Theme.km"},
        {dir / "data\\music\\MAIN_THEME.KM", dir / "Data/Music/Main_Theme.km"},
        {dir / "DATA\\SOUND", dir / "Data/Sound"},
        // a file about to be created: its folders are found, its name is kept
        {dir / "data/music/New.txt", dir / "Data/Music/New.txt"},
        // nothing below a missing folder is looked up
        {dir / "data/Missing/SOUND/a.wav", dir / "Data/Missing/SOUND/a.wav"},
        {dir / "data//music\\\\main_theme.km", dir / "Data/Music/Main_Theme.km"},
        {dir / "data/./music/../SOUND/A.WAV", dir / "Data/./Music/../Sound/a.wav"},
        {dir / "DATA/", dir / "Data/"},
    };
    for (const Case& c : cases) EXPECT_EQ(kplat::resolvePath(c.given), c.resolved) << c.given;
}

// aB is returned for itself although AB sorts before it. Ab has no exact match, and of AB, aB and
// ab the first in byte order is AB, since 'A' is 0x41 and 'a' is 0x61. The choice must not depend
// on the order in which the folder is listed.
TEST_F(PathsTest, ExactCaseWinsThenFirstInByteOrder) {
    dir.write("Twin/ab", "lower");
    dir.write("Twin/AB", "upper");
    dir.write("Twin/aB", "mixed");
    EXPECT_EQ(kplat::resolvePath(dir / "Twin/aB"), dir / "Twin/aB");
    EXPECT_EQ(kplat::resolvePath(dir / "Twin/Ab"), dir / "Twin/AB");
}

TEST_F(PathsTest, RelativePathsResolveAgainstCurrentFolder) {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // A relative path stays relative; only its spelling changes.
    std::string resolved = kplat::resolvePath("data\\SOUND\\A.wav");
    std::filesystem::current_path(previous);
    EXPECT_EQ(resolved, "Data/Sound/a.wav");
}

TEST_F(PathsTest, RefusesUnusablePaths) {
    std::string longPath(kplat::MAX_PATH_LENGTH + 1, 'a');
    EXPECT_EQ(kplat::resolvePath(longPath), "");
    // The length 6 keeps the zero byte and the x after it. C file calls would stop at the zero and
    // see just Data, so such a path is refused.
    EXPECT_EQ(kplat::resolvePath(std::string("Data\0x", 6)), "");
    EXPECT_EQ(kplat::resolvePath(""), "");
    EXPECT_EQ(kplat::openFile(longPath, "rb"), nullptr);
    EXPECT_FALSE(kplat::fileExists(longPath));
    EXPECT_FALSE(kplat::replaceFileAtomically(longPath, "x", 1));
    // No such file exists, so the name comes back unchanged and only the length check is tested:
    // exactly the limit passes, one more fails.
    std::string longest(kplat::MAX_PATH_LENGTH, 'a');
    EXPECT_EQ(kplat::resolvePath(longest), longest) << "the limit itself is accepted";
}

TEST_F(PathsTest, OpenAndQueryThroughResolution) {
    std::FILE* file = kplat::openFile(dir / "DATA\\music\\main_theme.KM", "rb");
    ASSERT_NE(file, nullptr);
    // Eight zeroed bytes hold the five that are read and still end in a zero, as the string
    // comparison below needs.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 5u);
    std::fclose(file);
    EXPECT_STREQ(text, "music");

    EXPECT_TRUE(kplat::fileExists(dir / "data/sound/A.WAV"));
    // The two queries exclude each other: a folder is not a file, and a file is not a folder.
    EXPECT_FALSE(kplat::fileExists(dir / "data/sound"));
    EXPECT_FALSE(kplat::fileExists(dir / "data/sound/b.wav"));
    EXPECT_TRUE(kplat::directoryExists(dir / "DATA\\Sound"));
    EXPECT_FALSE(kplat::directoryExists(dir / "data/sound/a.wav"));
    EXPECT_EQ(kplat::openFile(dir / "data/sound/b.wav", "rb"), nullptr);
    EXPECT_EQ(kplat::openFile(dir / "data/sound/a.wav", nullptr), nullptr);
}

// The limit is inclusive. The file has 5 bytes, so 5 succeeds and replaces the stale content,
// while 4 fails and leaves the output empty instead of cut short.
TEST_F(PathsTest, ReadFileHonoursItsLimit) {
    std::string out = "stale";
    EXPECT_TRUE(kplat::readFile(dir / "data/music/main_theme.km", out, 5));
    EXPECT_EQ(out, "music");
    EXPECT_FALSE(kplat::readFile(dir / "data/music/main_theme.km", out, 4));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(kplat::readFile(dir / "data/music/none", out, 100));
    std::string big(40000, 'z');
    dir.write("big.bin", big);
    EXPECT_TRUE(kplat::readFile(dir / "BIG.bin", out, big.size()));
    EXPECT_EQ(out, big);
}

// Nothing but the target itself may be left in the folder.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // directory_iterator promises no order, so the names are sorted before they are compared.
    // Hidden names are listed too, which would reveal a forgotten temporary file.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PathsTest, ReplaceCreatesAndReplacesThroughResolution) {
    EXPECT_TRUE(kplat::replaceFileAtomically(dir / "data/SOUND/new.ini", "abc", 3));
    EXPECT_EQ(dir.read("Data/Sound/new.ini"), "abc");
    ASSERT_EQ(chmod((dir / "Data/Sound/new.ini").c_str(), 0640), 0);
    // This spelling must land on the existing new.ini; a second file would appear in the listing
    // at the end.
    EXPECT_TRUE(kplat::replaceFileAtomically(dir / "DATA/sound/NEW.INI", "defg", 4));
    EXPECT_EQ(dir.read("Data/Sound/new.ini"), "defg");
    struct stat st;
    ASSERT_EQ(stat((dir / "Data/Sound/new.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
    // Null data is accepted with a size of 0 and empties the file; with a size above 0 it is
    // refused.
    EXPECT_TRUE(kplat::replaceFileAtomically(dir / "data/sound/new.ini", nullptr, 0));
    EXPECT_EQ(dir.read("Data/Sound/new.ini"), "");
    EXPECT_EQ(entries(dir / "Data/Sound"), (std::vector<std::string>{"a.wav", "new.ini"}));
}

TEST_F(PathsTest, FailedReplacementKeepsTheOldFile) {
    std::string target = dir / "Data/Sound/a.wav";
    // The writer has already produced output when it reports failure, so that output must not have
    // gone into the target itself.
    EXPECT_FALSE(kplat::replaceFileAtomically(target, [](std::FILE* f) {
        std::fputs("partial", f);
        return false;
    }));
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which doesn't fit a writer returning bool. The exception must end as false and not reach the
    // caller.
    EXPECT_FALSE(kplat::replaceFileAtomically(target, [](std::FILE* f) -> bool {
        std::fputs("partial", f);
        throw std::runtime_error("writer failed");
    }));
    EXPECT_FALSE(kplat::replaceFileAtomically(target, nullptr, 5));
    // An empty std::function would throw if called; here it has to count as a failed replacement.
    EXPECT_FALSE(kplat::replaceFileAtomically(target, std::function<bool(std::FILE*)>()));
    EXPECT_EQ(dir.read("Data/Sound/a.wav"), "wave");
    EXPECT_EQ(entries(dir / "Data/Sound"), (std::vector<std::string>{"a.wav"}));

    // A missing parent folder is an error and is not created, as the listing of Data confirms.
    // Capitals sort first there, so music2 comes last.
    EXPECT_FALSE(kplat::replaceFileAtomically(dir / "Data/NoSuchFolder/x.ini", "x", 1));
    EXPECT_FALSE(kplat::replaceFileAtomically(dir / "Data/Sound", "x", 1)) << "a folder is not replaced";
    EXPECT_TRUE(kplat::directoryExists(dir / "Data/Sound"));
    EXPECT_EQ(entries(dir / "Data"), (std::vector<std::string>{"Music", "Sound", "music2"}));
}

TEST_F(PathsTest, WriterReplacement) {
    // fprintf returns the number of characters written, here 12, so a positive count reports
    // success and a negative one an error.
    EXPECT_TRUE(kplat::replaceFileAtomically(
        dir / "data/sound/a.wav", [](std::FILE* f) { return std::fprintf(f, "%s=%d\n", "SoundVol", 80) > 0; }));
    EXPECT_EQ(dir.read("Data/Sound/a.wav"), "SoundVol=80\n");
}

}  // namespace
