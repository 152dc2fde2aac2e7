// Report lines and columns built from the data object's rows: which columns a data set gives, what each
// cell of the three line kinds shows, and the refusals of DoAddLine.
#include "core/tools/novalue.h"
#include "tests/report/support/reportfixture.h"

using namespace reporttest;

namespace reportlines_test {

// Delivers records to the data object and checks the report lines made from them: column titles
// and widths, the cells of column, text and text-only lines, marks, refused lines and the width of
// long texts. The column test sets devices, hidden channels and shown types directly and rebuilds
// the columns; the others go through Deliver() and Show() and read the cached cells. Measure
// records with the same number share a row, so several channels can fill one line.
class ReportLines : public ReportTest {
 protected:
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (int c = 0; c < report->columnCount; ++c) titles.push_back(report->GetColumnTitle(c).utf8_string());
    return titles;
  }
  std::vector<std::string> Cells(int row) const {
    std::vector<std::string> cells;
    // A row outside the cache gives an empty list, so a comparison fails instead of reading
    // through a null pointer.
    if (const cReportLine* line = report->CachedLine(row))
      for (const wxString& cell : line->cells) cells.push_back(cell.utf8_string());
    return cells;
  }
  // Looks for a part of the message, so whatever else is posted around the text does not matter.
  bool ErrorPosted(const std::string& text) const {
    for (const std::string& line : Posted())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(ReportLines, ColumnsFollowDevicesChannelsAndTheMarkOption) {
  struct Case {
    const char* name;
    std::vector<cReportDevice> devices;
    std::set<int> hidden;
    bool showMark;
    std::vector<std::string> titles;
  };
  const std::vector<std::string> fixed{"", "Date", "Time", "Type", "No."};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = fixed;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // In the second case channel 2 is listed before channel 1 but its columns come last, and vt_YII
  // gives no column because it is not among the shown types set below.
  const Case cases[] = {
      {"no devices", {}, {}, false, fixed},
      {"two channels in ascending order, shown types in side-bar order",
       {{2, {vt_PAR, vt_F}}, {1, {vt_F, vt_FmPrime, vt_PAR, vt_YII}}},
       {},
       false,
       with({"1:F", "1:Fm'", "1:PAR", "2:F", "2:PAR"})},
      {"a hidden channel gives no columns", {{1, {vt_F}}, {2, {vt_F}}}, {1}, false, with({"2:F"})},
      {"a mark column starts each channel's group",
       {{1, {vt_F}}, {2, {vt_PAR}}},
       {},
       true,
       with({"1:Mark", "1:F", "2:Mark", "2:PAR"})},
      {"a type listed twice gives two columns", {{3, {vt_F, vt_F}}}, {}, false, with({"3:F", "3:F"})},
      {"a subscript two reads as the digit", {{1, {97}}}, {}, false, with({"1:CO2*"})},
  };
  for (const Case& c : cases) {
    report->devices = c.devices;
    report->hiddenChannels = c.hidden;
    // This order also sets the order of the columns within a channel: F, Fm', PAR, whatever order
    // a device lists them in.
    report->shownTypes = {vt_F, vt_FmPrime, vt_PAR, 97};
    report->SetShowMark(c.showMark);
    // The report is used again for each case, so the columns of the case before are dropped before
    // new ones are built.
    report->ResetColumns();
    report->RebuildColumns();
    EXPECT_EQ(Titles(), c.titles) << c.name;
    int width = 0;
    for (int column = 0; column < report->columnCount; ++column) width += report->ColumnWidthAt(column);
    EXPECT_EQ(report->totalWidth, width) << c.name;
    // The number column is 6 characters wide and the other four fixed ones 10 each, 46 together,
    // whatever value columns follow.
    EXPECT_EQ(report->fixedWidth, 6 * kCharWidth + 4 * 10 * kCharWidth) << c.name;
  }
}

TEST_F(ReportLines, CellsOfTheThreeLineKinds) {
  report->shownTypes = {vt_F, vt_PAR, vt_FoPrime};
  // Five fixed columns, then F, PAR and Fo' of channel 1 at 5 to 7 and F and PAR of channel 2 at 8
  // and 9: ten cells. Channel 3 is hidden and adds none.
  report->devices = {{1, {vt_F, vt_PAR, vt_FoPrime}}, {2, {vt_F, vt_PAR}}, {3, {vt_F}}};
  report->hiddenChannels = {3};
  data->SetChartStartNeeded(false);
  const int64_t t = datatest::kBaseTime;  // 2023-11-14 22:13:20 UTC
  Deliver(datatest::Sync(t, kSyncChartStart, "", ""));
  Deliver(datatest::Sync(t + 1000, kSyncComment, "Light", "on"));
  AddComment(t + 2000, "a note");
  // One measure row from three channels; the third is hidden, and the first value has a calculated Fo'.
  Deliver(new cSatMeasure(t + 3000, 1, 26, 7, 500, 1000, 120, 235, 84, NO_VALUE, 300, 1200, false, ' ', true));
  // The same number 7 as the record before puts this one into the same row, though it comes 10 ms
  // later.
  Deliver(new cSatMeasure(t + 3010, 2, 26, 7, 510, 1000, NO_VALUE, 235, 84, 400, false, ' ', true));
  Deliver(new cSatMeasure(t + 3020, 3, 26, 7, 520, 1000, 140, 235, 84, 400, false, ' ', true));
  Show();
  // Empty description and text still give their two cells, so a text line has seven.
  EXPECT_EQ(Cells(0), (std::vector<std::string>{"1", "2023-11-14", "22:13:20", "SCHS", "", "", ""}));
  // The description gets a blank behind it, which parts it from the text cell; an empty one, as in
  // row 0, stays empty.
  EXPECT_EQ(Cells(1), (std::vector<std::string>{"2", "2023-11-14", "22:13:21", "C", "", "Light ", "on"}));
  EXPECT_EQ(Cells(2), (std::vector<std::string>{"3", "a note"}));
  const std::vector<std::string> measure = Cells(3);
  ASSERT_EQ(measure.size(), 10u);
  // The row shows the time of its first record, t + 3000, which is 22:13:23.
  EXPECT_EQ(std::vector<std::string>(measure.begin(), measure.begin() + 5),
            (std::vector<std::string>{"4", "2023-11-14", "22:13:23", data->ReportRows()[3]->tag.utf8_string(), "7"}));
  // Three sync records come before the measures, so entry 3 is the record of channel 1.
  const cSatMeasure* first = static_cast<const cSatMeasure*>(data->Entries().Item(3));
  EXPECT_EQ(measure[5], first->FormatValue(vt_F, false).utf8_string());
  EXPECT_EQ(measure[6], first->FormatValue(vt_PAR, false).utf8_string());
  EXPECT_EQ(measure[7].substr(0, 1), "~") << "the calculated Fo'";
  EXPECT_EQ(measure[9], "-") << "channel 2's PAR without a value";
  EXPECT_NE(measure[8], "-") << "channel 2's F";
  EXPECT_EQ(report->CachedLine(1)->GetKind(), cReportLine::k_Text);
  EXPECT_EQ(report->CachedLine(2)->GetKind(), cReportLine::k_TextOnly);
  EXPECT_EQ(report->CachedLine(3)->GetKind(), cReportLine::k_Columns);
}

TEST_F(ReportLines, MarksFillTheMarkCellWithoutABlankOverwritingOne) {
  report->devices = {{1, {vt_F}}};
  report->SetShowMark(true);
  data->SetChartStartNeeded(false);
  // Measure 1: a marked record, then an unmarked one of the same number; measure 2: an 8-bit mark.
  Deliver(new cSatMeasure(datatest::kBaseTime, 1, 26, 1, 500, 1000, 100, 235, 84, 400, false, 'x', true));
  // Same channel and number as the record before, so it falls into row 0, where its blank mark
  // must leave the "x" in place.
  Deliver(new cSatMeasure(datatest::kBaseTime + 5, 1, 26, 1, 500, 1000, 100, 235, 84, 400, false, ' ', true));
  // As a signed char 0xE9 is negative, yet the cell has to show the character U+00E9.
  Deliver(new cSatMeasure(datatest::kBaseTime + 900, 1, 26, 2, 500, 1000, 100, 235, 84, 400, false, char(0xE9), true));
  Show();
  // Cell 5 is the first behind the five fixed columns, the mark cell of channel 1.
  EXPECT_EQ(Cell(0, 5), "x");
  EXPECT_EQ(Cell(1, 5), L"\u00e9");
}

TEST_F(ReportLines, DoAddLineRefusesRowsOutsideTheIndexAndAWrongRowFlag) {
  AddPulses(3);
  Show();
  recorder->Clear();
  // Show() has already cached the three rows, so there is no further row to add.
  EXPECT_FALSE(report->DoAddLine(false));
  EXPECT_TRUE(ErrorPosted("Report: Fehler bei DoAddLine"));
  EXPECT_FALSE(report->DoAddLine(true));
  // Neither refused call may leave a line behind or drop one.
  EXPECT_EQ(report->CacheSize(), 3);
  Check();
}

TEST_F(ReportLines, TextLinesWidenTheContentByTheirText) {
  AddPulses(1);
  Show();
  const wxString text(wxUniChar('w'), 200);
  AddComment(TimeOfRow(1), text);
  // The comment reaches from the number column: its text less the other four fixed columns.
  const int reach = 200 * kCharWidth - (report->fixedWidth - report->columnWidth[cReportCore::kNumberWidthIndex]);
  // 200 characters less the 40 of the four columns the text runs across leave 160 character
  // widths.
  EXPECT_EQ(report->textOverflow, reach);
  // 46 + 160 = 206 character widths: the number column of 6 and the 200 of the text.
  EXPECT_EQ(report->ContentWidth(), report->fixedWidth + reach);
  // An inserted line is measured by the same rule.
  report->ScrollTo(0, true);
  // One millisecond after row 0 puts the comment between the two existing rows, so it is inserted,
  // not appended. Its 203 characters raise the overflow from 160 to 163.
  AddComment(TimeOfRow(0) + 1, text + "www");
  EXPECT_EQ(report->textOverflow, reach + 3 * kCharWidth);
  Check();
}

}  // namespace reportlines_test
