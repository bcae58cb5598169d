// kplat/clock.h - millisecond clock and sleeping.
//
// The tick count is an unsigned 32-bit number of milliseconds that wraps
// after about 49.7 days; callers compare two readings by their unsigned
// difference (now - then), never by < or >.
//
// Virtual clock: when the environment variable KPLAT_VIRTUAL_CLOCK holds a
// decimal number of milliseconds (0 to 60000), the clock no longer follows
// real time. It starts at VIRTUAL_CLOCK_START and moves only
//   - by sleepMs() on the program's main thread, which adds the requested
//     time and returns at once, and
//   - by virtualFrameStep(), which adds that number of milliseconds.
// Runs on the virtual clock are deterministic and as fast as the machine
// allows. Sleeps on other threads (the audio library's stream threads) do
// not move the clock: they wait in real time, so a thread that paces itself
// by sleeping neither spins nor makes the main thread's timeline depend on
// thread scheduling.
//
// Every function here may be called from any thread.
#pragma once

#include <cstdint>

#include "kplat/api.h"

namespace kplat {

// The virtual clock's first reading, in milliseconds.
inline constexpr std::uint32_t VIRTUAL_CLOCK_START = 10000;

// Milliseconds since an arbitrary fixed point (system start on the real
// clock), wrapping modulo 2^32.
KPLAT_API std::uint32_t tickCount();

// The multimedia timer: the same clock as tickCount(), in milliseconds.
KPLAT_API std::uint32_t multimediaTime();

// Suspends the calling thread for ms milliseconds (0 only yields). On the
// virtual clock see the rules above.
KPLAT_API void sleepMs(std::uint32_t ms);

// True while the virtual clock is in use.
KPLAT_API bool isVirtualClock();

// The virtual clock's frame step in milliseconds (0 on the real clock).
KPLAT_API std::uint32_t virtualFrameStepMs();

// Contract with the window layer: its frame loop calls this each time it
// goes round and finds no message waiting, before it calls the frame
// callback. Advances the virtual clock by virtualFrameStepMs(); does nothing
// on the real clock.
KPLAT_API void virtualFrameStep();

}  // namespace kplat
