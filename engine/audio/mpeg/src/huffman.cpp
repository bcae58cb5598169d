// Huffman decode tables: built once from the code tables into two-level lookups.
//
// Entry format: a leaf is (length << 8) | symbol with bit 31 clear; a link to a
// second-level table is 0x80000000 | (bits << 24) | its offset from the root. The
// lookup takes the next 32 bits of the stream, indexes the root with the top
// rootBits and, for a link, the second level with the bits after them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "layer3_tables.h"

namespace kmpeg {
namespace {

using std::size_t;

#include "huffman_codes.inc"

struct Source {
    const uint16_t* codes;
    const uint8_t* lens;
    int size;  // x and y run 0..size-1 (quadruples: 16 symbols, size 0)
};

std::vector<uint32_t>& pool() {
    static std::vector<uint32_t> p;
    return p;
}

// Builds one table; returns its root's offset in the pool.
size_t build(const Source& s, int& rootBits) {
    const int count = s.size ? s.size * s.size : 16;
    int maxLen = 1;
    for (int i = 0; i < count; ++i)
        if (s.lens[i] > maxLen) maxLen = s.lens[i];
    rootBits = maxLen < 10 ? maxLen : 10;
    std::vector<uint32_t>& p = pool();
    const size_t root = p.size();
    // Unused entries (none in the standard's complete codes) consume 32 bits:
    // the code is abandoned.
    p.resize(root + (size_t(1) << rootBits), (32u << 8));
    std::vector<int> subBits(size_t(1) << rootBits, 0);
    for (int i = 0; i < count; ++i)
        if (s.lens[i] > rootBits) {
            int prefix = s.codes[i] >> (s.lens[i] - rootBits);
            if (s.lens[i] - rootBits > subBits[size_t(prefix)]) subBits[size_t(prefix)] = s.lens[i] - rootBits;
        }
    for (size_t prefix = 0; prefix < subBits.size(); ++prefix)
        if (subBits[prefix]) {
            size_t offset = p.size();
            p.resize(offset + (size_t(1) << subBits[prefix]), (32u << 8));
            p[root + prefix] = 0x80000000u | (uint32_t(subBits[prefix]) << 24) | uint32_t(offset - root);
        }
    for (int i = 0; i < count; ++i) {
        const int len = s.lens[i];
        const uint32_t symbol = s.size ? uint32_t(((i / s.size) << 4) | (i % s.size)) : uint32_t(i);
        const uint32_t leaf = (uint32_t(len) << 8) | symbol;
        if (len <= rootBits) {
            size_t first = size_t(s.codes[i]) << (rootBits - len);
            for (size_t j = 0; j < (size_t(1) << (rootBits - len)); ++j) p[root + first + j] = leaf;
        } else {
            const int rest = len - rootBits;
            const size_t prefix = size_t(s.codes[i] >> rest);
            const uint32_t link = p[root + prefix];
            const int bits = int((link >> 24) & 0x7F);
            const size_t offset = root + (link & 0xFFFFFF);
            const size_t first = size_t(s.codes[i] & ((1u << rest) - 1)) << (bits - rest);
            for (size_t j = 0; j < (size_t(1) << (bits - rest)); ++j) p[offset + first + j] = leaf;
        }
    }
    return root;
}

}  // namespace

void buildHuffmanTables(Layer3Tables& t) {
    const Source sources[16] = {
        {nullptr, nullptr, 0},  {kCodes1, kLens1, 2},    {kCodes2, kLens2, 3},   {kCodes3, kLens3, 3},
        {nullptr, nullptr, 0},  {kCodes5, kLens5, 4},    {kCodes6, kLens6, 4},   {kCodes7, kLens7, 6},
        {kCodes8, kLens8, 6},   {kCodes9, kLens9, 6},    {kCodes10, kLens10, 8}, {kCodes11, kLens11, 8},
        {kCodes12, kLens12, 8}, {kCodes13, kLens13, 16}, {nullptr, nullptr, 0},  {kCodes15, kLens15, 16}};
    static const int kLinbits[32] = {0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0,  0,
                                     1, 2, 3, 4, 6, 8, 10, 13, 4, 5, 6, 7, 8, 9, 11, 13};
    std::vector<uint32_t>& p = pool();
    p.clear();
    p.reserve(16384);
    size_t offsets[34] = {};
    int bits[34] = {};
    for (int i = 1; i < 16; ++i)
        if (sources[i].codes) offsets[i] = build(sources[i], bits[i]);
    const Source t16 = {kCodes16, kLens16, 16}, t24 = {kCodes24, kLens24, 16};
    const Source qa = {kCodesA, kLensA, 0};
    offsets[16] = build(t16, bits[16]);
    offsets[24] = build(t24, bits[24]);
    offsets[32] = build(qa, bits[32]);
    // Table B: the 4-bit code 15 - symbol.
    uint16_t codesB[16];
    uint8_t lensB[16];
    for (int i = 0; i < 16; ++i) {
        codesB[i] = uint16_t(15 - i);
        lensB[i] = 4;
    }
    const Source qb = {codesB, lensB, 0};
    offsets[33] = build(qb, bits[33]);
    // The pool does not move any more: take pointers now.
    for (int i = 0; i < 32; ++i) {
        int src = i >= 24 ? 24 : i >= 16 ? 16 : i;
        HuffmanTable& h = t.pairs[i];
        h.linbits = kLinbits[i];
        h.exists = i != 4 && i != 14;
        if (i != 0 && h.exists) {
            h.root = p.data() + offsets[src];
            h.rootBits = bits[src];
        }
    }
    t.quadA.root = p.data() + offsets[32];
    t.quadA.rootBits = bits[32];
    t.quadA.exists = true;
    t.quadB.root = p.data() + offsets[33];
    t.quadB.rootBits = bits[33];
    t.quadB.exists = true;
}

}  // namespace kmpeg
