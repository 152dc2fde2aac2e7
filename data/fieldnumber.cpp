#include "data/fieldnumber.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/tools/novalue.h"

namespace {

// "00" to "99", the two digits of each number below a hundred.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445464748495051525354"
    "555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

int DigitCount(uint32_t value) {
  int count = 1;
  for (; value >= 100; value /= 100) count += 2;
  return value >= 10 ? count + 1 : count;
}

// The digits of value (one zero for none) ending just before end.
void PutDigitsBack(char* end, uint32_t value) {
  for (; value >= 100; value /= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + value % 100 * 2, 2);
  }
  if (value >= 10)
    std::memcpy(end - 2, kDigitPairs + value * 2, 2);
  else
    end[-1] = char('0' + value);
}

unsigned DigitAt(std::string_view text, size_t i) { return unsigned(uint8_t(text[i])) - unsigned('0'); }

}  // namespace

bool IsWrittenDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (DigitAt(text, i) > 9) return false;
  return text[0] > '1' || (text[0] == '1' && text[1] == '9');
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
  if (decimals <= 0) {
    const int count = DigitCount(magnitude);
    PutDigitsBack(out + count, magnitude);
    return out + count;
  }
  // The catalogue's usual one to three decimals: the whole part and the decimals apart, two digits at a time
  // (each divisor a constant).
  if (decimals <= 3) {
    const uint32_t whole = decimals == 1 ? magnitude / 10 : decimals == 2 ? magnitude / 100 : magnitude / 1000;
    const uint32_t fraction = magnitude - whole * (decimals == 1 ? 10 : decimals == 2 ? 100 : 1000);
    const int wholeDigits = DigitCount(whole);
    PutDigitsBack(out + wholeDigits, whole);
    char* point = out + wholeDigits;
    *point = '.';
    if (decimals == 1) {
      point[1] = char('0' + fraction);
    } else if (decimals == 2) {
      std::memcpy(point + 1, kDigitPairs + fraction * 2, 2);
    } else {
      point[1] = char('0' + fraction / 100);
      std::memcpy(point + 2, kDigitPairs + fraction % 100 * 2, 2);
    }
    return point + 1 + decimals;
  }
  // Zeros until one digit stands before the point; written from the last digit back.
  const int shown = std::max(DigitCount(magnitude) - decimals, 1) + 1 + decimals;
  char* digit = out + shown;
  for (int i = 0; i < decimals; ++i, magnitude /= 10) *--digit = char('0' + magnitude % 10);
  *--digit = '.';
  PutDigitsBack(digit, magnitude);
  return out + shown;
}

char* PutZeroPadded(char* out, int value, int width) {
  // The date and time fields of every line without a detour.
  if (width == 2 && value >= 0 && value < 100) {
    std::memcpy(out, kDigitPairs + value * 2, 2);
    return out + 2;
  }
  if (width == 3 && value >= 0 && value < 1000) {
    *out = char('0' + value / 100);
    std::memcpy(out + 1, kDigitPairs + value % 100 * 2, 2);
    return out + 3;
  }
  if (width == 4 && value >= 0 && value < 10000) {
    std::memcpy(out, kDigitPairs + value / 100 * 2, 2);
    std::memcpy(out + 2, kDigitPairs + value % 100 * 2, 2);
    return out + 4;
  }
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const char* first = digits;
  if (*first == '-') {
    *out++ = *first++;
    --width;
  }
  for (int n = int(end - first); n < width; ++n) *out++ = '0';
  while (first != end) *out++ = *first++;
  return out;
}
