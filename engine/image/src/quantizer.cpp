/*
 * Builds a palette by sorting pixels into a tree of eight-way nodes, one bit of each channel per
 * level, and averaging the pixels gathered in each leaf. init must come first; colours are then
 * added, and whenever the leaves exceed the limit, deep nodes are folded into leaves. makePalette
 * reads the result without changing the tree. Nodes refer to each other by index, since growth of
 * the vector moves them.
 */
#include "quantizer.h"

#include "pixel_map.h"

namespace kimage {

bool TColorQuantizer::init(int maxColors, int colorBits, const char** error) {
    if (colorBits > 8 || colorBits < 1) {
        if (error != nullptr) *error = "ColorBits must be 8 or less";
        return false;
    }
    nodes_.clear();
    freeList_ = -1;
    for (int32_t& r : reducible_) r = -1;
    maxColors_ = maxColors < 1 ? 1 : maxColors;
    colorBits_ = colorBits;
    leaves_ = 0;
    root_ = newNode(0);
    return true;
}

// nextReducible serves two lists: freed nodes awaiting reuse, and the inner nodes of one depth
// that reduce may fold. A leaf made at full depth joins neither.
int32_t TColorQuantizer::newNode(int depth) {
    int32_t index;
    if (freeList_ >= 0) {
        index = freeList_;
        freeList_ = nodes_[size_t(index)].nextReducible;
        nodes_[size_t(index)] = Node{};
    } else {
        index = int32_t(nodes_.size());
        nodes_.emplace_back();
    }
    Node& n = nodes_[size_t(index)];
    if (depth == colorBits_) {
        n.leaf = true;
        ++leaves_;
    } else {
        n.nextReducible = reducible_[depth];
        reducible_[depth] = index;
    }
    return index;
}

void TColorQuantizer::freeNode(int32_t index) {
    nodes_[size_t(index)].nextReducible = freeList_;
    freeList_ = index;
}

void TColorQuantizer::addColor(uint32_t pixel) {
    uint32_t r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF;
    int32_t index = root_;
    for (int depth = 0; !nodes_[size_t(index)].leaf; ++depth) {
        int shift = 7 - depth;
        // Red counts 4, green 2 and blue 1, highest bit first: at depth 0 the pixel 0x0000FF, pure
        // red, goes to child 4.
        int c = int(((r >> shift) & 1) * 4 + ((g >> shift) & 1) * 2 + ((b >> shift) & 1));
        int32_t next = nodes_[size_t(index)].child[c];
        if (next < 0) {
            next = newNode(depth + 1);  // may move nodes_: index again below
            nodes_[size_t(index)].child[c] = next;
        }
        index = next;
    }
    Node& leaf = nodes_[size_t(index)];
    leaf.count += 1;
    leaf.red += r;
    leaf.green += g;
    leaf.blue += b;
    while (leaves_ > maxColors_) reduce();
}

void TColorQuantizer::addImage(const TPixelMap& image) {
    for (int32_t y = 0; y < image.height; ++y) {
        const uint32_t* row = rowOf(&image, y);
        for (int32_t x = 0; x < image.width; ++x) addColor(row[x]);
    }
}

void TColorQuantizer::reduce() {
    // Taking the deepest list that has nodes ensures that the node's children are all leaves
    // holding sums; an inner child would be in a deeper list.
    int depth = colorBits_ - 1;
    while (depth > 0 && reducible_[depth] < 0) --depth;
    int32_t index = reducible_[depth];
    if (index < 0) return;
    Node& n = nodes_[size_t(index)];
    reducible_[depth] = n.nextReducible;
    n.nextReducible = -1;
    int children = 0;
    for (int32_t& c : n.child) {
        if (c < 0) continue;
        Node& child = nodes_[size_t(c)];
        n.count += child.count;
        n.red += child.red;
        n.green += child.green;
        n.blue += child.blue;
        freeNode(c);
        c = -1;
        ++children;
    }
    n.leaf = true;
    // The node replaces its children as one leaf: five children take 17 leaves to 13, while a
    // single child leaves the count unchanged, so addColor has to loop.
    leaves_ -= children - 1;
}

void TColorQuantizer::collect(int32_t index, TRGBAPalette& palette) const {
    const Node& n = nodes_[size_t(index)];
    if (n.leaf) {
        if (palette.count >= 256) return;
        uint32_t entry = 0;
        // Averages are truncated: reds 10 and 13 give 11.
        if (n.count != 0)
            entry = uint32_t(n.red / n.count) | (uint32_t(n.green / n.count) << 8) | (uint32_t(n.blue / n.count) << 16);
        palette.entries[palette.count++] = entry;
        return;
    }
    for (int32_t c : n.child)
        if (c >= 0) collect(c, palette);
}

void TColorQuantizer::makePalette(TRGBAPalette& palette) const {
    palette.setCount(0);
    if (root_ >= 0) collect(root_, palette);
}

}  // namespace kimage
