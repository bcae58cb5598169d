// The input script: parsing, timing by frame and by virtual time, and what it
// feeds into the queue and the key state.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kplat/clock.h"
#include "kplat/frame_capture.h"
#include "kplat/input_script.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/testing.h"
#include "kplat/window.h"

namespace {

using namespace kplat;

// A message together with the round and the virtual time at which it was taken from the queue.
struct Delivered {
    Message message;
    uint32_t frame;
    uint32_t elapsed;  // ms since the script was loaded
};

// Fixture for scripts played against an 800 x 600 window and a virtual clock of 16 ms per step.
// The window is not shown here; the test about activation does that itself.
class InputScript : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KPLAT_VIRTUAL_CLOCK", "16", 1);
        resetClockFromEnvironment();
        window = createWindow(0, 0, 800, 600, false, "Script");
        ASSERT_NE(window, nullptr);
        clearMessages();
        releaseAllKeys();
    }
    void TearDown() override {
        clearInputScript();
        destroyWindow(window);
        clearMessages();
        releaseAllKeys();
    }
    // Loads text and runs the frame loop until a quit message or maxFrames.
    std::vector<Delivered> run(const char* text, uint32_t maxFrames = 1000) {
        EXPECT_EQ(loadInputScriptText(text), 0);
        // Read after loading, so that elapsed counts from the same moment as the script's time
        // lines.
        const uint32_t start = tickCount();
        std::vector<Delivered> out;
        Message m;
        // The frame limit ends the loop for a script whose quit never arrives, so the test fails
        // on its expectations instead of hanging.
        while (inputScriptFrame() < maxFrames) {
            // A peek that finds nothing ends the round, which moves the frame counter and the
            // virtual clock on. While messages are waiting both stand still, so lines of the same
            // frame share one time.
            if (!peekMessage(&m)) continue;
            takeMessage(&m);
            out.push_back({m, inputScriptFrame(), tickCount() - start});
            if (m.message == MSG_QUIT) break;
        }
        return out;
    }
    Window* window = nullptr;
};

// Four script lines give six messages, because a click is a move, a button down and a button up at
// the same point. Frame 0 plays before any round has ended.
TEST_F(InputScript, FrameEventsArriveAfterThatManyRoundsOfTheLoop) {
    std::vector<Delivered> d =
        run("# a comment\n"
            "frame 0 keydown ESCAPE\n"
            "\n"
            "frame 3 keyup escape\n"
            "frame 3 click 120 330\n"
            "frame 5 quit 4\n");
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(d[0].message.message, MSG_KEYDOWN);
    EXPECT_EQ(d[0].message.wParam, VK_ESCAPE);
    EXPECT_EQ(d[0].message.window, window);
    EXPECT_EQ(d[0].frame, 0u);
    EXPECT_EQ(d[1].message.message, MSG_KEYUP);
    EXPECT_EQ(d[1].frame, 3u);
    EXPECT_EQ(d[2].message.message, MSG_MOUSEMOVE);
    EXPECT_EQ(d[3].message.message, MSG_LBUTTONDOWN);
    EXPECT_EQ(d[3].message.wParam, MK_LBUTTON);
    EXPECT_EQ(d[4].message.message, MSG_LBUTTONUP);
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(pointX(d[i].message.lParam), 120);
        EXPECT_EQ(pointY(d[i].message.lParam), 330);
        EXPECT_EQ(d[i].frame, 3u);
    }
    EXPECT_EQ(d[5].message.message, MSG_QUIT);
    EXPECT_EQ(static_cast<int>(d[5].message.wParam), 4);
    EXPECT_EQ(d[5].frame, 5u);
    EXPECT_EQ(d[5].elapsed, 5u * 16u);  // one virtual step per empty round
    EXPECT_EQ(inputScriptPending(), 0u);
}

