// golden_run.h - the whole game played through one campaign, headless, and the
// frames of its main moments compared with golden pictures.
//
// The real `bulwark` starts from a private copy of the game folder on the
// virtual clock. The start-up dialog is answered, and an input script plays
// the rest as a player would: it waits for the program's marks (the menu, each
// briefing and victory, the campaign's end), clicks the campaign on the map,
// closes each screen with Space and quits from the menu. Every mission is
// steered by the level's solution replay (--mission-replays content/campaigns).
// The run must end with code 0, every mission as its replay recorded it,
// player.sav holding the campaign's flag, the menu showing its marker, and
// each captured frame within the tolerance of its golden picture.
//
// The campaign is Campaign_01 once every one of its levels has a solution,
// else Campaign_02. The golden pictures live in frames/<backend>/<campaign>/;
// `bash scripts/update-golden-runs.sh` makes them again (after a level, a
// picture or the drawing changed on purpose: look at them before committing).
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kplat/screenshot.h"
#include "program_run.h"
#include "shell_state.h"

namespace golden_run {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A picture as 0x00RRGGBB words, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// A 24-bit BMP as frame capture writes it (bottom-up rows).
inline Picture readBmp(const fs::path& path) {
    const std::string file = slurp(path);
    Picture p;
    const auto u32 = [&file](std::size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(file[at + i]);
        return v;
    };
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || file[28] != 24) return p;
    const int width = static_cast<int>(u32(18)), height = static_cast<int>(u32(22));
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || u32(10) + stride * height > file.size()) return p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::size_t row = u32(10) + stride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const auto* b = reinterpret_cast<const uint8_t*>(file.data() + row + 3 * static_cast<std::size_t>(x));
            p.pixels[static_cast<std::size_t>(y) * width + x] = uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
        }
    }
    return p;
}

inline Picture readPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture p;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(PNG_IMAGE_SIZE(image) / 4);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    for (uint32_t& v : pixels) v &= 0x00FFFFFF;
    p.pixels = std::move(pixels);
    return p;
}

// The tolerance: every channel of a pixel within CHANNEL_TOLERANCE levels of
// the golden one, except at most OUTLIER_LIMIT pixels (0.01 % of a frame).
// Blend rounding may differ by a level or two between processors' code paths
// (the blitters pick SSE2 or AVX2 loops, Mesa's llvmpipe compiles its own per
// processor); anything the game draws wrongly - a sprite, a tile, a panel
// number, a line of text moved or missing - changes more pixels by more.
inline constexpr int CHANNEL_TOLERANCE = 2;
inline constexpr int OUTLIER_LIMIT = 48;

struct Difference {
    int outliers = 0;  // pixels beyond CHANNEL_TOLERANCE
    int worst = 0;     // the largest channel difference
    int firstX = -1, firstY = -1;
};

inline Difference compare(const Picture& a, const Picture& b) {
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint32_t p = a.pixels[static_cast<std::size_t>(y) * a.width + x];
            const uint32_t q = b.pixels[static_cast<std::size_t>(y) * b.width + x];
            int channel = 0;
            for (int shift = 0; shift < 24; shift += 8)
                channel = std::max(channel, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
            d.worst = std::max(d.worst, channel);
            if (channel > CHANNEL_TOLERANCE && d.outliers++ == 0) {
                d.firstX = x;
                d.firstY = y;
            }
        }
    return d;
}

inline const fs::path CAMPAIGNS = fs::path(BULWARK_SOURCE_DIR) / "content/campaigns";
inline const fs::path GOLDEN = fs::path(BULWARK_SOURCE_DIR) / "tests/golden_run/frames";

// Campaign_01 once all its levels have solutions, Campaign_02 until then.
inline std::string goldenCampaign() {
    for (const auto& entry : fs::directory_iterator(CAMPAIGNS / "Campaign_01")) {
        fs::path solution = entry.path();
        if (solution.extension() == ".txt" && solution.stem().string().rfind("Level", 0) == 0 &&
            !fs::exists(solution.replace_extension(".rpl")))
            return "Campaign_02";
    }
    return "Campaign_01";
}

// "01" for 1: level numbers as the frames' names and the map files have them.
inline std::string twoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

inline int levelCount(const std::string& campaign) {
    int levels = 0;
    while (fs::exists(CAMPAIGNS / campaign / ("Level" + twoDigits(levels) + ".txt"))) ++levels;
    return levels;
}

