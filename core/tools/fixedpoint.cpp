/*
 * Converts fixed-point integers to and from decimal text in integer arithmetic alone, so no value
 * passes through a double. Both parsers run one template, over wide characters or over bytes. The
 * formatters share AppendDigits and differ in the kind of string they deliver; they deal with
 * NO_VALUE before reaching it, except FormatFixedPointWide, which passes it on as a number.
 */
#include "core/tools/fixedpoint.h"

namespace {

constexpr int64_t kLargestFixedValue = INT32_MAX;

// The shared body of the formatters: plain ASCII appended to text, so each caller widens it in one step.
void AppendDigits(std::string& text, int64_t value, int decimals, bool blankAfterMinus) {
  const bool negative = value < 0;
  // The callers hand in 32-bit values widened to 64 bits, so negating even INT32_MIN fits.
  uint64_t magnitude = negative ? uint64_t(-value) : uint64_t(value);
  char digits[24];
  int count = 0;
  // Digits are collected lowest first; testing at the end lets 0 still yield one digit.
  do {
    digits[count++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // At least one digit must stand before the point: 5 with 3 decimals has width 4, so three zeros
  // go in front and the text is "0.005".
  const int width = decimals > 0 ? decimals + 1 : 1;
  // Sign, zeros, digits and the point in one piece; a width beyond the piece goes character by character.
  char piece[64];
  size_t n = 0;
  auto put = [&](char c) {
    if (n == sizeof piece) {
      text.append(piece, n);
      n = 0;
    }
    piece[n++] = c;
  };
  if (negative) {
    put('-');
    if (blankAfterMinus) put(' ');
  }
  for (int i = width; i > count; --i) {
    put('0');
    // Without decimals the width is 1 and this loop does not run, so no check for decimals > 0 is
    // needed here.
    if (i - 1 == decimals) put('.');
  }
  for (int i = count; i > 0; --i) {
    put(digits[i - 1]);
    if (i - 1 == decimals && decimals > 0) put('.');
  }
  text.append(piece, n);
}

std::string FormatDigits(int64_t value, int decimals, bool blankAfterMinus) {
  std::string text;
  AppendDigits(text, value, decimals, blankAfterMinus);
  return text;
}

// One reading for wide text and for bytes: only ASCII digits, signs, separators and blanks count.
template <class Char>
int32_t ParseFixedPointChars(const Char* chars, size_t length, int decimals) {
  if (length == 0) return NO_VALUE;
  if (length == 1 && chars[0] == Char('-')) return NO_VALUE;
  int64_t value = 0;
  bool negative = false, separatorSeen = false, digitSeen = false;
  int wanted = decimals;
  for (size_t i = 0; i < length; ++i) {
    const Char c = chars[i];
    if (c >= Char('0') && c <= Char('9')) {
      if (separatorSeen) {
        // The first surplus decimal ends the reading: "1.259" with 2 decimals gives 125.
        if (wanted <= 0) break;
        --wanted;
      }
      value = value * 10 + (c - Char('0'));
      if (value > kLargestFixedValue) return NO_VALUE;
      digitSeen = true;
    } else if (c == Char('-')) {
      // A minus may come once and only before the first digit.
      if (digitSeen || negative) return NO_VALUE;
      negative = true;
    } else if (c == Char('.') || c == Char(',')) {
      if (separatorSeen) return NO_VALUE;
      separatorSeen = true;
    } else if (c != Char(' ')) {
      return NO_VALUE;
    }
  }
  // Texts made up only of blanks, a sign or a separator end here.
  if (!digitSeen) return NO_VALUE;
  // Supplies the decimals the text left out: "12.5" with 2 decimals leaves one wanted, so 125
  // becomes 1250. Zero needs no scaling.
  for (; wanted > 0 && value != 0; --wanted) {
    value *= 10;
    if (value > kLargestFixedValue) return NO_VALUE;
  }
  return int32_t(negative ? -value : value);
}

}  // namespace

int32_t ParseFixedPoint(const wxString& text, int decimals) {
  return ParseFixedPointChars(text.wx_str(), text.length(), decimals);
}

int32_t ParseFixedPointBytes(std::string_view bytes, int decimals) {
  return ParseFixedPointChars(bytes.data(), bytes.size(), decimals);
}

wxString FormatFixedPoint(int32_t value, int decimals, bool blankAfterMinus) {
  if (value == NO_VALUE) return wxString(L'-');
  const std::string text = FormatDigits(value, decimals, blankAfterMinus);
  return wxString::FromAscii(text.data(), text.size());
}

std::string FormatFixedPointRaw(int32_t value, int decimals, bool blankAfterMinus) {
  if (value == NO_VALUE) return "-";
  return FormatDigits(value, decimals, blankAfterMinus);
}

void AppendFixedPointRaw(std::string& text, int32_t value, int decimals, bool blankAfterMinus) {
  if (value == NO_VALUE)
    text += '-';
  else
    AppendDigits(text, value, decimals, blankAfterMinus);
}

std::wstring FormatFixedPointWide(int32_t value, int decimals, bool blankAfterMinus) {
  const std::string text = FormatDigits(value, decimals, blankAfterMinus);
  // The digits, sign and point are ASCII, so widening each char keeps its meaning.
  return std::wstring(text.begin(), text.end());
}

wxString FormatIntZeroPadded(int32_t value, int width) {
  wxString text = FormatFixedPoint(value, 0, false);
  // The comparison also keeps the unsigned subtraction from wrapping when the text is already wide
  // enough. (-5, 4) gives "00-5".
  if (int(text.length()) < width) text.Prepend(wxString(L'0', size_t(width) - text.length()));
  return text;
}
