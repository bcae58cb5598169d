// best_results.h - the fewest game steps each level was won in, kept in a file of
// our own beside the save ("best.dat"; player.sav keeps its 20 bytes).
//
// Layout, little-endian: "BWBR", u16 version 1, u16 record count, then per record
// u8 n + n bytes of campaign folder name, u16 level index, u32 steps. A damaged
// or unknown file reads as no results (and is replaced at the next win).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bulwark {

struct BestResult {
    std::string campaign;
    int32_t levelIndex = 0;
    uint32_t steps = 0;
};

class BestResults {
public:
    // Reads the file of the player's files folder; false (and no results) when
    // it is missing or damaged.
    bool load();
    // The fewest steps of a level, 0 when it has not been won.
    uint32_t best(const std::string& campaign, int32_t levelIndex) const;
    // Notes a win; true (and the file written) when it is the level's best.
    bool record(const std::string& campaign, int32_t levelIndex, uint32_t steps);

    static std::vector<uint8_t> encode(const std::vector<BestResult>& results);
    static bool decode(const uint8_t* data, std::size_t size, std::vector<BestResult>& results);

    std::vector<BestResult> results;
};

extern BestResults gBestResults;

}  // namespace bulwark
