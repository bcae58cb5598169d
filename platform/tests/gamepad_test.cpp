// Game controllers: which key each pad input presses in the mission and the
// menu, the stick's thresholds, held inputs across a change of mode and a loss
// of focus, and the input script's pad lines.
#include "kplat/gamepad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kplat/clock.h"
#include "kplat/input_script.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/testing.h"
#include "kplat/window.h"

namespace {

using namespace kplat;

// Fixture for pad input that ends up as key state and key messages. Pad mode, key bindings, stick
// position and key state are reached through free functions without a handle, so they outlive a
// test; SetUp and TearDown put them back to a known start around each one.
class Gamepad : public ::testing::Test {
protected:
    // The virtual clock steps 16 ms per empty round of the message loop, so scripted frames don't
    // depend on the machine's speed. Messages are cleared after the window is shown, so whatever
    // creating and showing it queued can't turn up in a test's results.
    void SetUp() override {
        setenv("KPLAT_VIRTUAL_CLOCK", "16", 1);
        resetClockFromEnvironment();
        window = createWindow(0, 0, 800, 600, false, "Pad");
        ASSERT_NE(window, nullptr);
        showWindow(window);
        clearMessages();
        releaseAllKeys();
        setGamepadMode(PadMode::Mission);
    }
    void TearDown() override {
        // An input is let go before its default key returns, so nothing stays held when the next
        // test starts. Both modes are restored because a binding belongs to a pair of mode and
        // input.
        for (int i = 0; i < PAD_INPUT_COUNT; ++i) {
            pressPadInput(static_cast<PadInput>(i), false);
            for (PadMode mode : {PadMode::Mission, PadMode::Menu})
                setGamepadKey(mode, static_cast<PadInput>(i), defaultGamepadKey(mode, static_cast<PadInput>(i)));
        }
        movePadAxis(PadAxis::LeftX, 0);
        movePadAxis(PadAxis::LeftY, 0);
        setStickFeel(StickFeel{});
        clearInputScript();
        destroyWindow(window);
        clearMessages();
        releaseAllKeys();
        setGamepadMode(PadMode::Menu);
    }
    // The key messages waiting, as (message, key) pairs.
    std::vector<std::pair<uint32_t, uintptr_t>> keyMessages() {
        // Empties the whole queue and keeps the key messages in order; other kinds are taken and
        // dropped. A second call therefore sees just what was queued after the first.
        std::vector<std::pair<uint32_t, uintptr_t>> out;
        Message m;
        while (takeMessage(&m))
            if (m.message == MSG_KEYDOWN || m.message == MSG_KEYUP) out.emplace_back(m.message, m.wParam);
        return out;
    }
    Window* window = nullptr;
};

// Presses and releases each listed input once per mode and checks three views of it: the binding,
// the key state with the pad's own hold, and the queued messages. A key of 0 means the input is
// unbound in that mode, as B is in the mission, and then no key message may appear.
TEST_F(Gamepad, EachInputPressesTheKeyOfItsMode) {
    struct Case {
        PadInput input;
        int mission;
        int menu;
    } cases[] = {
        {PadInput::A, VK_SPACE, VK_RETURN},
        {PadInput::B, 0, VK_ESCAPE},
        {PadInput::X, 0, VK_SPACE},
        {PadInput::Y, 0, VK_TAB},
        {PadInput::Back, VK_F1, 0},
        {PadInput::Start, VK_ESCAPE, VK_ESCAPE},
        {PadInput::LeftShoulder, VK_PRIOR, 0},
        {PadInput::RightShoulder, VK_NEXT, 0},
        {PadInput::DpadUp, VK_UP, VK_UP},
        {PadInput::DpadLeft, VK_LEFT, VK_LEFT},
        {PadInput::StickDown, VK_DOWN, VK_DOWN},
        {PadInput::StickRight, VK_RIGHT, VK_RIGHT},
    };
    for (const Case& c : cases) {
        for (PadMode mode : {PadMode::Mission, PadMode::Menu}) {
            const int key = mode == PadMode::Mission ? c.mission : c.menu;
            EXPECT_EQ(gamepadKey(mode, c.input), key);
            // The mode has to be set before the press, because the press picks the key. Left over
            // from the pass before, Menu would make A press Return where Space is expected.
            setGamepadMode(mode);
            pressPadInput(c.input, true);
            if (key != 0) {
                EXPECT_EQ(asyncKeyState(key), 0x8000) << static_cast<int>(c.input);
                EXPECT_TRUE(gamepadHoldsKey(key));
            }
            pressPadInput(c.input, false);
            const auto got = keyMessages();
            if (key == 0) {
                EXPECT_TRUE(got.empty()) << static_cast<int>(c.input);
            } else {
                // Exactly one down and one up, in that order: a repeated down or a missing up
                // fails here even if the key state ends at 0.
                EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uintptr_t>>{{MSG_KEYDOWN, key}, {MSG_KEYUP, key}}))
                    << static_cast<int>(c.input);
                EXPECT_EQ(asyncKeyState(key), 0);
                EXPECT_FALSE(gamepadHoldsKey(key));
            }
        }
    }
}

