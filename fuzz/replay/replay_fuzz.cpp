// Fuzz entry of the replay reader: hostile bytes as a replay file. Whatever
// decodes must encode back to the same bytes, and a short one is played on a
// small map (its checksum taken as the replay's) without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gameplay_fixture.h"
#include "replay_playback.h"

namespace {

void noSleep(uint32_t) {}

// Playing more steps than this adds nothing the short ones do not reach.
constexpr uint32_t PLAYED_STEP_LIMIT = 3000;

struct Harness {
    Harness() {
        bulwark::test::fillFakeCatalogue(gfx, catalogue);
        services.graphics = &gfx.binding();
        services.catalogue = &catalogue;
        services.sleep = noSleep;  // the help screen's waits
        bulwark::test::MapBuilder builder;
        builder.objective(bulwark::DestroyAllEnemies).start(2, 2).item(bulwark::ITEM_SHIELD, 4, 2);
        builder.enemy(14, 9, 2, bulwark::ENEMY_STATIONARY).enemy(20, 9, 9);
        builder.structure(12, 11, 11);
        map = builder.bytes();
        bulwark::ActiveMission probe(services);
        probe.loadMapData(map.data(), map.size());
        checksum = probe.mapChecksum;
    }
    bulwark::test::RecordingGraphics gfx;
    bulwark::ResourceCatalogue catalogue;
    bulwark::GameServices services;
    std::vector<uint8_t> map;
    uint64_t checksum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    bulwark::Replay replay;
    if (bulwark::decodeReplay(data, size, replay) != bulwark::ReplayError::None) return 0;
    if (bulwark::encodeReplay(replay) != std::vector<uint8_t>(data, data + size)) std::abort();
    if (replay.stepCount > PLAYED_STEP_LIMIT) return 0;
    harness.gfx.calls.clear();
    harness.gfx.log.clear();
    replay.mapChecksum = harness.checksum;
    replay.difficulty = bulwark::REPLAY_NORMAL;
    const bulwark::ReplayResult result =
        bulwark::playReplay(harness.services, replay, harness.map.data(), harness.map.size());
    if (result.error != bulwark::ReplayError::None || result.steps > replay.stepCount) std::abort();
    return 0;
}
