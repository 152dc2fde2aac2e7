// Marking a light curve on rows selected in the report: the refusals post nothing, the two marks bracket
// the first and the last measure row.
#include "tests/report/support/reportfixture.h"

using namespace reporttest;

namespace reportmarks_test {

// Selects rows in the report, calls MarkAsLightCurve() and checks either the message of a refusal
// or the two sync records that were added. Fill() turns short row codes into records,
// SelectRange() sets the selection, and CurveMarks() picks the start and end marks out of the data
// object's entries. A selection needs 3 to 13 measure rows, the first an Fo/Fm determination, and
// no start or stop mark inside; comments at its ends are left out. A selection that was not made
// in the report is turned down with a notice.
struct cCurveCase {
  const char* name;
  std::vector<std::string> rows;  // "FO" an Fo/Fm pulse, "F" a pulse, "F2" one on two channels, "c" a comment, "m" a mark
  int first, last;                // the selection, made in the report
  std::string message;            // "" when the marks go out
  int startRow, endRow;           // the rows the marks bracket
};

class ReportMarks : public ReportTest {
 protected:
  // Row i at TimeOfRow(i); the second record of an "F2" row 30 ms later.
  void Fill(const std::vector<std::string>& rows) {
    data->ClearAll();
    data->SetChartStartNeeded(false);
    for (size_t i = 0; i < rows.size(); ++i) {
      const int64_t t = TimeOfRow(int(i));
      // Each row gets its own number, so two pulses never merge into one row.
      const int number = int(i) + 1;
      const std::string& row = rows[i];
      if (row == "c") {
        AddComment(t, "note");
      } else if (row == "m") {
        // A mark of another kind of curve: it blocks a selection too, but CurveMarks() does not
        // collect it.
        Deliver(datatest::Sync(t, kSyncInductionCurveStart, "Induction Curve start"));
      } else {
        // The comparison with "FO" sets the Fo/Fm flag; "F" and "F2" leave it false.
        Deliver(new cSatMeasure(t, 1, 26, number, 500, 1000, 100, 235, 84, 400, row == "FO", ' ', true));
        // The second channel repeats the number, so both records stay in one row and the row ends
        // 30 ms after it began.
        if (row == "F2") Deliver(new cSatMeasure(t + 30, 2, 26, number, 500, 1000, 100, 235, 84, 400, false, ' ', true));
      }
    }
  }
  std::vector<const cSync*> CurveMarks() const {
    std::vector<const cSync*> marks;
    for (const cRecord* r : data->Entries().Items())
      if (r->GetTypeCode() == kSyncLightCurveStart || r->GetTypeCode() == kSyncLightCurveEnd)
        marks.push_back(static_cast<const cSync*>(r));
    return marks;
  }
};

std::vector<std::string> Pulses(int n) {
  std::vector<std::string> rows{"FO"};
  // Fills up behind the "FO" with "F" rows. n has to be at least 1, as 0 would remove the "FO" as
  // well.
  rows.resize(size_t(n), "F");
  return rows;
}

TEST_F(ReportMarks, SelectionsAreCheckedBeforeTheMarksGoOut) {
  const std::string notEnough = "Error: Not enough measure-data to mark as a light curve (at least 3 SAT-pulses).";
  std::vector<std::string> withComment = Pulses(4);
  // Gives FO, F, c, F, F: five rows, four of them measures, so the selection runs from 0 to 4.
  withComment.insert(withComment.begin() + 2, "c");
  std::vector<std::string> withMark = Pulses(4);
  withMark.insert(withMark.begin() + 2, "m");
  // Becomes c, c, FO, F, F, c. Of the selection 0 to 5, rows 2 to 4 remain after trimming.
  std::vector<std::string> trimmed{"c", "c"};
  for (const std::string& row : Pulses(3)) trimmed.push_back(row);
  trimmed.push_back("c");
  std::vector<std::string> twoChannels = Pulses(3);
  twoChannels.back() = "F2";
  // Two and fourteen pulses lie just outside the limits, three and thirteen just on them. Refused
  // cases still need valid start and end rows, because the times are looked up before the message
  // is checked; 0 serves for that.
  const cCurveCase cases[] = {
      {"two measure rows are too few", Pulses(2), 0, 1, notEnough, 0, 0},
      {"three measure rows", Pulses(3), 0, 2, "", 0, 2},
      {"thirteen measure rows", Pulses(13), 0, 12, "", 0, 12},
      {"fourteen measure rows are too many", Pulses(14), 0, 13, "Error: Maximum amount of SAT-pulses in a light curve is 13.", 0, 0},
      {"a selection made from the bottom up", Pulses(3), 2, 0, "", 0, 2},
      {"the first row must be an Fo/Fm determination", {"F", "F", "F"}, 0, 2,
       "Error: The first measure has to be a Fo/Fm determination.", 0, 0},
      {"a comment inside does not block", withComment, 0, 4, "", 0, 4},
      {"an existing mark inside blocks", withMark, 0, 4,
       "Error: There is already is a start- or stop-mark within the selected data. This is not allowed.", 0, 0},
      {"comment rows at both ends are trimmed", trimmed, 0, 5, "", 2, 4},
      {"only comments are not enough", {"c", "c", "c"}, 0, 2, notEnough, 0, 0},
      {"the end mark follows the last record of the last row", twoChannels, 0, 2, "", 0, 2},
  };
  for (const cCurveCase& c : cases) {
    SCOPED_TRACE(c.name);
    report->SetUpdateActive(false);
    // Room for more rows than the fourteen of the longest case.
    report->SetCanvasRows(20);
    Fill(c.rows);
    Show();
    report->SelectRange(c.first, c.last);
    const int before = data->Entries().GetCount();
    // Goes from the row to its first report line and on to the record, so the expected start comes
    // from the data itself.
    const int64_t startTime = data->Entries().Item(data->ReportLines()[size_t(data->ReportRows()[size_t(c.startRow)]->reportLine)])->GetTime();
    int64_t endTime = TimeOfRow(c.endRow);
    if (c.rows[size_t(c.endRow)] == "F2") endTime += 30;
    report->messages.clear();
    report->MarkAsLightCurve();
    if (!c.message.empty()) {
      // Comparing the whole list also makes sure that a refusal gives one message, not several.
      EXPECT_EQ(report->messages, std::vector<std::string>{c.message});
      EXPECT_EQ(data->Entries().GetCount(), before);
      continue;
    }
    EXPECT_TRUE(report->messages.empty());
    const std::vector<const cSync*> marks = CurveMarks();
    ASSERT_EQ(marks.size(), 2u);
    // The marks lie 1 ms outside the curve. With an "F2" row at the end, the last record is at
    // TimeOfRow(2) + 30 and the end mark at + 31, behind both channels.
    EXPECT_EQ(marks[0]->GetTime(), startTime - 1);
    EXPECT_EQ(marks[0]->GetDescription(), "Light Curve start");
    EXPECT_EQ(marks[1]->GetTime(), endTime + 1);
    EXPECT_EQ(marks[1]->GetDescription(), "Light Curve end");
    EXPECT_TRUE(marks[0]->GetText().empty());
    Check();
  }
}

TEST_F(ReportMarks, ASelectionFromTheChartAsksForOneInTheReport) {
  report->SetCanvasRows(20);
  Fill(Pulses(5));
  Show();
  // Set on the data object, not with SelectRange(), so the report takes over a selection it did
  // not make.
  data->SetSelection(0, 4);
  EXPECT_TRUE(report->hasSelection);
  report->selectionInReport = false;  // a time range, as the charts select
  const int before = data->Entries().GetCount();
  // The capture has to be read back before the checks below, so that it holds just what this call
  // printed.
  testing::internal::CaptureStdout();
  report->MarkAsLightCurve();
  const std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(report->messages, std::vector<std::string>{"Notice: Please mark the data for the light curve in the report."});
  // Five rows run from 0 to 4, and the last line index in the trace is 5, one past the end.
  EXPECT_NE(trace.find("StartLine: 0, first line index: 0, EndLine: 4, last line index: 5"), std::string::npos) << trace;
  EXPECT_EQ(data->Entries().GetCount(), before);
}

}  // namespace reportmarks_test
