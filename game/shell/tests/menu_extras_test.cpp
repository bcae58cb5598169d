// The main menu's rows, prompts and pages: keyboard focus, mouse, and the Escape
// that closes a prompt or page without also resuming a left mission.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kplat/keys.h"
#include "kplat/messages.h"
#include "main_menu.h"
#include "menu_widgets.h"
#include "recording_doubles.h"
#include "shell_globals.h"

namespace bulwark {
namespace {

// The fixture works on the globals gMainMenu and gShell, which outlive a single test, so SetUp
// builds the menu afresh and TearDown empties what a test put into it.
class MenuExtrasTest : public test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        test::recorder().defaultPicture = {200, 50};
        gShell.state = ShellState::Menu;
        gMainMenu.Build();
        // The rows start empty here: each test adds the items it needs.
        gMainMenu.extras.clear();
    }
    // The buttons and pages of these tests hold pointers to locals of the test body, which are
    // gone by now. Dropping page, prompt and rows here keeps a later test from calling into them.
    void TearDown() override {
        kplat::releaseAllKeys();
        gMainMenu.page.reset();
        gMainMenu.prompt.reset();
        gMainMenu.extras.clear();
        ShellFixture::TearDown();
    }

    // A row button that counts its activations.
    TextButton* button(const char* label, int* presses) {
        auto* b = new TextButton;
        // An all-zero rectangle is enough, because the row places the item when it is added; the
        // mouse test checks this against COMMAND_ROW_X and COMMAND_ROW_Y.
        b->Place(0, 0, 0, 0, label);
        // The counter is captured by pointer, so it must live as long as the button can still be
        // pressed.
        b->action = [presses](int32_t) { ++*presses; };
        return b;
    }
    // Sends only the two messages and leaves kplat's held keys alone. A test that needs a modifier
    // or a key held down calls setKeyHeld itself.
    void key(uint32_t vk) {
        gMainMenu.OnKey(kplat::MSG_KEYDOWN, vk);
        gMainMenu.OnKey(kplat::MSG_KEYUP, vk);
    }
    MenuExtras& extras() { return gMainMenu.extras; }
};

TEST_F(MenuExtrasTest, TabCyclesColumnAndNonEmptyRowsBothWaysAndEnterActivatesTheFocusedItem) {
    int setupPresses = 0, replayPresses = 0, constructPresses = 0;
    ASSERT_TRUE(extras().addSetupItem(button("Setup", &setupPresses), 120));
    extras().setCommandItem(COMMAND_SLOT_REPLAYS, button("Replays", &replayPresses));
    extras().setCommandItem(COMMAND_SLOT_CONSTRUCT, button("Construct", &constructPresses));

    key(kplat::VK_TAB);
    EXPECT_EQ(extras().focus, MenuFocus::SetupRow);
    // Item 0 stays the selected one while a row has the focus; only its highlight goes out, and it
    // comes back on the way to the column.
    EXPECT_EQ(gMainMenu.widgetAt(0)->highlighted, 0);  // the column shows no selection meanwhile
    key(kplat::VK_RETURN);
    EXPECT_EQ(setupPresses, 1);

    key(kplat::VK_TAB);
    EXPECT_EQ(extras().focus, MenuFocus::CommandRow);
    EXPECT_EQ(extras().focusedItem(), extras().commandItems[COMMAND_SLOT_REPLAYS]);  // the empty slot is skipped
    // Right moves from Replays to Construct, and Space then activates the focused item just as
    // Return does.
    key(kplat::VK_RIGHT);
    key(kplat::VK_SPACE);
    EXPECT_EQ(constructPresses, 1);
    key(kplat::VK_RIGHT);  // wraps to the first item of the row
    EXPECT_EQ(extras().focusedItem(), extras().commandItems[COMMAND_SLOT_REPLAYS]);

    // OnKey carries one key only, so Shift has to be held in kplat's key state around the Tab. It
    // is let go again before the next key.
    kplat::setKeyHeld(kplat::VK_SHIFT, true);
    key(kplat::VK_TAB);
    EXPECT_EQ(extras().focus, MenuFocus::SetupRow);
    kplat::setKeyHeld(kplat::VK_SHIFT, false);

    key(kplat::VK_UP);  // back to the column, on the item it had
    EXPECT_EQ(extras().focus, MenuFocus::Column);
    EXPECT_EQ(gMainMenu.selected, 0);
    EXPECT_EQ(gMainMenu.widgetAt(0)->highlighted, 1);
    key(kplat::VK_DOWN);  // the column's own rules apply again
    EXPECT_EQ(gMainMenu.selected, 1);
    // One press of Setup and one of Construct. Replays had the focus twice and was never
    // activated, and going back to Setup did not press it again.
    EXPECT_EQ(setupPresses + replayPresses + constructPresses, 2);
}

