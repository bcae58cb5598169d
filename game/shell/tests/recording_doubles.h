// recording_doubles.h - in-process stand-ins of the graphics and audio libraries
// that record every call, and a fixture that puts them behind the game's bindings
// with a temporary project folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audio_binding.h"
#include "graphics_binding.h"

namespace bulwark::test {

struct Call {
    std::string name;
    std::vector<int64_t> args;     // integer arguments in order (pointers left out)
    std::string text;              // the path or text argument, when there is one
    const void* handle = nullptr;  // the bitmap or sound argument, when there is one
    float gain = -1.0f;            // the volume argument of the audio calls that take one
};

struct Recorder {
    std::vector<Call> calls;
    // Pictures the graphics double can load: path as the game passes it -> size.
    std::map<std::string, std::pair<int, int>> pictures;
    std::pair<int, int> defaultPicture{0, 0};  // nonzero: every other path loads at this size
    std::string projectDir;
    int32_t streamStatus = 0;    // what kaGetStreamStatus answers
    int32_t frameLimit = 20000;  // the main loop gives up after this many frames
    int32_t displayOpens = 1;    // what klInitWindowMode and klInitFullscreenMode answer

    std::vector<Call> named(const std::string& name) const;
    int count(const std::string& name) const { return static_cast<int>(named(name).size()); }
    void clear() { calls.clear(); }
};

Recorder& recorder();

// Fills the records with the recording doubles (the audio one only when withAudio).
void bindRecordingGraphics(GraphicsBinding& binding);
void bindRecordingAudio(AudioBinding& binding);

// The picture handle the graphics double gave for path (null when none).
const void* pictureHandle(const std::string& path);

// Resets every global of the shell, binds the doubles and makes a project folder
// with Engine/ and Data/ (and config.ini's path set to Engine/config.ini).
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Forgets the recorded calls and the menu's widgets and binds the doubles again
    // (a second run of the game in one test).
    void rebind();
    // Writes a file below the project folder (path with '/').
    void writeFile(const std::string& relative, const std::string& bytes) const;
    // Writes the first level of the first campaign, as the content build made it,
    // into the project folder's Data; its bytes (empty when the build has none).
    std::string installFirstShippedMap() const;
    std::string readFile(const std::string& relative) const;
    std::filesystem::path project;
    bool withAudio = true;
};

}  // namespace bulwark::test
