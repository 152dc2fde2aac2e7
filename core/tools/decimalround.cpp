#include "core/tools/decimaltext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

// Rounding a decimal text exactly, digit by digit, so that "1.005" and "2.675" round up as they read.
namespace {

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
    if (c >= L'0' && c <= L'9') {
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
      const double exponent = ParseDouble(ExponentText(text, i));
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
    if (text[i] == '-')
      number.negative = true;
    else if (text[i] >= '0' && text[i] <= '9')
      number.digits += text[i];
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
    if (i == 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[i - 1];
  }
  const size_t firstNonZero = kept.find_first_not_of('0');
  kept = firstNonZero == std::string::npos ? std::string() : kept.substr(firstNonZero);
  const bool negative = number.negative && !kept.empty();
  // A rounded value that is the program's "no value" in fixed point shows as FormatFixedPoint shows it.
  if (negative && kept == std::to_string(-int64_t(NO_VALUE))) return "-";
  if (kept.size() < size_t(decimals) + 1) kept.insert(0, size_t(decimals) + 1 - kept.size(), '0');
  if (decimals > 0) kept.insert(kept.size() - size_t(decimals), 1, '.');
  if (negative) kept.insert(0, "- ");
  return wxString::FromAscii(kept.data(), kept.size());
}

}  // namespace

wxString RoundDecimalText(const wxString& text, int decimals) {
  if (decimals == 100) return text;
  ExactDecimal number;
  if (!ParseExact(text, number)) number = ExactDecimal{};
  return FormatRounded(number, decimals < 0 ? 0 : decimals);
}
