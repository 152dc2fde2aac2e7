// cNumber against a python3 reference table, the no-value rules and the edge cases, in C and German locales.
#include "batch/number.h"

#include "tests/support/referencerows.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace number_test {

using Fields = std::vector<std::string>;

// A field that does not start with a number makes std::stol throw, so a malformed row ends the
// test instead of being read as 0.
int32_t Int(const std::string& s) { return static_cast<int32_t>(std::stol(s)); }

// The reference reader looks beside the core tools' tests; the script lives beside this test.
const std::vector<Fields>& ReferenceRows() {
  // A static local is filled on the first call and kept, so both locale runs in one process
  // compare against the same rows and the script's output is read once.
  static const std::vector<Fields> rows = qvtest::ReferenceRows("tests/batch/number_cases.py");
  return rows;
}

// Maps the first field of a row to the cNumber function it exercises. The null result is part of
// the contract: the table walk takes it to mean that the row is of another kind and tries those
// names next. An operation added to the script but not here therefore ends up as an "unknown row"
// failure.
cNumber (*BinaryOperation(const std::string& name))(cNumber, cNumber) {
  if (name == "add") return cNumber::Add;
  if (name == "subtract") return cNumber::Subtract;
  if (name == "multiply") return cNumber::Multiply;
  if (name == "divide") return cNumber::Divide;
  if (name == "modulo") return cNumber::Modulo;
  if (name == "power") return cNumber::Power;
  if (name == "equal") return cNumber::Equal;
  if (name == "less") return cNumber::Less;
  return nullptr;
}

// Shows the stored pair, not the value: 1.5 held as 15 with one decimal gives "15/1", and held as
// 150 with two gives "150/2". Comparing these strings therefore also checks the decimal count, and
// does not lean on the printing code under test.
std::string Show(cNumber n) { return std::to_string(n.scaled) + "/" + std::to_string(n.decimals); }

// Walks the whole reference table; the locale must change nothing.
class NumberReference : public testing::TestWithParam<const char*> {
 protected:
  // Both settings are needed: setlocale governs the C functions, std::locale::global the C++
  // streams created afterwards. German writes a decimal comma, so any conversion that follows the
  // locale would show up as a difference from the table. When the locale is missing, the fatal
  // assertion keeps the test body from running.
  void SetUp() override {
    // The query returns a pointer to storage that a later setlocale call may overwrite, so the
    // name has to be copied before the next line.
    saved = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, GetParam()), nullptr) << GetParam() << " is not installed (locales-all)";
    std::locale::global(std::locale(GetParam()));
  }
  // googletest calls this even after a fatal failure in SetUp, which is why the name is saved
  // before the assertion there.
  void TearDown() override {
    setlocale(LC_ALL, saved.c_str());
    std::locale::global(std::locale::classic());
  }
  std::string saved;
};

TEST_P(NumberReference, MatchesPythonTable) {
  const auto& rows = ReferenceRows();
  // Without a lower bound an empty or cut-off table would pass, since the loop would have nothing
  // to compare.
  ASSERT_GT(rows.size(), 1000u);
  int checked = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Fields& f = rows[i];
    // Rows are counted from 1 in the messages. The first two fields are read unchecked, so a row
    // needs at least these two.
    std::string where = "row " + std::to_string(i + 1) + ": " + f[0] + " " + f[1];
    if (f.size() > 2) where += " " + f[2];
    // A binary row has seven fields: the name, then scaled value and decimals of the left operand,
    // the right operand and the result. 1.5 * 2.25 would read multiply, 15, 1, 225, 2, 3375, 3.
    // The result is compared as text, so the script must write plain integers as std::to_string
    // does.
    if (auto op = BinaryOperation(f[0])) {
      ASSERT_EQ(f.size(), 7u) << where;
      cNumber r = op(cNumber(Int(f[1]), Int(f[2])), cNumber(Int(f[3]), Int(f[4])));
      EXPECT_EQ(Show(r), f[5] + "/" + f[6]) << where << " " << f[3] << " " << f[4];
    } else if (f[0] == "fromtext") {
      // Starts from a value with two decimals: the 77 would betray a call that leaves the number
      // untouched, and the 2 is what a row marked "any" expects to survive.
      cNumber n(77, 2);
      n.SetFromText(wxString::FromUTF8(f[1]));
      EXPECT_EQ(n.scaled, Int(f[2])) << where;
      if (f[3] == "any") {
        EXPECT_EQ(n.decimals, 2) << where << ": no value keeps the decimals";
      } else {
        EXPECT_EQ(n.decimals, Int(f[3])) << where;
      }
    } else if (f[0] == "fromdouble") {
      double x = 0;
      // std::from_chars takes the point as decimal sign in every locale. A parser that follows the
      // locale would stop at the point in the German run and hand a wrong input to the code under
      // test.
      auto [ptr, ec] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), x);
      ASSERT_EQ(ec, std::errc()) << where;
      cNumber n;
      n.SetFromDouble(x);
      EXPECT_EQ(Show(n), f[2] + "/" + f[3]) << where;
    } else if (f[0] == "formatfixed") {
      // The fields are scaled value, decimals, the number of places to print and the expected
      // text.
      EXPECT_EQ(cNumber::FormatFixed(cNumber(Int(f[1]), Int(f[2])), Int(f[3])).utf8_string(), f[4])
          << where << " " << f[3];
    } else {
      // This failure is not fatal, so the remaining rows are still checked.
      ADD_FAILURE() << where << ": unknown row";
    }
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(rows.size()));
}

