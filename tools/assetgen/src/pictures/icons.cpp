/*
 * Draws the desktop icon from vector shapes and writes it as a PNG once per size. Each size is
 * rendered afresh at four times its width, filtered down, converted from premultiplied floats to
 * 8-bit RGBA and saved in a folder of its own. The first failed write ends the run.
 */
#include "pictures/icons.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "image/canvas.h"
#include "image/paint.h"
#include "image/raster.h"

namespace pictures {
namespace {

using img::Canvas;
using img::Color;

const int SIZES[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int SUPERSAMPLE = 4;

// The emblem on a 64-unit grid, drawn at size * SUPERSAMPLE and filtered down,
// so that small sizes stay clean.
Canvas icon(int size) {
    const int big = size * SUPERSAMPLE;
    // Pixels per grid unit: 1 for the 16-pixel icon (a 64-pixel canvas) and 16 for the 256-pixel
    // one. Gradient ends and bevel widths are given in canvas pixels, so they need this factor as
    // well as the shapes.
    const float k = static_cast<float>(big) / 64.0f;
    const img::Xform toCanvas = img::Xform::scale(k);
    Canvas c(big, big);
    c.fill(Color::hex(0, 0.0f));
    img::bevel(c, img::transform(img::roundRect(2, 2, 60, 60, 10), toCanvas),
               img::verticalGradient(Color::hex(0x34404E), Color::hex(0x161C24), 2 * k, 62 * k), 2.0f * k, 0.8f);
    img::fill(c, img::transform(img::ring(32, 33, 25, 20.5f, 64), toCanvas), Color::hex(0xE8B850));
    img::bevel(c, img::transform(img::polygon({{32, 12}, {48, 40}, {40, 40}, {32, 26}, {24, 40}, {16, 40}}), toCanvas),
               img::verticalGradient(Color::hex(0xFFE8A0), Color::hex(0xB07820), 12 * k, 40 * k), 0.8f * k);
    img::fill(c, img::transform(img::rect(22, 44, 20, 4), toCanvas), Color::hex(0xE8B850));
    return img::downsample(c, SUPERSAMPLE);
}

bool writePng(const std::filesystem::path& path, const Canvas& c) {
    std::vector<png_byte> rgba(static_cast<std::size_t>(c.width()) * c.height() * 4);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const img::Pixel& p = c.at(x, y);
            const float a = img::clamp01(p.a);
            png_byte* out = &rgba[(static_cast<std::size_t>(y) * c.width() + x) * 4];
            const auto channel = [a](float premultiplied) {
                // PNG stores straight alpha, so the colour is divided by alpha first: 0.25 at
                // alpha 0.5 becomes 0.5, stored as 128. Fully transparent pixels become black
                // instead of dividing by zero.
                return static_cast<png_byte>(a > 0 ? img::clamp01(premultiplied / a) * 255.0f + 0.5f : 0.0f);
            };
            out[0] = channel(p.r);
            out[1] = channel(p.g);
            out[2] = channel(p.b);
            out[3] = static_cast<png_byte>(a * 255.0f + 0.5f);
        }
    // The simplified libpng interface expects a zeroed structure with its version set before the
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(c.width());
    image.height = static_cast<png_uint_32>(c.height());
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows, which matches the buffer filled above.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

}  // namespace

bool writeDesktopIcons(const std::filesystem::path& outDir) {
    for (int size : SIZES) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = outDir / name / "apps";
        std::filesystem::create_directories(folder);
        // Stops at the first failure; sizes already written stay on disk.
        if (!writePng(folder / "bulwark.png", icon(size))) return false;
    }
    return true;
}

}  // namespace pictures
