/*
 * Builds the fixed-width fields from one digit loop, AppendHex: Hex collects its output as a byte
 * string, and Wide converts that for the functions that return wxString. Values go in as uint32_t,
 * so a negative number is written from its bit pattern, and digits beyond the field's width are
 * dropped without notice.
 */
#include "core/tools/hexformat.h"

#include "core/tools/codepage.h"

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// The low digits of value, most significant first: the one writer behind every fixed width.
void AppendHex(std::string& out, uint32_t value, int digits) {
  // For two digits the shift runs 4, then 0: 0x1ff gives "ff".
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xf];
}

std::string Hex(uint32_t value, int digits) {
  std::string out;
  AppendHex(out, value, digits);
  return out;
}

wxString Wide(const std::string& ascii) { return wxString::FromAscii(ascii.data(), ascii.size()); }

}  // namespace

wxString ByteToHex(int32_t value) { return Wide(Hex(uint32_t(value), 2)); }
wxString WordToHex(int32_t value) { return Wide(Hex(uint32_t(value), 4)); }
wxString LongToHex(int32_t value) { return Wide(Hex(uint32_t(value), 8)); }

wxString TextToHex(const wxString& text) {
  std::string out;
  out.reserve(2 * text.length());
  for (const char byte : TextToBytes(text)) AppendHex(out, uint8_t(byte), 2);
  return Wide(out);
}

std::string ByteToHexRaw(int32_t value) { return Hex(uint32_t(value), 2); }
std::string CharToHexRaw(int32_t value) { return ByteToHexRaw(value); }
std::string WordToHexRaw(int32_t value) { return Hex(uint32_t(value), 4); }
std::string LongToHexRaw(int32_t value) { return Hex(uint32_t(value), 8); }
std::string Int24ToHexRaw(int32_t value) { return Hex(uint32_t(value), 6); }

std::string BytesToHexRaw(const std::string& bytes) {
  std::string out;
  out.reserve(2 * bytes.size());
  for (const char byte : bytes) AppendHex(out, uint8_t(byte), 2);
  return out;
}

std::string BytesToHexPadded(const std::string& bytes, int n) {
  std::string out = BytesToHexRaw(bytes);
  // Testing n first keeps a negative one from becoming a huge size_t. The bytes "ab" with n = 3
  // give "616200"; a longer result is not cut.
  if (n > 0 && out.size() < 2 * size_t(n)) out.append(2 * size_t(n) - out.size(), '0');
  return out;
}