TEST_F(MenuExtrasTest, TabWithEmptyRowsStaysOnTheColumnAndTheSpecifiedKeysKeepTheirRules) {
    extras().clear();  // without the features' items
    key(kplat::VK_TAB);
    EXPECT_EQ(extras().focus, MenuFocus::Column);
    // The column has seven items, so Up from item 0 wraps to item 6. Tab must not have disturbed
    // this.
    key(kplat::VK_UP);
    EXPECT_EQ(gMainMenu.selected, 6);  // the resume item, last in the list
}

TEST_F(MenuExtrasTest, MouseHoversAndClicksRowItemsAndTheSetupRowRefusesWhatDoesNotFit) {
    int presses = 0;
    // Item A ends at 60 + 200 = 260, inside the limit of 330; B would end at 370 and is refused.
    ASSERT_TRUE(extras().addSetupItem(button("A", &presses), 200));
    EXPECT_FALSE(extras().addSetupItem(button("B", &presses), 100));  // 60 + 200 + 10 + 100 passes x 330
    extras().setCommandItem(COMMAND_SLOT_OPTIONS, button("Options", &presses));
    Widget* options = extras().commandItems[COMMAND_SLOT_OPTIONS];
    EXPECT_EQ(options->x, COMMAND_ROW_X);
    EXPECT_EQ(options->y, COMMAND_ROW_Y);

    gMainMenu.OnMouse(kplat::MSG_MOUSEMOVE, 0, options->x + 5, options->y + 5);
    EXPECT_EQ(options->highlighted, 1);
    // The button-down message alone activates the item; no button-up is sent anywhere in this
    // test.
    gMainMenu.OnMouse(kplat::MSG_LBUTTONDOWN, 1, options->x + 5, options->y + 5);
    EXPECT_EQ(presses, 1);
    gMainMenu.OnMouse(kplat::MSG_MOUSEMOVE, 0, 10, 10);
    EXPECT_EQ(options->highlighted, 0);
    // The item starts at options->x, so one pixel to the left is already a miss and the count
    // stays at 1.
    gMainMenu.OnMouse(kplat::MSG_LBUTTONDOWN, 1, options->x - 1, options->y + 5);  // just outside
    EXPECT_EQ(presses, 1);
}

// The selector starts at index 1. Each Return moves on by one and passes the new index to the
// action: first 2, then back round to 0 because there are three choices.
TEST_F(MenuExtrasTest, SelectorStepsThroughItsChoicesAndWraps) {
    static const char* const choices[] = {"Easy", "Normal", "Hard"};
    std::vector<int32_t> sent;
    auto* selector = new Selector;
    selector->Setup("Difficulty", choices, 3, 1);
    selector->action = [&sent](int32_t value) { sent.push_back(value); };
    ASSERT_TRUE(extras().addSetupItem(selector, 150));
    EXPECT_STREQ(selector->label, "Difficulty: Normal");
    key(kplat::VK_TAB);
    key(kplat::VK_RETURN);
    key(kplat::VK_RETURN);
    EXPECT_EQ(sent, (std::vector<int32_t>{2, 0}));
    EXPECT_STREQ(selector->label, "Difficulty: Easy");
    selector->Show(7);  // out of range shows the first choice
    EXPECT_EQ(selector->choice, 0);
}

