// k2dlibgl_fixture.h - loads the OpenGL backend by name, as the game does,
// from a test program that sits in a game folder of its own (its Engine
// folder holds the image library and the log), and binds all of its functions.
// Tests skip when there is no X display or it offers no GL (fail in CI).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "k2dlib.h"
#include "kplat/modules.h"
#include "test_files.h"

struct K2DGLApi {
#define KL_SOFTWARE_FUNCTION(result, name, ...)
#define KL_FUNCTION(result, name, ...) KL_FN_##name name = nullptr;
#include "k2dlib_functions.h"
};

class K2DGLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // klInitWindowMode at (0, 0) of width x height, no callbacks; asserts.
    void openWindow(int width, int height);

    std::string logText() const;
    // A temporary folder of the test, created on first use.
    std::string tempPath(const std::string& name);

    // 0x00RRGGBB of the frame being built at (x, y), top-left origin.
    uint32_t framePixel(int x, int y) const;

    K2DGLApi k;
    kplat::Module* library_ = nullptr;
    int height_ = 0;
    std::string temp_;
};

// Largest difference of any channel.
int channelDistance(uint32_t a, uint32_t b);
