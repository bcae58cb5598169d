// Fuzz target of the image readers: the same bytes go to the BMP (file and
// resource forms), GIF and JPEG readers and to detection; a decoded image is
// written as BMP with options taken from the input and read back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "filers.h"
#include "pixel_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kimage;
    (void)detectByContents(data, size);
    TPixelMap* images[4] = {bmpRead(data, size), bmpReadResource(data, size), gifRead(data, size),
                            jpegRead(data, size)};
    for (TPixelMap* image : images) {
        if (hasPixels(image) && image->width * image->height <= 4096 && size >= 6) {
            KbBmpOptions o = {uint8_t(data[0] & 1), uint8_t(data[1] % 6), uint8_t(data[2] % 3),
                              uint8_t(data[3] % 3), uint8_t(data[4] & 1), uint8_t(data[5] % 7)};
            std::vector<uint8_t> bmp;
            if (bmpOptionsValid(o) && bmpWrite(*image, o, bmp)) {
                TPixelMap* back = bmpRead(bmp.data(), bmp.size());
                if (back == nullptr || back->width != image->width || back->height != image->height) __builtin_trap();
                destroyPixelMap(back);
            }
        }
        destroyPixelMap(image);
    }
    return 0;
}
