// scenes.h - the game's kinds of frames, drawn through either graphics
// backend with the same calls: the menu, a mission with shots, explosions and
// the panel, the briefing box, and text.
//
// A backend is loaded by name from the Engine folder of the game folder the
// program sits in (k2dlib finds kbitmap there, k2dlibgl kbitmapgl). The
// pictures are made by the scenes themselves, except the tank sheets, which
// come from the game's Data folder when it has them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "k2dlib.h"

namespace kplat {
struct Module;
}

struct K2DBackend {
#define KL_SOFTWARE_FUNCTION(result, name, ...)
#define KL_FUNCTION(result, name, ...) KL_FN_##name name = nullptr;
#include "k2dlib_functions.h"
    kplat::Module* module = nullptr;
};

// Loads "k2dlib.dll" or "k2dlibgl.dll" from engineDir and binds it; the
// error text is empty on success.
std::string loadBackend(const std::string& engineDir, const char* name, K2DBackend* out);
void unloadBackend(K2DBackend* backend);

// A rectangle of the frame where system-font text was drawn.
struct TextArea {
    int left, top, right, bottom;
};

struct SceneAssets {
    KlBitmap* background = nullptr;
    KlBitmap* tiles[3] = {};
    KlBitmap* tank = nullptr;
    KlBitmap* enemy = nullptr;
    KlBitmap* shot = nullptr;
    KlBitmap* explosion = nullptr;
    KlBitmap* panel = nullptr;
    KlBitmap* font = nullptr;
    KlBitmap* box = nullptr;
    KlBitmap* cursor = nullptr;
};

// Writes the scenes' pictures into folder (once) as BMP files.
void writeScenePictures(const std::string& folder);
// Loads them through an initialised backend; false when one fails.
bool loadSceneAssets(const K2DBackend& k, const std::string& folder, const std::string& dataDir, SceneAssets* out);

enum class Scene { Menu, Mission, Briefing, Text };
const char* sceneName(Scene scene);

// Draws one whole frame (without presenting it); returns where system-font
// text went. frame counts animation steps.
std::vector<TextArea> drawScene(const K2DBackend& k, const SceneAssets& a, Scene scene, int frame = 0);
