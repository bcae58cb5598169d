// Every picture of the game, by the path the game loads it from.
#pragma once

#include <filesystem>
#include <string>

namespace pictures {

// Writes all pictures under the Data folder; with `only`, just the pictures whose
// path contains that text (for trying one picture out).
bool makePictures(const std::filesystem::path& data, const std::string& only);

// Writes the program's own bitmaps (publisher logo, cursor, dialog banner) as BMP
// files and as resources.cpp, which embeds them for the game program.
bool makeResources(const std::filesystem::path& outDir);

}  // namespace pictures
