// A mission frame (tiles, tanks, shots, explosions, the panel and its text)
// through the software backend and through the OpenGL backend on the X
// display (Mesa's software rasteriser under Xvfb), presented each time.
// Reports frames per second of each and the OpenGL backend's ratio to the
// software one, measured in the same process.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/graphics-gl/game/k2d_mission_frame_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "kplat/gl_context.h"
#include "kplat/modules.h"
#include "scenes.h"

namespace {

std::map<std::string, double> g_fps;

void missionFrames(benchmark::State& state, const char* library) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        state.SkipWithError("no X display");
        return;
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const std::string pictures = (std::filesystem::temp_directory_path() / "k2d_bench_pictures").string();
    writeScenePictures(pictures);
    K2DBackend k;
    const std::string error = loadBackend(kplat::programFolder() + "/Engine", library, &k);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (k.klInitWindowMode(0, 0, 800, 600, 0, nullptr) != 1) {
        state.SkipWithError("the display does not open");
        unloadBackend(&k);
        return;
    }
    SceneAssets assets;
    if (!loadSceneAssets(k, pictures, BULWARK_DIST_DIR "/Data", &assets)) {
        state.SkipWithError("pictures do not load");
    } else {
        int frame = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            drawScene(k, assets, Scene::Mission, frame++);
            k.klShowBuffer();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        g_fps[library] = seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0.0;
    }
    k.klRelease();
    unloadBackend(&k);
}

void BM_MissionFrameSoftware(benchmark::State& state) { missionFrames(state, "k2dlib.dll"); }
void BM_MissionFrameOpenGL(benchmark::State& state) { missionFrames(state, "k2dlibgl.dll"); }

BENCHMARK(BM_MissionFrameSoftware)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MissionFrameOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double software = g_fps["k2dlib.dll"];
    const double gl = g_fps["k2dlibgl.dll"];
    if (software > 0 && gl > 0)
        std::printf("mission frame: software %.1f fps, OpenGL %.1f fps, OpenGL / software = %.2f\n", software, gl,
                    gl / software);
    return 0;
}