// A time line plays in the first round at or after its time: 250 ms is not a multiple of 16, so it
// waits for round 16 at 256 ms. A key line gives a down and an up, which puts B's down at index 2,
// and quit without a number carries 0.
TEST_F(InputScript, TimeEventsFollowTheVirtualClock) {
    std::vector<Delivered> d =
        run("time 100 key A\n"
            "time 100 key B\n"
            "time 250 quit\n");
    ASSERT_EQ(d.size(), 5u);
    // 6 rounds make 96 ms, the 7th reaches 112 ms.
    EXPECT_EQ(d[0].frame, 7u);
    EXPECT_EQ(d[0].elapsed, 112u);
    EXPECT_EQ(d[0].message.wParam, static_cast<uintptr_t>('A'));
    EXPECT_EQ(d[2].message.wParam, static_cast<uintptr_t>('B'));
    EXPECT_EQ(d[3].frame, 7u);
    EXPECT_EQ(d[4].message.message, MSG_QUIT);
    EXPECT_EQ(d[4].frame, 16u);  // 256 ms
    EXPECT_EQ(static_cast<int>(d[4].message.wParam), 0);
}

TEST_F(InputScript, LinesPlayInFileOrder) {
    // The frame-2 line waits for the frame-5 line before it.
    std::vector<Delivered> d =
        run("frame 5 keydown X\n"
            "frame 2 keydown Y\n"
            "time 10 quit 1\n");
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].message.wParam, static_cast<uintptr_t>('X'));
    EXPECT_EQ(d[1].message.wParam, static_cast<uintptr_t>('Y'));
    // Both later lines were due long before, the time line at 10 ms, but play as soon as the
    // frame-5 line has gone.
    EXPECT_EQ(d[1].frame, 5u);
    EXPECT_EQ(d[2].frame, 5u);
}

// One peek plays all the lines due, so the key state already includes Shift, Left and the right
// button while the four messages are still waiting. The mouse position 900,700 is outside the 800
// x 600 back buffer and is pulled to its last pixel, 799,599.
TEST_F(InputScript, FeedsTheKeyStateAndKeepsMouseInsideTheBackBuffer) {
    ASSERT_EQ(loadInputScriptText("frame 0 keydown SHIFT\n"
                                  "frame 0 keydown LEFT\n"
                                  "frame 0 keydown LEFT\n"
                                  "frame 0 rmousedown 900 700\n"
                                  "frame 1 keyup LEFT\n"),
              0);
    Message m;
    ASSERT_TRUE(peekMessage(&m));
    EXPECT_EQ(asyncKeyState(VK_SHIFT), 0x8000);
    EXPECT_EQ(asyncKeyState(VK_LEFT), 0x8000);
    EXPECT_EQ(asyncKeyState(VK_RBUTTON), 0x8000);
    std::vector<Message> got;
    while (takeMessage(&m)) got.push_back(m);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1].lParam & KEY_WAS_DOWN, 0);
    EXPECT_EQ(got[2].lParam & KEY_WAS_DOWN, KEY_WAS_DOWN);  // held again: a repeat
    EXPECT_EQ(got[3].message, MSG_RBUTTONDOWN);
    // The mouse message also carries the modifier: Shift was pressed by an earlier line and is
    // still held.
    EXPECT_EQ(got[3].wParam, MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(pointX(got[3].lParam), 799);
    EXPECT_EQ(pointY(got[3].lParam), 599);
    EXPECT_FALSE(peekMessage(&m));  // frame 1 ends
    // The empty peek before this one ended the round; this one plays the keyup, and the key state
    // changes before the message is taken.
    ASSERT_TRUE(peekMessage(&m));
    EXPECT_EQ(asyncKeyState(VK_LEFT), 0);
}

