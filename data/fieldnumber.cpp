#include "data/fieldnumber.h"

#include <algorithm>

#include "core/tools/novalue.h"

namespace {

unsigned DigitAt(std::string_view text, size_t i) { return unsigned(uint8_t(text[i])) - unsigned('0'); }

}  // namespace

bool PlainClockField(std::string_view text, int64_t& hour, int64_t& minute, int64_t& second, int64_t& ms) {
  const size_t n = text.size();
  if ((n != 8 && (n < 10 || n > 12)) || text[2] != ':' || text[5] != ':' || (n > 8 && text[8] != '.'))
    return false;
  int64_t milliseconds = 0;
  for (size_t i = 9; i < n; ++i) {
    if (DigitAt(text, i) > 9) return false;
    milliseconds = milliseconds * 10 + DigitAt(text, i);
  }
  for (size_t i : {0, 1, 3, 4, 6, 7})
    if (DigitAt(text, i) > 9) return false;
  hour = DigitAt(text, 0) * 10 + DigitAt(text, 1);
  minute = DigitAt(text, 3) * 10 + DigitAt(text, 4);
  second = DigitAt(text, 6) * 10 + DigitAt(text, 7);
  ms = milliseconds;
  return true;
}

char* PutFixedPointField(char* out, int32_t value, int decimals) {
  if (value == NO_VALUE) {
    *out++ = '-';
    return out;
  }
  if (value < 0) {
    *out++ = '-';
    *out++ = ' ';
  }
  uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  int count = 1;
  for (uint32_t rest = magnitude; rest >= 10; rest /= 10) ++count;
  // Zeros until one digit stands before the point; written from the last digit back, the point after the
  // decimals.
  const int shown = decimals > 0 ? std::max(count, decimals + 1) + 1 : count;
  char* digit = out + shown;
  int written = 0;
  do {
    if (written == decimals && decimals > 0) *--digit = '.';
    *--digit = char('0' + magnitude % 10);
    magnitude /= 10;
    ++written;
  } while (magnitude != 0 || written <= decimals);
  return out + shown;
}