// A key is down as long as one input still holds it, and an input remembers the key it pressed.
// The first half checks the sharing with Up, the second the memory with A.
TEST_F(Gamepad, TwoInputsOnOneKeyReleaseItWithTheLastAndModesChangeOnlyNewPresses) {
    pressPadInput(PadInput::DpadUp, true);
    pressPadInput(PadInput::StickUp, true);
    pressPadInput(PadInput::DpadUp, false);
    EXPECT_EQ(asyncKeyState(VK_UP), 0x8000) << "the stick still holds Up";
    pressPadInput(PadInput::StickUp, false);
    EXPECT_EQ(asyncKeyState(VK_UP), 0);

    pressPadInput(PadInput::A, true);  // Space in the mission
    // A went down as Space. Looking the key up again at release would give Return in the menu, and
    // Space would stay down for good.
    setGamepadMode(PadMode::Menu);
    pressPadInput(PadInput::A, false);
    EXPECT_EQ(asyncKeyState(VK_SPACE), 0) << "the key A pressed is the one let go";
    EXPECT_EQ(asyncKeyState(VK_RETURN), 0);
}

// The stick presses and lets go at different values, so that small movements near one threshold
// don't make the key flicker. Here -15000 is too little to press Left, -17000 presses it, -13000
// still holds it and -11000 lets it go. So the press threshold lies between 15000 and 17000, the
// release between 11000 and 13000.
TEST_F(Gamepad, ScriptedStickUsesThresholdsAndFocusLossLetsGo) {
    ASSERT_EQ(loadInputScriptText("frame 0 padaxis leftx -15000\n"
                                  "frame 1 padaxis leftx -17000\n"
                                  "frame 2 padaxis leftx -13000\n"
                                  "frame 3 padaxis leftx -11000\n"
                                  "frame 4 padaxis lefty 32767\n"
                                  "frame 4 paddown a\n"
                                  "frame 5 activate 0\n"),
              0);
    // A positive lefty is Down. In the last row Down and Space fall to 0 without a padup or a
    // centred axis in the script: the activate 0 line alone lets them go.
    const int expected[][3] = {
        // Left, Down, Space after each frame
        {0, 0, 0}, {0x8000, 0, 0}, {0x8000, 0, 0}, {0, 0, 0}, {0, 0x8000, 0x8000}, {0, 0, 0},
    };
    Message m;
    // One pass per script frame: peekMessage plays the lines due, the inner loop empties the
    // queue, and the peek that finds nothing ends the round. The key states are read after that,
    // before the next frame's lines play.
    for (int frame = 0; frame < 6; ++frame) {
        while (peekMessage(&m)) takeMessage(&m);  // plays the frame's lines, then the loop goes round
        EXPECT_EQ(asyncKeyState(VK_LEFT), expected[frame][0]) << frame;
        EXPECT_EQ(asyncKeyState(VK_DOWN), expected[frame][1]) << frame;
        EXPECT_EQ(asyncKeyState(VK_SPACE), expected[frame][2]) << frame;
    }
    EXPECT_FALSE(gamepadHoldsKey(VK_DOWN)) << "a window without the focus gets no pad events";
}