// The frames compared with golden pictures, in the order the run makes them.
inline std::vector<std::string> frameNames(int levels) {
    std::vector<std::string> names = {"menu", "briefing_01"};
    for (int level = 1; level <= levels; ++level) names.push_back("victory_" + twoDigits(level));
    names.push_back("campaign_won");
    names.push_back("menu_won");
    return names;
}

// The player's part. Each screen that waits for Space closes on a fresh press
// once it has been shown for a second, so each press comes 1.1 s after the
// screen's mark and is held for a few frames, as a player's would be.
inline std::string inputScript(const std::string& campaign, int levels) {
    const int index = std::stoi(campaign.substr(campaign.size() - 2)) - 1;
    const bulwark::CampaignArea& area = bulwark::CAMPAIGN_AREAS[index];
    const std::string at = std::to_string(area.x + bulwark::MENU_MAP_X + area.width / 2) + " " +
                           std::to_string(area.y + bulwark::MENU_MAP_Y + area.height / 2);
    const std::string space = "time +1100 keydown SPACE\nframe +3 keyup SPACE\n";
    std::string s = "# The campaign is clicked on the map once to pick it and once to start it.\n";
    s += "mark menu capture menu\ntime +500 click " + at + "\ntime +300 click " + at + "\n";
    s += "# The cursor leaves the map, so that the menu's marker shows at the end.\n";
    s += "frame +1 mousemove 790 590\n";
    // Only the first briefing is kept as a picture; the others are waited for
    // with an action that changes nothing (the cursor is there already).
    for (int level = 1; level <= levels; ++level) {
        s += "mark briefing" + std::string(level == 1 ? " capture briefing_01" : " mousemove 790 590") + "\n" + space;
        s += "mark victory capture victory_" + twoDigits(level) + "\n" + space;
    }
    s += "mark campaign-won capture campaign_won\n" + space;
    s += "mark menu capture menu_won\ntime +500 key F12\n";
    return s;
}

