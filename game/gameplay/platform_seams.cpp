// platform_seams.cpp - the default platform services of a mission: kplat's key
// state, sleeping, idling until a message, multimedia timer and file names.
#include <cstdio>

#include "game_services.h"
#include "kplat/clock.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/paths.h"

namespace bulwark {

bool platformKeyDown(int32_t virtualKey) { return kplat::keyHeld(virtualKey); }

void platformSleep(uint32_t milliseconds) { kplat::sleepMs(milliseconds); }

void platformIdle(uint32_t milliseconds) { kplat::idleUntilMessage(milliseconds); }

uint32_t platformMultimediaTime() { return kplat::multimediaTime(); }

int64_t platformReadFile(const char* path, uint8_t* buffer, std::size_t capacity) {
    std::FILE* file = path ? kplat::openFile(path, "rb") : nullptr;
    if (!file) return -1;
    const std::size_t n = std::fread(buffer, 1, capacity, file);
    // A name that opens but cannot be read (a folder) is no map file to open.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? -1 : static_cast<int64_t>(n);
}

}  // namespace bulwark
