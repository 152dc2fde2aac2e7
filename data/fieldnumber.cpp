#include "data/fieldnumber.h"

#include <algorithm>
#include <optional>

#include "core/tools/fixedpoint.h"
#include "core/tools/novalue.h"

namespace {

unsigned DigitAt(std::string_view text, size_t i) { return unsigned(uint8_t(text[i])) - unsigned('0'); }

// ParseFixedPointBytes for the writer's numbers, digits with at most one point; none for every other form,
// which the full parser reads.
std::optional<int32_t> PlainFixedPoint(std::string_view bytes, int decimals) {
  constexpr int64_t kLargest = INT32_MAX;
  // Ten digits at most, so that the value cannot run past 64 bits.
  if (bytes.empty() || bytes.size() > 10) return std::nullopt;
  int64_t value = 0;
  size_t i = 0, digits = 0;
  for (; i < bytes.size() && DigitAt(bytes, i) <= 9; ++i, ++digits) value = value * 10 + DigitAt(bytes, i);
  int wanted = decimals;
  if (i < bytes.size()) {
    if (bytes[i] != '.') return std::nullopt;
    // Digits beyond the wanted decimals are cut off and count as none.
    for (++i; i < bytes.size(); ++i) {
      if (DigitAt(bytes, i) > 9) return std::nullopt;
      if (wanted > 0) {
        value = value * 10 + DigitAt(bytes, i);
        --wanted;
        ++digits;
      }
    }
  }
  if (digits == 0) return std::nullopt;
  for (; wanted > 0 && value != 0 && value <= kLargest; --wanted) value *= 10;
  // The value only grows, so one that ends above the range was above it where the full parser gives up.
  return value > kLargest ? NO_VALUE : int32_t(value);
}

}  // namespace

int32_t FixedPointField(std::string_view bytes, int decimals) {
  if (const std::optional<int32_t> plain = PlainFixedPoint(bytes, decimals)) return *plain;
  return ParseFixedPointBytes(bytes, decimals);
}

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
