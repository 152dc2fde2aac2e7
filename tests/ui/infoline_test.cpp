// The stamped line of the warnings page against python3's local stamps of the same instants.
#include "ui/infoline.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/referencerows.h"

namespace infoline_test {

TEST(StampedInfoLine, StampEqualsPythonsLocalTimeAroundMidnight) {
  const auto rows = qvtest::ReferenceRows("tests/ui/infoline_reference.py");
  ASSERT_EQ(rows.size(), 16u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(StampedInfoLine(std::stoll(row[0]), "x").utf8_string(), row[1] + " -> x\n") << row[0] << " ms";
  }
}

TEST(StampedInfoLine, TextGoesInAsItIs) {
  const std::string line = StampedInfoLine(0, "two\nlines  ").utf8_string();
  ASSERT_EQ(line.size(), 10u + 1 + 8 + 4 + 11 + 1);
  EXPECT_EQ(line.substr(10, 1), " ");
  EXPECT_EQ(line.substr(19), " -> two\nlines  \n");
}

}  // namespace infoline_test
