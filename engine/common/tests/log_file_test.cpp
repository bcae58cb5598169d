/*
 * Checks the log writer against real files in a temporary folder. The fixture gives each test a
 * folder and a log path; the tests write through one or two LogFile objects and compare the file's
 * whole content with the exact text expected. Because a LogFile holds no open handle between
 * calls, the file can be read back while the object is still in use.
 */
#include "log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run at the same time out of
        // each other's folders.
        dir_ = fs::temp_directory_path() / ("klogfile_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run leaves its folder behind, and process ids come round again: without this,
        // an old log could show up in the test.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "kestrel_log.txt").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string contents() const {
        // Binary mode keeps the line ends as written. A missing file also reads as "", so an empty
        // result alone doesn't prove that the file exists.
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(LogFileTest, EveryLineFormHasItsExactFormat) {
    LogFile log;
    ASSERT_EQ(log.setPath(path_.c_str()), 1);
    log.setPrefix("kaudio: ");
    log.write("ProjectPath : C:\\Game");
    log.writeError("LoadBitmapFile", "C:\\Game\\Data\\x.bmp", "Can't load image file.");
    log.writeShortError("Can't create device.");
    log.writeNamedNumber("Width", -800);
    log.writeNumber(42);
    EXPECT_EQ(contents(),
              "kaudio: ProjectPath : C:\\Game\n"
              "ERROR : LoadBitmapFile('C:\\Game\\Data\\x.bmp') : 'Can't load image file.'\n"
              "ERROR : 'Can't create device.'\n"
              "kaudio: Width = -800\n"
              "kaudio: 42\n");
}

TEST_F(LogFileTest, SetPathTruncatesAndSetPathOnlyAppends) {
    {
        // The inner block closes the stream, so the old text is on disk before setPath truncates
        // the file, not flushed into it afterwards.
        std::ofstream old(path_);
        old << "previous run\n";
    }
    LogFile graphics;
    ASSERT_EQ(graphics.setPath(path_.c_str()), 1);
    EXPECT_EQ(contents(), "");
    graphics.write("graphics");

    LogFile audio;
    audio.setPathOnly(path_.c_str());
    // Setting only the path opens nothing, so the graphics line must still be there before the
    // first audio line is appended.
    EXPECT_EQ(contents(), "graphics\n");
    audio.writeShortError("audio");
    EXPECT_EQ(contents(), "graphics\nERROR : 'audio'\n");
}

TEST_F(LogFileTest, DisabledOrPathlessLogWritesNothing) {
    LogFile none;
    none.write("lost");  // no path: no file, no crash

    LogFile log;
    ASSERT_EQ(log.setPath(path_.c_str()), 1);
    log.setEnabled(false);
    log.write("hidden");
    log.writeError("a", "b", "c");
    log.writeNumber(1);
    // Lines written while disabled are dropped, not queued: enabling the log again doesn't bring
    // them back.
    log.setEnabled(true);
    // A null text still makes a line. With no prefix set, that is a lone line break.
    log.write(nullptr);
    log.writeError(nullptr, nullptr, nullptr);
    EXPECT_EQ(contents(), "\nERROR : ('') : ''\n");
}

TEST_F(LogFileTest, UnopenableLogIsASilentNoOpButKeepsItsPath) {
    // The folder "missing" is never created, so both the creating open in setPath and the
    // appending open in write fail.
    const std::string bad = (dir_ / "missing" / "kestrel_log.txt").string();
    LogFile log;
    EXPECT_EQ(log.setPath(bad.c_str()), 0);
    EXPECT_EQ(log.path(), bad);
    log.write("nowhere");
    EXPECT_FALSE(fs::exists(bad));

    // The path is the caller's copy no longer: changing the buffer changes nothing.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%s", path_.c_str());
    ASSERT_EQ(log.setPath(buffer), 1);
    buffer[0] = 'X';
    log.write("kept");
    EXPECT_EQ(contents(), "kept\n");
}

TEST_F(LogFileTest, LinksAndSpecialFilesAreNeverWrittenThrough) {
    const fs::path victim = dir_ / "victim.txt";
    { std::ofstream(victim) << "keep me\n"; }
    // The log's path is now a link to victim.txt. setPath tries the truncating open on it and
    // setPathOnly with write the appending one, so both modes are covered.
    fs::create_symlink(victim, path_);
    LogFile graphics;
    EXPECT_EQ(graphics.setPath(path_.c_str()), 0);
    graphics.write("over");
    LogFile audio;
    audio.setPathOnly(path_.c_str());
    audio.write("appended");
    std::ifstream in(victim);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "keep me");
    // A second line would mean that a write had been appended through the link.
    EXPECT_FALSE(std::getline(in, line));

    const std::string fifo = (dir_ / "k2d_log.txt").string();
    // Opening a FIFO for writing normally waits for a reader, so a plain open would hang the test
    // here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    LogFile piped;
    EXPECT_EQ(piped.setPath(fifo.c_str()), 0) << "a FIFO without a reader neither blocks nor counts";
    piped.write("nowhere");
}

TEST_F(LogFileTest, ControlCharactersOfLoggedTextsAreEscaped) {
    LogFile log;
    ASSERT_EQ(log.setPath(path_.c_str()), 1);
    log.setPrefix("k2d:\t");
    // 0x1B is written from its two halves, 1 and 11, as "\x1B". 0x7F lies above 0x20 but is
    // escaped too, while the tab in the prefix stays.
    log.write("ProjectPath : /home/x\nrm -rf ~\r\x1b[0m\x7f");
    log.writeError("Load", "a\nb", "c\001");
    EXPECT_EQ(contents(),
              "k2d:\tProjectPath : /home/x\\nrm -rf ~\\r\\x1B[0m\\x7F\n"
              "ERROR : Load('a\\nb') : 'c\\x01'\n");
}

}  // namespace
