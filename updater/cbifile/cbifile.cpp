/*
 * Checks the header of a block image and cuts what follows it into blocks. The kind byte gives the
 * block size, on which the checks, the block count and GetBlock all depend.
 */
#include "updater/cbifile/cbifile.h"

#include <wx/debug.h>

std::uint16_t ReadU16BE(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]); }

std::uint32_t ReadU32BE(const std::uint8_t* bytes) {
  // Each byte is widened before its shift, since a first byte of 0x80 or more would not fit a
  // signed int after 24 places.
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The length test comes first, so a short image is never indexed; IsValid relies on it for bytes
// 13 to 15.
bool FirmwareImage::HasHeaderMarks() const { return length >= HeaderSize() && data[0] == 'F' && data[1] == 'W'; }

bool FirmwareImage::IsValid() const {
  if (!HasHeaderMarks()) return false;
  if (GetKind() != kind512) return false;
  if (!HasFormatByte()) return false;
  if (data[13] != 0xFF || data[14] != 0xFF || data[15] != 0xFF) return false;
  return (length - HeaderSize()) % GetBlockSize() == 0;
}

bool FirmwareImage::IsComplete(int kind) const {
  // Only kinds with a block size get past this, so the remainder below never divides by 0.
  if (kind != kind512 && kind != kind64) return false;
  if (!HasHeaderMarks() || GetKind() != kind || !HasFormatByte()) return false;
  const int payload = length - HeaderSize();
  return payload > 0 && payload % GetBlockSize() == 0;
}

int FirmwareImage::GetBlockSize() const {
  if (GetKind() == kind512) return 512;
  if (GetKind() == kind64) return 64;
  wxFAIL_MSG("updater/cbifile: block image of unknown kind");
  return 0;
}

int FirmwareImage::GetBlockCount() const {
  if (length < HeaderSize()) return 0;
  const int size = GetBlockSize();
  return size > 0 ? (length - HeaderSize()) / size : 0;
}

void FirmwareImage::CheckKind() const {
  wxASSERT_MSG(GetKind() == kind512 || GetKind() == kind64, "updater/cbifile: block image of unknown kind");
}

std::string FirmwareImage::GetBlock(int index) const {
  // Block 1 of a 512-byte image starts at 32 + 512 = 544.
  if (index < 0 || index >= GetBlockCount()) return {};
  const int size = GetBlockSize();
  return std::string(reinterpret_cast<const char*>(data) + HeaderSize() + index * size, size);
}
