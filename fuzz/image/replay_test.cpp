// Replays the checked-in fuzz regressions (inputs that once crashed or
// over-read) through the fuzz target in the normal build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(ImageFuzzRegressions, EveryInputDecodesWithoutHarm) {
    const std::filesystem::path folder = std::filesystem::path(BULWARK_SOURCE_DIR) / "fuzz/image/regressions";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
        ++replayed;
    }
    EXPECT_GT(replayed, 5);
}
