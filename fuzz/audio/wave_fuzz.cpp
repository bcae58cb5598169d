// Fuzz entry of the WAVE reader: any bytes, no crash, no read outside them,
// and what it returns is consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "wave_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveData wave;
    if (readWave(data, size, wave)) {
        if (wave.channels != 1 && wave.channels != 2) std::abort();
        if (wave.samples.size() % wave.channels != 0) std::abort();
        // Never more samples than the bytes could hold at 8 bits each.
        if (wave.samples.size() > size) std::abort();
    }
    return 0;
}
