// The program's own bitmaps: the publisher logo (LOGO_ARVEN), the mouse cursor
// (BMP_CURSOR, magenta background) and the start-up dialog's banner (121).
#pragma once

#include <filesystem>

namespace pictures {

// Writes logo_arven.bmp, cursor.bmp and banner.bmp into outDir and
// program_resources_data.cpp, which embeds the three files for the program.
bool writeProgramResources(const std::filesystem::path& outDir);

}  // namespace pictures