class GoldenRunTest : public ::testing::Test {
protected:
    void SetUp() override {
#if !BULWARK_CONTENT_GENERATED
        GTEST_SKIP() << "the game folder is built without its generated pictures";
#endif
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("bulwark_golden_run_" + std::to_string(getpid()) + "_" + std::string(info->name()));
        // A Data folder of its own, so that the save and the replays are this run's.
        bulwark::test::layOutGameFolder(folder, BULWARK_DIST_DIR, bulwark::test::Libraries::All,
                                        bulwark::test::Data::OwnFolder);
        environment = {{"SDL_AUDIODRIVER", "dummy"},
                       {"KPLAT_AUDIO_OUTPUT", "null"},
                       {"KPLAT_VIRTUAL_CLOCK", "16"},
                       {"KPLAT_MESSAGE_LOG", (folder / "boxes.txt").string()},
                       {"KPLAT_CAPTURE_FRAMES", (folder / "frames").string()},
                       {"KPLAT_CAPTURE_EVERY", "none"},
                       {"KPLAT_INPUT_SCRIPT", (folder / "script.txt").string()},
                       {"PATH", "/usr/bin:/bin"}};
    }
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(folder, ignored);
    }

    // Plays the campaign with the backend the dialog's answer picks and checks
    // everything but the frames.
    void play(const std::string& dialogAnswer) {
        campaign = goldenCampaign();
        levels = levelCount(campaign);
        ASSERT_GT(levels, 0) << campaign;
        std::ofstream(folder / "script.txt") << inputScript(campaign, levels);
        environment["KPLAT_DIALOG_ANSWER"] = dialogAnswer;
        const pid_t pid = bulwark::test::spawnProgram(
            (folder / "bulwark").string(), {"--mission-replays", CAMPAIGNS.string()}, environment,
            (folder / "stdout.txt").string(), (folder / "stderr.txt").string());
        ASSERT_GT(pid, 0);
        // A run that stops following its script (a mark that never comes) is
        // ended after ten minutes instead of holding up the suite. The OpenGL
        // run costs about 90 CPU-seconds on a software rasteriser, so on a
        // two-core machine running other tests beside it it needs minutes.
        const int code = bulwark::test::waitForProgram(pid, 60000);
        const std::string out = slurp(folder / "stdout.txt");
        ASSERT_EQ(code, 0) << slurp(folder / "stderr.txt") << out << "kept in " << folder;
        for (int level = 1; level <= levels; ++level) {
            const std::string line = "mission replay " + campaign + " level " + std::to_string(level) + ": Victory";
            EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        }
        EXPECT_EQ(out.find("DOES NOT MATCH"), std::string::npos) << out;
        std::istringstream lines(out);
        int matched = 0;
        for (std::string line; std::getline(lines, line);) matched += line.find(": matches") != std::string::npos;
        EXPECT_EQ(matched, levels) << out;
        const std::string save = slurp(folder / "Data" / "player.sav");
        ASSERT_EQ(save.size(), 20u) << "player.sav keeps its five flags";
        const int index = std::stoi(campaign.substr(campaign.size() - 2)) - 1;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(save.substr(static_cast<std::size_t>(i) * 4, 4),
                      std::string(i == index ? "\x01\0\0\0" : "\0\0\0\0", 4))
                << "the flag of campaign " << i + 1;
        expectMarkerShown();
    }

    // The won campaign's marker, drawn by adding green: in its 20 x 20 box on
    // the menu at the end, pixels far greener (against their red) than on the
    // menu at the start, whether the campaign is selected there or not.
    void expectMarkerShown() {
        const int index = std::stoi(campaign.substr(campaign.size() - 2)) - 1;
        const bulwark::CampaignArea& a = bulwark::CAMPAIGN_AREAS[index];
        const int left = a.x + a.width / 2 + 50, top = a.y + a.height / 2 + 25;
        const Picture before = readBmp(folder / "frames" / "menu.bmp");
        const Picture after = readBmp(folder / "frames" / "menu_won.bmp");
        ASSERT_EQ(before.width, 800);
        ASSERT_EQ(after.width, 800);
        const auto greenOverRed = [](const Picture& p, int x, int y) {
            const uint32_t v = p.pixels[static_cast<std::size_t>(y) * p.width + x];
            return int((v >> 8) & 255) - int((v >> 16) & 255);
        };
        int greener = 0;
        for (int y = top; y < top + 20; ++y)
            for (int x = left; x < left + 20; ++x)
                greener += greenOverRed(after, x, y) - greenOverRed(before, x, y) >= 40;
        EXPECT_GT(greener, 4) << "the marker of the won campaign at " << left << "," << top;
    }

    // Each frame against its golden picture of the backend; with
    // BULWARK_UPDATE_GOLDEN=1 the pictures are written instead.
    void compareFrames(const std::string& backend) {
        const fs::path golden = GOLDEN / backend / campaign;
        const char* update = std::getenv("BULWARK_UPDATE_GOLDEN");
        const bool updating = update && std::strcmp(update, "1") == 0;
        if (updating) fs::create_directories(golden);
        const fs::path failures = fs::path(BULWARK_BINARY_DIR) / "golden-run-failures" / backend;
        for (const std::string& name : frameNames(levels)) {
            const Picture frame = readBmp(folder / "frames" / (name + ".bmp"));
            ASSERT_EQ(frame.width, 800) << name << " was not captured";
            ASSERT_EQ(frame.height, 600) << name;
            const fs::path file = golden / (name + ".png");
            if (updating) {
                EXPECT_TRUE(kplat::writePng(file.string(), frame.pixels.data(), 800, 600, 800 * 4)) << file;
                continue;
            }
            const Picture expected = readPng(file);
            ASSERT_EQ(expected.width, 800) << file << " is missing: run bash scripts/update-golden-runs.sh";
            ASSERT_EQ(expected.height, 600) << file;
            const Difference d = compare(frame, expected);
            if (d.outliers > OUTLIER_LIMIT) {
                fs::create_directories(failures);
                kplat::writePng((failures / (name + ".png")).string(), frame.pixels.data(), 800, 600, 800 * 4);
            }
            EXPECT_LE(d.outliers, OUTLIER_LIMIT)
                << name << ": " << d.outliers << " pixels beyond " << CHANNEL_TOLERANCE << " levels (worst " << d.worst
                << ", first at " << d.firstX << "," << d.firstY << "); the frame is in " << (failures / (name + ".png"))
                << ", the golden picture " << file;
        }
    }

    fs::path folder;
    std::map<std::string, std::string> environment;
    std::string campaign;
    int levels = 0;
};

}  // namespace golden_run
