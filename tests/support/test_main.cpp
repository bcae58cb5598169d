// main() of every test program.
//
// Tests run headless: SDL's dummy video and audio drivers unless the caller's
// environment names others. A test program may be given "--env=NAME=VALUE"
// arguments (bulwark_test's ENV), which are set before any test runs; ctest's
// per-test environment lists do not survive test discovery intact, arguments do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<char*> kept;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (i > 0 && std::strncmp(arg, "--env=", 6) == 0) {
            std::string assignment(arg + 6);
            const auto eq = assignment.find('=');
            if (eq != std::string::npos && eq > 0) {
                setenv(assignment.substr(0, eq).c_str(), assignment.substr(eq + 1).c_str(), 1);
            }
            continue;
        }
        kept.push_back(argv[i]);
    }
    int keptCount = static_cast<int>(kept.size());
    kept.push_back(nullptr);
    testing::InitGoogleMock(&keptCount, kept.data());
    return RUN_ALL_TESTS();
}
