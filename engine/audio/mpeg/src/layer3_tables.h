// Tables shared by every decoder: the standard's band, Huffman and window tables
// and those computed from formulas. Built once, on first use (thread-safe), and
// read-only afterwards.
#pragma once

#include <cstdint>

namespace kmpeg {

struct HuffmanTable {
    const uint32_t* root = nullptr;  // 2^rootBits entries, see huffman.cpp
    int rootBits = 0;
    int linbits = 0;
    bool exists = false;  // tables 4 and 14 have no codes
};

struct Layer3Tables {
    // Scale-factor band boundaries; rows 0..2 MPEG-2 22.05/24/16 kHz, 3..5 MPEG-1 44.1/48/32.
    int sfbLong[6][23];
    int sfbShort[6][14];

    float pow43[1024];    // |q|^(4/3)
    float gain[256];      // 2^((global_gain - 210) / 4)
    float scaleStep[64];  // 2^(-k/2)

    float mpeg1Intensity[7][2];      // (left, right) factors by position 0..6
    float mpeg2Intensity[2][32][2];  // by scalefac_compress bit 0 and position

    float antialiasCs[8], antialiasCa[8];
    float window[4][36];    // IMDCT windows by block type (2: the 12-point one)
    float imdct36[18][18];  // [k][row], rows: outputs 0..8 and 18..26
    double imdctPre[18];    // 2 cos((2k+1) pi / 72): the 18-point DCT-IV from a DCT-II
    double imdctOdd[9];     // 1 / (2 cos((2k+1) pi / 36)): odd half of that DCT-II
    double dct9[9][4];      // cos(m (2k+1) pi / 18), k = 0..3: the 9-point DCT-II
    float imdct12[6][6];    // [k][row], rows: outputs 0..2 and 6..8 of a 12-point IMDCT

    float dctConstant[31];       // 1/(2cos θ): 16 for N=32, 8, 4, 2, 1
    float synthesisWindow[512];  // the standard's D[i]

    HuffmanTable pairs[32];
    HuffmanTable quadA, quadB;
};

const Layer3Tables& tables();

// Defined in huffman.cpp.
void buildHuffmanTables(Layer3Tables& t);

extern const int kPretab[22];

}  // namespace kmpeg
