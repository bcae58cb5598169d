/*
 * Keeps the lowest step count per campaign and level in memory and mirrors it to a small binary
 * file. load reads the file through decode; record changes the list and writes the whole of it
 * again through encode. A lookup is a linear search by campaign name and level index, and record
 * keeps that pair unique by updating an entry it finds.
 */
#include "best_results.h"

#include "game_paths.h"
#include "kplat/paths.h"
#include "replay_file.h"

namespace bulwark {

BestResults gBestResults;

namespace {

constexpr uint8_t MAGIC[4] = {'B', 'W', 'B', 'R'};
constexpr uint16_t VERSION = 1;
constexpr std::size_t FILE_LIMIT = 1 << 20;

std::string resultsPath() {
    char path[GAME_PATH_SIZE];
    return playerFilePath(path, kplat::UserFiles::Saves, "best.dat") ? std::string(path) : std::string();
}

}  // namespace

// A record takes 7 bytes plus the name: one result with a 6-byte name gives 8 + 13 = 21 bytes.
std::vector<uint8_t> BestResults::encode(const std::vector<BestResult>& results) {
    std::vector<uint8_t> out(MAGIC, MAGIC + 4);
    const auto u16 = [&out](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    u16(VERSION);
    // The count field has 16 bits, so entries past 65535 are left out of the file.
    const std::size_t count = results.size() < 0xFFFF ? results.size() : 0xFFFF;
    u16(static_cast<uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const BestResult& r = results[i];
        out.push_back(static_cast<uint8_t>(r.campaign.size()));
        out.insert(out.end(), r.campaign.begin(), r.campaign.end());
        u16(static_cast<uint32_t>(r.levelIndex));
        // The low half goes first: 70000 steps are written as 4464 and 1, and decode joins them as
        // 4464 + 1 * 65536.
        u16(r.steps & 0xFFFF);
        u16(r.steps >> 16);
    }
    return out;
}

bool BestResults::decode(const uint8_t* data, std::size_t size, std::vector<BestResult>& results) {
    results.clear();
    std::size_t at = 0;
    // Checks that n more bytes exist, then moves past them, so fields are read backwards from at.
    // at never exceeds size, which keeps size - at from wrapping.
    const auto take = [&](std::size_t n) {
        if (!data || size - at < n) return false;
        at += n;
        return true;
    };
    const auto u16 = [&](std::size_t from) { return static_cast<uint32_t>(data[from] | data[from + 1] << 8); };
    if (!take(8)) return false;
    for (int i = 0; i < 4; ++i)
        if (data[i] != MAGIC[i]) return false;
    if (u16(4) != VERSION) return false;
    const uint32_t count = u16(6);
    for (uint32_t i = 0; i < count; ++i) {
        if (!take(1)) return false;
        const std::size_t length = data[at - 1];
        if (!take(length)) return false;
        BestResult r;
        r.campaign.assign(reinterpret_cast<const char*>(data + at - length), length);
        if (!take(6)) return false;
        r.levelIndex = static_cast<int32_t>(u16(at - 6));
        r.steps = u16(at - 4) | u16(at - 2) << 16;
        // Zero steps cannot be a result, because best() returns 0 for a level that has not been
        // won.
        if (!replayCampaignNameIsSafe(r.campaign) || r.steps == 0) return false;
        results.push_back(std::move(r));
    }
    // Bytes left over after the counted records make the file invalid.
    return at == size;
}

bool BestResults::load() {
    std::string bytes;
    const std::string path = resultsPath();
    if (path.empty() || !kplat::fileExists(path) || !kplat::readFile(path, bytes, FILE_LIMIT)) {
        results.clear();
        return false;
    }
    return decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), results);
}

uint32_t BestResults::best(const std::string& campaign, int32_t levelIndex) const {
    for (const BestResult& r : results)
        if (r.campaign == campaign && r.levelIndex == levelIndex) return r.steps;
    return 0;
}

bool BestResults::record(const std::string& campaign, int32_t levelIndex, uint32_t steps) {
    if (steps == 0 || !replayCampaignNameIsSafe(campaign)) return false;
    BestResult* found = nullptr;
    for (BestResult& r : results)
        if (r.campaign == campaign && r.levelIndex == levelIndex) found = &r;
    // An equal count is no improvement and causes no write.
    if (found && found->steps <= steps) return false;
    if (found)
        found->steps = steps;
    else
        results.push_back({campaign, levelIndex, steps});
    const std::vector<uint8_t> bytes = encode(results);
    const std::string path = resultsPath();
    if (!path.empty()) kplat::replaceFileAtomically(path, bytes.data(), bytes.size());
    return true;
}

}  // namespace bulwark
