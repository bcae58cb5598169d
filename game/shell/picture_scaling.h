// picture_scaling.h - how the 800 x 600 picture fills a larger window or screen,
// from the Scaling key of config.ini's [Display] section: "fit" (the default,
// the largest picture of its aspect ratio), "integer" (the largest whole
// multiple) or "stretch" (the whole window). Black bars fill the rest.
#pragma once

#include "kplat/window.h"

namespace bulwark {

class IniFile;

// The values of the key, in the order of kplat::PictureScaling's choices
// offered to the player (fit, integer, stretch).
inline constexpr kplat::PictureScaling PICTURE_SCALINGS[] = {kplat::PictureScaling::Fit, kplat::PictureScaling::Integer,
                                                             kplat::PictureScaling::Stretch};
inline constexpr const char* PICTURE_SCALING_NAMES[] = {"fit", "integer", "stretch"};
inline constexpr int PICTURE_SCALING_COUNT = 3;

// Reads the key and hands the choice to kplat; another value keeps "fit" and
// is reported through log (one line, may be null).
void applyPictureScaling(IniFile& config, void (*log)(const char* line));

// Hands the choice to kplat at once and writes it to the key.
void choosePictureScaling(const IniFile& config, kplat::PictureScaling scaling);

// The key's value for a choice ("fit" for one outside the list).
const char* pictureScalingName(kplat::PictureScaling scaling);

}  // namespace bulwark
