// game_services.h - what a mission needs from the program around it.
//
// The engine libraries through their binding records, the loaded pictures and
// sounds, the settings, and a few platform services behind function pointers, so
// that tests run a mission without a window, a clock or real sleeps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio_binding.h"
#include "frame_rate.h"
#include "game_settings.h"
#include "graphics_binding.h"
#include "resource_catalogue.h"

namespace bulwark {

class StepInput;

// Whether a virtual key (numbered as in kplat/keys.h) is held down now.
using KeyDownFn = bool (*)(int32_t virtualKey);
// Blocks the thread for the given milliseconds.
using SleepFn = void (*)(uint32_t milliseconds);
// Waits up to the given milliseconds for a window message, when a frame has
// nothing to do before then (the next game step is not yet due).
using IdleFn = void (*)(uint32_t milliseconds);
// The multimedia timer, in milliseconds (wrapping unsigned 32 bits).
using TimeFn = uint32_t (*)();
// Reads up to capacity bytes of a file (a game path, '\\'-separated) into buffer;
// the number of bytes read, or -1 when the file cannot be opened or read (a null
// path, a missing file, a folder).
using ReadFileFn = int64_t (*)(const char* path, uint8_t* buffer, std::size_t capacity);
// Called when the player leaves a mission with Escape: the shell marks the mission
// resumable and switches to its menu.
using LeaveToMenuFn = void (*)(void* context);
// Draws the host's notices over a finished mission frame, just before it is shown.
using DrawOverFn = void (*)(void* context);

// The platform defaults, used by the program and by the tests alike: kplat's key
// state, sleeping, idling until a message, multimedia time and file reading.
bool platformKeyDown(int32_t virtualKey);
void platformSleep(uint32_t milliseconds);
void platformIdle(uint32_t milliseconds);
uint32_t platformMultimediaTime();
int64_t platformReadFile(const char* path, uint8_t* buffer, std::size_t capacity);

struct GameServices {
    const GraphicsBinding* graphics = nullptr;     // required
    const AudioBinding* audio = nullptr;           // optional: null plays nothing
    const ResourceCatalogue* catalogue = nullptr;  // required
    GameSettings* settings = nullptr;              // optional: showFps
    FrameRateCounter* frameRate = nullptr;         // optional: the counter shared with the menu
    KeyDownFn keyDown = platformKeyDown;
    SleepFn sleep = platformSleep;
    IdleFn idle = platformIdle;
    TimeFn multimediaTime = platformMultimediaTime;
    ReadFileFn readFile = platformReadFile;
    LeaveToMenuFn leaveToMenu = nullptr;
    DrawOverFn drawOver = nullptr;  // optional
    void* hostContext = nullptr;    // passed to leaveToMenu and drawOver
    // Optional: when set, every key the mission reads goes through it (replay
    // recording and playback, step_input.h); not owned.
    StepInput* stepInput = nullptr;
};

}  // namespace bulwark
