// Fixtures of expected table rows: tab-separated UTF-8 files beside the tests, "#" lines are column titles.
#pragma once
#include <gtest/gtest.h>
#include <wx/string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

using TableRows = std::vector<std::vector<wxString>>;

// Returns the rows in file order. A row whose first cell begins with # cannot be stored, since its
// line would be skipped as a title.
inline TableRows ReadFixture(const std::string& fileName) {
  // Binary mode leaves line ends untouched: in a file with CRLF the carriage return would stay in
  // the last cell.
  std::ifstream file(std::string(QV_TEST_SOURCE_DIR) + "/" + fileName, std::ios::binary);
  // A fatal ASSERT cannot be used in a function that returns a value, so a missing file records a
  // failure and yields no rows.
  EXPECT_TRUE(file.good()) << "missing fixture " << fileName;
  TableRows rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<wxString> cells;
    size_t start = 0;
    while (true) {
      const size_t tab = line.find('\t', start);
      const std::string cell = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      cells.push_back(wxString::FromUTF8(cell.data(), cell.size()));
      // Leaving only after the push keeps a trailing empty cell: a line ending in a tab gives one
      // more, empty, cell.
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    rows.push_back(cells);
  }
  return rows;
}

// Every cell of the dump against the fixture; a difference names its row and column.
inline void ExpectSameRows(const TableRows& dump, const TableRows& expected, const std::vector<std::string>& columns) {
  // The size checks guard the indexing below; a failed ASSERT leaves only this helper, and the
  // calling test goes on.
  ASSERT_EQ(dump.size(), expected.size()) << "row count";
  for (size_t row = 0; row < dump.size(); ++row) {
    ASSERT_EQ(dump[row].size(), columns.size()) << "dump row " << row;
    ASSERT_EQ(expected[row].size(), columns.size()) << "fixture row " << row;
    for (size_t column = 0; column < columns.size(); ++column) {
      EXPECT_EQ(dump[row][column].utf8_string(), expected[row][column].utf8_string())
          << "row " << row << " (" << expected[row][0].utf8_string() << "), column " << columns[column];
    }
  }
}

}  // namespace qvtest
