// k2dlib_fixture.h - loads the software backend by name, as the game does,
// with the test image library beside it in a folder of the test's own, and
// binds all of its functions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "k2dlib.h"
#include "kplat/modules.h"
#include "kplat/surface.h"
#include "test_files.h"

struct K2DApi {
#define KL_FUNCTION(result, name, ...) KL_FN_##name name = nullptr;
#include "k2dlib_functions.h"
};

class K2DTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the library (SetUp does, unless delayLoad_ is set first).
    void loadLibrary();
    void unloadLibrary();

    std::string logText() const;
    std::string path(const std::string& relative) const { return (dir_ / relative).string(); }

    // The back buffer (or a bitmap's surface) read as 0x00RRGGBB / raw pixels.
    kplat::Surface* backBuffer() const { return static_cast<kplat::Surface*>(k.klDX7GetParam(KL_PARAM_BACKBUFFER)); }

    K2DApi k;
    std::filesystem::path dir_;
    bool delayLoad_ = false;
    kplat::Module* imageLibrary_ = nullptr;
    kplat::Module* library_ = nullptr;
};

// Raw pixel at (x, y) of a surface (16 or 32 bits).
uint32_t rawPixel(kplat::Surface* surface, int x, int y);
void setRawPixel(kplat::Surface* surface, int x, int y, uint32_t value);
