// Numbers and clock times from the bytes of data-file fields, and numbers into them. The writer's forms (plain
// digits with at most one point, "HH:MM:SS" with up to three digits of milliseconds) are read in one short pass;
// every other form goes to the general readers, so both give the same for any bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/tools/fixedpoint.h"
#include "core/tools/novalue.h"

// What ParseFixedPointBytes gives. Inline, as the reader asks it for nearly every field: the writer's numbers,
// digits with at most one point and ten bytes at most, are read here, every other form by the general parser.
inline int32_t FixedPointField(std::string_view bytes, int decimals) {
  constexpr int64_t kLargest = INT32_MAX;
  const size_t n = bytes.size();
  if (n == 0 || n > 10) return ParseFixedPointBytes(bytes, decimals);
  auto digitAt = [&bytes](size_t i) { return unsigned(uint8_t(bytes[i])) - unsigned('0'); };
  int64_t value = 0;
  size_t i = 0, digits = 0;
  for (; i < n && digitAt(i) <= 9; ++i, ++digits) value = value * 10 + digitAt(i);
  int wanted = decimals;
  if (i < n) {
    if (bytes[i] != '.') return ParseFixedPointBytes(bytes, decimals);
    // Digits beyond the wanted decimals are cut off and count as none.
    for (++i; i < n; ++i) {
      if (digitAt(i) > 9) return ParseFixedPointBytes(bytes, decimals);
      if (wanted > 0) {
        value = value * 10 + digitAt(i);
        --wanted;
        ++digits;
      }
    }
  }
  if (digits == 0) return ParseFixedPointBytes(bytes, decimals);
  for (; wanted > 0 && value != 0 && value <= kLargest; --wanted) value *= 10;
  // The value only grows, so one that ends above the range was above it where the general parser gives up.
  return value > kLargest ? NO_VALUE : int32_t(value);
}

// The clock of the writer's form: true with the parts set, or false (nothing set) for any other form, which the
// caller reads part by part.
bool PlainClockField(std::string_view text, int64_t& hour, int64_t& minute, int64_t& second, int64_t& ms);

// AppendFixedPointRaw with a blank after the minus, written at out for decimals 0 to kMostFieldDecimals; the end
// of what it wrote, at most kMostFixedPointBytes bytes.
inline constexpr int kMostFieldDecimals = 32;
inline constexpr size_t kMostFixedPointBytes = kMostFieldDecimals + 4;
char* PutFixedPointField(char* out, int32_t value, int decimals);

// printf's "%0*d": value zero-padded to width, a minus sign counting in the width; returns the end.
char* PutZeroPadded(char* out, int value, int width);
