// A look at generated pictures in place: composes a compiled map the way a
// mission frame is drawn (tiles, portals, items, enemies, structures, the
// player, shots and effects, the panel), from the files in the Data folder
// decoded by our image library, and writes it as a PNG. For judging the
// pictures; the game draws its own frames.
#pragma once

#include <string>

namespace preview {

bool renderScene(const std::string& dataDir, const std::string& mapFile, const std::string& pngOut);
// Any picture the image library reads, as an 800 x 600 PNG preview.
bool toPng(const std::string& picture, const std::string& pngOut);
bool renderMenu(const std::string& dataDir, const std::string& pngOut);

}  // namespace preview
