// What the porometer update sends of its block image, apart from the exchanges, so that it can be checked on
// its own.
#pragma once
#include <string>

#include "updater/cbifile/cbifile.h"
#include "updater/engine/firmwareimages.h"

namespace fwupdate {

// The porometer's block image: 64-byte blocks, whole, with its header marks. Nothing else goes to a module.
bool IsPorometerImage(const cImage& image);
// The "QPP" commands of a slot: the init block, and one block of the image.
std::string PorometerInitCommand(const FirmwareImage& image, int slot);
std::string PorometerBlockCommand(const FirmwareImage& image, int slot, int block);

}  // namespace fwupdate
