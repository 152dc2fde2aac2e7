// The HTML table of report rows as python3's own HTML parser reads it: cached and uncached rows give the
// same cells, mark-up in texts stays text, and the spans add up to the columns.
#include "support/testsupport.h"
#include "tests/report/support/reportfixture.h"

using namespace reporttest;

namespace reporthtml_test {

// Fills the data object with pulses, comments and device events, has the report write a range of
// rows as an HTML table and lets a Python script turn that into plain lines to compare. A cell
// reads tag:span:alignment:text and cells are parted by "|"; a range of n rows gives n + 3 lines.
// Moving the cache between two reads makes the report print the same rows once from cached lines
// and once without them.
class ReportHtml : public ReportTest {
 protected:
  // The parser's lines: one per table row, then the tags met and what follows the table.
  std::vector<std::string> Read(int first, int end) const {
    const qvtest::ProcessResult result =
        qvtest::RunPython("tests/report/htmltable_read.py", {}, report->GetHtmlTable(first, end).utf8_string());
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> lines;
    std::string line;
    // A line is stored when its newline is met, so text after the last newline would be dropped.
    for (char c : result.out) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return lines;
  }
  void FillMixed() {
    data->SetChartStartNeeded(false);
    // Rows repeat in threes: row 0 is a pulse, row 1 "note 1", row 2 "event 2" and so on, so i % 3
    // tells the kind of a row.
    for (int i = 0; i < 60; ++i) {
      if (i % 3 == 1)
        AddComment(TimeOfRow(i), wxString::Format("note %d", i));
      else if (i % 3 == 2)
        Deliver(datatest::Sync(TimeOfRow(i), kSyncComment, "Light", wxString::Format("event %d", i)));
      else
        Deliver(datatest::Pulse(TimeOfRow(i), 1, i + 1, 100 + i));
    }
  }
};

TEST_F(ReportHtml, CachedAndUncachedRowsPrintTheSameCells) {
  FillMixed();
  Show();
  // Row 2 has to be cached for the first read and gone for the second, or both reads would take
  // the same path and the comparison would prove nothing.
  ASSERT_NE(report->CachedLine(2), nullptr);
  const std::vector<std::string> cached = Read(0, 6);
  report->ScrollTo(40, true);
  ASSERT_EQ(report->CachedLine(2), nullptr);
  const std::vector<std::string> built = Read(0, 6);
  EXPECT_EQ(cached, built);
  ASSERT_EQ(built.size(), 9u);  // the header, six rows, the tags, what follows
  EXPECT_EQ(built[0], "th:1::|th:1::Date|th:1::Time|th:1::Type|th:1::No.|th:1::1:F|th:1::1:Fm'|th:1::1:PAR|th:1::2:F|th:1::2:PAR");
  EXPECT_EQ(built[1].substr(0, 13), "td:1:right:1|");
  // The table has ten columns: the number cell takes one and the comment spans the other nine.
  EXPECT_EQ(built[2], "td:1:right:2|td:9::note 1");
  // Five fixed cells and a text cell of span 5 again make ten.
  EXPECT_EQ(built[3], "td:1:right:3|td:1:right:2023-11-14|td:1:right:22:13:22|td:1:right:C|td:1:right:|td:5::Light  event 2");
  EXPECT_EQ(built[8], "END ") << "nothing follows the table";
  // The cache and the view are as they were.
  EXPECT_EQ(report->FirstVisibleRow(), 40);
  Check();
}

TEST_F(ReportHtml, SpansAddUpToTheColumnsAndOnlyTheFixedColumnsGiveSpansOfZeroAndFour) {
  FillMixed();
  Show();
  for (bool fixedOnly : {false, true}) {
    if (fixedOnly) {
      // Without devices the five fixed columns remain, so a comment spans 5 - 1 = 4 and the text
      // of an event gets 5 - 5 = 0.
      report->devices.clear();
      report->Rebuild(0);
    }
    const std::vector<std::string> lines = Read(0, 60);
    ASSERT_EQ(lines.size(), 63u);
    for (size_t i = 1; i <= 60; ++i) {
      int span = 0, cells = 0;
      size_t at = 0;
      const std::string& line = lines[i];
      while (at < line.size()) {
        const size_t colon = line.find(':', at);
        // stoi stops at the colon behind the span, so "td:1:right:2|td:9::note 1" adds 1 and 9. A
        // "|" inside a text would be taken for a new cell; the texts of FillMixed have none.
        span += std::stoi(line.substr(colon + 1));
        ++cells;
        const size_t bar = line.find('|', at);
        at = bar == std::string::npos ? line.size() : bar + 1;
      }
      const int kind = int(i - 1) % 3;
      if (fixedOnly) {
        EXPECT_EQ(span, 5) << line;
        if (kind == 1) {
          EXPECT_NE(line.find("td:4::"), std::string::npos) << line;
        }
        if (kind == 2) {
          EXPECT_NE(line.find("td:0::"), std::string::npos) << line;
        }
      } else {
        EXPECT_EQ(span, report->columnCount) << line;
      }
      // The first cell is the 1-based row number, cached or not.
      EXPECT_EQ(line.substr(0, line.find('|')), "td:1:right:" + std::to_string(i)) << line;
    }
  }
}

TEST_F(ReportHtml, MarkupInACommentPrintsAsText) {
  data->SetChartStartNeeded(false);
  AddComment(TimeOfRow(0), "<b>&<img src=x>");
  Deliver(datatest::Sync(TimeOfRow(1), kSyncComment, "\"q'", "</table><i>"));
  Show();
  for (bool cached : {true, false}) {
    if (!cached) report->FillFrom(5);
    const std::vector<std::string> lines = Read(0, 2);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "td:1:right:1|td:9::<b>&<img src=x>");
    EXPECT_NE(lines[2].find("\"q'  </table><i>"), std::string::npos) << lines[2];
    // Had the parser taken a comment's mark-up for real tags, b, i or img would be listed here.
    EXPECT_EQ(lines[3], "TAGS body html table td th tr");
  }
}

TEST_F(ReportHtml, ASelectionFromTheBottomUpPrintsTheSameRows) {
  FillMixed();
  Show();
  report->SelectRange(9, 4);
  // The selection keeps its two ends in either order, while the table wants the lower row first
  // and an end one past the last row.
  const int low = std::min(report->selectionFirst, report->selectionLast);
  const int high = std::max(report->selectionFirst, report->selectionLast);
  const std::vector<std::string> up = Read(low, high + 1);
  report->SelectRange(4, 9);
  EXPECT_EQ(Read(std::min(report->selectionFirst, report->selectionLast),
                 std::max(report->selectionFirst, report->selectionLast) + 1),
            up);
  // Rows 4 to 9 are six, plus the three extra lines.
  EXPECT_EQ(up.size(), 9u);
  EXPECT_EQ(Read(7, 7).size(), 3u) << "an empty range gives the header row alone";
}

}  // namespace reporthtml_test
