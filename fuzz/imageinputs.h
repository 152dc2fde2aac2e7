// What the firmware-image fuzz targets do with one input, shared with the test that replays their corpus: the
// bytes as a block image through every reader of the image file, and as the porometer's image through the
// porometer update's check and the commands it would send. Each takes a copy of exactly the input's length, so
// that a read past the end leaves the allocation.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "updater/cbifile/cbifile.h"
#include "updater/engine/firmwareimages.h"
#include "updater/engine/porometer.h"

namespace qvfuzz {

inline void ReadBlockImage(const std::string& input) {
  const std::vector<std::uint8_t> bytes(input.begin(), input.end());
  const FirmwareImage image(bytes.data(), static_cast<int>(bytes.size()));
  const int fields[] = {image.GetKind(),
                        image.GetDeviceId(),
                        image.GetVersion(),
                        image.GetByte12(),
                        image.GetWord6(),
                        static_cast<int>(image.GetLong8() & 0xFF),
                        image.IsValid(),
                        image.HasFormatByte(),
                        image.IsComplete(FirmwareImage::kind64),
                        image.IsComplete(FirmwareImage::kind512)};
  volatile unsigned sink = 0;
  for (const int field : fields) sink = sink ^ static_cast<unsigned>(field);
  if (const std::uint8_t* init = image.GetInitBlock()) sink = sink ^ init[15];
  // The block size of any other kind is a programming error by design (an assertion): the callers check first.
  if (image.GetKind() == FirmwareImage::kind64 || image.GetKind() == FirmwareImage::kind512) {
    const int count = image.GetBlockCount();
    for (const int index : {-1, 0, count - 1, count})
      if (image.GetBlock(index).size() != (index >= 0 && index < count ? std::size_t(image.GetBlockSize()) : 0u))
        std::abort();
  }
  (void)sink;
}

inline void BuildPorometerCommands(const std::string& input) {
  const std::vector<std::uint8_t> bytes(input.begin(), input.end());
  const fwupdate::cImage stored{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  if (!fwupdate::IsPorometerImage(stored)) return;
  const FirmwareImage image(stored.data, static_cast<int>(stored.length));
  // "QPP", the slot, "ffff" or the block number, and 16 or 64 bytes as hex: never another length.
  if (fwupdate::PorometerInitCommand(image, 1).size() != 3 + 2 + 4 + 32) std::abort();
  for (int block = 0; block < image.GetBlockCount(); ++block)
    if (fwupdate::PorometerBlockCommand(image, 1, block).size() != 3 + 2 + 4 + 128) std::abort();
}

}  // namespace qvfuzz
