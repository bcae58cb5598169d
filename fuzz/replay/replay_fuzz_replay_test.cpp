// Replays the checked-in inputs of the replay reader's fuzz target, and every
// truncation and many byte changes of a valid replay, in the normal build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// An unreadable path gives an empty vector rather than an error.
std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::filesystem::path REGRESSIONS = std::filesystem::path(BULWARK_SOURCE_DIR) / "fuzz/replay/regressions";

}  // namespace

TEST(ReplayFuzzReplay, EveryRegressionInputIsReadWithoutHarm) {
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(REGRESSIONS)) {
        const std::vector<uint8_t> bytes = readBytes(entry.path());
        // The entry returns 0 for rejected and played inputs alike; a broken round trip or
        // playback aborts the process instead.
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
        ++replayed;
    }
    // Requires at least four files, so an emptied directory cannot pass unnoticed.
    EXPECT_GT(replayed, 3);
}

TEST(ReplayFuzzReplay, DamagedFormsOfAValidReplayAreReadWithoutHarm) {
    const std::vector<uint8_t> valid = readBytes(REGRESSIONS / "valid-short-victory.rpl");
    // Also stops the test when the file could not be read, because the modulo below needs a
    // nonzero size.
    ASSERT_GT(valid.size(), 64u);
    // Runs from the empty input to the whole replay, both ends included.
    for (size_t n = 0; n <= valid.size(); ++n) LLVMFuzzerTestOneInput(valid.data(), n);
    // The seed is fixed, so each run makes the same 2000 mutations of one to three writes.
    uint32_t state = 4242;
    for (int k = 0; k < 2000; ++k) {
        std::vector<uint8_t> mutated = valid;
        for (int j = 0; j < 1 + k % 3; ++j) {
            state = state * 1103515245u + 12345u;
            const size_t at = (state >> 8) % mutated.size();
            state = state * 1103515245u + 12345u;
            mutated[at] = static_cast<uint8_t>(state >> 16);
        }
        LLVMFuzzerTestOneInput(mutated.data(), mutated.size());
    }
}
