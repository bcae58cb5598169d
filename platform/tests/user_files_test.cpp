/*
 * Checks where kplat puts a user's files: below the program's root in portable mode, or in XDG
 * folders named by environment variables. The XDG tests point those variables into a TempFolder
 * through ScopedEnv, then compare the returned paths with what is on disk. TempFolder is declared
 * first in these tests, so the variables are restored before the folder is removed. The lock test
 * forks, because the holder may ask for its own lock again and only another process can be turned
 * away.
 */
#include "kplat/user_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kplat/game_layout.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // Guards on the same variable unwind in reverse order, so an inner one restores the outer
    // one's value first.
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Just the pointer is kept, so the name must outlive the guard; the tests pass literals.
    const char* name_;
    std::string old_;
    // Tells a variable that was unset from one that was set but empty.
    bool had_ = false;
};

TEST(UserFiles, ATestProgramIsAPortableGameThatCanBeWritten) {
    // The test program's folder has no Engine folder and no installed folders
    // around it: portable, files below its own folder.
    const kplat::GameLayout& layout = kplat::gameLayout();
    EXPECT_FALSE(layout.installed);
    EXPECT_EQ(layout.engine, layout.root + "/Engine");
    EXPECT_TRUE(kplat::portableUserFiles());
    EXPECT_EQ(kplat::libraryLogPath("/opt/x", "kestrel_log.txt"), "/opt/x/kestrel_log.txt");
}

TEST(UserFiles, XdgFoldersPerKindCreatedOnFirstUse) {
    TempFolder temp;
    ScopedEnv choice("KPLAT_USER_FILES", "xdg");
    ScopedEnv config("XDG_CONFIG_HOME", temp / "config");
    ScopedEnv data("XDG_DATA_HOME", temp / "share");
    ScopedEnv state("XDG_STATE_HOME", temp / "state");
    EXPECT_FALSE(kplat::portableUserFiles());
    EXPECT_EQ(kplat::userFolder(kplat::UserFiles::Settings), temp / "config/bulwark");
    EXPECT_EQ(kplat::userFolder(kplat::UserFiles::Saves), temp / "share/bulwark");
    EXPECT_EQ(kplat::userFolder(kplat::UserFiles::Logs), temp / "state/bulwark");
    struct stat st;
    ASSERT_EQ(stat((temp / "state/bulwark").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the user's own folder";
    // In XDG mode the folder passed in is ignored and the log goes to the state folder.
    EXPECT_EQ(kplat::libraryLogPath("/opt/x", "kestrel_log.txt"), temp / "state/bulwark/kestrel_log.txt");
    // A name with folders gets them made; the file itself is not.
    EXPECT_EQ(kplat::userFilePath(kplat::UserFiles::Saves, "Replays\\one.rpl"), temp / "share/bulwark/Replays/one.rpl");
    EXPECT_TRUE(fs::is_directory(temp / "share/bulwark/Replays"));
    EXPECT_FALSE(fs::exists(temp / "share/bulwark/Replays/one.rpl"));
}

TEST(UserFiles, RelativeXdgValuesFallBackToTheHomeFolder) {
    TempFolder temp;
    ScopedEnv choice("KPLAT_USER_FILES", "xdg");
    // HOME is redirected too, so the fallback paths land in the temporary folder.
    ScopedEnv home("HOME", temp.path());
    ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
    ScopedEnv data("XDG_DATA_HOME", "");
    ScopedEnv state("XDG_STATE_HOME", "state");
    EXPECT_EQ(kplat::userFolder(kplat::UserFiles::Settings), temp / ".config/bulwark");
    EXPECT_EQ(kplat::userFolder(kplat::UserFiles::Saves), temp / ".local/share/bulwark");
    EXPECT_EQ(kplat::userFolder(kplat::UserFiles::Logs), temp / ".local/state/bulwark");
    EXPECT_FALSE(fs::exists("relative")) << "nothing made below the current folder";
}

TEST(UserFiles, NamesThatLeaveTheFolderOrCannotBeMadeAreRefused) {
    TempFolder temp;
    ScopedEnv choice("KPLAT_USER_FILES", "xdg");
    ScopedEnv data("XDG_DATA_HOME", temp / "share");
    // "a//b" and "./x" would stay inside the folder but are refused as well.
    for (const char* bad : {"", "/etc/passwd", "\\x", "..", "../x", "a/../../x", "a//b", "./x", "a/"})
        EXPECT_EQ(kplat::userFilePath(kplat::UserFiles::Saves, bad), "") << bad;
    // The explicit length keeps the bytes after the NUL; without it the string would be just "a".
    EXPECT_EQ(kplat::userFilePath(kplat::UserFiles::Saves, std::string("a\0b", 3)), "");
    // A file where the folder should be.
    temp.write("blocked", "x");
    // Changing the variable within one test also shows that the folder is not remembered from the
    // earlier calls.
    ScopedEnv blocked("XDG_DATA_HOME", temp / "blocked");
    EXPECT_EQ(kplat::userFolder(kplat::UserFiles::Saves), "");
    EXPECT_EQ(kplat::userFilePath(kplat::UserFiles::Saves, "player.sav"), "");
}

TEST(UserFiles, ASecondProcessCannotTakeTheLockAndSaysWhy) {
    TempFolder temp;
    ScopedEnv choice("KPLAT_USER_FILES", "xdg");
    ScopedEnv config("XDG_CONFIG_HOME", temp / "config");
    std::string why;
    ASSERT_TRUE(kplat::lockUserFiles(&why)) << why;
    EXPECT_TRUE(kplat::lockUserFiles(&why)) << "the holder may ask again";
    EXPECT_EQ(temp.read("config/bulwark/bulwark.lock"), std::to_string(getpid()) + "\n");

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        std::string childWhy;
        const bool locked = kplat::lockUserFiles(&childWhy);
        const ssize_t wrote = write(pipeFds[1], childWhy.data(), childWhy.size());
        (void)wrote;
        // _exit runs no destructors, so the child's copy of TempFolder does not delete the folder
        // the parent still uses.
        _exit(locked ? 0 : 3);
    }
    // With the parent's write end closed, read returns 0 if the child writes nothing, instead of
    // blocking.
    close(pipeFds[1]);
    char text[512] = {};
    const ssize_t got = read(pipeFds[0], text, sizeof text - 1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "a second copy must not get the lock";
    ASSERT_GT(got, 0);
    const std::string message(text, static_cast<std::size_t>(got));
    EXPECT_NE(message.find("already running (process " + std::to_string(getpid()) + ")"), std::string::npos) << message;
}

}  // namespace
