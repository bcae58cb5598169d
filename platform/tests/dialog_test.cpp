// Modal dialogs answered through KPLAT_DIALOG_ANSWER under the dummy video
// driver: the answer steps, keyboard navigation, mnemonics, radio groups,
// lists and the callbacks that read, set and disable controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "kplat/dialog.h"
#include "kplat/system_font.h"
#include "kplat/testing.h"

namespace {

using namespace kplat;

// The game's start-up dialog.
const DialogControl STARTUP_CONTROLS[] = {
    {ControlKind::Picture, -1, 0, 0, 267, 41, nullptr},
    {ControlKind::CheckBox, 1004, 6, 46, 107, 10, "OpenGL version"},
    {ControlKind::DefaultPushButton, 1, 3, 61, 110, 45, "Play"},
    {ControlKind::PushButton, 2, 3, 111, 110, 24, "Exit"},
    {ControlKind::GroupBox, -1, 122, 57, 141, 50, "Options"},
    {ControlKind::CheckBox, 1000, 127, 68, 127, 10, "32 bit display mode (fullscreen only)"},
    {ControlKind::CheckBox, 1001, 127, 80, 70, 10, "Windowed (slow)"},
    {ControlKind::CheckBox, 1002, 127, 92, 59, 10, "Enable Vsync"},
    {ControlKind::GroupBox, -1, 122, 108, 141, 26, "Troubleshooting"},
    {ControlKind::CheckBox, 1003, 128, 119, 110, 10, "Disable hardware acceleraton"},
};
const DialogTemplate STARTUP{"", 267, 138, STARTUP_CONTROLS, 10};

const char* const METHODS[] = {"Nearest color",          "Floyd Steinberg",   "Stucki", "Sierra",
                               "Jarvis, Judice & Ninke", "Stevenson & Arche", "Burkes"};

// A dialog shaped like the image library's save options: two radio groups
// whose choices depend on each other, a check box and a list.
const DialogControl OPTIONS_CONTROLS[] = {
    {ControlKind::GroupBox, -1, 7, 4, 86, 40, "&File Format"},
    {ControlKind::RadioButton, 10, 14, 16, 70, 10, "&Windows", true},
    {ControlKind::RadioButton, 11, 14, 28, 70, 10, "&OS2"},
    {ControlKind::GroupBox, -1, 100, 4, 90, 88, "&Color Depth"},
    {ControlKind::RadioButton, 20, 107, 16, 70, 10, "&1 bit", true},
    {ControlKind::RadioButton, 21, 107, 28, 70, 10, "&4 bits"},
    {ControlKind::RadioButton, 22, 107, 40, 70, 10, "&8 bits"},
    {ControlKind::RadioButton, 23, 107, 52, 70, 10, "1&6 bits"},
    {ControlKind::RadioButton, 24, 107, 64, 70, 10, "&24 bits"},
    {ControlKind::RadioButton, 25, 107, 76, 70, 10, "&32 bits"},
    {ControlKind::GroupBox, -1, 7, 100, 183, 70, "Dithering"},
    {ControlKind::CheckBox, 30, 14, 112, 80, 10, "&Dither Enabled"},
    {ControlKind::Text, -1, 14, 126, 80, 10, "&Error Diffusion"},
    {ControlKind::ListBox, 31, 14, 136, 120, 30, nullptr, false, METHODS, 7},
    {ControlKind::DefaultPushButton, 1, 40, 185, 50, 14, "OK"},
    {ControlKind::PushButton, 2, 110, 185, 50, 14, "Cancel"},
};
const DialogTemplate OPTIONS{"Bmp Save Options", 197, 212, OPTIONS_CONTROLS,
                             static_cast<int32_t>(std::size(OPTIONS_CONTROLS))};

// What the callbacks saw.
struct Record {
    std::map<int32_t, int32_t> initial;  // states set by init
    std::vector<int32_t> changes;        // ids passed to changed, in order
    std::map<int32_t, int32_t> final;    // states read when a button was pressed
    std::vector<int32_t> watched;
    int32_t endOnChangeOf = -1000;  // endDialog(99) when this id changes
};

void initFromRecord(Dialog* d, void* user) {
    auto* r = static_cast<Record*>(user);
    for (auto [id, state] : r->initial) EXPECT_TRUE(setDialogControlState(d, id, state)) << id;
}

void readOnChange(Dialog* d, int32_t id, void* user) {
    auto* r = static_cast<Record*>(user);
    r->changes.push_back(id);
    for (int32_t w : r->watched) r->final[w] = dialogControlState(d, w);
    if (id == r->endOnChangeOf) endDialog(d, 99);
}

// The options dialog's rules: OS/2 has no 16 or 32 bits; dithering only
// below 24 bits; the list only while dithering is on.
void optionsRules(Dialog* d, int32_t id, void* user) {
    readOnChange(d, id, user);
    const bool os2 = dialogControlState(d, 11) == 1;
    enableDialogControl(d, 23, !os2);
    enableDialogControl(d, 25, !os2);
    if (os2 && (dialogControlState(d, 23) == 1 || dialogControlState(d, 25) == 1)) setDialogControlState(d, 24, 1);
    const bool lowDepth = dialogControlState(d, 24) != 1 && dialogControlState(d, 25) != 1;
    enableDialogControl(d, 30, lowDepth);
    enableDialogControl(d, 31, lowDepth && dialogControlState(d, 30) == 1);
}

void optionsInit(Dialog* d, void* user) {
    initFromRecord(d, user);
    optionsRules(d, 0, user);
    static_cast<Record*>(user)->changes.clear();
}

class DialogAnswers : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("KPLAT_DIALOG_ANSWER"); }
    int32_t run(const DialogTemplate& t, const char* answer, Record& r, bool options = false) {
        if (answer)
            setenv("KPLAT_DIALOG_ANSWER", answer, 1);
        else
            unsetenv("KPLAT_DIALOG_ANSWER");
        restartDialogAnswers();
        DialogCallbacks cb;
        cb.init = options ? optionsInit : initFromRecord;
        cb.changed = options ? optionsRules : readOnChange;
        cb.user = &r;
        return runDialog(t, &cb);
    }
};

