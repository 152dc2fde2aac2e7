// The decimal codecs against exact integer and decimal arithmetic in Debian's python3 (decimal_reference.py).
#include <charconv>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "tests/support/referencerows.h"

namespace decimal_reference_test {

// Compares the codecs with rows computed by a Python script, one mode per test: the last column is
// the expected text and the columns before it are the arguments. Expecting more than 1000 rows
// keeps a script that prints nothing from passing as a loop without checks.
std::vector<std::vector<std::string>> ReferenceRows(const std::string& mode) {
  auto rows = qvtest::ReferenceRows("tests/core/tools/decimal_reference.py", {mode});
  EXPECT_GT(rows.size(), 1000u) << mode;
  return rows;
}

// Text that does not start with a number leaves the value at 0, as from_chars writes nothing on
// failure.
int Int(const std::string& text) {
  long long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return int(value);
}

// Refused input appears as the word NO_VALUE, which the rows must use too.
std::string Shown(int32_t value) { return value == NO_VALUE ? "NO_VALUE" : std::to_string(value); }

TEST(DecimalReference, FormatFixedPointMatchesIntegerArithmetic) {
  for (const auto& row : ReferenceRows("format")) {
    ASSERT_EQ(row.size(), 4u);
    const int32_t value = Int(row[0]);
    const int decimals = Int(row[1]);
    const bool blank = row[2] == "1";
    EXPECT_EQ(FormatFixedPoint(value, decimals, blank).ToStdString(), row[3])
        << "FormatFixedPoint(" << row[0] << ", " << decimals << ", " << blank << ")";
    // The raw variant must give the same text, so both share one expected column.
    EXPECT_EQ(FormatFixedPointRaw(value, decimals, blank), row[3]) << "raw, " << row[0] << " " << decimals;
  }
}

TEST(DecimalReference, ParseFixedPointTruncatesAndRefusesWhatLeaves32Bits) {
  for (const auto& row : ReferenceRows("parse")) {
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(Shown(ParseFixedPoint(row[0], Int(row[1]))), row[2])
        << "ParseFixedPoint(\"" << row[0] << "\", " << row[1] << ")";
  }
}

TEST(DecimalReference, RoundDecimalTextRoundsHalfAwayFromZeroExactly) {
  for (const auto& row : ReferenceRows("round")) {
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(RoundDecimalText(row[0], Int(row[1])).ToStdString(), row[2])
        << "RoundDecimalText(\"" << row[0] << "\", " << row[1] << ")";
  }
}

}  // namespace decimal_reference_test
