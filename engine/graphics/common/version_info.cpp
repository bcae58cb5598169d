/*
 * Clears the version record before filling it, so bytes its texts leave over are zero, and refuses
 * with 0 before touching it when no image library is bound.
 */
#include "version_info.h"

#include <cstdio>
#include <cstring>

int32_t reportVersion(bool imageLibraryBound, KlVersionInfo* info, const char* detail) {
    if (!imageLibraryBound) return 0;
    if (info != nullptr) {
        std::memset(info, 0, sizeof *info);
        info->version = KL_VERSION;
        std::memcpy(info->tag, "K2DL", 4);
        info->word = 0x07000700u;
        std::snprintf(info->name, sizeof info->name, "%s", "Kestrel2D Library");
        std::snprintf(info->detail, sizeof info->detail, "%s", detail);
    }
    return KL_VERSION;
}
