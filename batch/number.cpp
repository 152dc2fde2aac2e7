/*
 * Does the decimal arithmetic, comparisons and text conversions behind cNumber. Sums and products
 * are computed in 64-bit integers and end in Normalise, which settles the normal form and the
 * range; quotients, remainders and powers go through doubles and SetFromDouble, which ends in
 * Normalise too. Missing operands are tested before any arithmetic, since noValue is an ordinary
 * integer to the helpers.
 */
#include "batch/number.h"

#include "batch/literals.h"
#include "core/tools/fixedpoint.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The range is symmetric, so no result can be INT32_MIN, which is noValue, and changing the sign
// of a value cannot overflow.
constexpr int64_t maxMagnitude = 2147483647;

// Drops trailing zero decimals, then applies the range rule (the decimals stay when the value does not fit).
cNumber Normalise(int64_t scaled, int32_t decimals) {
  // Zeros go before the range test, so 3000000000 with 3 decimals still fits, as 3000000 with
  // none.
  while (decimals > 0 && scaled % 10 == 0) {
    scaled /= 10;
    --decimals;
  }
  if (scaled > maxMagnitude || scaled < -maxMagnitude) return cNumber::None(decimals);
  return cNumber(static_cast<int32_t>(scaled), decimals);
}

// Needs a value, as noValue would be scaled like a number. With at most three steps 2147483647
// grows to about 2.1e12, far inside 64 bits.
int64_t Widen(cNumber n, int32_t toDecimals) {
  int64_t v = n.scaled;
  for (int32_t d = n.decimals; d < toDecimals; ++d) v *= 10;
  return v;
}

cNumber Rounded(double x) {
  cNumber n;
  n.SetFromDouble(x);
  return n;
}

}  // namespace

double cNumber::ToDouble() const {
  double x = scaled;
  for (int32_t d = 0; d < decimals; ++d) x /= 10;
  return x;
}