// Follows marks and plus times through one run. Victory passes at the end of round 4, so A plays
// in round 5 and B two rounds later in 7; C goes with it, D waits seven rounds of 16 ms, and the
// victory of round 30 brings the quit in round 31.
TEST_F(InputScript, MarkLinesWaitForTheProgramAndPlusTimesCountFromTheLineBefore) {
    // The program passes "briefing" at rounds 1 and 6 and "victory" at rounds 4
    // and 30. A mark line takes the marks passed since the mark line before it:
    // the briefing of round 6 counts for C although B was not yet played then,
    // the one of round 1 was forgotten when the victory line played.
    ASSERT_EQ(loadInputScriptText("mark victory key A\n"
                                  "frame +2 key B\n"
                                  "mark briefing key C\n"
                                  "time +100 key D\n"
                                  "mark victory quit\n"),
              0);
    const uint32_t start = tickCount();
    std::vector<Delivered> d;
    Message m;
    while (inputScriptFrame() < 100) {
        // Read before the peek, because an empty peek already moves the counter on. The marks
        // below thus belong to the round that has just ended.
        const uint32_t round = inputScriptFrame();
        if (!peekMessage(&m)) {
            if (round == 1 || round == 6) inputScriptMark("briefing");
            if (round == 4 || round == 30) inputScriptMark("victory");
            continue;
        }
        takeMessage(&m);
        // Key ups are left out, so each key line gives one entry and the indexes below follow the
        // script's lines.
        if (m.message == MSG_KEYUP) continue;
        d.push_back({m, inputScriptFrame(), tickCount() - start});
        if (m.message == MSG_QUIT) break;
    }
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0].frame, 5u) << "the round after the mark";
    EXPECT_EQ(d[1].message.wParam, static_cast<uintptr_t>('B'));
    EXPECT_EQ(d[1].frame, 7u);
    EXPECT_EQ(d[2].message.wParam, static_cast<uintptr_t>('C'));
    EXPECT_EQ(d[2].frame, 7u) << "its mark was passed before B was played";
    EXPECT_EQ(d[3].message.wParam, static_cast<uintptr_t>('D'));
    EXPECT_EQ(d[3].elapsed - d[2].elapsed, 112u) << "the first round at 100 ms or more after C";
    EXPECT_EQ(d[4].message.message, MSG_QUIT);
    EXPECT_EQ(d[4].frame, 31u) << "the victory of round 4 was used by the first line";
}

TEST_F(InputScript, CaptureLinesNameTheNextPresentedFrame) {
    const std::string folder = ::testing::TempDir() + "kplat_script_capture";
    // Files from an earlier run would spoil the directory listing below.
    std::filesystem::remove_all(folder);
    setenv("KPLAT_CAPTURE_FRAMES", folder.c_str(), 1);
    setenv("KPLAT_CAPTURE_EVERY", "none", 1);
    resetCaptureFromEnvironment();
    ASSERT_EQ(loadInputScriptText("mark briefing capture briefing_01\n"), 0);
    Message m;
    // No mark has been passed yet, so this peek leaves the capture line waiting. The one after the
    // mark plays it, and the next presented frame takes its name.
    peekMessage(&m);
    inputScriptMark("briefing");
    peekMessage(&m);
    std::vector<uint32_t> pixels = {0x102030, 0x405060};
    EXPECT_TRUE(captureFrame(pixels.data(), 2, 1, 8, FrameFormat::XRGB8888));
    // Changed after the first frame, so the bytes checked below tell whether the second frame
    // overwrote the file.
    pixels[0] = 0xFFFFFF;
    EXPECT_FALSE(captureFrame(pixels.data(), 2, 1, 8, FrameFormat::XRGB8888)) << "none: only named frames";
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"briefing_01.bmp"});
    std::ifstream in(folder + "/briefing_01.bmp", std::ios::binary);
    const std::string bmp((std::istreambuf_iterator<char>(in)), {});
    // The BMP headers take 14 + 40 = 54 bytes. Two pixels of 3 bytes make 6, and rows are padded
    // to a multiple of 4, hence 8.
    ASSERT_EQ(bmp.size(), 54u + 8u);
    EXPECT_EQ(bmp.substr(54, 3), std::string("\x30\x20\x10", 3)) << "the frame after the line, blue first";
    // Beside numbered frames, a named one is written as well.
    setenv("KPLAT_CAPTURE_EVERY", "1", 1);
    resetCaptureFromEnvironment();
    ASSERT_EQ(loadInputScriptText("frame 0 capture victory_01\n"), 0);
    peekMessage(&m);
    EXPECT_TRUE(captureFrame(pixels.data(), 2, 1, 8, FrameFormat::XRGB8888));
    EXPECT_TRUE(std::filesystem::exists(folder + "/victory_01.bmp"));
    // The number is 1 although two frames were presented earlier, before the settings were read
    // again.
    EXPECT_TRUE(std::filesystem::exists(folder + "/frame_000001.bmp"));
    unsetenv("KPLAT_CAPTURE_FRAMES");
    unsetenv("KPLAT_CAPTURE_EVERY");
    // Unsetting the variables is not enough: the settings have to be read again, or later tests
    // would go on capturing into the folder removed below.
    resetCaptureFromEnvironment();
    std::filesystem::remove_all(folder);
}

