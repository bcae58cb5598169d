/*
 * Builds a BMP whole in memory before writing it out, and reads files back byte for byte, so that
 * tests can make their own input and look at output.
 */
#include "test_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

void writeBmp(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and get a stride of 16.
    // The padding stays zero.
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t size = 54 + stride * height;
    std::vector<uint8_t> out(size, 0);
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, stride * height, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixels[static_cast<std::size_t>(y) * width + x];
            // BMP rows run bottom-up, so y 0 goes to the last row of the file; the bytes are blue,
            // green, red.
            uint8_t* px = &out[54 + (height - 1 - y) * stride + 3 * x];
            px[0] = static_cast<uint8_t>(c);
            px[1] = static_cast<uint8_t>(c >> 8);
            px[2] = static_cast<uint8_t>(c >> 16);
        }
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
}

std::string readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
