// Replays the fuzz entry over damaged forms of real levels: every truncation
// and many byte changes of a compiled map and of its source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "map_binary.h"
#include "map_text.h"

namespace mapdata = bulwark::mapdata;

// C linkage lets this name resolve to the fuzz entry linked into the test. That entry calls abort
// when a round trip differs, so such a failure ends the process instead of failing a gtest
// expectation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A file that cannot be opened yields an empty string, which the test rejects before using it.
std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void run(const std::vector<uint8_t>& bytes) { LLVMFuzzerTestOneInput(bytes.data(), bytes.size()); }

}  // namespace

TEST(MapcFuzzReplay, DamagedMapsAndSourcesNeverBreakTheCompiler) {
    std::filesystem::path src = std::filesystem::path(BULWARK_SOURCE_DIR) / "content/campaigns/Campaign_05/Level04.txt";
    std::string text = readText(src);
    ASSERT_FALSE(text.empty());
    mapdata::MapData map;
    std::vector<mapdata::Diagnostic> errors;
    ASSERT_TRUE(mapdata::parseMapText(text, map, errors));
    std::vector<uint8_t> bin;
    std::string error;
    ASSERT_TRUE(mapdata::encodeMap(map, bin, error));
    std::vector<uint8_t> source(text.begin(), text.end());
    for (const std::vector<uint8_t>* input : {&bin, &source}) {
        // Prefix lengths start at 0. The binary takes each length up to its full size, the source
        // 0, 7, 14 and so on.
        for (size_t n = 0; n <= input->size(); n += (input == &bin ? 1 : 7))
            run(std::vector<uint8_t>(input->begin(), input->begin() + static_cast<long>(n)));
        // The seed restarts for each input, so a failing mutation comes back on the next run.
        uint32_t state = 12345;
        for (int k = 0; k < 3000; ++k) {
            std::vector<uint8_t> mutated = *input;
            // k % 4 gives one to four writes per copy; two may land on the same byte.
            for (int j = 0; j < 1 + k % 4; ++j) {
                state = state * 1103515245u + 12345u;
                size_t at = (state >> 8) % mutated.size();
                state = state * 1103515245u + 12345u;
                mutated[at] = static_cast<uint8_t>(state >> 16);
            }
            run(mutated);
        }
    }
}
