// The whole campaign played in the software backend (SDL's dummy driver).
#include "golden_run.h"

namespace golden_run {
namespace {

TEST_F(GoldenRunTest, TheCampaignIsWonInTheSoftwareBackend) {
    environment["SDL_VIDEODRIVER"] = "dummy";
    play("check:1001=1,1004=0;press:1");
    if (HasFatalFailure()) return;
    EXPECT_NE(slurp(folder / "Engine" / "config.ini").find("EnableOpenGL=False"), std::string::npos);
    compareFrames("software");
}

}  // namespace
}  // namespace golden_run
