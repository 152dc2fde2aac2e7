// Numbers and clock times from the bytes of data-file fields, and numbers into them. The writer's forms (plain digits with at most one
// point, "HH:MM:SS" with up to three digits of milliseconds) are read in one short pass; every other form goes
// to the general readers, so both give the same for any bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// What ParseFixedPointBytes gives.
int32_t FixedPointField(std::string_view bytes, int decimals);

// The clock of the writer's form: true with the parts set, or false (nothing set) for any other form, which the
// caller reads part by part.
bool PlainClockField(std::string_view text, int64_t& hour, int64_t& minute, int64_t& second, int64_t& ms);

// AppendFixedPointRaw with a blank after the minus, written at out for decimals 0 to kMostFieldDecimals; the end
// of what it wrote, at most kMostFixedPointBytes bytes.
inline constexpr int kMostFieldDecimals = 32;
inline constexpr size_t kMostFixedPointBytes = kMostFieldDecimals + 4;
char* PutFixedPointField(char* out, int32_t value, int decimals);
