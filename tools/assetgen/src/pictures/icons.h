// The desktop icon of the game: the emblem of the logo (a gold chevron in a
// ring) on a dark steel plate, drawn at each size of the hicolor icon theme
// and written as RGBA PNG files.
#pragma once

#include <filesystem>

namespace pictures {

// Writes outDir/<n>x<n>/apps/bulwark.png for n = 16, 24, 32, 48, 64, 128 and
// 256. False (with a message on stderr) when a file cannot be written.
bool writeDesktopIcons(const std::filesystem::path& outDir);

}  // namespace pictures
