/*
 * Converts float canvases to 8-bit RGB and writes them to disk. A canvas is first flattened,
 * either over a matte or with a key colour standing for transparency, and the resulting Rgb8 goes
 * to one of the two writers. Both write a temporary file beside the target and then rename it, so
 * a failed write does not leave a half-written picture under the final name.
 */
#include "image/output.h"

#include <jpeglib.h>
#include <kbitmapgl.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "image/noise.h"

namespace img {
namespace {

uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

void writeAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + temp);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and the result of closing counts because
    // buffered bytes may fail to reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace

Rgb8 flatten(const Canvas& c, const Color& matte) {
    Rgb8 out{c.width(), c.height(), std::vector<uint8_t>(static_cast<size_t>(c.width()) * c.height() * 3)};
    size_t i = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const Pixel& p = c.at(x, y);
            // Just the matte needs scaling, as the pixel is premultiplied. Red 0.25 with alpha 0.5
            // over matte red 1 gives 0.75, stored as 191.
            float k = 1 - clamp01(p.a);
            out.rgb[i++] = byte(p.r + matte.r * k);
            out.rgb[i++] = byte(p.g + matte.g * k);
            out.rgb[i++] = byte(p.b + matte.b * k);
        }
    return out;
}

Rgb8 flattenKeyed(const Canvas& c, uint32_t key, const Color& matte, bool dither) {
    Rgb8 out{c.width(), c.height(), std::vector<uint8_t>(static_cast<size_t>(c.width()) * c.height() * 3)};
    const uint8_t kr = uint8_t(key >> 16), kg = uint8_t(key >> 8), kb = uint8_t(key);
    size_t i = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x, i += 3) {
            const Pixel& p = c.at(x, y);
            // The dither thresholds run from 1/32 to 31/32, so an area of alpha 0.5 keeps 8 pixels
            // of each 4 x 4 cell.
            float threshold = dither ? bayer(x, y) : 0.5f;
            if (p.a < threshold || p.a <= 0.0f) {
                out.rgb[i] = kr, out.rgb[i + 1] = kg, out.rgb[i + 2] = kb;
                continue;
            }
            uint8_t r, g, b;
            // A dithered pixel is shown at full strength, so dividing by alpha recovers its
            // straight colour. The test above has already removed zero alpha.
            if (dither) {
                r = byte(p.r / p.a), g = byte(p.g / p.a), b = byte(p.b / p.a);
            } else {
                float k = 1 - clamp01(p.a);
                r = byte(p.r + matte.r * k), g = byte(p.g + matte.g * k), b = byte(p.b + matte.b * k);
            }
            // An opaque pixel must not turn transparent by landing on the key.
            if (r == kr && g == kg && b == kb) {
                // One step of red is enough to leave the key: FF00FF becomes FE00FF, and 0000FF
                // becomes 0100FF.
                if (r > 0)
                    --r;
                else
                    ++r;
            }
            out.rgb[i] = r, out.rgb[i + 1] = g, out.rgb[i + 2] = b;
        }
    return out;
}

void saveBmp(const std::string& path, const Rgb8& picture) {
    // Our image library writes the BMP: rows are handed over top-down and unpadded.
    kbSetValue(KB_VALUE_IN_TOP_DOWN, 1);
    kbSetValue(KB_VALUE_IN_ALIGN, 1);
    TPixelMap* image = kbSet(picture.rgb.data(), picture.width, picture.height, KB_FORMAT_RGB24);
    if (!image) throw std::runtime_error("the image library cannot take the picture for " + path);
    std::string temp = path + ".tmp.bmp";
    bool saved = kbSaveFile(image, temp.c_str()) == KB_TRUE;
    // Released before the result is checked, so the throw below cannot leak the image.
    kbRelease(image);
    if (!saved || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

void saveJpeg(const std::string& path, const Rgb8& p, int quality, bool fullChroma) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and may replace it as it grows. mem and size are final after
    // jpeg_finish_compress, and the caller must free the memory.
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = static_cast<JDIMENSION>(p.width);
    cinfo.image_height = static_cast<JDIMENSION>(p.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // The defaults sample luma 2 x 2 against 1 x 1 for chroma, which halves colour resolution both
    // ways. Equal factors keep it whole. This must follow jpeg_set_defaults, which would overwrite
    // it, and precede jpeg_start_compress.
    if (fullChroma) cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is not const, although compression just reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(p.rgb.data() + static_cast<size_t>(cinfo.next_scanline) * p.width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(mem, mem + size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    writeAtomically(path, bytes);
}

}  // namespace img
