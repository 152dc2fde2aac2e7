// The one integer that stands for "no value" wherever a number is expected.
#pragma once
#include <cstdint>

// Parsers return it for texts that are not numbers, formatters print it as "-"; never a measured value.
inline constexpr int32_t NO_VALUE = INT32_MIN;
