#include "core/tools/decimaltext.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int64_t kLargest = INT32_MAX;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// 10^exponent, by exact powers where the double holds them, so that "2.5e-3" reads as 0.0025.
double ScaleByPowerOfTen(double value, double exponent) {
  if (exponent == std::floor(exponent) && std::fabs(exponent) <= 22)
    return exponent < 0 ? value / std::pow(10.0, -exponent) : value * std::pow(10.0, exponent);
  return value * std::pow(10.0, exponent);
}

// A decimal number held exactly: its digits, where the point stands among them, and the sign.
struct ExactDecimal {
  bool negative = false;
  std::string digits;  // without sign or point, most significant first
  int64_t point = 0;   // digits before the decimal point; may lie outside the digits
};

// Adds digit at fraction place k (k = 1 is tenths) of number, carrying into the places before it.
void AddFractionDigit(std::string& integer, std::string& fraction, size_t k, int digit) {
  if (fraction.size() < k) fraction.resize(k, '0');
  int carry = digit;
  for (size_t i = k; i > 0 && carry; --i) {
    const int sum = fraction[i - 1] - '0' + carry;
    fraction[i - 1] = char('0' + sum % 10);
    carry = sum / 10;
  }
  for (size_t i = integer.size(); i > 0 && carry; --i) {
    const int sum = integer[i - 1] - '0' + carry;
    integer[i - 1] = char('0' + sum % 10);
    carry = sum / 10;
  }
  if (carry) integer.insert(integer.begin(), char('0' + carry));
}

bool ExactFromShortestDouble(double value, ExactDecimal& number);

// Reads text the way ParseDouble does, but keeps every digit; false when only a double can hold it.
bool ParseExact(const wxString& text, ExactDecimal& number) {
  std::string integer, fraction;
  bool afterPoint = false;
  size_t place = 0;
  const size_t length = text.length();
  for (size_t i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    if (IsDigit(c)) {
      if (!afterPoint) {
        integer += char(c);
      } else {
        AddFractionDigit(integer, fraction, ++place, c - L'0');
      }
    } else if (c == L'.') {
      afterPoint = true;
      place = 0;
    } else if (c == L'-') {
      number.negative = true;
    } else if (c == L'e' || c == L'E') {
      const size_t last = text.find_last_of(L"eE");
      const wxString exponentText = last > i ? text.Mid(i + 1, last - i - 1) : text.Mid(i + 1);
      const double exponent = ParseDouble(exponentText);
      if (exponent != std::floor(exponent) || std::fabs(exponent) > 1000)
        return ExactFromShortestDouble(ParseDouble(text), number);
      number.point = int64_t(integer.size()) + int64_t(exponent);
      number.digits = integer + fraction;
      return true;
    } else if (c != L' ') {
      break;
    }
  }
  number.point = int64_t(integer.size());
  number.digits = integer + fraction;
  return true;
}

// The shortest decimal form of a double, for the texts whose exponent only a double can apply.
bool ExactFromShortestDouble(double value, ExactDecimal& number) {
  if (!std::isfinite(value)) return false;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string text(buffer, result.ptr);
  const size_t e = text.find('e');
  number = ExactDecimal{};
  for (size_t i = 0; i < e; ++i) {
    if (text[i] == '-') number.negative = true;
    else if (text[i] >= '0' && text[i] <= '9') number.digits += text[i];
  }
  number.point = 1 + std::stoll(text.substr(e + 1));
  return true;
}

// number rounded half away from zero to decimals places, written like FormatFixedPoint with the blank.
wxString FormatRounded(const ExactDecimal& number, int decimals) {
  const int64_t cut = number.point + decimals;  // digits kept, counted from the first digit
  const int64_t size = int64_t(number.digits.size());
  std::string kept;
  if (cut > 0) {
    kept = number.digits.substr(0, size_t(std::min(cut, size)));
    if (cut > size) kept.append(size_t(cut - size), '0');
  }
  if (cut >= 0 && cut < size && number.digits[size_t(cut)] >= '5') {
    size_t i = kept.size();
    for (; i > 0 && kept[i - 1] == '9'; --i) kept[i - 1] = '0';
    if (i == 0) kept.insert(kept.begin(), '1');
    else ++kept[i - 1];
  }
  const size_t firstNonZero = kept.find_first_not_of('0');
  kept = firstNonZero == std::string::npos ? std::string() : kept.substr(firstNonZero);
  const bool negative = number.negative && !kept.empty();
  if (kept.size() < size_t(decimals) + 1) kept.insert(0, size_t(decimals) + 1 - kept.size(), '0');
  if (decimals > 0) kept.insert(kept.size() - size_t(decimals), 1, '.');
  if (negative) kept.insert(0, "- ");
  return wxString::FromAscii(kept.data(), kept.size());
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
      scale = 1;
    } else if (c == L'-') {
      negative = true;
    } else if (c == L'e' || c == L'E') {
      const size_t last = text.find_last_of(L"eE");
      const wxString exponentText = last > i ? text.Mid(i + 1, last - i - 1) : text.Mid(i + 1);
      value = ScaleByPowerOfTen(value, ParseDouble(exponentText));
      break;
    } else if (c != L' ') {
      break;
    }
  }
  return negative ? -value : value;
}

int CountDecimals(const wxString& text) {
  const size_t point = text.find(L'.');
  return point == wxString::npos ? 0 : int(text.length() - point - 1);
}

wxString UInt64ToText(uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return wxString::FromAscii(buffer, size_t(result.ptr - buffer));
}

wxString RoundDecimalText(const wxString& text, int decimals) {
  if (decimals == 100) return text;
  ExactDecimal number;
  if (!ParseExact(text, number)) number = ExactDecimal{};
  return FormatRounded(number, decimals < 0 ? 0 : decimals);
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
    exponent = -1;
    while (x / std::pow(10.0, exponent) < 1) --exponent;
  }
  // x / 10^(exponent - 8), in two steps where 10^(8 - exponent) alone would leave the double range.
  const int shift = 8 - exponent;
  double mantissa = shift <= 0 ? x / std::pow(10.0, -shift)
                    : shift > 300 ? x * 1e300 * std::pow(10.0, shift - 300) : x * std::pow(10.0, shift);
  mantissa = std::round(mantissa);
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
