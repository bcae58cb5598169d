// gameplay_fixture.h - a mission over the recording doubles, driven without a
// window, a clock or sleeps.
#pragma once

#include <gtest/gtest.h>

#include <bitset>
#include <memory>
#include <vector>

#include "active_mission.h"
#include "game_random.h"
#include "map_builder.h"
#include "recording_audio.h"
#include "recording_graphics.h"

namespace bulwark::test {

// Sound buffer handles of the fake catalogue.
enum FakeBuffer : KaBufferHandle {
    BUF_BUTTON = 10,
    BUF_CANNON = 11,
    BUF_MISSILE = 12,
    BUF_BLASTER = 13,
    BUF_DISRUPTOR = 14,
    BUF_TANK_EXPLOSION = 15,
    BUF_ITEM = 16,
};

// Fills every bitmap slot with a named fake bitmap of the double and the sound
// slots with the FakeBuffer handles.
void fillFakeCatalogue(RecordingGraphics& graphics, ResourceCatalogue& catalogue);

// The recording doubles, the fake catalogue, the settings and the frame-rate
// counter, wired into the services of a mission. The key state, sleeping and the
// clock are left to the owner.
struct RecordingMissionHost {
    RecordingMissionHost();

    RecordingGraphics gfx;
    RecordingAudio audio;
    ResourceCatalogue catalogue;
    GameSettings settings;
    FrameRateCounter frameRate;
    GameServices services;
};

class GameplayTest : public ::testing::Test, protected RecordingMissionHost {
protected:
    GameplayTest();
    ~GameplayTest() override;

    // Loads a map built by the builder into a new mission; returns loadMapData's result.
    int32_t load(const MapBuilder& map);
    // Loads and starts the mission, lets the shell's Space begin it and runs the 31
    // steps of the arrival, so the world is under way.
    void loadAndPlay(const MapBuilder& map);
    // Game steps through the mission's update; returns the last result.
    int32_t steps(int count);

    World& world() { return *mission->world(); }
    PlayerTank& player() { return mission->playerTanks[0]; }
    EnemyTank& enemy(int index) { return *static_cast<EnemyTank*>(world().enemies.at(index)); }
    Structure& structure(int index) { return *static_cast<Structure*>(world().structures.at(index)); }
    int activeShots() const;

    static void hold(int32_t vk) { held.set(static_cast<size_t>(vk)); }
    static void release(int32_t vk) { held.reset(static_cast<size_t>(vk)); }
    static void releaseAll() { held.reset(); }

    std::unique_ptr<ActiveMission> mission;

public:
    static std::bitset<256> held;
    static std::vector<uint32_t> sleeps;
    static std::vector<uint32_t> idles;  // the waits between game steps, ms
    static int leaveCount;
    static uint32_t now;
};

}  // namespace bulwark::test
