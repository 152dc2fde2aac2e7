// CRC-8/MAXIM of the bus frame against python3-crcmod's "crc-8-maxim" (crc8_reference.py), characters above
// 127 included through the fixed code page.
#include <sstream>
#include <string>
#include <gtest/gtest.h>
#include "core/tools/crc8.h"
#include "core/tools/hexparse.h"
#include "support/testsupport.h"

namespace {

TEST(Crc8Reference, MatchesCrcmodOnTextsWithAnyCharacter) {
  const auto result = qvtest::RunPython("tests/core/tools/crc8_reference.py");
  ASSERT_EQ(result.status, 0);
  std::istringstream lines(result.out);
  int rows = 0;
  for (std::string line; std::getline(lines, line); ++rows) {
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string utf8 = HexToBytesRaw(line.substr(0, tab));
    const wxString text = wxString::FromUTF8(utf8.data(), utf8.size());
    ASSERT_EQ(text.ToUTF8().length(), utf8.size()) << line;
    EXPECT_EQ(int(Crc8(text)), std::stoi(line.substr(tab + 1))) << "text " << line.substr(0, tab);
  }
  EXPECT_GT(rows, 1000);
}

}  // namespace
