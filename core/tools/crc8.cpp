/*
 * Computes the checksum byte by byte, lowest bit first; the text and raw-byte forms share AddByte.
 */
#include "core/tools/crc8.h"

#include "core/tools/codepage.h"

namespace {

uint8_t AddByte(uint8_t crc, uint8_t byte) {
  crc ^= byte;
  // The bit about to be shifted out decides whether the polynomial is mixed in.
  for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? uint8_t(crc >> 1 ^ 0x8C) : uint8_t(crc >> 1);
  return crc;
}

}  // namespace

uint8_t Crc8(const wxString& text) {
  uint8_t crc = 0;
  for (const wchar_t c : text) {
    uint8_t byte;
    crc = AddByte(crc, CodePageByte(c, byte) ? byte : uint8_t('?'));
  }
  return crc;
}

uint8_t Crc8Bytes(const std::string& bytes) {
  uint8_t crc = 0;
  for (const char byte : bytes) crc = AddByte(crc, uint8_t(byte));
  return crc;
}
