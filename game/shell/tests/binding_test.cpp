// Binding the engine libraries by name against small stand-in libraries: all entry
// points, all but one, and a graphics library that reports version 0x1FF.
#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>

#include <string>
#include <vector>

#include "kplat/message_box.h"
#include "kplat/modules.h"
#include "kplat/testing.h"
#include "library_binding.h"

namespace bulwark {
namespace {

const std::string DOUBLES = SHELL_DOUBLES_DIR;

// Records message boxes through a hook that answers OK, so a refused library can be checked by the
// text it reports. The hook captures this fixture, so TearDown must remove it before the object is
// destroyed.
class BindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        kplat::setMessageBoxHook([this](const kplat::MessageBoxCall& call) {
            boxes.push_back(call);
            return kplat::MESSAGE_BOX_OK;
        });
    }
    void TearDown() override { kplat::setMessageBoxHook({}); }

    // Keeps the library loaded while the test reads its counters.
    int32_t counter(kplat::Module* held, const char* name) {
        auto* value = static_cast<int32_t*>(kplat::findSymbol(held, name));
        // -1 marks a counter the library does not export, which keeps it apart from a real count
        // of 0.
        return value ? *value : -1;
    }

    std::vector<kplat::MessageBoxCall> boxes;
};

// Compares each slot with a direct lookup of the name at the same index, so a slot order that
// drifts from GRAPHICS_ENTRY_NAMES fails and prints the entry concerned.
TEST_F(BindingTest, GraphicsLibraryWithEveryEntryPointIsBoundInLookupOrder) {
    const std::string name = DOUBLES + "/graphics_full/k2dlib.dll";
    GraphicsBinding binding;
    ASSERT_TRUE(bindGraphics(binding, name.c_str()));
    EXPECT_TRUE(boxes.empty());
    auto* module = static_cast<kplat::Module*>(binding.module);
    for (std::size_t i = 0; i < GRAPHICS_ENTRY_COUNT; ++i) {
        EXPECT_EQ(graphicsEntry(binding, i), kplat::findSymbol(module, GRAPHICS_ENTRY_NAMES[i]))
            << GRAPHICS_ENTRY_NAMES[i];
        EXPECT_NE(graphicsEntry(binding, i), nullptr) << GRAPHICS_ENTRY_NAMES[i];
    }
    // This second load must come before the release: it keeps the library in memory once the
    // binding lets go, so the counter can still be read.
    kplat::Module* held = kplat::loadModule(name);
    releaseGraphics(binding);
    EXPECT_EQ(counter(held, "klDoubleReleases"), 1);
    EXPECT_EQ(binding.module, nullptr);
    EXPECT_EQ(binding.klDrawBitmap, nullptr);
    kplat::unloadModule(held);
}

// Both variants must end alike: one error box, one release call into the library, and a binding
// left empty.
TEST_F(BindingTest, GraphicsLibraryMissingAnEntryOrTooOldIsRefused) {
    for (const char* variant : {"graphics_missing", "graphics_old"}) {
        SCOPED_TRACE(variant);
        // The two variants share one fixture, so the first one's box has to go before the count of
        // 1 is checked again.
        boxes.clear();
        const std::string name = DOUBLES + "/" + variant + "/k2dlib.dll";
        // Held before binding, because a refused library is unloaded inside bindGraphics while its
        // counter and file name are read afterwards.
        kplat::Module* held = kplat::loadModule(name);
        ASSERT_NE(held, nullptr);
        GraphicsBinding binding;
        EXPECT_FALSE(bindGraphics(binding, name.c_str()));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error...");
        // The specified text, then which file and what is wrong with it.
        const std::string file = kplat::moduleFileName(held);
        EXPECT_EQ(boxes[0].text,
                  std::string("Invalid k2dlib.dll version. (") + file +
                      (std::string(variant) == "graphics_missing" ? ": no entry point klBackupBitmap)"
                                                                  : ": version 0x1FF, 0x200 or later needed)"));
        EXPECT_EQ(boxes[0].icon, kplat::MessageBoxIcon::Error);
        EXPECT_EQ(counter(held, "klDoubleReleases"), 1) << "klRelease is called before the library is unloaded";
        EXPECT_EQ(binding.module, nullptr);
        // Entries found before the refusal must be cleared too, since they would point into an
        // unloaded library.
        EXPECT_EQ(binding.klRelease, nullptr);
        EXPECT_EQ(binding.klGetVersion, nullptr);
        kplat::unloadModule(held);
    }
}

