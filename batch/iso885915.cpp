#include "batch/iso885915.h"

#include <cstdint>
#include <iterator>

namespace {

// The eight bytes where ISO-8859-15 departs from ISO-8859-1; every other byte is its own code point.
struct Departure {
  uint8_t byte;
  wchar_t character;
};
constexpr Departure departures[] = {
    {0xA4, L'\u20AC'},  // euro sign
    {0xA6, L'\u0160'},  // S with caron
    {0xA8, L'\u0161'},  // s with caron
    {0xB4, L'\u017D'},  // Z with caron
    {0xB8, L'\u017E'},  // z with caron
    {0xBC, L'\u0152'},  // ligature OE
    {0xBD, L'\u0153'},  // ligature oe
    {0xBE, L'\u0178'},  // Y with diaeresis
};

bool IsDepartedByte(uint32_t code) {
  for (const auto& d : departures)
    if (d.byte == code) return true;
  return false;
}

bool EncodeChar(uint32_t code, char& byte) {
  for (const auto& d : departures)
    if (static_cast<uint32_t>(d.character) == code) {
      byte = static_cast<char>(d.byte);
      return true;
    }
  if (code > 0xFF || IsDepartedByte(code)) return false;
  byte = static_cast<char>(code);
  return true;
}

wchar_t DecodeByte(uint8_t byte) {
  for (const auto& d : departures)
    if (d.byte == byte) return d.character;
  return static_cast<wchar_t>(byte);
}

}  // namespace

bool EncodeIso885915(const wxString& text, std::string& bytes, size_t& badIndex) {
  bytes.clear();
  bytes.reserve(text.length());
  size_t index = 0;
  for (auto it = text.begin(); it != text.end(); ++it, ++index) {
    char byte = 0;
    if (!EncodeChar(static_cast<uint32_t>((*it).GetValue()), byte)) {
      badIndex = index;
      bytes.clear();
      return false;
    }
    bytes.push_back(byte);
  }
  return true;
}

wxString DecodeIso885915(const char* bytes, size_t length) {
  wxString text;
  text.reserve(length);
  for (size_t i = 0; i < length; ++i) text.append(1, DecodeByte(static_cast<uint8_t>(bytes[i])));
  return text;
}
