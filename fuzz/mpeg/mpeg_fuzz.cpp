// Fuzz target for the MPEG frame reader and the Layer III decoder: the input is
// a file; its first byte picks the channel selection and whether channel
// changes are accepted. The stream is decoded once, block by block (decoding
// it again after a seek or rewind would only repeat the same paths at a
// fraction of the speed), then rewound.
#include <cstddef>
#include <cstdint>

#include <kmpeg/kmpegdecoder.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int selection = data[0] & 3;
    KMpegDecoder decoder;
    decoder.setAcceptChannelChanges((data[0] & 4) != 0);
    if (!decoder.openMemory(data + 1, size - 1, selection)) return 0;
    int blocks = 0;
    while (decoder.decodeBlock() > 0 && ++blocks < 1000) {}
    decoder.rewind();
    return 0;
}
