/*
 * Matches the Scaling text with a kplat value, and back, by walking two arrays that share one
 * index. Reading the key only sets the scaling, while a player's choice is also written to the
 * key, so the next read finds it.
 */
#include "picture_scaling.h"

#include <strings.h>

#include <cstdio>

#include "ini_file.h"

namespace bulwark {

void applyPictureScaling(IniFile& config, void (*log)(const char* line)) {
    kplat::PictureScaling scaling = kplat::PictureScaling::Fit;
    char value[INI_VALUE_SIZE];
    if (config.ReadString("Display", "Scaling", value, sizeof value)) {
        bool known = false;
        for (int i = 0; i < PICTURE_SCALING_COUNT; ++i) {
            // Case is ignored: "Integer" matches entry 1 as "integer" does.
            if (strcasecmp(value, PICTURE_SCALING_NAMES[i]) != 0) continue;
            scaling = PICTURE_SCALINGS[i];
            known = true;
        }
        if (!known && log) {
            char line[INI_VALUE_SIZE + 80];
            std::snprintf(line, sizeof line, "Display : Scaling = '%s' is not fit, integer or stretch; fit is used",
                          value);
            log(line);
        }
    }
    // Reached with Fit when the key is absent or its text matches no name.
    kplat::setPictureScaling(scaling);
}

const char* pictureScalingName(kplat::PictureScaling scaling) {
    for (int i = 0; i < PICTURE_SCALING_COUNT; ++i)
        if (PICTURE_SCALINGS[i] == scaling) return PICTURE_SCALING_NAMES[i];
    return PICTURE_SCALING_NAMES[0];
}

void choosePictureScaling(const IniFile& config, kplat::PictureScaling scaling) {
    kplat::setPictureScaling(scaling);
    config.WriteString("Display", "Scaling", pictureScalingName(scaling));
}

}  // namespace bulwark
