// The whole campaign played in the OpenGL backend, in a window of the X
// display (Xvfb in CI); skipped without one, failed without one in CI.
#include "gl_display.h"
#include "golden_run.h"

namespace golden_run {
namespace {

TEST_F(GoldenRunTest, TheCampaignIsWonInTheOpenGlBackend) {
    BULWARK_REQUIRE_GL_DISPLAY();
    environment["DISPLAY"] = std::getenv("DISPLAY");
    if (const char* auth = std::getenv("XAUTHORITY")) environment["XAUTHORITY"] = auth;
    play("check:1001=1,1004=1;press:1");
    if (HasFatalFailure()) return;
    EXPECT_EQ(slurp(folder / "boxes.txt").find("k2dlibgl"), std::string::npos) << "OpenGL ran, no fallback";
    EXPECT_NE(slurp(folder / "Engine" / "config.ini").find("EnableOpenGL=True"), std::string::npos);
    compareFrames("opengl");
}

}  // namespace
}  // namespace golden_run
