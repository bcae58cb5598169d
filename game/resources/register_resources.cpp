/*
 * Hands each entry of the bitmap table to kplat, under its name or, when that is null, under its
 * number.
 */
#include "bulwark_resources.h"
#include "kplat/resources.h"

namespace bulwark {

bool registerProgramResources() {
    bool ok = true;
    for (const ProgramResource& r : PROGRAM_RESOURCES) {
        kplat::ResourceName name = r.name != nullptr ? r.name : kplat::resourceNumber(r.number);
        // The call stands before && ok, so one failure does not skip the remaining entries.
        ok = kplat::registerBmpFileAsBitmap(nullptr, name, r.bmp, r.size) && ok;
    }
    return ok;
}

}  // namespace bulwark
