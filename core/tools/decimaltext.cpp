/*
 * Reads integers, counters and doubles from text character by character, and writes counters and
 * scientific notation. The readers differ in how they treat a character they do not know:
 * ParseIntOrNone rejects the text, ParseDecimal and ParseDouble stop there, and ParseUInt64 skips
 * it. For an exponent, ParseDouble calls itself on the part that ExponentText cuts out and hands
 * the result to ScaleByPowerOfTen.
 */
#include "core/tools/decimaltext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int64_t kLargest = INT32_MAX;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// 10^exponent, by exact powers where the double holds them, so that "2.5e-3" reads as 0.0025.
double ScaleByPowerOfTen(double value, double exponent) {
  // Powers of ten up to 10^22 are exact in a double, so the one division or multiplication is the
  // only rounding; a negative exponent divides because 0.001 itself is not exact.
  if (exponent == std::floor(exponent) && std::fabs(exponent) <= 22)
    return exponent < 0 ? value / std::pow(10.0, -exponent) : value * std::pow(10.0, exponent);
  return value * std::pow(10.0, exponent);
}

}  // namespace

int32_t ParseIntOrNone(const wxString& text, bool skipDots) {
  const size_t length = text.length();
  const wchar_t* chars = text.wx_str();
  if (length == 1 && chars[0] == L'-') return NO_VALUE;
  int64_t value = 0;
  bool negative = false;
  for (size_t i = 0; i < length; ++i) {
    const wchar_t c = chars[i];
    if (IsDigit(c)) {
      value = value * 10 + (c - L'0');
      // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
      if (value > kLargest) return NO_VALUE;
    } else if (c == L'-') {
      negative = !negative;
    } else if (c == L'.') {
      if (!skipDots) break;
    } else if (c != L' ') {
      return NO_VALUE;
    }
  }
  return int32_t(negative ? -value : value);
}

int32_t ParseDecimal(const wxString& text) {
  int64_t value = 0;
  bool negative = false;
  for (const wchar_t c : text) {
    if (IsDigit(c)) {
      value = std::min(value * 10 + (c - L'0'), kLargest);
    } else if (c == L'-' && value == 0) {
      negative = true;
    } else if (c != L' ') {
      break;
    }
  }
  return int32_t(negative ? -value : value);
}

uint64_t ParseUInt64(const wxString& text) {
  uint64_t value = 0;
  for (const wchar_t c : text)
    if (IsDigit(c)) value = value * 10 + uint64_t(c - L'0');
  return value;
}

double ParseDouble(const wxString& text) {
  double value = 0, scale = 1;
  bool negative = false, afterPoint = false;
  const size_t length = text.length();
  for (size_t i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    if (IsDigit(c)) {
      if (!afterPoint) {
        value = value * 10 + (c - L'0');
      } else {
        scale *= 10;
        value += (c - L'0') / scale;
      }
    } else if (c == L'.') {
      afterPoint = true;
      // A further point starts again at tenths: "1.2.3" gives 1 + 0.2 + 0.3 = 1.5.
      scale = 1;
    } else if (c == L'-') {
      negative = true;
    } else if (c == L'e' || c == L'E') {
      // The nested call handles the exponent's own minus; the sign of the whole number is applied
      // at the return.
      value = ScaleByPowerOfTen(value, ParseDouble(ExponentText(text, i)));
      break;
    } else if (c != L' ') {
      break;
    }
  }
  return negative ? -value : value;
}

wxString ExponentText(const wxString& text, size_t marker) {
  const size_t last = text.find_last_of(L"eE");
  size_t first = marker + 1;
  if (first < text.length() && text[first] == L'+') ++first;
  // A later marker ends the exponent: in "1e2e3" the first marker yields "2".
  const size_t end = last > marker ? last : text.length();
  return first < end ? text.Mid(first, end - first) : wxString();
}

int CountDecimals(const wxString& text) {
  const size_t point = text.find(L'.');
  return point == wxString::npos ? 0 : int(text.length() - point - 1);
}

wxString UInt64ToText(uint64_t value) {
  // The largest 64-bit value has 20 digits, so the buffer always suffices.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return wxString::FromAscii(buffer, size_t(result.ptr - buffer));
}

wxString FormatScientific(double value) {
  if (std::isnan(value)) return "nan";
  const bool negative = value < 0;
  double x = negative ? -value : value;
  if (std::isinf(x)) return negative ? "-inf" : "inf";
  if (x == 0) return "0.00000000e0";
  int exponent = 0;
  if (x >= 1) {
    while (x / std::pow(10.0, exponent + 1) >= 1) ++exponent;
  } else {
    // Steps down until the quotient reaches 1: 0.00123 stops at -3, where it is 1.23.
    exponent = -1;
    while (x / std::pow(10.0, exponent) < 1) --exponent;
  }
  // x / 10^(exponent - 8): multiplying by 10^(8 - exponent) instead rounds twice and can land on a half that
  // the true value does not reach (7833.430775). Only where 10^(exponent - 8) is no longer a normal double the
  // product form, in two steps, takes over.
  const int shift = 8 - exponent;
  // Scales to nine digits before the point: 1234.5 has exponent 3 and shift 5, giving 123450000.
  double mantissa = shift <= 307 ? x / std::pow(10.0, -shift) : x * 1e300 * std::pow(10.0, shift - 300);
  mantissa = std::round(mantissa);
  // Rounding can produce a tenth digit: 9.999999999 becomes 1000000000, which is cut to 100000000
  // while the exponent rises from 0 to 1.
  if (mantissa >= 1e9) {
    mantissa = std::round(mantissa / 10);
    ++exponent;
  }
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, int64_t(mantissa)).ptr;
  std::string out = negative ? "-" : "";
  out += digits[0];
  out += '.';
  out.append(digits + 1, end);
  out += 'e';
  out += std::to_string(exponent);
  return wxString::FromAscii(out.data(), out.size());
}
