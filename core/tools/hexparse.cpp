/*
 * Turns hexadecimal text into numbers, floats, bytes and text through one scanner, ParseHexChars,
 * which takes wide and narrow characters. The integer functions hand it the whole field; the
 * others cut the input at even offsets and hand it one pair at a time, so a skipped character
 * still uses up its place in a pair. Characters that are no digits raise no error, and a pair
 * without any digit reads 0.
 */
#include "core/tools/hexparse.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include "core/tools/codepage.h"
#include "core/tools/traceline.h"

namespace {

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// The body of ParseHex for texts and byte strings alike; the digits wrap in unsigned 32-bit arithmetic.
template <class Char>
int32_t ParseHexChars(const Char* chars, size_t length, bool isSigned) {
  // Past eight digits the oldest fall off the top: "123456789" gives 0x23456789.
  uint32_t value = 0;
  bool negate = false;
  for (size_t i = 0; i < length; ++i) {
    const wchar_t c = wchar_t(std::make_unsigned_t<Char>(chars[i]));
    if (c == L'-') {
      negate = !negate;
    } else if (const int digit = HexDigit(c); digit >= 0) {
      value = value * 16 + uint32_t(digit);
    }
  }
  // Unsigned subtraction is defined for 0x80000000 too, where negating an int32_t would overflow.
  const uint32_t negated = 0u - value;
  // The width comes from the character count, not from the digits found: "00ff" is two bytes wide
  // and gives 255, "ff" is one byte wide and gives -1.
  const size_t bytes = length / 2;
  if (!isSigned) return int32_t(negate ? negated : value);
  if (bytes == 0) return int32_t(value);
  if (bytes >= 4) return int32_t(negate && int32_t(value) < 0 ? negated : value);
  // Fewer than 8 characters hold fewer than 8 digits, so value is below 2^28 here.
  const int64_t full = int64_t(1) << (8 * bytes);
  if (int64_t(value) >= full / 2) return int32_t(int64_t(value) - full);
  return int32_t(negate ? -int64_t(value) : int64_t(value));
}

// Needs at within the string, or hex.size() - at would wrap; the callers test that first.
int32_t ParseHexPair(const std::string& hex, size_t at) {
  return ParseHexChars(hex.data() + at, std::min<size_t>(2, hex.size() - at), false);
}

}  // namespace

int32_t ParseHex(const wxString& text, bool isSigned) { return ParseHexChars(text.wx_str(), text.length(), isSigned); }

int32_t ParseHexSigned(const wxString& text) { return ParseHex(text, true); }
int32_t ParseHexUnsigned(const wxString& text) { return ParseHex(text, false); }

int32_t ParseHexSignedOrNone(const wxString& text) {
  const int32_t value = ParseHexSigned(text);
  // The length test keeps wider fields apart: "ffff8000" is -32768 as well but stays a number.
  return text.length() == 4 && value == -32768 ? NO_VALUE : value;
}

int32_t ParseHexUnsignedOrNone(const wxString& text) {
  const int32_t value = ParseHexUnsigned(text);
  return text.length() == 4 && value == 32768 ? NO_VALUE : value;
}

float HexToFloat(const std::string& hex) {
  uint32_t bits = 0;
  // Pairs missing at the end count as zero bytes, so "3f80" gives the bits 3f800000, which is 1.0.
  for (size_t at = 0; at < 8; at += 2) bits = bits << 8 | uint32_t(at < hex.size() ? ParseHexPair(hex, at) & 0xff : 0);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

wxString HexToText(const wxString& hex) {
  const wchar_t* chars = hex.wx_str();
  const size_t length = hex.length();
  std::wstring text;
  text.reserve(length / 2 + 1);
  for (size_t at = 0; at < length; at += 2) {
    // A "-" in the pair can set the high bits; the mask brings "-1" back to 255.
    const int32_t code = ParseHexChars(chars + at, std::min<size_t>(2, length - at), false) & 0xff;
    if (code != 0) text += CodePageChar(uint8_t(code));
  }
  return wxString(text);
}

std::string HexToBytesRaw(const std::string& hex) {
  std::string bytes;
  bytes.reserve(hex.size() / 2 + 1);
  for (size_t at = 0; at < hex.size(); at += 2) bytes += char(ParseHexPair(hex, at));
  return bytes;
}

std::string HexToBytesUntilNul(const std::string& hex) {
  std::string bytes;
  for (size_t at = 0; at < hex.size(); at += 2) {
    const char byte = char(ParseHexPair(hex, at));
    if (byte == 0) break;
    bytes += byte;
  }
  return bytes;
}

std::string HexToBytes(const wxString& hex) { return HexToBytesUntilNul(TextToBytes(hex)); }

bool BlockLengthReadable(const wxString& item, size_t p, int32_t length) {
  if (length >= 0) return true;
  WriteTraceLine("Reply item ends at a block of length " + std::to_string(length) + " at " + std::to_string(p) +
                 " of " + std::to_string(item.length()));
  return false;
}
