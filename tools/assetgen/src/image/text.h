// Text on pictures, rendered with FreeType from the DejaVu fonts of Debian's
// fonts-dejavu-core.
#pragma once

#include <string>

#include "image/canvas.h"

namespace img {

enum class FontFace { SANS, SANS_BOLD, SERIF_BOLD, MONO_BOLD };

// Adds the coverage of `text` (UTF-8) at `px` pixels high to the mask, the
// baseline's left end at (x, y). Returns the advance width in pixels.
float drawText(Mask& m, FontFace face, float px, float x, float y, const std::string& text);
float measureText(FontFace face, float px, const std::string& text);

}  // namespace img