// Test names may hold only letters, digits and underscores, so "de_DE.UTF-8" cannot be used as it
// is. The lambda calls every index after 0 "German"; a third locale would need a name of its own,
// because googletest rejects duplicates.
INSTANTIATE_TEST_SUITE_P(Locales, NumberReference, testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) { return std::string(info.index == 0 ? "C" : "German"); });

// Two decimals rather than zero, so that a result shows whether it took its decimals from this
// operand or from a whole number beside it.
constexpr cNumber none = cNumber::None(2);
constexpr cNumber three(3, 0);
constexpr cNumber one(1, 0);

struct BinaryCase {
  const char* name;
  cNumber (*op)(cNumber, cNumber);
  cNumber a, b;
  cNumber expected;  // compared scaled and decimals; no value compares only the marker unless said
  bool exactDecimals;
};

// The no-value table, the quoted examples and the edge cases, the asymmetric no-value results included.
TEST(NumberRules, NoValueAndEdgeCases) {
  // Pairs are scaled value and decimals, so {3375, 3} is 3.375. Results keep at most three
  // decimals, with halves rounded away from zero: 1.25 * 1.25 = 1.5625 becomes 1563/3, its
  // negative -1563/3. Trailing zeros are dropped, as in 2.5 * 4 = 10/0. The remainder takes the
  // sign of the left operand. With a missing operand, the listed Equal and Less cases stay without
  // a value, while the other comparisons answer 1 or 0.
  const BinaryCase cases[] = {
      {"none + 1", cNumber::Add, none, one, none, true},
      {"1 + none passes b on", cNumber::Add, one, cNumber::None(3), cNumber::None(3), true},
      {"none - 1", cNumber::Subtract, none, one, none, true},
      {"none * 0", cNumber::Multiply, none, cNumber(0, 0), none, true},
      {"none / 1", cNumber::Divide, none, one, none, true},
      {"1 % none", cNumber::Modulo, one, none, none, true},
      {"none ^ 1", cNumber::Power, none, one, none, true},
      {"none = 3", cNumber::Equal, none, three, none, true},
      {"3 = none", cNumber::Equal, three, none, none, true},
      {"none < 3", cNumber::Less, none, three, none, true},
      {"none or 1", cNumber::Or, none, one, one, true},
      {"1 or none", cNumber::Or, one, none, one, true},
      {"none or 0", cNumber::Or, none, cNumber(0, 0), cNumber(0, 0), true},
      {"none and 1", cNumber::And, none, one, cNumber(0, 0), true},
      {"1 and none", cNumber::And, one, none, cNumber(0, 0), true},
      {"none != 3", cNumber::NotEqual, none, three, one, true},
      {"3 != none", cNumber::NotEqual, three, none, one, true},
      {"none <= 3", cNumber::LessOrEqual, none, three, cNumber(0, 0), true},
      {"3 <= none", cNumber::LessOrEqual, three, none, cNumber(0, 0), true},
      {"none > 3", cNumber::Greater, none, three, one, true},
      {"3 > none", cNumber::Greater, three, none, one, true},
      {"none >= 3", cNumber::GreaterOrEqual, none, three, one, true},
      {"3 >= none", cNumber::GreaterOrEqual, three, none, one, true},
      {"1.5 * 2.25", cNumber::Multiply, {15, 1}, {225, 2}, {3375, 3}, true},
      {"1.25 * 1.25", cNumber::Multiply, {125, 2}, {125, 2}, {1563, 3}, true},
      {"-1.25 * 1.25", cNumber::Multiply, {-125, 2}, {125, 2}, {-1563, 3}, true},
      {"-0.05 * 0.01", cNumber::Multiply, {-5, 2}, {1, 2}, {-1, 3}, true},
      {"0.5 * 0.002", cNumber::Multiply, {5, 1}, {2, 3}, {1, 3}, true},
      {"0.333 * 0.333", cNumber::Multiply, {333, 3}, {333, 3}, {111, 3}, true},
      {"2.5 * 4", cNumber::Multiply, {25, 1}, {4, 0}, {10, 0}, true},
      {"2.5 + 0.5", cNumber::Add, {25, 1}, {5, 1}, {3, 0}, true},
      {"1.25 + 0.1", cNumber::Add, {125, 2}, {1, 1}, {135, 2}, true},
      {"0.1 + 0.2", cNumber::Add, {1, 1}, {2, 1}, {3, 1}, true},
      {"2147483.647 + 0.001", cNumber::Add, {2147483647, 3}, {1, 3}, cNumber::None(), false},
      {"2147483.647 + 0", cNumber::Add, {2147483647, 3}, {0, 0}, {2147483647, 3}, true},
      {"1 / 0", cNumber::Divide, one, {0, 0}, cNumber::None(0), true},
      {"1 % 0", cNumber::Modulo, one, {0, 2}, cNumber::None(0), true},
      {"0 / 5", cNumber::Divide, {0, 0}, {5, 0}, {0, 0}, true},
      {"2 / 3", cNumber::Divide, {2, 0}, {3, 0}, {667, 3}, true},
      {"1.5 / 2.25", cNumber::Divide, {15, 1}, {225, 2}, {667, 3}, true},
      {"10 / 4", cNumber::Divide, {10, 0}, {4, 0}, {25, 1}, true},
      {"7.5 % 2", cNumber::Modulo, {75, 1}, {2, 0}, {15, 1}, true},
      {"-7 % 3", cNumber::Modulo, {-7, 0}, {3, 0}, {-1, 0}, true},
      {"7 % -3", cNumber::Modulo, {7, 0}, {-3, 0}, {1, 0}, true},
      {"10 % 2.5", cNumber::Modulo, {10, 0}, {25, 1}, {0, 0}, true},
      {"2 ^ 10", cNumber::Power, {2, 0}, {10, 0}, {1024, 0}, true},
      {"2 ^ 0.5", cNumber::Power, {2, 0}, {5, 1}, {1414, 3}, true},
      {"2 ^ -1", cNumber::Power, {2, 0}, {-1, 0}, {5, 1}, true},
      {"-8 ^ 0.5 is not a number", cNumber::Power, {-8, 0}, {5, 1}, cNumber::None(), false},
      {"1.50 (150/2) = 1.5", cNumber::Equal, {150, 2}, {15, 1}, one, true},
      {"1.5 = 1", cNumber::Equal, {15, 1}, one, {0, 0}, true},
      {"1.5 < 1.50", cNumber::Less, {15, 1}, {150, 2}, {0, 0}, true},
      {"1.50 < 1.5", cNumber::Less, {150, 2}, {15, 1}, {0, 0}, true},
      {"1.5 <= 1.50", cNumber::LessOrEqual, {15, 1}, {150, 2}, one, true},
      {"-1 < 0.5", cNumber::Less, {-1, 0}, {5, 1}, one, true},
      {"2 > 1.999", cNumber::Greater, {2, 0}, {1999, 3}, one, true},
      {"2 >= 2.000", cNumber::GreaterOrEqual, {2, 0}, {2000, 3}, one, true},
      {"2 != 2.0", cNumber::NotEqual, {2, 0}, {20, 1}, {0, 0}, true},
  };
  for (const auto& c : cases) {
    cNumber r = c.op(c.a, c.b);
    EXPECT_EQ(r.scaled, c.expected.scaled) << c.name;
    // False for the sum that overflows and for the root of -8, where only the missing value
    // matters and not its decimal count.
    if (c.exactDecimals) {
      EXPECT_EQ(r.decimals, c.expected.decimals) << c.name;
    }
  }
}