TEST_F(BindingTest, MissingGraphicsLibraryIsNamedInTheMessage) {
    GraphicsBinding binding;
    EXPECT_FALSE(bindGraphics(binding, "k2dlib_absent.dll"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error...");
    // The text gives the name as asked for and then the file tried: k2dlib_absent.dll is looked
    // for as Engine/k2dlib_absent.so.
    EXPECT_EQ(boxes[0].text, "Can't load k2dlib_absent.dll (Engine/k2dlib_absent.so: no such file)");
    EXPECT_EQ(binding.module, nullptr);
}

TEST_F(BindingTest, AudioLibraryWithEveryEntryPointMakesAudioAvailable) {
    const std::string name = DOUBLES + "/audio_full/kaudio.dll";
    AudioBinding binding;
    ASSERT_TRUE(bindAudio(binding, name.c_str()));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(binding.available());
    auto* module = static_cast<kplat::Module*>(binding.module);
    for (std::size_t i = 0; i < AUDIO_ENTRY_COUNT; ++i) {
        EXPECT_EQ(audioEntry(binding, i), kplat::findSymbol(module, AUDIO_ENTRY_NAMES[i])) << AUDIO_ENTRY_NAMES[i];
        EXPECT_NE(audioEntry(binding, i), nullptr) << AUDIO_ENTRY_NAMES[i];
    }
    EXPECT_EQ(binding.call(&AudioBinding::kaExecuteStream, 0u, 1), 1);
    releaseAudio(binding);
    EXPECT_FALSE(binding.available());
}

TEST_F(BindingTest, AudioLibraryMissingAnEntryIsRefusedAndAudioCallsAreSkipped) {
    const std::string name = DOUBLES + "/audio_missing/kaudio.dll";
    kplat::Module* held = kplat::loadModule(name);
    ASSERT_NE(held, nullptr);
    AudioBinding binding;
    EXPECT_FALSE(bindAudio(binding, name.c_str()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error...");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and leaves open which entry point is named.
    EXPECT_EQ(
        boxes[0].text.rfind("Invalid kaudio.dll version. (" + kplat::moduleFileName(held) + ": no entry point ", 0), 0u)
        << boxes[0].text;
    EXPECT_EQ(counter(held, "kaDoubleReleases"), 1);
    EXPECT_FALSE(binding.available());
    EXPECT_EQ(binding.call(&AudioBinding::kaExecuteStream, 0u, 1), 0) << "a skipped call counts as 0";
    kplat::unloadModule(held);
}

TEST_F(BindingTest, MissingAudioLibraryLeavesAudioUnavailable) {
    AudioBinding binding;
    EXPECT_FALSE(bindAudio(binding, "kaudio_absent.dll"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can't load kaudio_absent.dll (Engine/kaudio_absent.so: no such file)");
    EXPECT_FALSE(binding.available());
}

TEST_F(BindingTest, ALibraryThatIsThereButCannotLoadSaysWhy) {
    // A file of the right name that is no library: the loader's reason, with the
    // file it tried.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bulwark_broken_library";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the loader opens the file.
    std::ofstream(folder / "kaudio.so") << "not a library";
    AudioBinding binding;
    EXPECT_FALSE(bindAudio(binding, (folder / "kaudio.dll").c_str()));
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& text = boxes[0].text;
    // Only the start is compared, because the words after the bracket come from the system's
    // loader and can differ between machines.
    EXPECT_EQ(text.rfind("Can't load " + (folder / "kaudio.dll").string() + " (", 0), 0u) << text;
    EXPECT_NE(text.find((folder / "kaudio.so").string()), std::string::npos) << text;
    // The file exists here, so the message must not give the reason used for an absent library.
    EXPECT_EQ(text.find("no such file"), std::string::npos) << text;
    std::filesystem::remove_all(folder);
}

// shutdownGame releases both libraries without asking whether they were bound, so an empty binding
// has to pass through release unchanged.
TEST_F(BindingTest, ReleasingAnEmptyBindingDoesNothing) {
    GraphicsBinding graphics;
    AudioBinding audio;
    releaseGraphics(graphics);
    releaseAudio(audio);
    EXPECT_EQ(graphics.module, nullptr);
    EXPECT_EQ(audio.module, nullptr);
}

}  // namespace
}  // namespace bulwark
