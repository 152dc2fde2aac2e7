// Numbers and clock times from the bytes of data-file fields, and numbers into them. The writer's forms (plain
// digits with at most one point, "HH:MM:SS" with up to three digits of milliseconds) are read in one short pass;
// every other form goes to the general readers, so both give the same for any bytes.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/tools/fixedpoint.h"
#include "core/tools/novalue.h"

// Ten to the power of 0 to 9, for the decimals a field leaves out.
inline constexpr int64_t kFieldPowersOfTen[] = {1,         10,         100,         1000,         10000,
                                                100000,    1000000,    10000000,    100000000,    1000000000};

// FixedPointField and FixedPointFieldAsWritten, the check compiled only into the second.
template <bool kCheck>
inline int32_t FixedPointFieldOf(std::string_view bytes, int decimals, bool& written) {
  constexpr int64_t kLargest = INT32_MAX;
  const size_t n = bytes.size();
  auto general = [&] {
    if constexpr (kCheck) written = false;
    return ParseFixedPointBytes(bytes, decimals);
  };
  if (n == 0 || n > 10) return general();
  auto digitAt = [&bytes](size_t i) { return unsigned(uint8_t(bytes[i])) - unsigned('0'); };
  int64_t value = 0;
  size_t i = 0;
  for (; i < n && digitAt(i) <= 9; ++i) value = value * 10 + digitAt(i);
  // The powers for the decimals that a field leaves out, in one multiplication: a value in range times up to
  // 10^9 stays in 64 bits, and a value other than 0 times 10^10 or more leaves the range, where the general
  // parser gives up.
  auto scaled = [&value](int wanted) {
    if (wanted > 0 && value != 0 && value <= kLargest)
      value = wanted > 9 ? kLargest + 1 : value * kFieldPowersOfTen[wanted];
    return value > kLargest ? NO_VALUE : int32_t(value);
  };
  // Digits alone, most fields: the writer's form of a whole number, without a zero in front.
  if (i == n) {
    if constexpr (kCheck) {
      if (decimals != 0 || (n > 1 && bytes[0] == '0') || value > kLargest) written = false;
    }
    return scaled(decimals);
  }
  const size_t whole = i;
  int wanted = decimals;
  if (bytes[i] != '.') return general();
  // Digits beyond the wanted decimals are cut off and count as none.
  for (++i; i < n; ++i) {
    const unsigned digit = digitAt(i);
    if (digit > 9) return general();
    if (wanted > 0) {
      value = value * 10 + digit;
      --wanted;
    }
  }
  // No digit before the point and none taken after it.
  if (whole == 0 && wanted == decimals) return general();
  if constexpr (kCheck) {
    if (decimals < 0 || whole == 0 || (whole > 1 && bytes[0] == '0') ||
        (decimals > 0 ? n != whole + 1 + size_t(decimals) : whole != n) || value > kLargest)
      written = false;
  }
  return scaled(wanted);
}

// What ParseFixedPointBytes gives. Inline, as the reader asks it for nearly every field: the writer's numbers,
// digits with at most one point and ten bytes at most, are read here, every other form by the general parser.
inline int32_t FixedPointField(std::string_view bytes, int decimals) {
  bool unused = true;
  return FixedPointFieldOf<false>(bytes, decimals, unused);
}

// FixedPointField that clears written unless the bytes are exactly what PutFixedPointField writes for the value,
// for values from 0 up in ten bytes at most: no leading zero before the point, the point and decimals digits
// when decimals > 0. A line made of such fields is the line its record writes.
inline int32_t FixedPointFieldAsWritten(std::string_view bytes, int decimals, bool& written) {
  return FixedPointFieldOf<true>(bytes, decimals, written);
}

// The clock of the writer's form: true with the parts set, or false (nothing set) for any other form, which the
// caller reads part by part. "HH:MM:SS" is read as one eight-byte word, every line having one.
inline bool PlainClockField(std::string_view text, int64_t& hour, int64_t& minute, int64_t& second, int64_t& ms) {
  static_assert(std::endian::native == std::endian::little);
  const size_t n = text.size();
  if ((n != 8 && (n < 10 || n > 12)) || (n > 8 && text[8] != '.')) return false;
  uint64_t word;
  std::memcpy(&word, text.data(), 8);
  // Digits become 0 to 9 and the colons 10; any other byte in a digit's place leaves a high bit after the sum.
  constexpr uint64_t kHigh = 0x8080808080808080u, kColons = 0x00000A00000A0000u;
  const uint64_t x = word ^ 0x3030303030303030u;
  if ((x & 0x0000FF0000FF0000u) != kColons) return false;
  const uint64_t digits = x & ~0x0000FF0000FF0000u;
  if (((digits & kHigh) | (((digits & ~kHigh) + 0x7676767676767676u) & kHigh)) != 0) return false;
  int64_t milliseconds = 0;
  for (size_t i = 9; i < n; ++i) {
    const unsigned digit = unsigned(uint8_t(text[i])) - unsigned('0');
    if (digit > 9) return false;
    milliseconds = milliseconds * 10 + digit;
  }
  // Each byte times ten plus the next: the pairs' values in bytes 0, 3 and 6.
  const uint64_t pairs = x * 10 + (x >> 8);
  hour = int64_t(pairs & 0xFF);
  minute = int64_t((pairs >> 24) & 0xFF);
  second = int64_t((pairs >> 48) & 0xFF);
  ms = milliseconds;
  return true;
}

// The writer's date, "YYYY-MM-DD" with a year from 1900 on (the reader moves earlier ones); the calendar is not
// checked.
bool IsWrittenDate(std::string_view text);

// AppendFixedPointRaw with a blank after the minus, written at out for decimals 0 to kMostFieldDecimals; the end
// of what it wrote, at most kMostFixedPointBytes bytes.
inline constexpr int kMostFieldDecimals = 32;
inline constexpr size_t kMostFixedPointBytes = kMostFieldDecimals + 4;
char* PutFixedPointField(char* out, int32_t value, int decimals);

// printf's "%0*d": value zero-padded to width, a minus sign counting in the width; returns the end.
char* PutZeroPadded(char* out, int value, int width);
