// kplat/testing.h - hooks for tests and benchmarks, kept apart from the services
// the libraries and the game use. None of them is needed in normal play: they set
// the virtual clock, reread the environment switches, look at the last shown frame,
// take the place of message boxes, and make devices and surfaces fail or get lost
// on demand.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kplat/api.h"
#include "kplat/gamepad.h"
#include "kplat/message_box.h"

namespace kplat {

struct Display;
struct Window;
struct SoundDevice;

// ---- clock ----

// Sets the virtual clock's reading to ms (no effect on the real clock).
KPLAT_API void setVirtualTime(std::uint32_t ms);

// Reads KPLAT_VIRTUAL_CLOCK again and, when it selects the virtual clock,
// restarts it at VIRTUAL_CLOCK_START. The clock reads the variable by itself
// at first use; this is for tests that change it.
KPLAT_API void resetClockFromEnvironment();

// ---- messages and dialogs ----

// Drops every waiting message.
KPLAT_API void clearMessages();

// The next dialog takes the first answer of KPLAT_DIALOG_ANSWER again (the
// switch's answers are otherwise used up one per dialog).
KPLAT_API void restartDialogAnswers();

struct MessageBoxCall {
    std::string caption;
    std::string text;
    MessageBoxIcon icon;
    MessageBoxButtons buttons;
};

// While set, every box is passed to hook instead of being shown or printed,
// and showMessageBox() returns what hook returns. An empty hook removes it.
KPLAT_API void setMessageBoxHook(std::function<int(const MessageBoxCall&)> hook);

// ---- game controllers ----

// Presses or lets go of an input of the input script's pad, as a pad event
// would (kplat/gamepad.h), without a window's event loop.
KPLAT_API void pressPadInput(PadInput input, bool down);
// Moves an axis of the input script's pad to value (-32768 to 32767).
KPLAT_API void movePadAxis(PadAxis axis, int value);
// The same for the input script's second pad (the second player's, with two).
KPLAT_API void pressSecondPadInput(PadInput input, bool down);

// ---- display, surfaces and frame capture ----

// The last frame the display showed, in x8r8g8b8 after the gamma ramp (null
// before the first). Valid until the next frame or release.
KPLAT_API const uint32_t* lastShownFrame(const Display* display, int* width, int* height);

// Loses every display-memory surface, as a mode switch would.
KPLAT_API void loseDisplaySurfaces();

// Handles an expose of the window as if the desktop had sent one.
KPLAT_API void exposeWindow(Window* window);

// Bytes of display memory still free for new display-memory surfaces (a
// negative value: unlimited, the default).
KPLAT_API void setDisplayMemoryBudget(long long bytes);

// Reads KPLAT_CAPTURE_FRAMES and KPLAT_CAPTURE_EVERY again and restarts the
// frame count at 0.
KPLAT_API void resetCaptureFromEnvironment();

// The file name a frame number is written to ("<folder>/frame_000042.bmp"),
// or empty when capture is off.
KPLAT_API std::string capturedFrameFile(std::uint32_t frameNumber);

// ---- sound ----

// Loses every buffer of the device, as a device taken away would.
KPLAT_API void soundLoseBuffers(SoundDevice* device);

// Makes the next matching calls of the whole process fail with
// SOUND_ERR_GENERIC until cleared with SOUND_FAIL_NONE.
constexpr uint32_t SOUND_FAIL_NONE = 0;
constexpr uint32_t SOUND_FAIL_CREATE_DEVICE = 0x01;
constexpr uint32_t SOUND_FAIL_COOPERATIVE_LEVEL = 0x02;
constexpr uint32_t SOUND_FAIL_PRIMARY_BUFFER = 0x04;
constexpr uint32_t SOUND_FAIL_LISTENER = 0x08;
constexpr uint32_t SOUND_FAIL_SET_FORMAT = 0x10;
KPLAT_API void soundSetFailures(uint32_t failures);

// The mixer's inner loops in use ("portable", "sse2" or "avx2"), and a choice
// of them, so that tests can hold every set to the same samples: true when the
// processor has the named set; a null name goes back to the widest it has.
KPLAT_API const char* soundMixerLoops();
KPLAT_API bool soundUseMixerLoops(const char* name);

}  // namespace kplat
