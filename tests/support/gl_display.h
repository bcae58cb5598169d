// gl_display.h - whether a test can draw with OpenGL here, for the tests that
// need an X display offering GL (labelled gl).
//
// Without one they skip, which ctest reports as skipped; in CI (CI=true) the
// display is part of the set-up, so a missing one fails them instead of
// letting the suite pass without them.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace bulwark_test {

// Empty when an X display with GL is there (and selects SDL's X11 driver),
// else what is missing.
std::string glDisplayMissing();

// True when the environment says this run is CI's (CI=true).
bool runningInCi();

}  // namespace bulwark_test

// In a SetUp or a test body: skips the test, or in CI fails it, when there
// is no X display with GL.
#define BULWARK_REQUIRE_GL_DISPLAY()                                                                   \
    do {                                                                                               \
        const std::string missing_ = bulwark_test::glDisplayMissing();                                 \
        if (!missing_.empty()) {                                                                       \
            if (bulwark_test::runningInCi()) FAIL() << missing_ << ", and CI=true needs the GL tests"; \
            GTEST_SKIP() << missing_;                                                                  \
        }                                                                                              \
    } while (false)