void cNumber::SetFromDouble(double x) {
  double r = std::round(x * 1000);
  // 2^63 is exact in a double; anything at or beyond it does not fit 64 bits.
  if (!std::isfinite(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0) {
    *this = None(0);
    return;
  }
  *this = Normalise(static_cast<int64_t>(r), 3);
}

void cNumber::SetFromText(const wxString& text) {
  if (text.empty() || text == L"-") {
    scaled = noValue;
    return;
  }
  std::string narrow;
  narrow.reserve(text.length());
  for (auto it = text.begin(); it != text.end(); ++it) {
    wxUniChar c = *it;
    if (c == '~') continue;
    if (c == '-') {
      auto next = it;
      ++next;
      if (next != text.end() && *next == ' ') it = next;
    }
    // No character outside ASCII can be part of a number, so it simply ends the reading.
    narrow += c.IsAscii() ? static_cast<char>(c.GetValue()) : '\x7f';
  }
  SetFromDouble(ReadCDouble(narrow));
}

cNumber cNumber::AddScaled(cNumber a, cNumber b) {
  if (!a.HasValue()) return a;
  if (!b.HasValue()) return b;
  int32_t d = std::max(a.decimals, b.decimals);
  return Normalise(Widen(a, d) + Widen(b, d), d);
}

cNumber cNumber::SubtractScaled(cNumber a, cNumber b) {
  if (b.HasValue()) b.scaled = -b.scaled;
  return AddScaled(a, b);
}

cNumber cNumber::MultiplyScaled(cNumber a, cNumber b) {
  if (!a.HasValue()) return a;
  if (!b.HasValue()) return b;
  int64_t p = int64_t(a.scaled) * b.scaled;
  int32_t n = a.decimals + b.decimals;
  // 1.234 * 5.678 is 7006652 at 6 decimals, cut to 70066 at 4, then rounded on the last digit to
  // 7007, so 7.007. Cutting first changes nothing, because rounding half away from zero depends on
  // the fourth decimal alone.
  for (; n > 4; --n) p /= 10;
  if (n == 4) {
    int64_t q = p / 10, rest = p % 10;
    if (rest >= 5) ++q;
    if (rest <= -5) --q;
    p = q;
    n = 3;
  }
  return Normalise(p, n);
}

cNumber cNumber::DivideScaled(cNumber a, cNumber b) {
  if (!a.HasValue()) return a;
  if (!b.HasValue()) return b;
  if (b.scaled == 0) return None(0);
  return Rounded(a.ToDouble() / b.ToDouble());
}

cNumber cNumber::Modulo(cNumber a, cNumber b) {
  if (!a.HasValue()) return a;
  if (!b.HasValue()) return b;
  if (b.scaled == 0) return None(0);
  double x = a.ToDouble(), y = b.ToDouble();
  // The remainder takes the sign of a: -7 and 3 give q = -2 and -7 + 6 = -1.
  double q = std::trunc(x / y);
  // A quotient beyond 32 bits (huge over tiny) takes the exact remainder instead.
  if (q > 2147483647.0 || q < -2147483648.0) return Rounded(std::fmod(x, y));
  return Rounded(x - static_cast<int32_t>(q) * y);
}

cNumber cNumber::Power(cNumber a, cNumber b) {
  if (!a.HasValue()) return a;
  if (!b.HasValue()) return b;
  return Rounded(std::pow(a.ToDouble(), b.ToDouble()));
}

cNumber cNumber::Or(cNumber a, cNumber b) { return Truth(a.IsTrue() || b.IsTrue()); }
cNumber cNumber::And(cNumber a, cNumber b) { return Truth(a.IsTrue() && b.IsTrue()); }
cNumber cNumber::Not(cNumber a) { return Truth(!a.IsTrue()); }

cNumber cNumber::Negate(cNumber a) {
  if (a.HasValue()) a.scaled = -a.scaled;
  return a;
}

cNumber cNumber::Truncate(cNumber a) {
  if (!a.HasValue()) return a;
  int32_t v = a.scaled;
  for (int32_t d = 0; d < a.decimals; ++d) v /= 10;
  return cNumber(v, 0);
}

cNumber cNumber::EqualScaled(cNumber a, cNumber b) {
  if (!a.HasValue()) return a;
  if (!b.HasValue()) return b;
  if (a.decimals < b.decimals) std::swap(a, b);
  // The longer number is shortened instead of the other being widened, so 32 bits suffice. A
  // nonzero digit at the end means the two differ, as with 1.55 and 1.5.
  for (int32_t d = a.decimals; d > b.decimals; --d) {
    if (a.scaled % 10 != 0) return Truth(false);
    a.scaled /= 10;
  }
  return Truth(a.scaled == b.scaled);
}

cNumber cNumber::NotEqualScaled(cNumber a, cNumber b) {
  cNumber eq = Equal(a, b);
  // Unlike Equal, this answers without a value too: a missing operand counts as different, even
  // when both are missing.
  return eq.HasValue() ? Not(eq) : Truth(true);
}

cNumber cNumber::LessScaled(cNumber a, cNumber b) {
  if (!a.HasValue()) return a;
  if (!b.HasValue()) return b;
  int32_t d = std::max(a.decimals, b.decimals);
  return Truth(Widen(a, d) < Widen(b, d));
}

// Or turns a missing value into false, so with one LessOrEqual is false and the two negated tests
// below are true; Less alone passes it on.
cNumber cNumber::LessOrEqualScaled(cNumber a, cNumber b) { return Or(Less(a, b), Equal(a, b)); }
cNumber cNumber::GreaterScaled(cNumber a, cNumber b) { return Truth(!LessOrEqual(a, b).IsTrue()); }
cNumber cNumber::GreaterOrEqualScaled(cNumber a, cNumber b) { return Truth(!Less(a, b).IsTrue()); }

wxString cNumber::FormatFixed(cNumber a, int n) {
  if (!a.HasValue()) return "-";
  if (n < 0) n = 0;
  int64_t v = a.scaled;
  int32_t d = a.decimals;
  for (; d > n; --d) v /= 10;
  // Widening stops as soon as v leaves 32 bits: 2000000000 with n = 2 does so at the first step
  // and is padded to 2000000000.00 below.
  for (; d < n && v >= -maxMagnitude && v <= maxMagnitude; ++d) v *= 10;
  if (v >= -maxMagnitude && v <= maxMagnitude) return FormatFixedPoint(static_cast<int32_t>(v), n, false);
  // Too wide for 32 bits: the number's own text padded with zeros says the same.
  wxString text = a.Format();
  if (a.decimals <= 0) text += '.';
  text.append(static_cast<size_t>(n - std::max(a.decimals, 0)), '0');
  return text;
}

std::optional<int32_t> cNumber::RoundToInt() const {
  if (!HasValue()) return std::nullopt;
  return static_cast<int32_t>(std::lround(ToDouble()));
}

wxString cNumber::Format() const { return FormatFixedPoint(scaled, decimals, false); }

std::ostream& WriteNumber(std::ostream& out, cNumber a) { return out << a.Format().utf8_string(); }
