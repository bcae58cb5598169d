// The message loop under the dummy video driver, driven by kplat's input
// script on the virtual clock.
#include "k2dlib_fixture.h"
#include "kplat/input_script.h"
#include "kplat/messages.h"
#include "kplat/testing.h"
#include "kplat/window.h"

namespace {

// The callbacks are plain function pointers with no context argument, so what they see is kept in
// globals.
int g_frames = 0;
int g_quitAtFrame = 0;
int g_keys = 0;
uint32_t g_lastKey = 0;
int g_mouseX = -1, g_mouseY = -1;
uint32_t g_firstTick = 0, g_lastTick = 0;

// Counts first and compares afterwards, so with g_quitAtFrame at 5 the fifth call returns 0 and
// ends the loop. The count is at least 1 by then, so a g_quitAtFrame of 0 sets no limit.
int32_t countFrames(uint32_t tick) {
    if (g_frames++ == 0) g_firstTick = tick;
    g_lastTick = tick;
    return g_frames == g_quitAtFrame ? 0 : 1;
}

// Returns 1 (handled) for every key message, releases included, which keeps Escape from reaching
// the library's own quit handling.
int32_t takeEveryKey(uint32_t, uint32_t wParam) {
    ++g_keys;
    g_lastKey = wParam;
    return 1;
}

int32_t watchMouse(uint32_t message, uint32_t, int32_t x, int32_t y) {
    if (message == kplat::MSG_MOUSEMOVE) {
        g_mouseX = x;
        g_mouseY = y;
    }
    return 1;
}

class K2DLoop : public K2DTest {
protected:
    void SetUp() override {
        // The globals outlive a test in the same process, so they start afresh here; g_firstTick
        // needs no reset because the first frame overwrites it.
        g_frames = g_keys = 0;
        g_quitAtFrame = 0;
        g_lastKey = 0;
        g_mouseX = g_mouseY = -1;
        kplat::clearMessages();
        K2DTest::SetUp();
    }
    void TearDown() override {
        kplat::clearInputScript();
        K2DTest::TearDown();
    }
    // Opens a window, loads the script and runs the loop to its end, returning the loop's result.
    // It returns a value, so it cannot use ASSERT macros; a failed init is recorded and reported
    // as -99.
    int run(const char* script, KlCallbacks callbacks) {
        if (k.klInitWindowMode(0, 0, 64, 48, 0, &callbacks) != 1) {
            ADD_FAILURE() << "init";
            return -99;
        }
        EXPECT_EQ(kplat::loadInputScriptText(script), 0);
        return k.klBeginMainLoop();
    }
};

TEST_F(K2DLoop, EscapeQuitsWithoutAKeyCallback) {
    // A backstop: if Escape did not quit, the loop would still end with 0 at frame 1000, and the
    // limit of 10 frames below would fail.
    g_quitAtFrame = 1000;
    EXPECT_EQ(run("frame 3 key ESCAPE\n", KlCallbacks{countFrames, nullptr, nullptr, nullptr, 1, 0, 0}), 0);
    EXPECT_GE(g_frames, 2);
    EXPECT_LT(g_frames, 10);
    // Every frame got the tick count of the virtual clock, moving on.
    EXPECT_NE(g_lastTick, g_firstTick);
}

TEST_F(K2DLoop, EscapeTakenByTheKeyCallbackDoesNotQuit) {
    // The key callback is the third field; with Escape handled there, only the frame limit of 20
    // can end this run.
    g_quitAtFrame = 20;
    EXPECT_EQ(run("frame 3 key ESCAPE\n", KlCallbacks{countFrames, nullptr, takeEveryKey, nullptr, 1, 0, 0}), 0);
    EXPECT_EQ(g_frames, 20);
    EXPECT_EQ(g_keys, 2);  // down and up
    EXPECT_EQ(g_lastKey, 27u);
}

TEST_F(K2DLoop, FrameCallbackEndsTheLoop) {
    g_quitAtFrame = 5;
    EXPECT_EQ(run("", KlCallbacks{countFrames, nullptr, nullptr, nullptr, 1, 0, 0}), 0);
    EXPECT_EQ(g_frames, 5);
}

TEST_F(K2DLoop, QuitCodeMouseAndClose) {
    g_quitAtFrame = 1000;
    EXPECT_EQ(
        run("frame 2 mousemove 5 6\nframe 4 quit 7\n", KlCallbacks{countFrames, watchMouse, nullptr, nullptr, 0, 0, 0}),
        7);
    EXPECT_EQ(g_mouseX, 5);
    EXPECT_EQ(g_mouseY, 6);
    // run initialises the library again, so the first window is released before the second script.
    k.klRelease();
    g_frames = 0;
    EXPECT_EQ(run("frame 2 close\n", KlCallbacks{countFrames, nullptr, nullptr, nullptr, 1, 0, 0}), 0);
    EXPECT_LT(g_frames, 10);
}

TEST_F(K2DLoop, NoFramesWhileInactive) {
    g_quitAtFrame = 1000;
    EXPECT_EQ(
        run("frame 2 activate 0\ntime 1000 quit 4\n", KlCallbacks{countFrames, nullptr, nullptr, nullptr, 1, 0, 0}), 4);
    // The virtual clock goes on to 1000 while the window is inactive, so a loop that kept calling
    // onFrame would go well past 3 frames.
    EXPECT_LE(g_frames, 3);
}

// Initialising on an existing window takes the drawing size from it (40 wide) and leaves message
// handling to its owner, so the library's loop refuses with -1 while showing frames still works.
TEST_F(K2DLoop, AWindowOfTheCallersHasNoLoop) {
    kplat::Window* window = kplat::createWindow(0, 0, 40, 30, false, "host");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(k.klInitWindowModeEx(window, 0, 0), 1);
    EXPECT_EQ(k.klBeginMainLoop(), -1);
    KlDisplayMode mode{};
    ASSERT_EQ(k.klGetDisplayMode(&mode), 1);
    EXPECT_EQ(mode.window, window);
    EXPECT_EQ(mode.width, 40);
    EXPECT_EQ(k.klShowBuffer(), 0);
    EXPECT_EQ(k.klRelease(), 1);
    EXPECT_EQ(k.klInitWindowModeEx(nullptr, 0, 0), 0);
    kplat::destroyWindow(window);  // the caller's window stays the caller's
}

}  // namespace
