// recording_graphics.h - a graphics library double that records what is drawn.
//
// Bound through a GraphicsBinding like the real library. Bitmaps are fake handles
// with a width and height (by default 2688 x 84 for tileset pictures, 64 x 64
// otherwise); loads of paths listed in `failingPaths` return null.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics_binding.h"

namespace bulwark::test {

struct DrawCall {
    std::string fn;  // "klDrawBitmap", "klDrawRect", "klDrawTextGDI", "klPrepareBuffer", "klShowBuffer", ...
    int32_t x = 0, y = 0;
    const KlBitmap* bitmap = nullptr;
    int32_t srcX = 0, srcY = 0, width = 0, height = 0;
    int32_t alpha = 0, colorKey = 0;
    const KlBitmap* dest = nullptr;
    uint32_t color = 0;
    std::string text;

    bool operator==(const DrawCall&) const = default;
};

struct FakeBitmap {
    KlBitmap header{};
    std::string path;
};

class RecordingGraphics {
public:
    RecordingGraphics();
    ~RecordingGraphics();

    const GraphicsBinding& binding() const { return binding_; }

    // A bitmap owned by the double (for catalogue slots).
    KlBitmap* makeBitmap(const std::string& name, uint16_t width = 64, uint16_t height = 64);
    const std::string& nameOf(const KlBitmap* bitmap) const;

    void clear() { calls.clear(); }
    // Calls of one function name, in order.
    std::vector<DrawCall> callsOf(const std::string& fn) const;
    // Draw calls of one bitmap, in order.
    std::vector<DrawCall> drawsOf(const KlBitmap* bitmap) const;

    std::vector<DrawCall> calls;
    std::vector<std::string> log;
    std::vector<std::string> loadedPaths;
    std::vector<const KlBitmap*> released;
    std::set<std::string> failingPaths;
    std::map<std::string, std::pair<uint16_t, uint16_t>> sizes;  // by path
    bool failCreateBitmap = false;

    static RecordingGraphics* current;

private:
    GraphicsBinding binding_;
    std::deque<FakeBitmap> bitmaps_;
};

}  // namespace bulwark::test
