// The game window and its message queue under SDL's dummy video driver.
#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "../src/window_internal.h"
#include "kplat/clock.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/testing.h"
#include "kplat/window.h"

namespace {

using namespace kplat;

// The smaller of the two scales wins and the spare space is halved, rounding down. For 1366 x 768
// the scales are 1.7075 and 1.28, so the picture is 1024 x 768 and the spare 342 columns give x =
// 171. For 801 x 600 the one spare column halves to 0, which leaves the picture at the left edge.
TEST(Letterbox, FitsTheBackBufferCentredWithBars) {
    struct Case {
        int ow, oh, lw, lh;
        Letterbox expected;
    } cases[] = {
        {800, 600, 800, 600, {0, 0, 800, 600}},        // same size
        {1024, 768, 800, 600, {0, 0, 1024, 768}},      // same aspect, scaled up
        {1920, 1080, 800, 600, {240, 0, 1440, 1080}},  // bars left and right
        {1280, 1024, 800, 600, {0, 32, 1280, 960}},    // bars above and below
        {400, 600, 800, 600, {0, 150, 400, 300}},      // scaled down
        {1366, 768, 800, 600, {171, 0, 1024, 768}},    // odd bar split
        {801, 600, 800, 600, {0, 0, 800, 600}},        // one pixel too wide: the spare column stays black
        {100, 100, 0, 0, {0, 0, 100, 100}},            // no logical size: the whole window
        {0, 0, 800, 600, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Letterbox b = computeLetterbox(c.ow, c.oh, c.lw, c.lh);
        EXPECT_EQ(b.x, c.expected.x) << c.ow << "x" << c.oh;
        EXPECT_EQ(b.y, c.expected.y) << c.ow << "x" << c.oh;
        EXPECT_EQ(b.w, c.expected.w) << c.ow << "x" << c.oh;
        EXPECT_EQ(b.h, c.expected.h) << c.ow << "x" << c.oh;
    }
}

// A position has the box's corner subtracted, is scaled by 800/1440, rounded down and clamped to
// the buffer. Window x 241 gives 1 * 800 / 1440 = 0.55, so 0, and 242 gives 1.11, so 1. Window x
// 1680 is the first column past the picture: it would map to 800 and is clamped to 799.
TEST(Letterbox, WindowPositionsMapToBackBufferPixels) {
    const Letterbox box = computeLetterbox(1920, 1080, 800, 600);  // {240, 0, 1440, 1080}
    struct Case {
        int wx, wy, lx, ly;
    } cases[] = {
        {240, 0, 0, 0},         {1679, 1079, 799, 599}, {960, 540, 400, 300},
        {241, 1, 0, 0},         {242, 2, 1, 1},      // 1.8 window pixels per buffer pixel
        {0, 0, 0, 0},           {239, 500, 0, 277},  // on the left bar: the left edge
        {1919, 1079, 799, 599}, {-50, -50, 0, 0},    // right bar, outside the window
        {1680, 0, 799, 0},
    };
    for (const Case& c : cases) {
        // No expected value is -1, so an output that was never written fails the comparison.
        int lx = -1, ly = -1;
        windowToLogical(box, 800, 600, c.wx, c.wy, &lx, &ly);
        EXPECT_EQ(lx, c.lx) << c.wx << "," << c.wy;
        EXPECT_EQ(ly, c.ly) << c.wx << "," << c.wy;
    }
    int lx, ly;
    // With a box the size of the buffer the mapping must change nothing.
    windowToLogical(computeLetterbox(800, 600, 800, 600), 800, 600, 123, 456, &lx, &ly);
    EXPECT_EQ(lx, 123);
    EXPECT_EQ(ly, 456);
}

// The x coordinate sits in the low half and y in the high half, without sign extension on the way
// out. So -1 comes back as 65535, and 70000 keeps just its low 16 bits, 4464.
TEST(MessagePacking, PointsAreUnsignedSixteenBitHalves) {
    EXPECT_EQ(packPoint(120, 330), 120 + (330 << 16));
    EXPECT_EQ(pointX(packPoint(799, 599)), 799);
    EXPECT_EQ(pointY(packPoint(799, 599)), 599);
    EXPECT_EQ(pointX(packPoint(-1, 0)), 0xFFFF);
    EXPECT_EQ(pointY(packPoint(0, 70000)), 70000 & 0xFFFF);
    // The message numbers are those of the Win32 messages with the same names.
    EXPECT_EQ(MSG_KEYDOWN, 0x100u);
    EXPECT_EQ(MSG_RBUTTONUP, 0x205u);
    EXPECT_EQ(MSG_ACTIVATEAPP, 0x1Cu);
}

// Filled by recordProc through the user pointer handed to setWindowProc.
struct Seen {
    std::vector<Message> messages;
};

// Returns 77 so that a test can tell the procedure's own result from the 0 that dispatchMessage
// gives for a message without a window.
intptr_t recordProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam, void* user) {
    static_cast<Seen*>(user)->messages.push_back(Message{window, message, wParam, lParam, 0});
    return 77;
}

// Gives its tests a virtual clock, an empty message queue and no held keys. The queue, key state
// and clock belong to the process, not to a window, so what one test leaves behind would otherwise
// show up in the next.
class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment must be set before the reset, which is when the clock picks the value
        // up. With 16, one round on an empty queue counts as 16 ms.
        setenv("KPLAT_VIRTUAL_CLOCK", "16", 1);
        resetClockFromEnvironment();
        clearMessages();
        releaseAllKeys();
    }
    void TearDown() override {
        // Windows go first, so that the clearing below also removes whatever messages they left in
        // the queue.
        for (Window* w : windows) destroyWindow(w);
        clearMessages();
        releaseAllKeys();
    }
    Window* make(int w, int h, bool resizable = false) {
        Window* win = createWindow(10, 20, w, h, resizable, "Test");
        if (win) windows.push_back(win);
        return win;
    }
    // Every waiting message, in order.
    std::vector<Message> drain() {
        // takeMessage returns false on an empty queue instead of waiting, and that ends the loop.
        std::vector<Message> out;
        Message m;
        while (takeMessage(&m)) out.push_back(m);
        return out;
    }
    // Destroyed in TearDown. A window created without make must be added here or destroyed by the
    // test itself.
    std::vector<Window*> windows;
};

