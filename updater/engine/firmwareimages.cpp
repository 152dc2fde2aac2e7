/*
 * Keeps the carried images in one map by type number or porometer key; lookups copy pointer and
 * length, not the bytes.
 */
#include "updater/engine/firmwareimages.h"

#include <map>

namespace fwupdate {
namespace {

std::map<int, cImage>& ImageSet() {
  static std::map<int, cImage> set;
  return set;
}

}  // namespace

cImage EmbeddedImage(int type) {
  const auto it = ImageSet().find(type);
  return it == ImageSet().end() ? cImage{} : it->second;
}

cImage PorometerImage() { return EmbeddedImage(porometerImageKey); }

int GetEmbeddedImageVersion(int type) {
  const cImage image = EmbeddedImage(type);
  // The length is tested first, so an empty entry's null data is never read.
  if (image.length <= 16 || image.data[0] != 'F' || image.data[1] != 'W') return -1;
  return image.data[5];
}

void InstallImages(const std::vector<cImageEntry>& set) {
  ImageSet().clear();
  for (const auto& entry : set) ImageSet()[entry.key] = entry.image;
}

}  // namespace fwupdate
