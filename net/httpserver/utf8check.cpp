#include "net/httpserver/utf8check.h"

bool cUtf8Check::Add(std::string_view bytes) {
  for (const char c : bytes) {
    if (!valid) break;
    const auto b = static_cast<unsigned char>(c);
    if (needed > 0) {
      valid = b >= low && b <= high;
      --needed;
      low = 0x80;
      high = 0xBF;
      continue;
    }
    if (b < 0x80) continue;
    // The lead byte tells how many follow, and narrows the first of them where a range of code points is
    // excluded: overlong forms after E0 and F0, surrogates after ED, past U+10FFFF after F4.
    if (b >= 0xC2 && b <= 0xDF) {
      needed = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      needed = 2;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      needed = 3;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      valid = false;
    }
  }
  return valid;
}

bool IsWholeUtf8(std::string_view bytes) {
  cUtf8Check check;
  check.Add(bytes);
  return check.Complete();
}