TEST_F(GameWindow, FirstShowActivatesAndTheDummyDriverStaysActive) {
    EXPECT_TRUE(isHeadless());
    Window* w = make(800, 600);
    ASSERT_NE(w, nullptr);
    showWindow(w);
    std::vector<Message> m = drain();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0].window, w);
    EXPECT_EQ(m[0].message, MSG_ACTIVATEAPP);
    EXPECT_EQ(m[0].wParam, 1u);
    EXPECT_TRUE(isApplicationActive());

    // Events are built by hand and passed straight to handleSdlEvent, so the test does not depend
    // on what the video driver sends. The window id decides which window the event belongs to.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.windowID = sdlWindowId(w);
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    handleSdlEvent(lost);
    // Headless, a lost focus must not deactivate the game: no activation message of either kind
    // may follow.
    EXPECT_TRUE(isApplicationActive());
    for (const Message& msg : drain()) EXPECT_NE(msg.message, MSG_ACTIVATEAPP);
}

TEST_F(GameWindow, AWindowShownAfterTheLastOneWentActivatesAgain) {
    // Created without make because the test destroys it itself, before the fixture's clean-up.
    Window* first = createWindow(0, 0, 320, 200, false, "First");
    ASSERT_NE(first, nullptr);
    showWindow(first);
    destroyWindow(first);
    EXPECT_FALSE(isApplicationActive());
    // Drops the first window's activation, so the single message expected below can come only from
    // the second window.
    clearMessages();
    Window* second = make(320, 200);
    ASSERT_NE(second, nullptr);
    showWindow(second);
    std::vector<Message> m = drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].window, second);
    EXPECT_EQ(m[0].message, MSG_ACTIVATEAPP);
    EXPECT_EQ(m[0].wParam, 1u);
}