// Two whole numbers take an integer form of each operation: it must give what the general rules give, to
// the decimal count, at the edges of the range, where a product or sum overflows into no value, where a
// quotient is whole or not, and beside numbers that are whole only once their zero decimals are dropped.
TEST(NumberRules, WholeNumberFormsAgreeWithTheGeneralRules) {
  // 46340 squared is 2147395600 and still fits 32 bits, 46341 squared does not; 65536 squared is
  // 2^32, which would wrap to 0; 1073741824 added to itself passes the maximum by one. 30/1 is the
  // whole number 3 in scaled form, and the two missing values differ in decimals so that a mix-up
  // between them is seen.
  const std::vector<cNumber> operands = {
      {0, 0},           {1, 0},          {-1, 0},         {2, 0},          {-2, 0},     {3, 0},
      {7, 0},           {-7, 0},         {10, 0},         {46340, 0},      {46341, 0},  {-46341, 0},
      {65536, 0},       {1000000, 0},    {2147483647, 0}, {-2147483647, 0}, {2147483646, 0}, {1073741824, 0},
      {30, 1},          {15, 1},         {-5, 2},         {1, 3},          cNumber::None(0), cNumber::None(2)};
  struct Pair {
    const char* name;
    cNumber (*whole)(cNumber, cNumber);
    cNumber (*general)(cNumber, cNumber);
  };
  // Each entry pairs the ordinary function with its Scaled twin, which serves as the reference. An
  // operation that gains an integer form belongs here too.
  const Pair pairs[] = {{"add", cNumber::Add, cNumber::AddScaled},
                        {"subtract", cNumber::Subtract, cNumber::SubtractScaled},
                        {"multiply", cNumber::Multiply, cNumber::MultiplyScaled},
                        {"divide", cNumber::Divide, cNumber::DivideScaled},
                        {"equal", cNumber::Equal, cNumber::EqualScaled},
                        {"not equal", cNumber::NotEqual, cNumber::NotEqualScaled},
                        {"less", cNumber::Less, cNumber::LessScaled},
                        {"less or equal", cNumber::LessOrEqual, cNumber::LessOrEqualScaled},
                        {"greater", cNumber::Greater, cNumber::GreaterScaled},
                        {"greater or equal", cNumber::GreaterOrEqual, cNumber::GreaterOrEqualScaled}};
  // Every operand meets every other in both orders and also itself, which covers division by zero
  // and a missing value on either side.
  for (const Pair& pair : pairs)
    for (cNumber a : operands)
      for (cNumber b : operands)
        EXPECT_EQ(Show(pair.whole(a, b)), Show(pair.general(a, b))) << Show(a) << " " << pair.name << " " << Show(b);
  // The edges named: an overflow is no value with no decimals; 7 / 2 stays the general way's 3.5.
  EXPECT_EQ(Show(cNumber::Add({2147483647, 0}, {1, 0})), Show(cNumber::None(0)));
  EXPECT_EQ(Show(cNumber::Multiply({46341, 0}, {46341, 0})), Show(cNumber::None(0)));
  // -2147483648 would still fit int32_t, yet it must come out as no value.
  EXPECT_EQ(Show(cNumber::Subtract({-2147483647, 0}, {1, 0})), Show(cNumber::None(0)));
  EXPECT_EQ(Show(cNumber::Divide({7, 0}, {2, 0})), "35/1");
  // Negating the lowest operand stays in range, so this quotient is a real number and not an
  // overflow.
  EXPECT_EQ(Show(cNumber::Divide({-2147483647, 0}, {-1, 0})), "2147483647/0");
  EXPECT_EQ(Show(cNumber::Add({1, 1}, {2, 1})), "3/1");
}

