// The edge cases of the fixed-point and decimal codecs, one row each: the call and what it must give.
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <gtest/gtest.h>
#include "core/tools/arithmetic.h"
#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"

namespace decimal_edgecases_test {

// Runs the codecs on hand-picked inputs and compares the results as text, so that one table can
// hold functions with different parameters and return types. Most wrappers call one function and
// turn its result into a string; a row's lambda calls a wrapper or the function itself, and the
// test at the end runs the rows in turn. Number spells the marker NO_VALUE as a word, so that a
// refused input stands out from a real number, and takes 64 bits so that a least common multiple
// above 32 bits shows whole.
std::string Number(int64_t n) { return n == NO_VALUE ? "NO_VALUE" : std::to_string(n); }

// Without a format argument, to_chars picks the shortest text that reads back as the same double,
// and plain notation when both forms are equally long: 1500000 and 1.5e+06 take seven characters
// each, so the row expects 1500000.
std::string Real(double x) {
  // The shortest form of a double needs at most 24 characters, so the buffer cannot run out and
  // the error code is not looked at.
  char buffer[64];
  // to_chars writes no terminating zero; the returned pointer marks the end of the text.
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
}

// The expected texts are plain ASCII, so the conversion to a narrow string does not depend on the
// locale.
std::string Text(const wxString& text) { return text.ToStdString(); }

// The result counts units of the last decimal: "12.3" with 2 decimals is 1230. Further decimals
// are cut, not rounded, and what follows the cut is not read, so "12.345x" gives 1234 while
// "12.34x", with the letter right where the decimals end, is refused.
std::string Fixed(const wxString& text, int decimals) { return Number(ParseFixedPoint(text, decimals)); }
// skipDots decides what a dot does: "12.7" ends at it and gives 12, or runs over it and gives 127.
// Empty text counts as 0 here, though a lone minus is NO_VALUE, and each minus flips the sign, so
// "--3" is 3.
std::string IntOrNone(const wxString& text, bool skipDots) { return Number(ParseIntOrNone(text, skipDots)); }
// This parser stops at what it cannot read and keeps the number so far, as in "12ab" giving 12.
// Values too large stop at 2147483647 or -2147483647; one step lower would be the bit pattern of
// NO_VALUE.
std::string Decimal(const wxString& text) { return Number(ParseDecimal(text)); }
// A second dot starts the decimal places over, so "1.2.3" is 1 + 0.2 + 0.3 = 1.5. With two
// exponents the text counts up to the last e: "2e1e9" is read as 2e1, hence 20.
std::string Double(const wxString& text) { return Real(ParseDouble(text)); }
// blank puts a space after the minus sign and leaves positive numbers alone: -5 with 3 decimals is
// "- 0.005" with it and "-0.005" without. NO_VALUE becomes a bare "-", whatever the number of
// decimals.
std::string Format(int32_t value, int decimals, bool blank) { return Text(FormatFixedPoint(value, decimals, blank)); }
// Rounding works on the decimal digits, half away from zero: "1.005" to 2 places is 1.01, although
// the nearest double lies just below 1.005 and would round down. Negative results carry the blank
// after the minus. "-214748364.8" with 1 decimal scales to -2147483648, the value of NO_VALUE, and
// so prints as "-", while its neighbour ending in .7 prints as a number.
std::string Round(const wxString& text, int decimals) { return Text(RoundDecimalText(text, decimals)); }
// The mantissa has eight decimals and the exponent neither a plus sign nor leading zeros. A
// mantissa that rounds up to ten must carry into the exponent: 9.9999999996 gives 1.00000000e1.
// Zero, infinity and NaN have no exponent to search for, so their rows also check that the call
// returns.
std::string Sci(double x) { return Text(FormatScientific(x)); }
// Bypasses Number, whose signed 64-bit parameter would turn the largest value,
// 18446744073709551615, into -1.
std::string U64(const wxString& text) { return std::to_string(ParseUInt64(text)); }
// The inputs fit 32 bits but their product need not: 50000 * 60000 is 3000000000, although the
// answer, after dividing by the common divisor 10000, is only 300000. Two large neighbours without
// a common divisor need the full 64-bit result.
std::string Lcm(int32_t a, int32_t b) { return Number(LeastCommonMultiple(a, b)); }
// The sign is not normalised: the row with INT32_MIN and -1 expects -1. That pair matters because
// dividing INT32_MIN by -1 overflows 32 bits, and in C++ the remainder of the two is undefined as
// well.
std::string Gcd(int32_t a, int32_t b) { return Number(GreatestCommonDivisor(a, b)); }
// The wide variant treats NO_VALUE as an ordinary number: -2147483648 with 1 decimal prints as
// -214748364.8 where Format gives "-".
std::string Wide(int32_t value, int decimals) {
  const std::wstring wide = FormatFixedPointWide(value, decimals, false);
  // Copies each wide character into a char, which loses nothing as long as the text is digits, a
  // point and a minus sign.
  return std::string(wide.begin(), wide.end());
}

// One table row. The members are filled by position, so their order must match the braces in the
// table.
struct EdgeCase {
  // Printed when the row fails, since the compared texts alone do not tell which call was made.
  const char* name;
  // Holds the call, not its result, so building the table runs no codec. The lambdas capture
  // nothing; each carries its arguments as literals.
  std::function<std::string()> actual;
  // Compared with a std::string, so the characters count and not the pointer.
  const char* expected;
};

// Rows are independent of each other and their order carries no meaning beyond grouping by
// function. Where a limit matters, rows stand on both sides of it: 2147483647 is accepted as a
// fixed-point number and 2147483648 is refused. A new row needs the exact text, trailing zeros and
// blanks included.
const EdgeCase kEdgeCases[] = {
    // clang-format off
    {"fixed 12.3 with 2 decimals",          [] { return Fixed("12.3", 2); },                 "1230"},
    {"fixed comma separator",               [] { return Fixed("12,34", 2); },                "1234"},
    {"fixed extra decimals cut off",        [] { return Fixed("12.345", 2); },               "1234"},
    {"fixed text after the cut unchecked",  [] { return Fixed("12.345x", 2); },              "1234"},
    {"fixed letter within the decimals",    [] { return Fixed("12.34x", 2); },               "NO_VALUE"},
    {"fixed 12.5 with 0 decimals",          [] { return Fixed("12.5", 0); },                 "12"},
    {"fixed blank after minus",             [] { return Fixed("- 5", 0); },                  "-5"},
    {"fixed blank between digits",          [] { return Fixed("1 000", 0); },                "1000"},
    {"fixed -.5 with 1 decimal",            [] { return Fixed("-.5", 1); },                  "-5"},
    {"fixed trailing minus",                [] { return Fixed("5-", 0); },                   "NO_VALUE"},
    {"fixed double minus",                  [] { return Fixed("--5", 0); },                  "NO_VALUE"},
    {"fixed plus sign",                     [] { return Fixed("+5", 0); },                   "NO_VALUE"},
    {"fixed second separator",              [] { return Fixed("1.2.3", 1); },                "NO_VALUE"},
    {"fixed lone separator",                [] { return Fixed(".", 1); },                    "NO_VALUE"},
    {"fixed empty text",                    [] { return Fixed("", 2); },                     "NO_VALUE"},
    {"fixed lone minus",                    [] { return Fixed("-", 2); },                    "NO_VALUE"},
    {"fixed largest",                       [] { return Fixed("2147483647", 0); },           "2147483647"},
    {"fixed most negative real value",      [] { return Fixed("- 2147483647", 0); },         "-2147483647"},
    {"fixed eleven nines do not wrap",      [] { return Fixed("99999999999", 0); },          "NO_VALUE"},
    {"fixed one above the largest",         [] { return Fixed("2147483648", 0); },           "NO_VALUE"},
    {"fixed scaling leaves 32 bits",        [] { return Fixed("2147483647", 1); },           "NO_VALUE"},
    {"fixed largest with decimals",         [] { return Fixed("214748.3647", 4); },          "2147483647"},
    {"fixed leading zeros",                 [] { return Fixed("000000000000012", 0); },      "12"},
    {"int 12.7 ends at the dot",            [] { return IntOrNone("12.7", false); },         "12"},
    {"int 12.7 skipping dots",              [] { return IntOrNone("12.7", true); },          "127"},
    {"int --3 toggles twice",               [] { return IntOrNone("--3", false); },          "3"},
    {"int 1a",                              [] { return IntOrNone("1a", false); },           "NO_VALUE"},
    {"int empty text",                      [] { return IntOrNone("", false); },             "0"},
    {"int lone minus",                      [] { return IntOrNone("-", false); },            "NO_VALUE"},
    {"int eleven nines do not wrap",        [] { return IntOrNone("99999999999", false); },  "NO_VALUE"},
    {"int rest after the dot unread",       [] { return IntOrNone("12.99999999999x", false); }, "12"},
    {"int skipped dots leave 32 bits",      [] { return IntOrNone("2147483.648", true); },   "NO_VALUE"},
    {"decimal -5",                          [] { return Decimal("-5"); },                    "-5"},
    {"decimal minus after zeros",           [] { return Decimal("0-5"); },                   "-5"},
    {"decimal minus after a digit ends",    [] { return Decimal("5-3"); },                   "5"},
    {"decimal stops at letters",            [] { return Decimal("12ab"); },                  "12"},
    {"decimal empty text",                  [] { return Decimal(""); },                      "0"},
    {"decimal stops at the largest",        [] { return Decimal("99999999999"); },           "2147483647"},
    {"decimal stops at minus the largest",  [] { return Decimal("-99999999999"); },          "-2147483647"},
    {"double 1.25",                         [] { return Double("1.25"); },                   "1.25"},
    {"double with exponent",                [] { return Double("-2.5e-3"); },                "-0.0025"},
    {"double second dot restarts places",   [] { return Double("1.2.3"); },                  "1.5"},
    {"double blanks skipped",               [] { return Double(" 7 "); },                    "7"},
    {"double exponent up to the last e",    [] { return Double("2e1e9"); },                  "20"},
    {"double empty text",                   [] { return Double(""); },                       "0"},
    {"double exponent with plus",           [] { return Double("1.5e+06"); },                "1500000"},
    {"double capital E with plus",          [] { return Double("1E+3"); },                   "1000"},
    {"double negative with plus exponent",  [] { return Double("-3.25e+07"); },              "-32500000"},
    {"double plus exponent up to the last", [] { return Double("2e+1e9"); },                 "20"},
    {"uint64 every digit",                  [] { return std::to_string(ParseUInt64("1a2-3")); }, "123"},
    {"uint64 largest",                      [] { return U64("18446744073709551615"); },
                                                                                      "18446744073709551615"},
    {"count decimals",                      [] { return std::to_string(CountDecimals("1.250")); }, "3"},
    {"count decimals without point",        [] { return std::to_string(CountDecimals("12")); }, "0"},
    {"format no value",                     [] { return Format(NO_VALUE, 0, false); },       "-"},
    {"format no value with decimals",       [] { return Format(NO_VALUE, 3, true); },        "-"},
    {"format zero with 2 decimals",         [] { return Format(0, 2, true); },               "0.00"},
    {"format -1 with blank",                [] { return Format(-1, 1, true); },              "- 0.1"},
    {"format 123 without blank",            [] { return Format(123, 1, false); },            "12.3"},
    {"format 1250 with 2",                  [] { return Format(1250, 2, true); },            "12.50"},
    {"format 5 with 3",                     [] { return Format(5, 3, true); },               "0.005"},
    {"format -5 plain",                     [] { return Format(-5, 3, false); },             "-0.005"},
    {"format -5 with blank",                [] { return Format(-5, 3, true); },              "- 0.005"},
    {"format 7 with 0",                     [] { return Format(7, 0, true); },               "7"},
    {"format raw no value",                 [] { return FormatFixedPointRaw(NO_VALUE, 2, true); }, "-"},
    {"format raw -5 with blank",            [] { return FormatFixedPointRaw(-5, 3, true); }, "- 0.005"},
    {"format wide has no no-value case",    [] { return Wide(NO_VALUE, 1); },                "-214748364.8"},
    {"zero padded",                         [] { return Text(FormatIntZeroPadded(7, 3)); },  "007"},
    {"zero padded before the minus",        [] { return Text(FormatIntZeroPadded(-7, 4)); }, "00-7"},
    {"zero padded longer than width",       [] { return Text(FormatIntZeroPadded(1234, 2)); }, "1234"},
    {"round 1.25 to 1",                     [] { return Round("1.25", 1); },                 "1.3"},
    {"round -1.25 to 1",                    [] { return Round("-1.25", 1); },                "- 1.3"},
    {"round 2.5 to 0",                      [] { return Round("2.5", 0); },                  "3"},
    {"round decimals 100 unchanged",        [] { return Round("no number", 100); },          "no number"},
    {"round 1.005 exactly",                 [] { return Round("1.005", 2); },                "1.01"},
    {"round 2.675 exactly",                 [] { return Round("2.675", 2); },                "2.68"},
    {"round to zero has no minus",          [] { return Round("-0.04", 1); },                "0.0"},
    {"round carries into a new digit",      [] { return Round("9.995", 2); },                "10.00"},
    {"round with exponent",                 [] { return Round("1.5e2", 0); },                "150"},
    {"round beyond 32 bits",                [] { return Round("12345678901.5", 0); },        "12345678902"},
    {"round a second dot adds in place",    [] { return Round("1.2.9", 1); },                "2.1"},
    {"round no number",                     [] { return Round("abc", 2); },                  "0.00"},
    {"round with plus exponent",            [] { return Round("1.5e+2", 0); },               "150"},
    {"round onto no value",                 [] { return Round("-214748364.8", 1); },         "-"},
    {"round beside no value",               [] { return Round("-214748364.7", 1); },         "- 214748364.7"},
    {"round no value's digits positive",    [] { return Round("214748364.8", 1); },          "214748364.8"},
    {"scientific 1234.5",                   [] { return Sci(1234.5); },                      "1.23450000e3"},
    {"scientific 0.00123",                  [] { return Sci(0.00123); },                     "1.23000000e-3"},
    {"scientific negative",                 [] { return Sci(-1234.5); },                     "-1.23450000e3"},
    {"scientific 1",                        [] { return Sci(1); },                           "1.00000000e0"},
    {"scientific mantissa rounds to ten",   [] { return Sci(9.9999999996); },                "1.00000000e1"},
    {"scientific divides, no false half",   [] { return Sci(7833.430775); },                 "7.83343077e3"},
    {"scientific 4370191.055",              [] { return Sci(4370191.055); },                 "4.37019105e6"},
    {"scientific 9.999999995 stays below",  [] { return Sci(9.999999995); },                 "9.99999999e0"},
    {"scientific 1.000000005 half up",      [] { return Sci(1.000000005); },                 "1.00000001e0"},
    {"scientific -614310.6305 half up",     [] { return Sci(-614310.6305); },                "-6.14310631e5"},
    {"scientific exact half away",          [] { return Sci(235852562.5); },                 "2.35852563e8"},
    {"scientific 1e-299 by division",       [] { return Sci(1.5e-299); },                    "1.50000000e-299"},
    {"scientific 1e-300 by product",        [] { return Sci(1.5e-300); },                    "1.50000000e-300"},
    {"scientific largest double",           [] { return Sci(1.7976931348623157e308); },      "1.79769313e308"},
    {"scientific smallest double",          [] { return Sci(5e-324); },
                                                                                           "4.94065646e-324"},
    {"scientific zero ends",                [] { return Sci(0); },                           "0.00000000e0"},
    {"scientific infinity ends",            [] { return Sci(HUGE_VAL); },                    "inf"},
    {"scientific NaN ends",                 [] { return Sci(std::nan("")); },                "nan"},
    {"uint64 to text 0",                    [] { return Text(UInt64ToText(0)); },            "0"},
    {"uint64 to text largest",              [] { return Text(UInt64ToText(UINT64_MAX)); },
                                                                                      "18446744073709551615"},
    {"lcm 4 6",                             [] { return Lcm(4, 6); },                        "12"},
    {"lcm with 0",                          [] { return Lcm(5, 0); },                        "0"},
    {"lcm beyond a 32-bit product",         [] { return Lcm(50000, 60000); },                "300000"},
    {"lcm beyond 32 bits",                  [] { return Lcm(2147483647, 2147483646); },
                                                                                       "4611686011984936962"},
    {"gcd with 0",                          [] { return Gcd(12, 0); },                       "12"},
    {"gcd most negative and -1",            [] { return Gcd(INT32_MIN, -1); },               "-1"},
    // clang-format on
};

TEST(DecimalEdgeCases, EveryRowGivesItsText) {
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run lists every row
  // that differs.
  for (const EdgeCase& row : kEdgeCases) EXPECT_EQ(row.actual(), row.expected) << row.name;
}

}  // namespace decimal_edgecases_test
