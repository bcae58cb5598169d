// The file formats: one reader per format (bytes in, a new image out or NULL),
// the BMP writer, and detection by contents and by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kbitmapgl.h"

namespace kimage {

// BMP (type 1): a file with its 14-byte header, or a bitmap resource (the
// same without the file header).
bool bmpTest(const uint8_t* data, size_t size);
TPixelMap* bmpRead(const uint8_t* data, size_t size);
TPixelMap* bmpReadResource(const uint8_t* data, size_t size);
// Encodes the image as a BMP file with the options; false for an option
// combination that can't be written (nothing is produced then).
bool bmpOptionsValid(const KbBmpOptions& options);
bool bmpWrite(const TPixelMap& image, const KbBmpOptions& options, std::vector<uint8_t>& out);

// GIF (type 2): the first image that has pixels.
bool gifTest(const uint8_t* data, size_t size);
TPixelMap* gifRead(const uint8_t* data, size_t size);

// JPEG (type 3) through libjpeg.
bool jpegTest(const uint8_t* data, size_t size);
TPixelMap* jpegRead(const uint8_t* data, size_t size);

// 0 when nothing matches.
int32_t detectByContents(const uint8_t* data, size_t size);
int32_t detectByName(const char* path);

// Decodes data of the given type (0: detect by contents); NULL on failure.
TPixelMap* decodeData(const uint8_t* data, size_t size, int32_t type);

}  // namespace kimage
