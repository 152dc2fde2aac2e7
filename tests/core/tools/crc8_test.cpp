// CRC-8/MAXIM of the bus frame against python3-crcmod's "crc-8-maxim" (crc8_reference.py), characters above
// 127 included through the fixed code page.
#include <string>
#include <gtest/gtest.h>
#include "core/tools/crc8.h"
#include "core/tools/hexparse.h"
#include "tests/support/referencerows.h"

namespace crc8_test {

TEST(Crc8Reference, MatchesCrcmodOnTextsWithAnyCharacter) {
  const auto rows = qvtest::ReferenceRows("tests/core/tools/crc8_reference.py");
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u);
    const std::string utf8 = HexToBytesRaw(row[0]);
    const wxString text = wxString::FromUTF8(utf8.data(), utf8.size());
    ASSERT_EQ(text.ToUTF8().length(), utf8.size()) << row[0];
    EXPECT_EQ(int(Crc8(text)), std::stoi(row[1])) << "text " << row[0];
  }
  EXPECT_GT(rows.size(), 1000u);
}

}  // namespace crc8_test
