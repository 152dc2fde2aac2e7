// The firmware images that the update program carries: one per device model that it updates, and the
// porometer block image. The program itself is built without images unless a folder of them is given; tests
// install their own set.
#pragma once
#include <cstdint>
#include <vector>

namespace fwupdate {

struct cImage {
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
};

// The key of the porometer block image in the set.
constexpr int porometerImageKey = 100;

// The image of a type number, or an empty one.
cImage EmbeddedImage(int type);
cImage PorometerImage();
// Byte 5 of the type's image when it is longer than 16 bytes and begins with "FW"; otherwise -1.
int GetEmbeddedImageVersion(int type);

// Replaces the set; the bytes must outlive their use.
struct cImageEntry {
  int key;  // type number, or porometerImageKey
  cImage image;
};
void InstallImages(const std::vector<cImageEntry>& set);

}  // namespace fwupdate
