/*
 * Keeps the level reached in each campaign as a short text file: a header line, then the numbers
 * separated by spaces. record changes one entry and saves at once, while load replaces them all or
 * leaves them at zero.
 */
#include "campaign_progress.h"

#include <cstdio>
#include <cstring>

#include "game_paths.h"
#include "kplat/paths.h"

namespace bulwark {

namespace {

constexpr const char* PROGRESS_HEADER = "BulwarkProgress 1\n";
// The header and five numbers of two digits with their separators fit easily.
constexpr std::size_t PROGRESS_FILE_LIMIT = 64;

}  // namespace

bool CampaignProgress::load(const char* path) {
    // Cleared first, so every failure below leaves no progress instead of old values.
    for (int32_t& level : levels) level = 0;
    std::FILE* file = path ? kplat::openFile(path, "rb") : nullptr;
    if (!file) return false;
    char text[PROGRESS_FILE_LIMIT + 1] = {};
    const std::size_t got = std::fread(text, 1, PROGRESS_FILE_LIMIT, file);
    std::fclose(file);
    text[got] = '\0';
    const std::size_t headerLength = std::strlen(PROGRESS_HEADER);
    if (got < headerLength || std::memcmp(text, PROGRESS_HEADER, headerLength) != 0) return false;
    // Parsed into a separate array, so a file that goes bad halfway does not leave some levels
    // set.
    int32_t read[CAMPAIGN_COUNT] = {};
    const char* p = text + headerLength;
    for (int32_t& level : read) {
        while (*p == ' ') ++p;
        if (*p < '0' || *p > '9') return false;
        // The digit loop stops once the limit is reached, so a long run of digits cannot overflow
        // value.
        int32_t value = 0;
        while (*p >= '0' && *p <= '9' && value < PROGRESS_LEVEL_LIMIT) value = value * 10 + (*p++ - '0');
        if (value >= PROGRESS_LEVEL_LIMIT) return false;
        level = value;
    }
    for (int32_t i = 0; i < CAMPAIGN_COUNT; ++i) levels[i] = read[i];
    return true;
}

bool CampaignProgress::save(const char* path) const {
    if (!path) return false;
    // Five two-digit levels need 18 bytes of header, 14 of numbers and spaces and 1 newline, 33 in
    // all.
    char text[PROGRESS_FILE_LIMIT];
    int n = std::snprintf(text, sizeof text, "%s", PROGRESS_HEADER);
    for (int32_t i = 0; i < CAMPAIGN_COUNT && n > 0 && static_cast<std::size_t>(n) < sizeof text; ++i) {
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), i ? " %d" : "%d", reached(i));
    }
    // snprintf returns the length it wanted, so n can pass the buffer's end when text was cut;
    // such a text is not saved.
    if (n <= 0 || static_cast<std::size_t>(n) + 1 >= sizeof text) return false;
    text[n++] = '\n';
    return kplat::replaceFileAtomically(path, text, static_cast<std::size_t>(n));
}

int32_t CampaignProgress::reached(int32_t campaign) const {
    if (campaign < 0 || campaign >= CAMPAIGN_COUNT) return 0;
    const int32_t level = levels[campaign];
    return level > 0 && level < PROGRESS_LEVEL_LIMIT ? level : 0;
}

bool CampaignProgress::record(int32_t campaign, int32_t level) {
    if (campaign < 0 || campaign >= CAMPAIGN_COUNT) return false;
    // A level out of range is stored as 0, the same as none reached.
    levels[campaign] = level > 0 && level < PROGRESS_LEVEL_LIMIT ? level : 0;
    char path[GAME_PATH_SIZE];
    return playerFilePath(path, kplat::UserFiles::Saves, PROGRESS_FILE) && save(path);
}

}  // namespace bulwark
