#include "picture_scaling.h"

#include <strings.h>

#include <cstdio>

#include "ini_file.h"
#include "kplat/window.h"

namespace bulwark {

void applyPictureScaling(IniFile& config, void (*log)(const char* line)) {
    kplat::PictureScaling scaling = kplat::PictureScaling::Fit;
    char value[INI_VALUE_SIZE];
    if (config.ReadString("Display", "Scaling", value, sizeof value)) {
        if (strcasecmp(value, "integer") == 0) {
            scaling = kplat::PictureScaling::Integer;
        } else if (strcasecmp(value, "stretch") == 0) {
            scaling = kplat::PictureScaling::Stretch;
        } else if (strcasecmp(value, "fit") != 0 && log) {
            char line[INI_VALUE_SIZE + 80];
            std::snprintf(line, sizeof line, "Display : Scaling = '%s' is not fit, integer or stretch; fit is used",
                          value);
            log(line);
        }
    }
    kplat::setPictureScaling(scaling);
}

}  // namespace bulwark