TEST_F(DialogAnswers, SetsBoxesThenPressesAButton) {
    Record r;
    r.initial = {{1000, 1}, {1004, 1}};
    r.watched = {1000, 1001, 1002, 1003, 1004};
    EXPECT_EQ(run(STARTUP, "check:1001=1, 1004=0,1000=1 ; press:1", r), 1);
    // Only boxes that change are clicked; the button comes last.
    EXPECT_EQ(r.changes, (std::vector<int32_t>{1001, 1004, 1}));
    EXPECT_EQ(r.final, (std::map<int32_t, int32_t>{{1000, 1}, {1001, 1}, {1002, 0}, {1003, 0}, {1004, 0}}));
}

TEST_F(DialogAnswers, WithoutDisplayOrAnswerTheDialogCancelsAndSaysSo) {
    Record r;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(STARTUP, nullptr, r), DIALOG_CANCEL);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("KPLAT_DIALOG_ANSWER"), std::string::npos) << err;
    EXPECT_TRUE(r.changes.empty());
}

TEST_F(DialogAnswers, EachDialogTakesTheNextAnswer) {
    Record r;
    setenv("KPLAT_DIALOG_ANSWER", "press:1|press:2", 1);
    restartDialogAnswers();
    EXPECT_EQ(runDialog(STARTUP, nullptr), 1);
    EXPECT_EQ(runDialog(STARTUP, nullptr), 2);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runDialog(STARTUP, nullptr), DIALOG_CANCEL);  // answers used up, no display
    ::testing::internal::GetCapturedStderr();
}

TEST_F(DialogAnswers, AnAnswerThatPressesNothingCancels) {
    struct Case {
        const char* answer;
    } cases[] = {{"check:1001=1"}, {"press:4242"}, {"jump:1"}, {"check:1001=7;press:"}, {""}};
    for (const Case& c : cases) {
        Record r;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(STARTUP, c.answer, r), DIALOG_CANCEL) << c.answer;
        std::string err = ::testing::internal::GetCapturedStderr();
        if (*c.answer) {
            EXPECT_NE(err.find("kplat: dialog answer"), std::string::npos) << c.answer;
        }
    }
}

