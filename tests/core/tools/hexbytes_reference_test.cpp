// The hex and byte readers against int(x, 16), int.from_bytes and struct in Debian's python3
// (hexbytes_reference.py).
#include <charconv>
#include <cmath>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "core/tools/bytecodec.h"
#include "core/tools/hexparse.h"
#include "tests/support/referencerows.h"

namespace hexbytes_reference_test {

// Compares the parsers with rows produced by a Python script, one mode of the script for each
// test. A row holds the hex input first and the expected results after it as decimal text, which
// the tests turn back into numbers before comparing. Column counts are asserted before a row is
// indexed.
std::vector<std::vector<std::string>> ReferenceRows(const std::string& mode) {
  auto rows = qvtest::ReferenceRows("tests/core/tools/hexbytes_reference.py", {mode});
  // Without a lower bound, a script that printed nothing would let the loops pass without a single
  // comparison.
  EXPECT_GT(rows.size(), 1000u) << mode;
  return rows;
}

// Parses in 64 bits and then narrows, so an unsigned 4294967295 compares as -1, the same 32 bits.
int32_t Int(const std::string& text) {
  long long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return int32_t(value);
}

TEST(HexBytesReference, ParseHexAtEveryWidthMatchesInt) {
  for (const auto& row : ReferenceRows("hex")) {
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(ParseHexUnsigned(row[0]), Int(row[1])) << "unsigned \"" << row[0] << "\"";
    EXPECT_EQ(ParseHexSigned(row[0]), Int(row[2])) << "signed \"" << row[0] << "\"";
  }
}

TEST(HexBytesReference, BytesToIntMatchesIntFromBytes) {
  for (const auto& row : ReferenceRows("bytes")) {
    ASSERT_EQ(row.size(), 3u);
    const std::string bytes = HexToBytesRaw(row[0]);
    ASSERT_EQ(bytes.size() * 2, row[0].size()) << row[0];
    EXPECT_EQ(BytesToUnsigned(bytes), Int(row[1])) << "unsigned " << row[0];
    EXPECT_EQ(BytesToSigned(bytes), Int(row[2])) << "signed " << row[0];
  }
}

TEST(HexBytesReference, HexToFloatMatchesStructUnpack) {
  for (const auto& row : ReferenceRows("float")) {
    ASSERT_EQ(row.size(), 2u);
    double expected = 0;
    const auto parsed = std::from_chars(row[1].data(), row[1].data() + row[1].size(), expected);
    ASSERT_EQ(parsed.ec, std::errc()) << row[1];
    const double actual = HexToFloat(row[0]);
    // NaN equals nothing, itself included, so it needs its own check.
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(actual)) << row[0];
    } else {
      EXPECT_EQ(actual, expected) << row[0] << " should be " << row[1];
      // 0.0 and -0.0 compare equal; only the sign bit tells them apart.
      EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << row[0];
    }
  }
}

}  // namespace hexbytes_reference_test