// A missing value counts as false, so its negation is 1. Truth looks at the exact number: 0.001 is
// true although it truncates to 0. Truncate cuts toward zero, giving -2 for -2.75 and not -3.
TEST(NumberRules, UnaryOperations) {
  struct Case {
    const char* name;
    cNumber (*op)(cNumber);
    cNumber a, expected;
  } cases[] = {
      {"not none", cNumber::Not, none, one},
      {"not 0", cNumber::Not, {0, 2}, one},
      {"not 0.001", cNumber::Not, {1, 3}, {0, 0}},
      {"-none keeps its decimals", cNumber::Negate, none, none},
      {"-1.25", cNumber::Negate, {125, 2}, {-125, 2}},
      {"trunc -2.75", cNumber::Truncate, {-275, 2}, {-2, 0}},
      {"trunc 2.999", cNumber::Truncate, {2999, 3}, {2, 0}},
      {"trunc none", cNumber::Truncate, none, none},
  };
  for (const auto& c : cases) {
    cNumber r = c.op(c.a);
    EXPECT_EQ(Show(r), Show(c.expected)) << c.name;
  }
}

TEST(NumberRules, TextAndPrinting) {
  // Of these texts only the lone minus and the empty one give no value; "q", which has no digits
  // either, gives 0. A minus may stand apart from its digits, and digits beyond the third decimal
  // are rounded, so 12.3456 becomes 12346/3.
  struct TextCase {
    const char* text;
    cNumber expected;
  } texts[] = {
      // clang-format off
      {"-",       cNumber::None(2)},
      {"",        cNumber::None(2)},
      {"- 1.5",   {-15, 1}},
      {"~12",     {12, 0}},
      {"q",       {0, 0}},
      {"1.0005",  {1001, 3}},
      {"-1.0005", {-1001, 3}},
      {"12.3456", {12346, 3}},
      {"1e3",     {1000, 0}},
      {"- 2.5",   {-25, 1}},
      // clang-format on
  };
  for (const auto& c : texts) {
    // The two decimals are what the rows without a value expect back; the 9 must be gone in every
    // row.
    cNumber n(9, 2);
    n.SetFromText(c.text);
    EXPECT_EQ(Show(n), Show(c.expected)) << '"' << c.text << '"';
  }

  // Printing cuts where the arithmetic rounds: 1.567 with one place is "1.5". A negative number
  // cut down to zero loses its sign. The last row would need 214748364700 as a scaled value, which
  // does not fit 32 bits, so padding must not be done by scaling up in int32_t.
  struct FormatCase {
    cNumber a;
    int n;
    const char* text;
  } formats[] = {
      // clang-format off
      {{15, 1},         3, "1.500"},
      {{1567, 3},       1, "1.5"},
      {{-25, 2},        2, "-0.25"},
      {{7, 0},          0, "7"},
      {none,            0, "-"},
      {none,            3, "-"},
      {{-1, 3},         0, "0"},
      {{2147483647, 1}, 3, "214748364.700"},
      // clang-format on
  };
  for (const auto& c : formats) EXPECT_EQ(cNumber::FormatFixed(c.a, c.n), c.text) << Show(c.a) << " with " << c.n;

  // WriteNumber uses the number's own decimals. For -0.005 the whole part is 0 and carries no
  // sign, so the minus cannot come from printing that part alone.
  struct WriteCase {
    cNumber a;
    const char* text;
  } writes[] = {
      // clang-format off
      {{15, 1}, "1.5"},
      {{5, 3},  "0.005"},
      {{-5, 3}, "-0.005"},
      {{0, 0},  "0"},
      {none,    "-"},
      // clang-format on
  };
  for (const auto& c : writes) {
    std::ostringstream out;
    WriteNumber(out, c.a);
    EXPECT_EQ(out.str(), c.text) << Show(c.a);
  }
}

// Doubles are rounded to three decimals and then stripped of trailing zeros: 2.0 / 3 gives 667/3,
// 2.5 gives 25/1. 2147483647 fits only without decimals, and half a unit more is out of range and
// yields no value.
TEST(NumberRules, RoundingFromDouble) {
  struct Case {
    double x;
    cNumber expected;
  } cases[] = {
      // clang-format off
      {1.0 / 3,      {333, 3}},
      {2.0 / 3,      {667, 3}},
      {2.5,          {25, 1}},
      {-2.5,         {-25, 1}},
      // clang-format on
      {2147483647.0, {2147483647, 0}},
      {2147483647.5, cNumber::None()},
  };
  for (const auto& c : cases) {
    cNumber n;
    n.SetFromDouble(c.x);
    EXPECT_EQ(n.scaled, c.expected.scaled) << c.x;
    if (c.expected.HasValue()) {
      EXPECT_EQ(n.decimals, c.expected.decimals) << c.x;
    }
  }
}

}  // namespace number_test