TEST_F(DialogAnswers, KeyboardNavigationFollowsTheTabOrder) {
    struct Case {
        const char* keys;
        int32_t result;
        std::vector<int32_t> changes;
    } cases[] = {
        // The focus starts on the first check box; Enter presses the default button.
        {"keys:ENTER", 1, {1}},
        {"keys:SPACE ENTER", 1, {1004, 1}},
        {"keys:ESCAPE", 2, {2}},
        // Tab: 1004, Play, Exit, 1000, 1001, ...; Space presses a focused button.
        {"keys:TAB TAB SPACE", 2, {2}},
        {"keys:TAB TAB TAB TAB SPACE TAB SPACE ESCAPE", 2, {1001, 1002, 2}},
        // Shift+Tab wraps round to the last box; Enter on a check box is still Play.
        {"keys:SHIFT+TAB SPACE ENTER", 1, {1003, 1}},
        // Enter on a focused push button presses that one, not the default.
        {"keys:TAB TAB ENTER", 2, {2}},
        // Arrows move the focus like Tab outside radio groups and lists.
        {"keys:DOWN DOWN RETURN", 2, {2}},
    };
    for (const Case& c : cases) {
        Record r;
        EXPECT_EQ(run(STARTUP, c.keys, r), c.result) << c.keys;
        EXPECT_EQ(r.changes, c.changes) << c.keys;
    }
}

TEST_F(DialogAnswers, MnemonicsActOnTheirControls) {
    Record r;
    r.initial = {{10, 1}, {22, 1}};
    r.watched = {10, 11, 22, 24, 30, 31};
    // Alt+O picks OS2; "2" (without Alt) picks 24 bits; Alt+D ticks dithering,
    // which stays disabled at 24 bits, so nothing happens; Alt+W back to Windows.
    EXPECT_EQ(run(OPTIONS, "keys:ALT+O 2 ALT+D ALT+W; press:1", r, true), 1);
    EXPECT_EQ(r.changes, (std::vector<int32_t>{11, 24, 10, 1}));
    EXPECT_EQ(r.final[10], 1);
    EXPECT_EQ(r.final[11], 0);
    EXPECT_EQ(r.final[24], 1);
    EXPECT_EQ(r.final[30], 0);
}

TEST_F(DialogAnswers, ArrowsMoveWithinARadioGroupAndSkipDisabledButtons) {
    Record r;
    r.initial = {{11, 1}, {22, 1}};  // OS2 at 8 bits: 16 and 32 bits disabled
    r.watched = {20, 21, 22, 23, 24, 25};
    // The radio groups are one Tab stop each, at their set button: the first Tab
    // goes from File Format (OS2) to Color Depth (8 bits). Down skips the
    // disabled 16 bits, and wraps past the disabled 32 bits to 1 bit.
    EXPECT_EQ(run(OPTIONS, "keys:TAB DOWN DOWN ENTER", r, true), 1);
    EXPECT_EQ(r.changes, (std::vector<int32_t>{24, 20, 1}));
    EXPECT_EQ(r.final[20], 1);
    EXPECT_EQ(r.final[22], 0);
    EXPECT_EQ(r.final[24], 0);
}

TEST_F(DialogAnswers, DisabledControlsRefuseAnswers) {
    Record r;
    r.initial = {{10, 1}, {22, 1}, {30, 1}};
    r.watched = {23, 24, 31};
    ::testing::internal::CaptureStderr();
    // OS2 disables 16 bits, so the second setting is refused.
    EXPECT_EQ(run(OPTIONS, "check:11=1;check:23=1;press:1", r, true), 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("disabled"), std::string::npos) << err;
    EXPECT_EQ(r.final[23], 0);
    EXPECT_EQ(r.changes, (std::vector<int32_t>{11, 1}));
}