// Rebinding changes the current table but not the defaults, and a press is noted for
// takeGamepadPress whether or not the input has a key. That way an unbound input can still be
// seen.
TEST_F(Gamepad, AReboundInputPressesItsNewKeyAndEveryPressIsNotedOnce) {
    // Drops a press noted earlier, by another test for instance, so that the one taken below can
    // be the press of A.
    takeGamepadPress(nullptr);
    setGamepadKey(PadMode::Mission, PadInput::X, VK_SPACE);
    setGamepadKey(PadMode::Mission, PadInput::A, 0);
    setGamepadKey(PadMode::Mission, PadInput::B, 300);  // out of range: ignored
    EXPECT_EQ(defaultGamepadKey(PadMode::Mission, PadInput::A), VK_SPACE);
    EXPECT_EQ(gamepadKey(PadMode::Mission, PadInput::B), 0);
    pressPadInput(PadInput::A, true);
    EXPECT_FALSE(gamepadHoldsKey(VK_SPACE)) << "A presses nothing now";
    PadInput pressed{};
    ASSERT_TRUE(takeGamepadPress(&pressed)) << "but its press is seen";
    EXPECT_EQ(pressed, PadInput::A);
    // The take above used up the press, so a second one finds nothing although A is still held.
    EXPECT_FALSE(takeGamepadPress(&pressed));
    pressPadInput(PadInput::X, true);
    EXPECT_TRUE(gamepadHoldsKey(VK_SPACE));
    // X is unbound while it holds Space. The release has to use the key stored at the press, since
    // the table now says 0.
    setGamepadKey(PadMode::Mission, PadInput::X, 0);
    pressPadInput(PadInput::X, false);
    EXPECT_FALSE(gamepadHoldsKey(VK_SPACE)) << "the key X pressed is the one let go";
    EXPECT_EQ(std::string(padInputName(PadInput::LeftShoulder)), "leftshoulder");
}

// Each row gives the feel, the stick's position and the directions expected in the order left,
// right, up, down. With a dead zone of 0 an axis is judged by its own threshold; otherwise the
// distance from the centre counts. So 6000,6000 lies about 8485 out and passes 8192, while
// 5000,5000 lies about 7071 out and does not.
TEST_F(Gamepad, TheStickFeelsAsSetAndByDefaultAsItAlwaysDid) {
    struct Case {
        StickFeel feel;
        int x, y;
        bool left, right, up, down;
    } cases[] = {
        // The axes on their own: a diagonal holds two ways, each past its threshold.
        {{0, false}, -20000, -20000, true, false, true, false},
        {{0, false}, -20000, -14000, true, false, false, false},
        {{0, false}, 15000, 0, false, false, false, false},
        // Snapped: the larger axis only.
        {{0, true}, -20000, -21000, false, false, true, false},
        {{0, true}, 20000, 19000, false, true, false, false},
        // A radial dead zone of a quarter: small pushes count, in eight directions.
        {{8192, false}, 6000, 6000, false, true, false, true},
        {{8192, false}, 9000, 2000, false, true, false, false},
        {{8192, false}, 5000, 5000, false, false, false, false},
        {{8192, true}, 6000, 7000, false, false, false, true},
    };
    for (const Case& c : cases) {
        // Centred first, because a held direction has a lower release threshold and would
        // otherwise carry over from the row before.
        movePadAxis(PadAxis::LeftX, 0);
        movePadAxis(PadAxis::LeftY, 0);
        setStickFeel(c.feel);
        // The axes arrive one after the other. In the snapped row -20000,-21000 the first call
        // leaves Left as the larger axis, and the second has to let Left go as it presses Up.
        movePadAxis(PadAxis::LeftX, c.x);
        movePadAxis(PadAxis::LeftY, c.y);
        const std::string what = std::to_string(c.feel.deadZone) + (c.feel.snap ? " snap " : " ") +
                                 std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(asyncKeyState(VK_LEFT) != 0, c.left) << what;
        EXPECT_EQ(asyncKeyState(VK_RIGHT) != 0, c.right) << what;
        EXPECT_EQ(asyncKeyState(VK_UP) != 0, c.up) << what;
        EXPECT_EQ(asyncKeyState(VK_DOWN) != 0, c.down) << what;
    }
    // The dead zone lets go below three quarters of itself, not at its edge.
    setStickFeel(StickFeel{8192, false});
    movePadAxis(PadAxis::LeftY, 0);
    // Three quarters of 8192 is 6144: 9000 presses Right, 7000 is inside the zone but still holds
    // it, and 6000 lets it go.
    movePadAxis(PadAxis::LeftX, 9000);
    movePadAxis(PadAxis::LeftX, 7000);
    EXPECT_NE(asyncKeyState(VK_RIGHT), 0);
    movePadAxis(PadAxis::LeftX, 6000);
    EXPECT_EQ(asyncKeyState(VK_RIGHT), 0);
}

