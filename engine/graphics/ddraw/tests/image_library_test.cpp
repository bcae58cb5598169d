// Loading the backend without a usable image library: a message box, and a
// library that callers refuse (version 0) and that refuses to start.
#include <filesystem>
#include <string>
#include <vector>

#include "k2dlib.h"
#include "kplat/message_box.h"
#include "kplat/modules.h"
#include "kplat/testing.h"

#include <gtest/gtest.h>

namespace {

// Loads the backend when its image library is absent or incomplete, and checks that the failure
// shows up as one message box and a backend that reports version 0. The hook is set before
// anything is loaded, because the box appears during loading. Each test calls loadBackend itself,
// so that it can first put an unusable image library in place.
class K2DImageLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        kplat::setMessageBoxHook([this](const kplat::MessageBoxCall& call) {
            boxes_.push_back(call);
            // The answer is given at once, so the load does not wait for someone to close a box.
            return kplat::MESSAGE_BOX_OK;
        });
    }
    void TearDown() override {
        if (library_ != nullptr) kplat::unloadModule(library_);
        if (imageLibrary_ != nullptr) kplat::unloadModule(imageLibrary_);
        // The hook captures this fixture and must not outlive it. Clearing it after the unloads
        // means a box raised while unloading is still caught.
        kplat::setMessageBoxHook({});
    }
    void loadBackend() {
        library_ = kplat::loadModule(BULWARK_ENGINE_DIR "/k2dlib.dll");
        // The module itself loads even when its image library is unusable. Callers learn of the
        // failure from the version and from the refused initialization.
        ASSERT_NE(library_, nullptr) << kplat::lastModuleError();
        getVersion_ = reinterpret_cast<KL_FN_klGetVersion>(kplat::findSymbol(library_, "klGetVersion"));
        initWindowMode_ = reinterpret_cast<KL_FN_klInitWindowMode>(kplat::findSymbol(library_, "klInitWindowMode"));
        ASSERT_NE(getVersion_, nullptr);
        ASSERT_NE(initWindowMode_, nullptr);
    }

    std::vector<kplat::MessageBoxCall> boxes_;
    kplat::Module* library_ = nullptr;
    kplat::Module* imageLibrary_ = nullptr;
    KL_FN_klGetVersion getVersion_ = nullptr;
    KL_FN_klInitWindowMode initWindowMode_ = nullptr;
};

TEST_F(K2DImageLibrary, MissingLibrary) {
    loadBackend();  // nothing named kbitmap beside this test or below its folder
    // The count is exact, so a second box for the same failure would break the test.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Error...");
    EXPECT_EQ(boxes_[0].text, "Can't load ' kbitmap.dll ' library.");
    EXPECT_EQ(boxes_[0].icon, kplat::MessageBoxIcon::Error);
    EXPECT_EQ(getVersion_(nullptr), 0);
    // The size and position are ordinary ones, so the refusal comes from the missing image library
    // and not from the arguments.
    EXPECT_EQ(initWindowMode_(0, 0, 32, 32, 0, nullptr), 0);
}

TEST_F(K2DImageLibrary, LibraryWithoutAllSixFunctions) {
    // This has to come before loadBackend, because the backend looks for its image library while
    // it loads.
    imageLibrary_ = kplat::loadModule(KBITMAP_INCOMPLETE);
    ASSERT_NE(imageLibrary_, nullptr) << kplat::lastModuleError();
    loadBackend();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Error...");
    // The text differs from that of a missing library, which shows that the backend found this one
    // and rejected it.
    EXPECT_EQ(boxes_[0].text, "Invalid ' kbitmap.dll ' library version.");
    EXPECT_EQ(getVersion_(nullptr), 0);
}

}  // namespace
