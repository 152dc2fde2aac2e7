// Small integer helpers and the temperature conversion.
#pragma once
#include <cstdint>

// Euclid's algorithm; a when b is 0.
int32_t GreatestCommonDivisor(int32_t a, int32_t b);
// a / gcd * b computed in 64 bits; 0 when one of them is 0.
int64_t LeastCommonMultiple(int32_t a, int32_t b);

inline int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t MaxInt(int32_t a, int32_t b) { return a > b ? a : b; }
inline uint64_t MinU64(uint64_t a, uint64_t b) { return a < b ? a : b; }
inline uint64_t MaxU64(uint64_t a, uint64_t b) { return a > b ? a : b; }

inline double CelsiusToFahrenheit(double celsius) { return celsius * 1.8 + 32; }
