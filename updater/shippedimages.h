// The images the program was built with: those of the folder named by QV_FIRMWARE_DIR at configure time,
// none without it.
#pragma once

namespace fwupdate {

void InstallShippedImages();

}  // namespace fwupdate
