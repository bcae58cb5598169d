// TColorQuantizer: the octree colour quantizer that builds optimized palettes
// (2, 16 or 256 colours) for BMP files.
#pragma once

#include <cstdint>
#include <vector>

#include "kbitmapgl.h"
#include "pixel_format.h"

namespace kimage {

class TColorQuantizer {
public:
    // colorBits 1 to 8 (the tree's depth); false with "ColorBits must be 8 or
    // less" in `error` for more.
    bool init(int maxColors, int colorBits, const char** error = nullptr);
    void addColor(uint32_t pixel);
    void addImage(const TPixelMap& image);
    // The leaves in depth-first order of child index.
    void makePalette(TRGBAPalette& palette) const;
    int leafCount() const { return leaves_; }

private:
    struct Node {
        uint64_t count = 0, red = 0, green = 0, blue = 0;
        int32_t child[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        int32_t nextReducible = -1;
        bool leaf = false;
    };
    int32_t newNode(int depth);
    void freeNode(int32_t index);
    void reduce();
    void collect(int32_t index, TRGBAPalette& palette) const;

    std::vector<Node> nodes_;
    int32_t freeList_ = -1;
    int32_t reducible_[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t root_ = -1;
    int maxColors_ = 256;
    int colorBits_ = 8;
    int leaves_ = 0;
};

}  // namespace kimage
