/*
 * Converts record fields by shifting bytes through a 32-bit value, so the result does not depend
 * on the machine's byte order. The signed and unsigned readers share BytesToInt.
 */
#include "core/tools/bytecodec.h"

int32_t BcdToInt(int32_t byte) { return (byte >> 4 & 0xf) * 10 + (byte & 0xf); }

// Beyond 4 bytes the 32-bit accumulator keeps the low 4, signed or not.
int32_t BytesToInt(const std::string& bytes, bool isSigned) {
  if (bytes.empty()) return 0;
  uint32_t value = 0;
  for (const char byte : bytes) value = value << 8 | uint8_t(byte);
  if (isSigned && bytes.size() < 4) {
    // Under 4 bytes the sign is worked out here: for the single byte 0xFF half is 128 and full
    // 256, so 255 gives -1. At 4 bytes the final cast yields the sign.
    const int64_t half = int64_t(1) << (8 * bytes.size() - 1);
    const int64_t full = 2 * half;
    return int32_t(int64_t(value) >= half ? int64_t(value) - full : int64_t(value));
  }
  return int32_t(value);
}

int32_t BytesToSigned(const std::string& bytes) { return BytesToInt(bytes, true); }
int32_t DecodeSignedBytes(const std::string& bytes) { return BytesToInt(bytes, true); }
int32_t BytesToUnsigned(const std::string& bytes) { return BytesToInt(bytes, false); }

int32_t BufferToInt(const std::string& buffer, int offset, int count) {
  uint32_t value = 0;
  // Positions outside the buffer, negative ones too, are skipped without shifting in a zero; the
  // 64-bit index keeps offset + count from overflowing.
  for (int64_t i = offset; i < int64_t(offset) + count; ++i)
    if (i >= 0 && size_t(i) < buffer.size()) value = value << 8 | uint8_t(buffer[size_t(i)]);
  return int32_t(value);
}

std::string IntToBytesRaw(int32_t value, int n) {
  std::string bytes;
  // Shifting a 32-bit value by 32 or more is undefined, hence the separate fill from byte 4 up.
  for (int i = n - 1; i >= 0; --i) bytes += char(i >= 4 ? (value < 0 ? 0xff : 0) : (value >> (8 * i)) & 0xff);
  return bytes;
}

std::string TrimTrailingNuls(const std::string& bytes) {
  const size_t end = bytes.find_last_not_of('\0');
  return end == std::string::npos ? std::string() : bytes.substr(0, end + 1);
}
