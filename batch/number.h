// The one numeric type of the batch language: a decimal with at most three decimals, held as a scaled 32-bit
// integer, that carries NO_VALUE through every operation instead of failing.
#pragma once
#include "core/tools/novalue.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <wx/string.h>

class cNumber {
 public:
  static constexpr int32_t noValue = NO_VALUE;

  int32_t scaled = 0;    // the value times 10^decimals, or noValue
  int32_t decimals = 0;  // 0 to 3; carries no meaning without a value

  constexpr cNumber() = default;
  constexpr cNumber(int32_t scaledValue, int32_t decimalCount) : scaled(scaledValue), decimals(decimalCount) {}

  static constexpr cNumber None(int32_t decimalCount = 0) { return cNumber(noValue, decimalCount); }

  bool HasValue() const { return scaled != noValue; }
  // No value counts as false.
  bool IsTrue() const { return HasValue() && scaled != 0; }
  // The value in floating point: the scaled integer divided by 10 once per decimal.
  double ToDouble() const;
  // ToDouble rounded half away from zero; nothing without a value.
  std::optional<int32_t> RoundToInt() const;

  // x rounded half away from zero to three decimals, in normal form; no value when it does not fit.
  void SetFromDouble(double x);
  // "-" and "" give no value (the decimals stay); "- " reads as "-", "~" is ignored; then the leading number
  // as the C library reads it in the "C" locale, 0 when there is none, rounded as SetFromDouble does.
  void SetFromText(const wxString& text);

  // Two whole numbers (both with a value and 0 decimals) take the integer forms below, inline: what the
  // general rules give for them, to the bit (no decimals to widen or drop, the same range rule). Any other
  // pair goes the general way.
  static bool BothWhole(cNumber a, cNumber b) {
    // noValue is the least int32_t: neither is it when the smaller is not.
    static_assert(noValue == INT32_MIN);
    return (a.decimals | b.decimals) == 0 && std::min(a.scaled, b.scaled) != noValue;
  }
  // An exact integer result of two whole numbers, no value (with 0 decimals) beyond the range.
  static cNumber Whole(int64_t v) {
    return v > 2147483647 || v < -2147483647 ? None(0) : cNumber(static_cast<int32_t>(v), 0);
  }
  static cNumber Truth(bool b) { return cNumber(b ? 1 : 0, 0); }
  // The integer forms on the values of two whole numbers.
  static cNumber WholeSum(int32_t a, int32_t b) { return Whole(int64_t(a) + b); }
  static cNumber WholeDifference(int32_t a, int32_t b) { return Whole(int64_t(a) - b); }
  static cNumber WholeProduct(int32_t a, int32_t b) { return Whole(int64_t(a) * b); }
  // A quotient that is a whole number is exact in double precision too, and rounds to itself; false for any
  // other, which the general rule takes. Neither value is noValue, so a / b cannot overflow.
  static bool WholeQuotient(int32_t a, int32_t b, cNumber& quotient) {
    if (b == 0 || a % b != 0) return false;
    quotient = cNumber(a / b, 0);
    return true;
  }

  static cNumber Add(cNumber a, cNumber b) { return BothWhole(a, b) ? WholeSum(a.scaled, b.scaled) : AddScaled(a, b); }
  static cNumber Subtract(cNumber a, cNumber b) {
    return BothWhole(a, b) ? WholeDifference(a.scaled, b.scaled) : SubtractScaled(a, b);
  }
  static cNumber Multiply(cNumber a, cNumber b) {
    return BothWhole(a, b) ? WholeProduct(a.scaled, b.scaled) : MultiplyScaled(a, b);
  }
  static cNumber Divide(cNumber a, cNumber b) {
    cNumber quotient;
    return BothWhole(a, b) && WholeQuotient(a.scaled, b.scaled, quotient) ? quotient : DivideScaled(a, b);
  }
  static cNumber Modulo(cNumber a, cNumber b);
  static cNumber Power(cNumber a, cNumber b);
  static cNumber Or(cNumber a, cNumber b);
  static cNumber And(cNumber a, cNumber b);
  static cNumber Not(cNumber a);
  static cNumber Negate(cNumber a);
  static cNumber Truncate(cNumber a);
  static cNumber Equal(cNumber a, cNumber b) {
    return BothWhole(a, b) ? Truth(a.scaled == b.scaled) : EqualScaled(a, b);
  }
  static cNumber NotEqual(cNumber a, cNumber b) {
    return BothWhole(a, b) ? Truth(a.scaled != b.scaled) : NotEqualScaled(a, b);
  }
  static cNumber Less(cNumber a, cNumber b) { return BothWhole(a, b) ? Truth(a.scaled < b.scaled) : LessScaled(a, b); }
  static cNumber LessOrEqual(cNumber a, cNumber b) {
    return BothWhole(a, b) ? Truth(a.scaled <= b.scaled) : LessOrEqualScaled(a, b);
  }
  static cNumber Greater(cNumber a, cNumber b) {
    return BothWhole(a, b) ? Truth(a.scaled > b.scaled) : GreaterScaled(a, b);
  }
  static cNumber GreaterOrEqual(cNumber a, cNumber b) {
    return BothWhole(a, b) ? Truth(a.scaled >= b.scaled) : GreaterOrEqualScaled(a, b);
  }

  // The general rules, for every pair: decimals widened and dropped, no value passed on.
  static cNumber AddScaled(cNumber a, cNumber b);
  static cNumber SubtractScaled(cNumber a, cNumber b);
  static cNumber MultiplyScaled(cNumber a, cNumber b);
  static cNumber DivideScaled(cNumber a, cNumber b);
  static cNumber EqualScaled(cNumber a, cNumber b);
  static cNumber NotEqualScaled(cNumber a, cNumber b);
  static cNumber LessScaled(cNumber a, cNumber b);
  static cNumber LessOrEqualScaled(cNumber a, cNumber b);
  static cNumber GreaterScaled(cNumber a, cNumber b);
  static cNumber GreaterOrEqualScaled(cNumber a, cNumber b);

  // The text of a with exactly n decimals (surplus ones cut toward zero); "-" without a value.
  static wxString FormatFixed(cNumber a, int n);
  // The text of a with its own decimals, "-" without a value.
  wxString Format() const;
};

// Writes the number with its own decimals ("-" without a value).
std::ostream& WriteNumber(std::ostream& out, cNumber a);