TEST_F(MenuExtrasTest, PromptAnswersOnceByKeyOrMouseAndEscapeCancels) {
    std::vector<int32_t> answers;
    auto record = [&answers](int32_t choice) { answers.push_back(choice); };

    gMainMenu.Ask("Continue?", {"Continue", "Start over", "Cancel"}, record);
    // The focus starts on choice 0, so Down and Return answer 1, "Start over", and the prompt is
    // gone right after.
    key(kplat::VK_DOWN);
    key(kplat::VK_RETURN);
    EXPECT_EQ(gMainMenu.prompt, nullptr);

    gMainMenu.Ask("Abandon the running mission?", {"Yes", "No"}, record);
    // This reference is good only while the prompt is open, so the coordinates are worked out
    // before the click that answers it.
    const MenuPrompt& prompt = *gMainMenu.prompt;
    const int32_t x = MenuPrompt::BOX_X + MenuPrompt::BOX_WIDTH / 2, y = prompt.choiceY(1) + 3;
    gMainMenu.OnMouse(kplat::MSG_MOUSEMOVE, 0, x, y);
    EXPECT_EQ(prompt.focusedChoice(), 1);
    gMainMenu.OnMouse(kplat::MSG_LBUTTONDOWN, 1, x, y);

    gMainMenu.Ask("Again?", {"Yes", "No"}, record);
    // Down moves the prompt's focus to "No", yet Escape reports PROMPT_CANCELLED and not the
    // focused index 1.
    key(kplat::VK_DOWN);  // keys of a prompt never reach the column
    key(kplat::VK_ESCAPE);
    EXPECT_EQ(answers, (std::vector<int32_t>{1, 1, MenuPrompt::PROMPT_CANCELLED}));
    EXPECT_EQ(gMainMenu.selected, 0);
}

// A page that counts the key presses it receives. It returns false for Escape, which leaves the
// key to the menu, and the menu then closes the page.
class CountingPage : public MenuPage {
public:
    explicit CountingPage(int* keys) : keys(keys) {}
    void Draw() override {}
    bool OnKey(uint32_t message, uint32_t key) override {
        if (message == kplat::MSG_KEYDOWN && key != kplat::VK_ESCAPE) ++*keys;
        return key != kplat::VK_ESCAPE;
    }
    // Not owned: it points at the test's counter, which must outlive the page.
    int* keys;
};

TEST_F(MenuExtrasTest, EscapeThatClosesAPageDoesNotAlsoResumeTheLeftMission) {
    int pageKeys = 0;
    gMainMenu.SetResumable(1);
    gMainMenu.OpenPage(std::make_unique<CountingPage>(&pageKeys));
    key(kplat::VK_DOWN);
    EXPECT_EQ(pageKeys, 1);
    EXPECT_EQ(gMainMenu.selected, 0);

    // Both signals are needed. The message closes the page through OnKey, while Update looks at
    // the held state, where the same Escape could be taken for the wish to resume.
    kplat::setKeyHeld(kplat::VK_ESCAPE, true);
    gMainMenu.OnKey(kplat::MSG_KEYDOWN, kplat::VK_ESCAPE);
    EXPECT_EQ(gMainMenu.page, nullptr);
    gMainMenu.Update();  // Escape still held: the menu stays
    EXPECT_EQ(gShell.state, ShellState::Menu);
    EXPECT_EQ(gMainMenu.resumable, 1);

    // One Update has to see the key released. Without it the next hold would still count as the
    // Escape that closed the page.
    kplat::setKeyHeld(kplat::VK_ESCAPE, false);
    gMainMenu.Update();
    kplat::setKeyHeld(kplat::VK_ESCAPE, true);  // a new press resumes as ever
    gMainMenu.Update();
    EXPECT_EQ(gShell.state, ShellState::Mission);
}

}  // namespace
}  // namespace bulwark