TEST_F(GameWindow, ClientRectCaptionAndLogicalSize) {
    Window* w = make(640, 480);
    ASSERT_NE(w, nullptr);
    Rect r{};
    ASSERT_TRUE(windowClientRect(w, &r));
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    // The byte E9 on its own is not valid UTF-8, and the caption must still be accepted.
    EXPECT_TRUE(setWindowCaption(w, "Bulwark \xE9"));
    int lw = 0, lh = 0;
    logicalSize(w, &lw, &lh);
    EXPECT_EQ(lw, 640);
    EXPECT_EQ(lh, 480);
    // One zero dimension is enough for the whole call to be ignored, so the width stays 640 too.
    setLogicalSize(w, 0, 100);  // ignored
    logicalSize(w, &lw, &lh);
    EXPECT_EQ(lw, 640);
    EXPECT_FALSE(isWindowFullscreen(w));
    EXPECT_FALSE(windowClientRect(nullptr, &r));
    EXPECT_EQ(createWindow(0, 0, 0, 600, false, "bad"), nullptr);
}

TEST_F(GameWindow, FullscreenCoversTheDesktopAndKeepsTheBackBufferSize) {
    Window* w = createFullscreenWindow(800, 600, "Full");
    ASSERT_NE(w, nullptr);
    // make creates windows through createWindow, so this one is handed to the fixture by hand.
    windows.push_back(w);
    EXPECT_TRUE(isWindowFullscreen(w));
    int lw = 0, lh = 0;
    logicalSize(w, &lw, &lh);
    EXPECT_EQ(lw, 800);
    EXPECT_EQ(lh, 600);
    Rect r{};
    ASSERT_TRUE(windowClientRect(w, &r));
    Letterbox box = windowLetterbox(w);
    // The desktop's size depends on the driver, so the expected box is computed from the client
    // area actually obtained.
    Letterbox expected = computeLetterbox(r.right - r.left, r.bottom - r.top, 800, 600);
    EXPECT_EQ(box.w, expected.w);
    EXPECT_EQ(box.h, expected.h);
}

// Builds a key event for the window as SDL would deliver it. The type and the state field are set
// from the same flag so they agree, and repeat marks the further presses SDL reports while a key
// is held.
SDL_Event keyEvent(Window* w, bool down, SDL_Keycode sym, SDL_Scancode scan, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = sdlWindowId(w);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scan;
    return e;
}

TEST_F(GameWindow, KeysBecomeKeyMessagesWithRepeatsAndKeyState) {
    Window* w = make(800, 600);
    ASSERT_NE(w, nullptr);
    handleSdlEvent(keyEvent(w, true, SDLK_LEFT, SDL_SCANCODE_LEFT));
    // Bit 15 of the key state means that the key is down now.
    EXPECT_EQ(asyncKeyState(VK_LEFT), 0x8000);
    handleSdlEvent(keyEvent(w, true, SDLK_LEFT, SDL_SCANCODE_LEFT, true));
    handleSdlEvent(keyEvent(w, true, SDLK_LEFT, SDL_SCANCODE_LEFT, true));
    handleSdlEvent(keyEvent(w, false, SDLK_LEFT, SDL_SCANCODE_LEFT));
    EXPECT_EQ(asyncKeyState(VK_LEFT), 0);
    handleSdlEvent(keyEvent(w, true, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT));
    EXPECT_EQ(asyncKeyState(VK_SHIFT), 0x8000);
    // The right Shift key sets both its own code and the generic one, while its message below
    // carries just the generic code.
    EXPECT_EQ(asyncKeyState(VK_RSHIFT), 0x8000);
    handleSdlEvent(keyEvent(w, true, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN));  // no code: nothing

    std::vector<Message> m = drain();
    // Six events went in; the one with an unknown key adds nothing, which leaves five messages.
    ASSERT_EQ(m.size(), 5u);
    const uint32_t kinds[] = {MSG_KEYDOWN, MSG_KEYDOWN, MSG_KEYDOWN, MSG_KEYUP, MSG_KEYDOWN};
    // The low bits hold a count of 1. KEY_WAS_DOWN marks the two repeats and the release, and
    // KEY_UP is added for the release; a first press has neither.
    const intptr_t params[] = {1, 1 | KEY_WAS_DOWN, 1 | KEY_WAS_DOWN, 1 | KEY_WAS_DOWN | KEY_UP, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m[i].message, kinds[i]) << i;
        EXPECT_EQ(m[i].wParam, VK_LEFT) << i;
        EXPECT_EQ(m[i].lParam, params[i]) << i;
        EXPECT_EQ(m[i].window, w);
    }
    EXPECT_EQ(m[4].wParam, VK_SHIFT);  // modifiers arrive as their generic code
}

