// surface_internal.h - the surface record, shared by kplat's surface,
// drawing and display services.
#pragma once

#include <cstdint>
#include <memory>

#include "kplat/surface.h"

namespace kplat {

struct Surface {
    int width = 0;
    int height = 0;
    SurfaceFormat format{};
    SurfaceMemory memory = SurfaceMemory::System;
    int bytesPerPixel = 0;
    int pitch = 0;  // bytes between rows
    std::unique_ptr<uint8_t[]> pixels;
    uint32_t keyLow = 0;
    uint32_t keyHigh = 0;
    bool lost = false;
    bool locked = false;

    uint8_t* row(int y) { return pixels.get() + static_cast<std::size_t>(y) * pitch; }
    const uint8_t* row(int y) const { return pixels.get() + static_cast<std::size_t>(y) * pitch; }
};

// True for the two formats surfaces are made in.
bool isSupportedFormat(const SurfaceFormat& format);

}  // namespace kplat
