// The fixed code page against python3's cp1252 codec (codepage_reference.py), and round trips through it.
#include <string>
#include <gtest/gtest.h>
#include "core/tools/codepage.h"
#include "tests/support/referencerows.h"

namespace codepage_test {

// Holds the fixed code page to cp1252 byte by byte, then checks that text built from bytes turns
// back into the same bytes and that characters without a byte become question marks.
TEST(CodePage, EveryByteMatchesTheCp1252Codec) {
  const auto rows = qvtest::ReferenceRows("tests/core/tools/codepage_reference.py");
  ASSERT_EQ(rows.size(), 256u);
  for (int byte = 0; byte < 256; ++byte) {
    const auto& row = rows[size_t(byte)];
    ASSERT_EQ(row.size(), 2u);
    ASSERT_EQ(std::stoi(row[0]), byte);
    EXPECT_EQ(int(CodePageChar(uint8_t(byte))), std::stoi(row[1])) << "byte " << byte;
  }
}

TEST(CodePage, EveryByteStringSurvivesARoundTrip) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += char(byte);
  // The string begins with a zero byte, so all 256 characters come back only if the conversion
  // goes by length.
  const wxString text = BytesToText(all);
  ASSERT_EQ(text.length(), 256u);
  EXPECT_EQ(TextToBytes(text), all);
  for (int byte = 0; byte < 256; ++byte) {
    uint8_t back = 0;
    ASSERT_TRUE(CodePageByte(CodePageChar(uint8_t(byte)), back)) << byte;
    EXPECT_EQ(back, byte);
  }
}

TEST(CodePage, CharactersOutsideItBecomeQuestionMarks) {
  uint8_t byte = 0;
  EXPECT_FALSE(CodePageByte(L'\u03a9', byte));
  EXPECT_FALSE(CodePageByte(L'\u0100', byte));
  EXPECT_FALSE(CodePageByte(wchar_t(0x1F600), byte));
  // The euro sign has a byte, 0x80, so only the characters on either side of it are replaced.
  EXPECT_EQ(TextToBytes(L"a\u03a9\u20ac\u4e2d"), std::string("a?\x80?"));
}

}  // namespace codepage_test
