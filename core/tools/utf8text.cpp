/*
 * Encodes text one code point at a time into one to four bytes, replacing what UTF-8 cannot carry
 * before the length is chosen.
 */
#include "core/tools/utf8text.h"

#include <cstdint>

std::string ToStrictUtf8(const wxString& text) {
  std::string bytes;
  // A lower bound; the string grows when characters need more than one byte.
  bytes.reserve(text.length());
  for (wxUniChar c : text) {
    uint32_t cp = c.GetValue();
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
      bytes += char(cp);
    } else if (cp < 0x800) {
      bytes += char(0xC0 | (cp >> 6));
      bytes += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // Example: U+20AC gives E2 82 AC.
      bytes += char(0xE0 | (cp >> 12));
      bytes += char(0x80 | ((cp >> 6) & 0x3F));
      bytes += char(0x80 | (cp & 0x3F));
    } else {
      bytes += char(0xF0 | (cp >> 18));
      bytes += char(0x80 | ((cp >> 12) & 0x3F));
      bytes += char(0x80 | ((cp >> 6) & 0x3F));
      bytes += char(0x80 | (cp & 0x3F));
    }
  }
  return bytes;
}
