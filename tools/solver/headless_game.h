// headless_game.h - missions of a built game folder, run without a display.
//
// A graphics binding that draws nothing: it answers a picture load with a
// bitmap of the size the BMP file in the Data folder has (so the map loader's
// checks see the real tilesets) and nothing else. With it the real game step
// runs at full speed for the solution search and the tests that play levels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game_services.h"
#include "resource_catalogue.h"

namespace bulwark {

class HeadlessGame {
public:
    // dataFolder: the game folder's Data (holding Maps and Tiles).
    explicit HeadlessGame(std::string dataFolder);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Services over the silent binding: no audio, no sleeps, no keyboard.
    const GameServices& services() const { return services_; }
    // The path of a level's map file, "<Data>/Maps/<campaign>/LevelNN.map".
    std::string mapPath(const std::string& campaign, int32_t levelIndex) const;
    // The map file's bytes; false when it cannot be read.
    bool readMap(const std::string& campaign, int32_t levelIndex, std::vector<uint8_t>& bytes) const;

private:
    ResourceCatalogue catalogue_;
    GameServices services_;
};

}  // namespace bulwark
