// Fuzz target: a map file's bytes through the parser and the whole level load.
#include <cstddef>
#include <cstdint>

#include "active_mission.h"
#include "gameplay_fixture.h"

namespace {

// Loads each input as map data into a new mission and, if it is accepted, starts it and runs 40
// updates with no key held down, on graphics and a catalogue shared by all inputs.
bool noKeys(int32_t) { return false; }

struct Harness {
    Harness() {
        bulwark::test::fillFakeCatalogue(gfx, catalogue);
        services.graphics = &gfx.binding();
        services.catalogue = &catalogue;
        services.keyDown = noKeys;
    }
    bulwark::test::RecordingGraphics gfx;
    bulwark::ResourceCatalogue catalogue;
    bulwark::GameServices services;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    // The harness lives as long as the process, so without this the recordings would grow with
    // every input.
    harness.gfx.calls.clear();
    harness.gfx.log.clear();
    bulwark::ActiveMission mission(harness.services);
    if (mission.loadMapData(data, size)) {
        mission.start();
        mission.status = bulwark::Playing;
        for (int i = 0; i < 40; ++i) mission.update();
    }
    return 0;
}
