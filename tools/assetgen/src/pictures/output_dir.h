// Where generated pictures go, and the conversions every picture generator
// shares: keyed BMP with dithered regions, JPEG, and optional previews.
#pragma once

#include <filesystem>
#include <string>

#include "image/canvas.h"
#include "image/output.h"

namespace pictures {

inline constexpr uint32_t MAGENTA = 0xFF00FF;

class OutputDir {
public:
    OutputDir(std::filesystem::path data, std::string only) : data_(std::move(data)), only_(std::move(only)) {}
    // Whether a picture (path relative to Data, '/'-separated) is to be made.
    bool wants(const std::string& rel) const { return only_.empty() || rel.find(only_) != std::string::npos; }
    // Full path of a picture, its folder created.
    std::string path(const std::string& rel) const;

    void bmp(const std::string& rel, const img::Rgb8& picture) const;
    void jpeg(const std::string& rel, const img::Rgb8& picture, int quality = 92, bool fullChroma = true) const;

    // A picture only for looking at (nothing when previews are off).
    void previewOnly(const std::string& name, const img::Rgb8& picture) const { preview(name, picture); }
    bool previewing() const;

private:
    // With ASSETGEN_PREVIEW set to a folder, every picture is also written there as
    // an enlarged PNG for looking at.
    void preview(const std::string& rel, const img::Rgb8& picture) const;
    std::filesystem::path data_;
    std::string only_;
};

// Copies a picture into another at (x, y).
void paste(img::Rgb8& dst, const img::Rgb8& src, int x, int y);

}  // namespace pictures
