/*
 * Checks how a message box is answered when there is no display: caption and text go to standard
 * error and the affirmative button is returned. An installed hook takes over that answer, and a
 * file named in the environment records boxes whether or not they are hooked. Hook and environment
 * belong to the whole process, so the fixture resets them after each test. Printed text is read
 * back through the stderr capture of GoogleTest.
 */
#include "kplat/message_box.h"
#include "kplat/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace {

// Tests run without a display; each one leaves the environment as it found it.
class MessageBoxTest : public ::testing::Test {
protected:
    // This also runs when an assertion ends a test early. The hook must go because one test
    // installs a lambda that refers to a local vector, which is gone once the test body returns.
    void TearDown() override {
        kplat::setMessageBoxHook(nullptr);
        unsetenv("KPLAT_MESSAGE_LOG");
        // A test may leave this variable changed or unset; setting it again keeps the tests that
        // follow on the path without a display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
};

TEST_F(MessageBoxTest, WithoutDisplayTextGoesToStandardErrorAsIfOkWerePressed) {
    // The result depends on the button set: OK for Ok and OkCancel, Yes for YesNo. The driver name
    // is matched in any case, as the DUMMY row shows.
    struct Case {
        const char* driver;  // nullptr: unset, with DISPLAY and WAYLAND_DISPLAY unset too
        kplat::MessageBoxButtons buttons;
        int result;
    } cases[] = {
        {"dummy", kplat::MessageBoxButtons::Ok, kplat::MESSAGE_BOX_OK},
        {"DUMMY", kplat::MessageBoxButtons::OkCancel, kplat::MESSAGE_BOX_OK},
        {"offscreen", kplat::MessageBoxButtons::YesNo, kplat::MESSAGE_BOX_YES},
        {nullptr, kplat::MessageBoxButtons::Ok, kplat::MESSAGE_BOX_OK},
    };
    for (const Case& c : cases) {
        if (c.driver) {
            setenv("SDL_VIDEODRIVER", c.driver, 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
        // GoogleTest allows one stderr capture at a time, so each pass must end its own before the
        // next begins.
        testing::internal::CaptureStderr();
        int result =
            kplat::showMessageBox("Error...", "Can't load kaudio.dll", kplat::MessageBoxIcon::Error, c.buttons);
        std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(printed, "Error...: Can't load kaudio.dll\n");
    }
}

// Each box becomes one line, caption|text. A line break inside the text is written as a backslash
// and an n, so it can't split the record, and null strings are logged as empty, leaving just the
// bar.
TEST_F(MessageBoxTest, LogFileRecordsEveryBox) {
    TempFolder dir;
    setenv("KPLAT_MESSAGE_LOG", (dir / "boxes.txt").c_str(), 1);
    testing::internal::CaptureStderr();
    kplat::showMessageBox("Error...", "Can't load k2dlibgl.dll", kplat::MessageBoxIcon::Error);
    kplat::showMessageBox("Note", "two\nlines", kplat::MessageBoxIcon::Information);
    kplat::showMessageBox(nullptr, nullptr, kplat::MessageBoxIcon::Warning);
    testing::internal::GetCapturedStderr();
    // With a hook the box is no longer printed, but it must still reach the log.
    kplat::setMessageBoxHook([](const kplat::MessageBoxCall&) { return kplat::MESSAGE_BOX_NO; });
    kplat::showMessageBox("Hooked", "still logged", kplat::MessageBoxIcon::Warning);
    EXPECT_EQ(dir.read("boxes.txt"), "Error...|Can't load k2dlibgl.dll\nNote|two\\nlines\n|\nHooked|still logged\n");
}

TEST_F(MessageBoxTest, HookTakesThePlaceOfTheBox) {
    std::vector<kplat::MessageBoxCall> calls;
    kplat::setMessageBoxHook([&calls](const kplat::MessageBoxCall& call) {
        // The call is copied into the vector, so its fields can be checked after showMessageBox
        // has returned.
        calls.push_back(call);
        return kplat::MESSAGE_BOX_CANCEL;
    });
    testing::internal::CaptureStderr();
    // Without a hook OkCancel would give OK, so getting Cancel back proves that the hook's answer
    // is passed on.
    int result = kplat::showMessageBox("Error...", "Invalid k2dlib.dll version.", kplat::MessageBoxIcon::Error,
                                       kplat::MessageBoxButtons::OkCancel);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a hooked box is not printed";
    EXPECT_EQ(result, kplat::MESSAGE_BOX_CANCEL);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, "Error...");
    EXPECT_EQ(calls[0].text, "Invalid k2dlib.dll version.");
    EXPECT_EQ(calls[0].icon, kplat::MessageBoxIcon::Error);
    EXPECT_EQ(calls[0].buttons, kplat::MessageBoxButtons::OkCancel);

    // A null hook brings back the printed form; the count of recorded calls stays at 1.
    kplat::setMessageBoxHook(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(kplat::showMessageBox("A", "B", kplat::MessageBoxIcon::Information), kplat::MESSAGE_BOX_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "A: B\n");
    EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
