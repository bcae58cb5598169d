// platform_seams.cpp - the default platform services of a mission.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "game_services.h"

namespace bulwark {

bool platformKeyDown(int32_t) { return false; }

void platformSleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

uint32_t platformMultimediaTime() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t platformReadFile(const char* path, uint8_t* buffer, std::size_t capacity) {
    std::string native(path);
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    std::FILE* file = std::fopen(native.c_str(), "rb");
    if (!file) return -1;
    const std::size_t n = std::fread(buffer, 1, capacity, file);
    std::fclose(file);
    return static_cast<int64_t>(n);
}

}  // namespace bulwark