TEST_F(GameWindow, MousePositionsArriveInBackBufferPixels) {
    // A 1000 x 600 window showing an 800 x 600 buffer: 100-pixel bars left and right.
    Window* w = make(1000, 600, true);
    ASSERT_NE(w, nullptr);
    // Must come before the events, since positions are mapped with the logical size in force when
    // they are handled. The picture is then at {100, 0, 800, 600} with a scale of 1, so mapping
    // subtracts 100 from x and clamps: 500 becomes 400, 50 becomes 0 and 950 becomes 799.
    setLogicalSize(w, 800, 600);
    auto motion = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = sdlWindowId(w);
        e.motion.x = x;
        e.motion.y = y;
        handleSdlEvent(e);
    };
    auto button = [&](bool down, uint8_t which, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = sdlWindowId(w);
        e.button.button = which;
        e.button.x = x;
        e.button.y = y;
        handleSdlEvent(e);
    };
    motion(500, 300);
    motion(50, 10);    // on the left bar
    motion(950, 599);  // on the right bar
    button(true, SDL_BUTTON_LEFT, 220, 330);
    EXPECT_EQ(asyncKeyState(VK_LBUTTON), 0x8000);
    button(false, SDL_BUTTON_LEFT, 220, 330);
    button(true, SDL_BUTTON_RIGHT, 100, 0);
    button(false, SDL_BUTTON_RIGHT, 899, 0);
    button(true, SDL_BUTTON_MIDDLE, 100, 0);  // key state only
    EXPECT_EQ(asyncKeyState(VK_MBUTTON), 0x8000);

    std::vector<Message> m = drain();
    // The flags give the buttons held after the event, so a press carries its own button's flag
    // and the release carries 0.
    struct Want {
        uint32_t message;
        uintptr_t flags;
        int x, y;
    } want[] = {
        {MSG_MOUSEMOVE, 0, 400, 300}, {MSG_MOUSEMOVE, 0, 0, 10},
        {MSG_MOUSEMOVE, 0, 799, 599}, {MSG_LBUTTONDOWN, MK_LBUTTON, 120, 330},
        {MSG_LBUTTONUP, 0, 120, 330}, {MSG_RBUTTONDOWN, MK_RBUTTON, 0, 0},
        {MSG_RBUTTONUP, 0, 799, 0},
    };
    // Eight events give seven messages, as the middle button changes the key state without sending
    // one.
    ASSERT_EQ(m.size(), std::size(want));
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].message, want[i].message) << i;
        EXPECT_EQ(m[i].wParam, want[i].flags) << i;
        EXPECT_EQ(pointX(m[i].lParam), want[i].x) << i;
        EXPECT_EQ(pointY(m[i].lParam), want[i].y) << i;
    }
}

TEST_F(GameWindow, CloseMoveAndSizeEventsBecomeMessages) {
    Window* w = make(800, 600, true);
    ASSERT_NE(w, nullptr);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = sdlWindowId(w);
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 1024;
    e.window.data2 = 700;
    handleSdlEvent(e);
    e.window.event = SDL_WINDOWEVENT_MOVED;
    // The event still holds 1024 and 700 from the size change, but the move message must carry the
    // position of the client area, as checked below.
    handleSdlEvent(e);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    handleSdlEvent(e);
    // An event for an unknown window id is dropped, so three messages remain out of four events.
    e.window.windowID = sdlWindowId(w) + 1000;  // not ours
    handleSdlEvent(e);
    std::vector<Message> m = drain();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].message, MSG_SIZE);
    EXPECT_EQ(m[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(pointX(m[0].lParam), 1024);
    EXPECT_EQ(pointY(m[0].lParam), 700);
    Rect r{};
    windowClientRect(w, &r);
    EXPECT_EQ(m[1].message, MSG_MOVE);
    EXPECT_EQ(m[1].lParam, packPoint(r.left, r.top));
    EXPECT_EQ(m[2].message, MSG_CLOSE);
}

TEST_F(GameWindow, PeekTakeDispatchAndQuitFollowTheFrameLoopContract) {
    Window* w = make(800, 600);
    ASSERT_NE(w, nullptr);
    Seen seen;
    setWindowProc(w, recordProc, &seen);
    // Starts from an empty queue, because a waiting message would keep the peeks below from moving
    // the clock.
    clearMessages();

    // An empty queue: each peek is one round of the frame loop.
    uint32_t t0 = tickCount();
    EXPECT_FALSE(peekMessage(nullptr));
    EXPECT_FALSE(peekMessage(nullptr));
    // Two peeks that found nothing, at 16 ms for each round.
    EXPECT_EQ(tickCount() - t0, 32u);

    ASSERT_TRUE(postMessage(w, MSG_KEYDOWN, 'A', 1));
    // Posted after the key message and must come out after it. The negative code has to survive
    // the trip through the unsigned wParam.
    postQuitMessage(-3);
    Message m{};
    ASSERT_TRUE(peekMessage(&m));  // peeking leaves it waiting
    // A peek that finds a message is not a new round, so the time stands still.
    EXPECT_EQ(tickCount() - t0, 32u);
    ASSERT_TRUE(peekMessage(&m));
    EXPECT_EQ(m.message, MSG_KEYDOWN);
    ASSERT_TRUE(takeMessage(&m));
    EXPECT_EQ(dispatchMessage(m), 77);
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0].wParam, static_cast<uintptr_t>('A'));
    ASSERT_TRUE(takeMessage(&m));
    EXPECT_EQ(m.message, MSG_QUIT);
    EXPECT_EQ(m.window, nullptr);
    EXPECT_EQ(static_cast<int>(m.wParam), -3);
    EXPECT_EQ(dispatchMessage(m), 0);  // no window: nobody to call
    EXPECT_FALSE(takeMessage(&m));
}

