// The one numeric type of the batch language: a decimal with at most three decimals, held as a scaled 32-bit
// integer, that carries NO_VALUE through every operation instead of failing.
#pragma once
#include "core/tools/novalue.h"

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

  static cNumber Add(cNumber a, cNumber b);
  static cNumber Subtract(cNumber a, cNumber b);
  static cNumber Multiply(cNumber a, cNumber b);
  static cNumber Divide(cNumber a, cNumber b);
  static cNumber Modulo(cNumber a, cNumber b);
  static cNumber Power(cNumber a, cNumber b);
  static cNumber Or(cNumber a, cNumber b);
  static cNumber And(cNumber a, cNumber b);
  static cNumber Not(cNumber a);
  static cNumber Negate(cNumber a);
  static cNumber Truncate(cNumber a);
  static cNumber Equal(cNumber a, cNumber b);
  static cNumber NotEqual(cNumber a, cNumber b);
  static cNumber Less(cNumber a, cNumber b);
  static cNumber LessOrEqual(cNumber a, cNumber b);
  static cNumber Greater(cNumber a, cNumber b);
  static cNumber GreaterOrEqual(cNumber a, cNumber b);

  // The text of a with exactly n decimals (surplus ones cut toward zero); "-" without a value.
  static wxString FormatFixed(cNumber a, int n);
  // The text of a with its own decimals, "-" without a value.
  wxString Format() const;
};

// Writes the number with its own decimals ("-" without a value).
std::ostream& WriteNumber(std::ostream& out, cNumber a);
