/*
 * Runs the picture groups one after another on a single OutputDir, which carries the target folder
 * and the filter to each of them; the program's own bitmaps take a separate path.
 */
#include "pictures/catalogue.h"

#include "pictures/effects.h"
#include "pictures/items.h"
#include "pictures/output_dir.h"
#include "pictures/resources.h"
#include "pictures/tanks.h"
#include "pictures/tiles.h"
#include "pictures/ui.h"

namespace pictures {

bool makePictures(const std::filesystem::path& data, const std::string& only) {
    OutputDir out(data, only);
    makeTanks(out);
    makeItems(out);
    makeEffects(out);
    makeTiles(out);
    makeUi(out);
    return true;
}

bool makeResources(const std::filesystem::path& outDir) { return writeProgramResources(outDir); }

}  // namespace pictures
