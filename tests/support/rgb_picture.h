// rgb_picture.h - pictures as tests compare them: 8-bit RGB, top row first.
// Read from the 24-bit BMP files frame capture writes, and read from and
// written to the PNG files golden frames are kept in (libpng's simple API, so
// a test including this links PNG::PNG).
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace bulwark::test {

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel
};

// A 24-bit BMP (rows bottom-up, or top-down with a negative height); an empty
// picture when the file is not one or is cut short.
inline RgbPicture readCapturedBmp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RgbPicture p;
    const auto u32 = [&file](std::size_t at) {
        return uint32_t{file[at]} | uint32_t{file[at + 1]} << 8 | uint32_t{file[at + 2]} << 16 |
               uint32_t{file[at + 3]} << 24;
    };
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || file[28] != 24) return p;
    const auto width = static_cast<int32_t>(u32(18)), height = static_cast<int32_t>(u32(22));
    const int rows = height < 0 ? -height : height;
    if (width <= 0 || rows <= 0 || width > 4096 || rows > 4096) return p;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (u32(10) + stride * static_cast<std::size_t>(rows) > file.size()) return p;
    p.width = width;
    p.height = rows;
    p.rgb.resize(static_cast<std::size_t>(width) * rows * 3);
    for (int y = 0; y < rows; ++y) {
        const std::size_t row = u32(10) + stride * static_cast<std::size_t>(height < 0 ? y : rows - 1 - y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)  // BGR on file
                p.rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] = file[row + std::size_t(x) * 3 + 2 - c];
    }
    return p;
}

// An empty picture when the file cannot be read as a PNG.
inline RgbPicture readPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    RgbPicture p;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return RgbPicture{};
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    return p;
}

inline bool writePng(const std::filesystem::path& path, const RgbPicture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, p.rgb.data(), 0, nullptr) != 0;
}

}  // namespace bulwark::test
