#include "pictures/catalogue.h"

#include "pictures/output_dir.h"
#include "pictures/items.h"
#include "pictures/tanks.h"

namespace pictures {

bool makePictures(const std::filesystem::path& data, const std::string& only) {
  OutputDir out(data, only);
  makeTanks(out);
  makeItems(out);
  return true;
}

bool makeResources(const std::filesystem::path&) { return true; }

}  // namespace pictures
