// assetgen: synthesises the game's data at build time.
//
//   assetgen sounds DATA_DIR      the seven effects into DATA_DIR/Sound
//   assetgen music DATA_DIR       the themes into DATA_DIR/Music
//   assetgen pictures DATA_DIR    every picture into DATA_DIR and its folders
//   assetgen resources OUT_DIR    the program's own bitmaps (BMP files and a C++ source)
//   assetgen icons OUT_DIR        the desktop icon at the hicolor theme's sizes (PNG)
//   assetgen scene DATA_DIR MAP NAME   with ASSETGEN_PREVIEW set: a mission frame
//   assetgen menu DATA_DIR NAME        composed from the files, for looking at
//
// The same program always writes the same bytes.
#include <cstdio>
#include <filesystem>
#include <string>

#include "audio/effects.h"
#include "audio/mp3_file.h"
#include "audio/music.h"
#include "pictures/catalogue.h"
#include "pictures/icons.h"
#include "preview/scene.h"

namespace fs = std::filesystem;

namespace {

bool makeSounds(const fs::path& data) {
    fs::create_directories(data / "Sound");
    for (const auto& effect : synth::soundEffects()) {
        std::string error;
        synth::Mp3Settings settings{1, 96, 2};
        if (!synth::writeMp3((data / "Sound" / (std::string(effect.name) + ".km")).string(),
                             synth::renderEffect(effect), settings, error)) {
            std::fprintf(stderr, "assetgen: %s: %s\n", effect.name, error.c_str());
            return false;
        }
    }
    return true;
}

bool makeMusic(const fs::path& data, const std::string& only) {
    fs::create_directories(data / "Music");
    for (const auto& theme : synth::musicThemes()) {
        if (!only.empty() && only != theme.name) continue;
        std::string error;
        synth::Mp3Settings settings{2, 128, 7};
        if (!synth::writeMp3((data / "Music" / (std::string(theme.name) + ".km")).string(), synth::renderTheme(theme),
                             settings, error)) {
            std::fprintf(stderr, "assetgen: %s: %s\n", theme.name, error.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: assetgen sounds|music|pictures|resources|icons DIR [NAME]\n");
        return 2;
    }
    std::string what = argv[1];
    fs::path dir = argv[2];
    std::string only = argc > 3 ? argv[3] : "";
    bool ok = false;
    try {
        if (what == "sounds")
            ok = makeSounds(dir);
        else if (what == "music")
            ok = makeMusic(dir, only);
        else if (what == "pictures")
            ok = pictures::makePictures(dir, only);
        else if (what == "resources")
            ok = pictures::makeResources(dir);
        else if (what == "icons")
            ok = pictures::writeDesktopIcons(dir);
        else if (what == "scene" && argc > 4)
            ok = preview::renderScene(dir.string(), argv[3], argv[4]);
        else if (what == "menu")
            ok = preview::renderMenu(dir.string(), only);
        else if (what == "png")
            ok = preview::toPng(dir.string(), only);
        else
            std::fprintf(stderr, "assetgen: unknown command %s\n", what.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        ok = false;
    }
    return ok ? 0 : 1;
}
