/*
 * Checks UTF-8 arriving in pieces: a character cut by one call's end continues in the next.
 */
#include "net/httpserver/utf8check.h"

#include "core/tools/utf8text.h"

bool cUtf8Check::Add(std::string_view bytes) {
  for (const char c : bytes) {
    if (!valid) break;
    const auto b = static_cast<unsigned char>(c);
    if (needed > 0) {
      valid = b >= low && b <= high;
      --needed;
      // Only the first following byte may have a narrower range, as A0 to BF after E0.
      low = 0x80;
      high = 0xBF;
      continue;
    }
    if (b < 0x80) continue;
    const cUtf8Lead lead = Utf8LeadOf(b);
    valid = lead.follow > 0;
    needed = lead.follow;
    low = lead.low;
    high = lead.high;
  }
  return valid;
}

bool IsWholeUtf8(std::string_view bytes) {
  cUtf8Check check;
  // Add's result alone would pass a text cut inside a character, such as E2 82.
  check.Add(bytes);
  return check.Complete();
}