TEST_F(GameWindow, DestroyedWindowsDropOutOfTheQueue) {
    Window* w = createWindow(0, 0, 320, 200, false, "Gone");
    ASSERT_NE(w, nullptr);
    Seen seen;
    setWindowProc(w, recordProc, &seen);
    postMessage(w, MSG_KEYDOWN, 'A', 1);
    destroyWindow(w);
    // A post to a destroyed window is refused, so the key message queued before the destroy is the
    // one taken below. That message stays in the queue but loses its window, so dispatching it
    // calls nobody and the procedure's user pointer is no longer used.
    EXPECT_FALSE(postMessage(w, MSG_KEYDOWN, 'B', 1));
    Message m{};
    ASSERT_TRUE(takeMessage(&m));
    EXPECT_EQ(m.window, nullptr);
    EXPECT_EQ(dispatchMessage(m), 0);
    EXPECT_TRUE(seen.messages.empty());
    destroyWindow(w);  // a second destroy is harmless
}

TEST_F(GameWindow, WaitMessageReturnsOnAPostAndTimesOut) {
    Window* w = make(320, 200);
    ASSERT_NE(w, nullptr);
    clearMessages();
    // With nothing posted, the wait ends at its time limit and returns false.
    EXPECT_FALSE(waitMessage(20));
    postMessage(w, MSG_CLOSE, 0, 0);
    EXPECT_TRUE(waitMessage());
}

TEST_F(GameWindow, IdlingLeavesTheVirtualClockAloneAndOnTheRealClockEndsOnAMessage) {
    Window* w = make(320, 200);
    ASSERT_NE(w, nullptr);
    clearMessages();
    const uint32_t before = tickCount();
    idleUntilMessage(5000);  // virtual clock: returns at once, time and frames as they were
    EXPECT_EQ(tickCount(), before);

    // The rest needs real time, and the clock notices the missing variable only when it is reset.
    unsetenv("KPLAT_VIRTUAL_CLOCK");
    resetClockFromEnvironment();
    const uint32_t start = tickCount();
    idleUntilMessage(30);
    // One less than the 30 ms asked for, because the clock counts whole milliseconds and the wait
    // may start partway through one.
    EXPECT_GE(tickCount() - start, 29u);  // nothing came: the whole time passed
    postMessage(w, MSG_CLOSE, 0, 0);
    const uint32_t posted = tickCount();
    idleUntilMessage(60000);  // a waiting message ends the idle at once
    // Half of the full idle time: generous for a slow machine, yet it fails if the idle runs to
    // its end.
    EXPECT_LT(tickCount() - posted, 30000u);
    // TearDown does not touch the clock, so the test puts the virtual one back itself.
    setenv("KPLAT_VIRTUAL_CLOCK", "16", 1);
    resetClockFromEnvironment();
}

}  // namespace
