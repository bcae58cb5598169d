/*
 * Saves finished pictures below the data folder as BMP or JPEG, creating folders on the way, and
 * copies one picture into another. Both savers then hand the same pixels to the preview step,
 * which enlarges them and passes them to a small PNG writer built from chunks, stored blocks and
 * two checksums. The environment variable is read again on each call, so no preview state is kept.
 */
#include "pictures/output_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pictures {
namespace {

// Previews are PNG because that is what image viewers take; uncompressed
// (stored) deflate keeps this writer a few lines long.
uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    // Undoing the final inversion lets a caller pass an earlier result as crc and carry on. The
    // mask below is all ones when the low bit is set, which applies the polynomial without a
    // branch.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void be32(std::vector<uint8_t>& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    // The length counts the data alone, while the checksum covers type and data, hence the joined
    // body.
    be32(png, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    be32(png, crc32(body.data(), body.size()));
}

void writePng(const std::string& path, const img::Rgb8& p) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < p.height; ++y) {
        raw.push_back(0);
        const uint8_t* row = p.rgb.data() + static_cast<size_t>(y) * p.width * 3;
        raw.insert(raw.end(), row, row + p.width * 3);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block holds at most 65535 bytes: 70000 bytes become blocks of 65535 and 4465, the
    // second flagged as last. Empty data still needs one final block, so the loop runs once for it
    // and breaks.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(uint8_t(n)), z.push_back(uint8_t(n >> 8)), z.push_back(uint8_t(~n)), z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        at += n;
        if (n == 0) break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
    be32(z, (b << 16) | a);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    be32(ihdr, uint32_t(p.width)), be32(ihdr, uint32_t(p.height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    // A preview file that cannot be opened is skipped without an error.
    if (!f) return;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

}  // namespace

std::string OutputDir::path(const std::string& rel) const {
    std::filesystem::path p = data_ / rel;
    std::filesystem::create_directories(p.parent_path());
    return p.string();
}

void OutputDir::bmp(const std::string& rel, const img::Rgb8& picture) const {
    img::saveBmp(path(rel), picture);
    preview(rel, picture);
}

void OutputDir::jpeg(const std::string& rel, const img::Rgb8& picture, int quality, bool fullChroma) const {
    img::saveJpeg(path(rel), picture, quality, fullChroma);
    preview(rel, picture);
}

bool OutputDir::previewing() const {
    const char* dir = std::getenv("ASSETGEN_PREVIEW");
    return dir && *dir;
}

void OutputDir::preview(const std::string& rel, const img::Rgb8& picture) const {
    const char* dir = std::getenv("ASSETGEN_PREVIEW");
    if (!dir || !*dir) return;
    // Widths up to 533 are tripled, up to 800 doubled, and wider pictures keep their size; the
    // inner max avoids a division by zero.
    int scale = std::max(1, std::min(3, 1600 / std::max(1, picture.width)));
    img::Rgb8 big{picture.width * scale, picture.height * scale, {}};
    big.rgb.resize(static_cast<size_t>(big.width) * big.height * 3);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            for (int c = 0; c < 3; ++c)
                big.rgb[(static_cast<size_t>(y) * big.width + x) * 3 + c] =
                    picture.rgb[(static_cast<size_t>(y / scale) * picture.width + x / scale) * 3 + c];
    std::string name = rel;
    for (char& ch : name)
        if (ch == '/') ch = '_';
    std::filesystem::create_directories(dir);
    writePng((std::filesystem::path(dir) / (name + ".png")).string(), big);
}

void paste(img::Rgb8& dst, const img::Rgb8& src, int x, int y) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i) {
            int tx = x + i, ty = y + j;
            // Pixels outside dst are dropped, so negative offsets are allowed. The rest overwrite
            // dst without blending, key colour included.
            if (tx < 0 || ty < 0 || tx >= dst.width || ty >= dst.height) continue;
            for (int c = 0; c < 3; ++c)
                dst.rgb[(static_cast<size_t>(ty) * dst.width + tx) * 3 + c] =
                    src.rgb[(static_cast<size_t>(j) * src.width + i) * 3 + c];
        }
}

}  // namespace pictures
