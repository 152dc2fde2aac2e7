// Text to UTF-8 bytes that any strict decoder accepts.
#pragma once
#include <cstdint>
#include <string>
#include <wx/string.h>

// UTF-8 without byte-order mark; code points that UTF-8 cannot carry (lone surrogates) become U+FFFD.
std::string ToStrictUtf8(const wxString& text);

// What a byte of 0x80 or more, read where a character starts, asks of the bytes after it: how many follow (-1:
// it cannot start one), and the range the first of them must lie in. The range is narrower after E0 and F0
// (overlong forms), ED (surrogates) and F4 (past U+10FFFF); every later one lies in 80-BF.
struct cUtf8Lead {
  int follow;
  uint8_t low;
  uint8_t high;
};
constexpr cUtf8Lead Utf8LeadOf(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead >= 0xE0 && lead <= 0xEF)
    return {2, uint8_t(lead == 0xE0 ? 0xA0 : 0x80), uint8_t(lead == 0xED ? 0x9F : 0xBF)};
  if (lead >= 0xF0 && lead <= 0xF4)
    return {3, uint8_t(lead == 0xF0 ? 0x90 : 0x80), uint8_t(lead == 0xF4 ? 0x8F : 0xBF)};
  return {-1, 0, 0};
}