// With two players in the mission the second pad has a key table of its own: stick left is 'A',
// button A is left Ctrl and the right shoulder is 'E'. Both pads press their A in the same frame,
// which shows that neither takes the other's key.
TEST_F(Gamepad, WithTwoPlayersTheScriptsSecondPadPressesTheSecondPlayersKeys) {
    setGamepadPlayers(2);
    ASSERT_EQ(loadInputScriptText("frame 0 pad2axis leftx -20000\n"
                                  "frame 0 pad2down a\n"
                                  "frame 0 pad2down rightshoulder\n"
                                  "frame 0 paddown a\n"
                                  "frame 1 pad2up a\n"
                                  "frame 1 pad2up rightshoulder\n"
                                  "frame 1 pad2axis leftx 0\n"
                                  "frame 1 padup a\n"),
              0);
    Message m;
    while (peekMessage(&m)) takeMessage(&m);
    EXPECT_EQ(asyncKeyState('A'), 0x8000) << "the stick left is the second player's A";
    EXPECT_EQ(asyncKeyState(VK_LCONTROL), 0x8000) << "the second player fires";
    EXPECT_EQ(asyncKeyState('E'), 0x8000) << "and steps to the next weapon";
    EXPECT_EQ(asyncKeyState(VK_SPACE), 0x8000) << "the first pad still presses the first player's keys";
    // The second pad's stick is pushed left, but the first player's Left must stay up.
    EXPECT_EQ(asyncKeyState(VK_LEFT), 0);
    while (peekMessage(&m)) takeMessage(&m);
    for (int vk : {int('A'), int(VK_LCONTROL), int('E'), int(VK_SPACE)}) EXPECT_EQ(asyncKeyState(vk), 0) << vk;
    // In the menu and with one player the second pad is a pad like the first.
    setGamepadMode(PadMode::Menu);
    // The player count is still two here, so it is the menu mode alone that sends the second pad
    // to the ordinary bindings.
    pressSecondPadInput(PadInput::A, true);
    EXPECT_EQ(asyncKeyState(VK_RETURN), 0x8000);
    pressSecondPadInput(PadInput::A, false);
    setGamepadMode(PadMode::Mission);
    // TearDown does not reset the player count, so this also leaves it at one for the tests that
    // follow.
    setGamepadPlayers(1);
    pressSecondPadInput(PadInput::A, true);
    EXPECT_EQ(asyncKeyState(VK_SPACE), 0x8000);
    pressSecondPadInput(PadInput::A, false);
}

// The loader returns the number of lines it refused: an unknown input, a missing input, an unknown
// axis, a value beyond the 16-bit range and a missing value make 5. The two good lines show that
// names ignore case and that negative positions are accepted.
TEST_F(Gamepad, BadPadLinesAreReported) {
    EXPECT_EQ(loadInputScriptText("frame 1 pad z\n"
                                  "frame 1 paddown\n"
                                  "frame 1 padaxis rightx 5\n"
                                  "frame 1 padaxis leftx 40000\n"
                                  "frame 1 padaxis leftx\n"
                                  "frame 1 pad START\n"
                                  "frame 1 padaxis LeftY -1\n"),
              5);
    EXPECT_EQ(inputScriptPending(), 2u);
    EXPECT_EQ(connectedGamepads(), 0) << "the script's pad is no plugged-in pad";
}

}  // namespace
