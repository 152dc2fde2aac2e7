// The fixed code page against python3's cp1252 codec (codepage_reference.py), and round trips through it.
#include <sstream>
#include <string>
#include <gtest/gtest.h>
#include "core/tools/codepage.h"
#include "support/testsupport.h"

namespace {

TEST(CodePage, EveryByteMatchesTheCp1252Codec) {
  const auto result = qvtest::RunPython("tests/core/tools/codepage_reference.py");
  ASSERT_EQ(result.status, 0);
  std::istringstream lines(result.out);
  int byte = 0;
  for (std::string line; std::getline(lines, line); ++byte) {
    const size_t tab = line.find('\t');
    ASSERT_EQ(std::stoi(line.substr(0, tab)), byte) << line;
    EXPECT_EQ(int(CodePageChar(uint8_t(byte))), std::stoi(line.substr(tab + 1))) << "byte " << byte;
  }
  EXPECT_EQ(byte, 256);
}

TEST(CodePage, EveryByteStringSurvivesARoundTrip) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += char(byte);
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
  EXPECT_EQ(TextToBytes(L"a\u03a9\u20ac\u4e2d"), std::string("a?\x80?"));
}

}  // namespace
