// picture_scaling.h - how the 800 x 600 picture fills a larger window or screen,
// from the Scaling key of config.ini's [Display] section: "fit" (the default,
// the largest picture of its aspect ratio), "integer" (the largest whole
// multiple) or "stretch" (the whole window). Black bars fill the rest.
#pragma once

namespace bulwark {

class IniFile;

// Reads the key and hands the choice to kplat; another value keeps "fit" and
// is reported through log (one line, may be null).
void applyPictureScaling(IniFile& config, void (*log)(const char* line));

}  // namespace bulwark
