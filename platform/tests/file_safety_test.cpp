// Opening and replacing files that are links, special files, read-only,
// oversized or left over from a killed save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "kplat/ini.h"
#include "kplat/paths.h"
#include "temp_folder.h"

namespace {

class FileSafetyTest : public ::testing::Test {
protected:
    // The refusal tests compare against this exact text afterwards to prove that a failed call
    // left the file untouched.
    void SetUp() override { dir.write("real/config.ini", "[Audio]\nSoundVol=80\n"); }
    TempFolder dir;
};

TEST_F(FileSafetyTest, OnlyRegularFilesOpenAndNothingWaits) {
    // A plain open of a FIFO waits for the other end and reading /dev/zero never ends, so a
    // missing type check would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero.ini").c_str()), 0);
    std::filesystem::create_directory(dir / "folder.ini");
    struct Case {
        std::string name;
        // The link to /dev/zero gives EINVAL, not ELOOP: by default links are followed and the
        // target's type decides.
        int error;
    } cases[] = {{"fifo.ini", EINVAL}, {"zero.ini", EINVAL}, {"folder.ini", EISDIR}};
    for (const Case& c : cases) {
        for (const char* mode : {"rb", "ab", "wb", "r+b"}) {
            errno = 0;
            EXPECT_EQ(kplat::openFile(dir / c.name, mode), nullptr) << c.name << " " << mode;
            EXPECT_EQ(errno, c.error) << c.name << " " << mode;
        }
        std::string out;
        EXPECT_FALSE(kplat::readFile(dir / c.name, out, 1 << 20)) << c.name;
        char value[16];
        // The result is the length of the default without its terminator, 3 for "def".
        EXPECT_EQ(kplat::readIniString(dir / c.name, "Audio", "SoundVol", "def", value, sizeof value), 3u);
        EXPECT_STREQ(value, "def");
        EXPECT_FALSE(kplat::writeIniString(dir / c.name, "Audio", "SoundVol", "1")) << c.name;
        EXPECT_FALSE(kplat::replaceFileAtomically(dir / c.name, "x", 1)) << c.name;
    }
    struct stat st;
    // Renaming a temporary file over the FIFO would leave a regular file under this name, so the
    // entry itself is examined.
    ASSERT_EQ(lstat((dir / "fifo.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is not replaced by a file";
}

TEST_F(FileSafetyTest, SizeLimitAndLinkRefusal) {
    kplat::OpenOptions small;
    small.maxBytes = 5;
    errno = 0;
    EXPECT_EQ(kplat::openFile(dir / "real/config.ini", "rb", small), nullptr);
    EXPECT_EQ(errno, EFBIG);
    // The file is 8 + 12 = 20 bytes long, so the limit is inclusive: a file of exactly maxBytes
    // still opens.
    small.maxBytes = 20;
    std::FILE* fits = kplat::openFile(dir / "real/config.ini", "rb", small);
    ASSERT_NE(fits, nullptr);
    std::fclose(fits);

    ASSERT_EQ(symlink((dir / "real/config.ini").c_str(), (dir / "log.txt").c_str()), 0);
    kplat::OpenOptions noLinks;
    noLinks.followLinks = false;
    // "wb" comes first because following the link would empty the real file, which the content
    // check after the loop would notice.
    for (const char* mode : {"wb", "ab", "rb"}) {
        errno = 0;
        EXPECT_EQ(kplat::openFile(dir / "log.txt", mode, noLinks), nullptr) << mode;
        EXPECT_EQ(errno, ELOOP) << mode;
    }
    EXPECT_EQ(dir.read("real/config.ini"), "[Audio]\nSoundVol=80\n");
    std::FILE* plain = kplat::openFile(dir / "plain.txt", "wb", noLinks);
    ASSERT_NE(plain, nullptr) << "a missing file is created";
    std::fclose(plain);
}

TEST_F(FileSafetyTest, ReplacementWritesThroughLinksAndKeepsThem) {
    std::filesystem::create_directory(dir / "game");
    ASSERT_EQ(symlink("../real/config.ini", (dir / "game/config.ini").c_str()), 0);
    ASSERT_EQ(symlink("config.ini", (dir / "game/alias.ini").c_str()), 0);
    // The name matches without regard to case, then two links are followed: alias.ini to
    // config.ini to ../real/config.ini. A relative target is joined to the link's own folder and
    // the ".." stays in the result.
    EXPECT_EQ(kplat::replacementTarget(dir / "game/ALIAS.ini"), dir / "game/../real/config.ini");
    EXPECT_TRUE(kplat::writeIniString(dir / "game/alias.ini", "Audio", "SoundVol", "30"));
    struct stat st;
    ASSERT_EQ(lstat((dir / "game/config.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(dir.read("real/config.ini"), "[Audio]\nSoundVol=30\n");
    // A temporary file left beside the target would be a second entry in this folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), {}), 1) << "no temporary file";

    // A link to itself has no final target, so following it must end in failure instead of going
    // on forever.
    ASSERT_EQ(symlink("loop.ini", (dir / "game/loop.ini").c_str()), 0);
    EXPECT_FALSE(kplat::replaceFileAtomically(dir / "game/loop.ini", "x", 1));
}

TEST_F(FileSafetyTest, ReadOnlyFilesAreNotReplaced) {
    // Renaming over a file needs write permission on the folder, not on the file, so the read-only
    // mode has to be checked separately.
    ASSERT_EQ(chmod((dir / "real/config.ini").c_str(), 0444), 0);
    errno = 0;
    EXPECT_FALSE(kplat::replaceFileAtomically(dir / "real/config.ini", "x", 1));
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(kplat::writeIniString(dir / "real/config.ini", "Audio", "SoundVol", "1"));
    EXPECT_EQ(dir.read("real/config.ini"), "[Audio]\nSoundVol=80\n");
}

TEST_F(FileSafetyTest, StaleTemporaryFilesOfDeadProcessesGo) {
    // The child exits at once and is reaped, which yields a process number that belonged to a real
    // process but is no longer running. Without waitpid it would remain as a zombie and still
    // count as existing.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    // The parent is a running process other than this one, so its temporary file may still be in
    // use.
    const std::string alive = std::to_string(getppid());
    const std::string own = std::to_string(getpid());
    // These must survive: the file itself, a process part that is not a number, a negative one,
    // and a temporary file belonging to another target.
    const char* kept[] = {"config.ini", ".config.ini.tmpabc_1", ".config.ini.tmp-5_1", ".other.ini.tmp1_1"};
    for (const char* name : kept) dir.write(std::string("real/") + name, "k");
    dir.write("real/.config.ini.tmp" + alive + "_2", "k");
    dir.write("real/.config.ini.tmp" + own + "_3", "k");
    dir.write("real/.config.ini.tmp" + dead + "_0", "stale");
    dir.write("real/.config.ini.tmp" + dead + "_17", "stale");
    // A folder stays even when its name fits the pattern and its process is dead.
    std::filesystem::create_directory(dir / ("real/.config.ini.tmp" + dead + "_9"));

    // The two removed are _0 and _17; the folder is matched despite the different case.
    EXPECT_EQ(kplat::removeStaleTemporaryFiles(dir / "REAL/config.ini"), 2);
    for (const char* name : kept) EXPECT_NE(dir.read(std::string("real/") + name), "<missing>") << name;
    EXPECT_NE(dir.read("real/.config.ini.tmp" + alive + "_2"), "<missing>");
    EXPECT_NE(dir.read("real/.config.ini.tmp" + own + "_3"), "<missing>");
    EXPECT_EQ(dir.read("real/.config.ini.tmp" + dead + "_0"), "<missing>");
    EXPECT_TRUE(std::filesystem::is_directory(dir / ("real/.config.ini.tmp" + dead + "_9")));
}

TEST_F(FileSafetyTest, WriteBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
    const std::string target = dir / "real/config.ini";
    // The size limit applies to the whole process and an ordinary process cannot raise its hard
    // limit again, so it is set in a child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(4000, 'x');
        const bool replaced = kplat::replaceFileAtomically(target, big.data(), big.size());
        // Test failures recorded in the child would not reach the parent, so the outcome travels
        // in the exit status. errno must still hold the write error after any cleanup.
        _exit(!replaced && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exceeding the limit raises SIGXFSZ, which ends a process by default; a normal exit shows
    // that the write failed with an error instead.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.read("real/config.ini"), "[Audio]\nSoundVol=80\n");
    // The partly written temporary file is gone as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), {}), 1);
}

}  // namespace
