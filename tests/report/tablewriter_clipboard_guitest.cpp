// The clipboard text as another program reads it while this one holds the clipboard.
#include <gtest/gtest.h>

#include "report/csv.h"
#include "report/xlsx.h"
#include "support/testsupport.h"
#include "tests/report/clipboardtext.h"

TEST(ClipboardWriter, AnotherProgramReadsTheRowsTabSeparated) {
  const struct {
    const char* name;
    std::vector<std::vector<std::string>> cells;
    std::string text;
  } cases[] = {
      {"rows of cells, gaps kept, UTF-8",
       {{"Type", "No.", "\xc2\xb5mol"}, {"SAT", "12", "", "0.8"}},
       "Type\tNo.\t\xc2\xb5mol\nSAT\t12\t\t0.8\n"},
      {"TABs and line breaks inside cells become blanks", {{"a\tb", "two\nlines"}, {"x"}}, "a b\ttwo lines\nx\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Export::cCsv writer("", "\t");
    for (size_t r = 0; r < c.cells.size(); ++r)
      for (size_t col = 0; col < c.cells[r].size(); ++col) writer.SetText(uint32_t(r), uint32_t(col), c.cells[r][col]);
    ASSERT_TRUE(writer.CopyToClipboard());
    const reporttest::cClipboardReading reading = reporttest::ReadClipboard();
    EXPECT_EQ(reading.status, 0);
    EXPECT_EQ(reading.text, c.text);
  }
}

// The window library serves no zero-length data on X11: an empty export succeeds and takes the earlier text
// off the clipboard, and a reader gets nothing.
TEST(ClipboardWriter, NoCellsSucceedAndLeaveNothingToRead) {
  Export::cCsv before("", "\t");
  before.SetText(0, 0, "earlier");
  ASSERT_TRUE(before.CopyToClipboard());
  Export::cCsv empty("", "\t");
  EXPECT_TRUE(empty.CopyToClipboard());
  EXPECT_EQ(reporttest::ReadClipboard().text, "");
}

TEST(ClipboardWriter, WorkbookWriterLeavesTheClipboardAlone) {
  Export::cCsv first("", "\t");
  first.SetText(0, 0, "kept");
  ASSERT_TRUE(first.CopyToClipboard());
  Export::cXlsx workbook(qvtest::TestHome() + "/never.xlsx");
  workbook.SetText(0, 0, "other");
  EXPECT_FALSE(workbook.CopyToClipboard());
  EXPECT_EQ(reporttest::ReadClipboard().text, "kept\n");
}
