// Reader of a firmware block image: a 32-byte header, then blocks of the size its kind gives. The payload
// stays enciphered; only header fields are read. Every reader keeps within the image: a field beyond its end
// reads as 0 (the version as -1), a block beyond it as nothing.
#pragma once
#include <cstdint>
#include <string>

std::uint16_t ReadU16BE(const std::uint8_t* bytes);
std::uint32_t ReadU32BE(const std::uint8_t* bytes);

class FirmwareImage {
 public:
  static constexpr int kind512 = 0x10;  // 512-byte blocks
  static constexpr int kind64 = 0x82;   // 64-byte blocks, the porometer's

  FirmwareImage(const std::uint8_t* data, int length)
      : data(data), length(data != nullptr && length > 0 ? length : 0) {}

  static int HeaderSize() { return 32; }
  // A complete image of 512-byte blocks with its header marks; a 64-byte block image never passes.
  bool IsValid() const;
  // A complete image of the kind: header marks, format byte, and one whole block at least, nothing after the
  // last. What the porometer update asks of its image before it sends anything.
  bool IsComplete(int kind) const;
  int GetKind() const { return Byte(2); }
  // 0 and an assertion for a kind that has no block size.
  int GetBlockSize() const;
  // 0 for an image without a whole block, or of a kind without a block size.
  int GetBlockCount() const;
  void CheckKind() const;
  int GetDeviceId() const { return Byte(4); }
  int GetVersion() const { return length > 5 ? data[5] : -1; }
  // Null when the image is shorter than its header.
  const std::uint8_t* GetInitBlock() const { return length >= HeaderSize() ? data + 16 : nullptr; }
  // Empty for an index outside the blocks.
  std::string GetBlock(int index) const;
  bool HasFormatByte() const { return Byte(3) != 0; }
  std::uint16_t GetWord6() const { return length >= 8 ? ReadU16BE(data + 6) : 0; }
  std::uint32_t GetLong8() const { return length >= 12 ? ReadU32BE(data + 8) : 0; }
  int GetByte12() const { return Byte(12); }

 private:
  int Byte(int at) const { return at < length ? data[at] : 0; }
  bool HasHeaderMarks() const;

  const std::uint8_t* data;
  int length;
};
