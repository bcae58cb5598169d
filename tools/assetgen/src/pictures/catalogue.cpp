#include "pictures/catalogue.h"

namespace pictures {

bool makePictures(const std::filesystem::path&, const std::string&) { return true; }
bool makeResources(const std::filesystem::path&) { return true; }

}  // namespace pictures
