/*
 * Integer gcd by repeated remainders, and a least common multiple built on it.
 */
#include "core/tools/arithmetic.h"

// 64-bit inside, so that INT32_MIN % -1 cannot trap.
int32_t GreatestCommonDivisor(int32_t a, int32_t b) {
  int64_t x = a, y = b;
  while (y != 0) {
    const int64_t rest = x % y;
    x = y;
    y = rest;
  }
  return int32_t(x);
}

int64_t LeastCommonMultiple(int32_t a, int32_t b) {
  if (a == 0 || b == 0) return 0;
  // Dividing first keeps the product small: 4 and 6 give 4 / 2 * 6 = 12.
  return int64_t(a) / GreatestCommonDivisor(a, b) * b;
}