TEST_F(InputScript, BadLinesAreCountedAndSkipped) {
    const char* text =
        "frame 1 keydown NOSUCHKEY\n"
        "frame x key A\n"
        "tick 5 key A\n"
        "frame 1 wave\n"
        "frame 1 click 10\n"
        "frame 1 click 10 70000\n"
        "frame 1 activate 2\n"
        "frame 1 quit 1 2\n"
        "frame 1 close now\n"
        "frame -1 key A\n"
        "frame 1\n"
        "frame 1 key A\n"
        "time 5 activate 0\n"
        "frame 2 quit -7\n"
        "   # indented comment\n"
        "frame 3 close\n"
        "mark ../x key A\n"
        "frame +x key A\n"
        "frame 1 capture ../frame\n"
        "frame 1 capture\n"
        "mark victory capture victory_1\n";
    EXPECT_EQ(loadInputScriptText(text), 15);
    EXPECT_EQ(inputScriptPending(), 5u);
}

TEST_F(InputScript, ActivationAndCloseReachTheWindow) {
    showWindow(window);  // the application is active from here on
    // Drops what showing the window queued, so the first message taken is the script's own
    // activate 0.
    clearMessages();
    std::vector<Delivered> d =
        run("frame 0 activate 0\n"
            "frame 0 activate 1\n"
            "frame 1 close\n"
            "frame 1 quit\n");
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].message.message, MSG_ACTIVATEAPP);
    EXPECT_EQ(d[0].message.wParam, 0u);
    EXPECT_EQ(d[1].message.message, MSG_ACTIVATEAPP);
    EXPECT_EQ(d[1].message.wParam, 1u);
    EXPECT_TRUE(isApplicationActive());
    EXPECT_EQ(d[2].message.message, MSG_CLOSE);
    EXPECT_EQ(d[2].message.window, window);
}

// With nothing in the queue waitMessage moves the virtual clock straight to the line's time. The
// result is exactly 5000, which is no multiple of 16, and no round is counted on the way.
TEST_F(InputScript, WaitingBringsTheNextTimedEventForward) {
    ASSERT_EQ(loadInputScriptText("time 5000 key Q\n"), 0);
    const uint32_t start = tickCount();
    ASSERT_TRUE(waitMessage());
    EXPECT_EQ(tickCount() - start, 5000u);
    EXPECT_EQ(inputScriptFrame(), 0u);
    Message m;
    ASSERT_TRUE(takeMessage(&m));
    EXPECT_EQ(m.wParam, static_cast<uintptr_t>('Q'));
}

TEST_F(InputScript, LoadsFromAFileAndReportsAMissingOne) {
    EXPECT_FALSE(loadInputScript("/nonexistent/kplat/script.txt"));
    EXPECT_EQ(inputScriptPending(), 0u);
    std::string path = ::testing::TempDir() + "kplat_input_script_test.txt";
    // Binary mode keeps the CR LF endings as written, so the test also covers lines that end in a
    // carriage return.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("frame 0 key SPACE\r\nframe 1 quit 2\r\n", f);
    std::fclose(f);
    ASSERT_TRUE(loadInputScript(path.c_str()));
    EXPECT_EQ(inputScriptPending(), 2u);
    std::remove(path.c_str());
}

}  // namespace