TEST_F(DialogAnswers, ListsTakeSelectionsAndArrowKeys) {
    // The list is 30 dialog units high: its rows of one font line each, less a
    // 2-pixel border; Page Down moves one row less than a page.
    const int h = systemFontHeight();
    const int rows = ((166 * h + 4) / 8 - (136 * h + 4) / 8 - 4) / h;
    struct Case {
        const char* answer;
        int32_t row;
    } cases[] = {
        {"select:31=3;press:1", 3},
        // Alt+E is the list's label: the focus moves on to the list.
        {"keys:ALT+E DOWN DOWN END UP ENTER", 5},
        {"keys:ALT+E HOME DOWN PAGEDOWN; press:1", 1 + rows - 1},
        {"keys:ALT+E END DOWN DOWN; press:1", 6},  // stops at the last row
    };
    for (const Case& c : cases) {
        Record r;
        r.initial = {{10, 1}, {22, 1}, {30, 1}, {31, 0}};
        r.watched = {31};
        EXPECT_EQ(run(OPTIONS, c.answer, r, true), 1) << c.answer;
        EXPECT_EQ(r.final[31], c.row) << c.answer;
    }
}

TEST_F(DialogAnswers, ClicksHitTheControlUnderThePointer) {
    Record r;
    r.initial = {{10, 1}, {22, 1}};
    r.watched = {11, 30};
    // Clicking OS2, the dither box, then Cancel.
    EXPECT_EQ(run(OPTIONS, "click:11;click:30;click:2", r, true), 2);
    EXPECT_EQ(r.changes, (std::vector<int32_t>{11, 30, 2}));
    EXPECT_EQ(r.final[11], 1);
    EXPECT_EQ(r.final[30], 1);
}

TEST_F(DialogAnswers, CallbacksCanEndTheDialog) {
    Record r;
    r.endOnChangeOf = 1001;
    EXPECT_EQ(run(STARTUP, "check:1001=1;press:1", r), 99);
    EXPECT_EQ(r.changes, (std::vector<int32_t>{1001}));

    setenv("KPLAT_DIALOG_ANSWER", "press:1", 1);
    restartDialogAnswers();
    DialogCallbacks cb;
    cb.init = [](Dialog* d, void*) { endDialog(d, 7); };
    EXPECT_EQ(runDialog(STARTUP, &cb), 7);
}

TEST_F(DialogAnswers, ControlStatesAreCheckedAgainstTheirKind) {
    Record r;
    setenv("KPLAT_DIALOG_ANSWER", "press:1", 1);
    restartDialogAnswers();
    DialogCallbacks cb;
    cb.init = [](Dialog* d, void*) {
        EXPECT_FALSE(setDialogControlState(d, 1001, 2));
        EXPECT_FALSE(setDialogControlState(d, 4242, 1));
        EXPECT_EQ(dialogControlState(d, 4242), -1);
        EXPECT_FALSE(setDialogControlState(d, 31, 7));  // rows 0..6
        EXPECT_TRUE(setDialogControlState(d, 31, -1));
        EXPECT_EQ(dialogControlState(d, 31), -1);
        EXPECT_TRUE(setDialogControlState(d, 20, 1));
        EXPECT_TRUE(setDialogControlState(d, 21, 1));
        EXPECT_EQ(dialogControlState(d, 20), 0);  // one per group
        EXPECT_TRUE(setDialogControlState(d, 10, 1));
        EXPECT_EQ(dialogControlState(d, 21), 1);       // other groups keep theirs
        EXPECT_FALSE(setDialogControlState(d, 1, 1));  // a push button has no state
        EXPECT_TRUE(enableDialogControl(d, 30, false));
        EXPECT_FALSE(isDialogControlEnabled(d, 30));
        EXPECT_FALSE(enableDialogControl(d, 4242, false));
    };
    EXPECT_EQ(runDialog(OPTIONS, &cb), 1);
    EXPECT_EQ(dialogControlState(nullptr, 1), -1);
}

TEST_F(DialogAnswers, BadTemplatesCancel) {
    ::testing::internal::CaptureStderr();
    DialogTemplate empty{"Empty", 100, 100, nullptr, 0};
    EXPECT_EQ(runDialog(empty, nullptr), DIALOG_CANCEL);
    DialogTemplate flat{"Flat", 0, 100, STARTUP_CONTROLS, 10};
    EXPECT_EQ(runDialog(flat, nullptr), DIALOG_CANCEL);
    ::testing::internal::GetCapturedStderr();
}

}  // namespace
