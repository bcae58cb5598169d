// KLayer3Decoder: decodes the Layer III frame that the last KMpegHeader::read()
// loaded into 16-bit PCM in a KPcmBuffer, through one or two KSynthesisFilter.
//
// Frames must be decoded in file order (the bit reservoir and the overlap of the
// hybrid filter carry over) except right after resetAfterSeek(). No allocation
// while decoding. Hostile frames never make it read or write outside its
// buffers: what is sound is decoded, the rest of a granule is zero.
#pragma once

#include <cstdint>

#include "kbitreservoir.h"

class KBitstream;
class KMpegHeader;
class KPcmBuffer;
class KSynthesisFilter;

// Channel selections.
constexpr int KMPEG_CHANNELS_BOTH = 0;
constexpr int KMPEG_CHANNELS_LEFT = 1;
constexpr int KMPEG_CHANNELS_RIGHT = 2;
constexpr int KMPEG_CHANNELS_DOWNMIX = 3;

class KLayer3Decoder {
public:
    // filter1 may be null (single-channel files, or any selection but both).
    // The selection decides the channels decoded: for a two-channel file both
    // gives channels 0 and 1 (filters 0 and 1), left and downmix channel 0, right
    // channel 1 (through filter 0); a single-channel frame always gives channel
    // 0, written to both channels of a two-channel output.
    KLayer3Decoder(KBitstream& stream, KMpegHeader& header, KSynthesisFilter* filter0, KSynthesisFilter* filter1,
                   KPcmBuffer& output, int channelSelection);

    // Decodes the loaded frame and marks it completed in the output. False when
    // the frame yields no samples (its main data reaches back before the data
    // held, its side information is invalid, or it is not a Layer III frame);
    // the output is then unchanged and the next frame decodes normally.
    bool decodeFrame();

    // After a seek: frame start 0, overlap 0, empty reservoir. (The filters are
    // reset by their owner.)
    void resetAfterSeek();

    int channelSelection() const { return m_selection; }

    struct Granule {
        int part23Length, bigValues, globalGain, scalefacCompress;
        int windowSwitching, blockType, mixedBlock;
        int tableSelect[3], subblockGain[3];
        int region0Count, region1Count;
        int preflag, scalefacScale, count1Table;
    };

private:
    bool readSideInfo(int channels);
    void readScaleFactorsMpeg1(int gr, int ch);
    void readScaleFactorsMpeg2(int ch, bool intensityChannel);
    int decodeHuffman(const Granule& g, int part2Start, int dataEnd, float* xr);
    void bandFactors(const Granule& g, int ch);
    void stereo(const Granule& right, int channels);
    void intensityLong(int fromBand, float* l, float* r, bool ms);
    void hybrid(const Granule& g, int ch, float* xr, int nonzero);
    void synthesise(KSynthesisFilter* filter, int16_t* pcm);

    KBitstream& m_stream;
    KMpegHeader& m_header;
    KSynthesisFilter* m_filter[2];
    KPcmBuffer& m_output;
    int m_selection;

    int m_sfbRow = 0;      // scale-factor band table row: 0..2 MPEG-2, 3..5 MPEG-1
    int m_frameStart = 0;  // running count of main-data bytes appended
    KBitReservoir m_reservoir;

    int m_mainDataBegin = 0;
    int m_privateBits = 0;
    int m_scfsi[2][4] = {};
    Granule m_granule[2][2] = {};
    int m_granules = 2;

    // Scale factors of the granule being decoded: long bands, then short [window][band].
    int m_sfLong[2][23] = {};
    int m_sfShort[2][3][13] = {};
    // MPEG-2 intensity: largest (illegal) position per band of the right channel.
    int m_isMaxLong[23] = {};
    int m_isMaxShort[13] = {};
    int m_nonzero[2] = {};  // lines up to the last nonzero quantised value

    // Dequantisation of the granule being decoded: factor and end line of each
    // band in the order the values arrive (short bands window by window).
    float m_bandFactor[40] = {};
    int m_bandEnd[40] = {};
    alignas(32) float m_xr[2][576];
    alignas(32) float m_hybridOut[576];  // [time slot][subband] for the synthesis
    alignas(32) float m_overlap[2][576];
    alignas(32) int16_t m_pcm[2][576];  // a granule of each decoded channel
};
