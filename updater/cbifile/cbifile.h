// Reader of a firmware block image: a 32-byte header, then blocks of the size its kind gives. The payload
// stays enciphered; only header fields are read.
#pragma once
#include <cstdint>
#include <string>

std::uint16_t ReadU16BE(const std::uint8_t* bytes);
std::uint32_t ReadU32BE(const std::uint8_t* bytes);

class FirmwareImage {
 public:
  static constexpr int kind512 = 0x10;  // 512-byte blocks
  static constexpr int kind64 = 0x82;   // 64-byte blocks, the porometer's

  FirmwareImage(const std::uint8_t* data, int length) : data(data), length(length) {}

  static int HeaderSize() { return 32; }
  // A complete image of 512-byte blocks with its header marks; a 64-byte block image never passes.
  bool IsValid() const;
  int GetKind() const { return data[2]; }
  // 0 and an assertion for a kind that has no block size.
  int GetBlockSize() const;
  int GetBlockCount() const;
  void CheckKind() const;
  int GetDeviceId() const { return data[4]; }
  int GetVersion() const { return data[5]; }
  const std::uint8_t* GetInitBlock() const { return data + 16; }
  std::string GetBlock(int index) const;
  bool HasFormatByte() const { return data[3] != 0; }
  std::uint16_t GetWord6() const { return ReadU16BE(data + 6); }
  std::uint32_t GetLong8() const { return ReadU32BE(data + 8); }
  int GetByte12() const { return data[12]; }

 private:
  const std::uint8_t* data;
  int length;
};
