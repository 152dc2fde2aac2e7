// The SAT-Chart page's rows without windows: a real data object filled with pulses, and a grid that keeps
// what the page would show.
#include "charts/pulserows.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/satmeasure.h"
#include "tests/data/support/datafixture.h"

namespace pulserows_test {

using datatest::DataTest;

// What the windows show: per visible row the report row of its side row (-1 hidden) and the measure of each
// column (null empty).
class cFakeGrid : public cPulseGrid {
 public:
  bool IsActive() const override { return active; }
  // These three just count the calls; no update follows by itself, so a test that wants one has to
  // call Update.
  void MarkDirty() override { ++dirtyMarks; }
  void RequestUpdate() override { ++updateRequests; }
  void PostSelectionCleared() override { ++selectionClears; }
  bool IsChannelSelected(int device) const override { return selected.count(device) && selected.at(device); }
  std::vector<int> WantedValueTypes() const override { return wanted; }
  void SetRowScrollBar(const cScrollSetting& b) override { bar = b; }
  void LayoutColumns() override {}
  void LayoutPage() override {}
  int RowCount() const override { return rows; }
  int ColumnCount() const override { return int(columns.size()); }
  int ColumnDevice(int column) const override { return columns[size_t(column)]; }
  // Position is an index into the present columns, not into the device collection. The log keeps
  // the order of the calls, which the final list alone would not show.
  void InsertColumn(int device, int position) override {
    columns.insert(columns.begin() + position, device);
    log.push_back("insert column " + std::to_string(device) + " at " + std::to_string(position));
  }
  void RemoveColumn(int column) override {
    log.push_back("remove column " + std::to_string(columns[size_t(column)]));
    columns.erase(columns.begin() + column);
  }
  const std::vector<int>& ValueLines() const override { return lines; }
  void InsertValueLine(int valueType, int position) override {
    lines.insert(lines.begin() + position, valueType);
    log.push_back("insert line " + std::to_string(valueType) + " at " + std::to_string(position));
  }
  void RemoveValueLine(int position) override {
    log.push_back("remove line " + std::to_string(lines[size_t(position)]));
    lines.erase(lines.begin() + position);
  }
  void HideRow(int row, bool) override {
    side[row] = -1;
    for (int j = 0; j < ColumnCount(); ++j) cells[{j, row}] = nullptr;
  }
  void HideAll() override {
    side.clear();
    cells.clear();
    ++hideAlls;
  }
  void SetSideRow(int row, const cRecord& entry, int reportRow, bool highlight) override {
    side[row] = reportRow;
    sideTime[row] = entry.GetTime();
    highlighted[row] = highlight;
  }
  // Keeps the address without owning the measure, so the record has to live until its cell is
  // cleared, hidden or overwritten.
  void SetPulse(int column, int row, const cSatMeasure& measure, bool, bool) override {
    // Reading the record here is what a freed record would be caught at.
    (void)measure.GetValue(1);
    cells[{column, row}] = &measure;
  }
  void ClearRow(int column, int row, bool) override { cells[{column, row}] = nullptr; }
  void ShowSideColumn(bool show) override { sideShown = show; }
  void RefreshColumns() override {}

  // The report rows of the visible side rows, -1 for hidden ones.
  std::vector<int> SideRows() const {
    std::vector<int> out;
    for (int v = 0; v < rows; ++v) out.push_back(side.count(v) ? side.at(v) : -1);
    return out;
  }

  bool active = true;
  // The numbers in the tests rest on these five rows: n pulses are followed by one empty row, so
  // the last page starts at n + 1 - 5, and 12 pulses give 8.
  int rows = 5;
  int dirtyMarks = 0, updateRequests = 0, selectionClears = 0, hideAlls = 0;
  std::map<int, bool> selected;
  std::vector<int> wanted;
  cScrollSetting bar;
  std::vector<int> columns;
  std::vector<int> lines;
  std::map<int, int> side;
  std::map<int, int64_t> sideTime;
  std::map<int, bool> highlighted;
  std::map<std::pair<int, int>, const cSatMeasure*> cells;
  bool sideShown = false;
  std::vector<std::string> log;
};

class PulseRowsTest : public DataTest {
 protected:
  // rows works on grid, so grid is declared before it: built first, destroyed last. Devices 1, 2
  // and 3 take slots 0, 1 and 2 of a built row.
  PulseRowsTest() : rows(*data, grid) {
    devices.Add(1);
    devices.Add(2);
    devices.Add(3);
    SetDeviceCollection(&devices);
    grid.selected = {{1, true}, {2, true}, {3, true}};
  }
  ~PulseRowsTest() override { SetDeviceCollection(nullptr); }

  static cSatMeasure* Traced(int64_t t, int device, int number, bool trace = true) {
    cSatMeasure* m = datatest::Pulse(t, device, number);
    if (trace)
      m->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(t, device, 26, number, 10, 1, std::vector<int32_t>{1, 2}));
    return m;
  }
  // n pulse rows of devices 1 and 2, a comment row in front of each fifth.
  void AddPulses(int n, int firstNumber = 1) {
    for (int i = 0; i < n; ++i) {
      // Rows lie ten seconds apart by their number, so a second call has to go on with the next
      // free number to append: after AddPulses(12) comes firstNumber 13.
      const int64_t t = datatest::kBaseTime + int64_t(firstNumber + i) * 10'000;
      // i starts at 0 in every call, so a call opens with a comment row whatever firstNumber is.
      // The earlier time sorts the comment ahead of its pulse.
      if (i % 5 == 0) data->InsertEntry(datatest::Sync(t - 1, 10, "comment"), true);
      data->InsertEntry(Traced(t, 1, firstNumber + i), true);
      data->InsertEntry(Traced(t + 1, 2, firstNumber + i), true);
    }
  }
  int ReportRowOfPulse(int p) const { return rows.PulseRows()[size_t(p)]; }

  cFakeGrid grid;
  cPulseRows rows;
};

// The report rows are comment 0, row 1 with devices 1 to 3, row 2 without a trace, and row 3 with
// devices 9 and 2.
TEST_F(PulseRowsTest, PulseRowsAreTheRowsWithATraceAndLoadingStopsAtAPulseWithout) {
  data->InsertEntry(datatest::Sync(datatest::kBaseTime, 10, "comment"), true);
  data->InsertEntry(Traced(datatest::kBaseTime + 10, 1, 1), true);
  data->InsertEntry(Traced(datatest::kBaseTime + 11, 2, 1, false), true);  // no trace: the row ends here
  data->InsertEntry(Traced(datatest::kBaseTime + 12, 3, 1), true);
  data->InsertEntry(Traced(datatest::kBaseTime + 20, 1, 2, false), true);  // a row without trace
  data->InsertEntry(Traced(datatest::kBaseTime + 30, 9, 3), true);         // a device outside the collection
  data->InsertEntry(Traced(datatest::kBaseTime + 31, 2, 3), true);
  rows.RebuildPulseList();
  ASSERT_EQ(rows.PulseRows(), (std::vector<int>{1, 3}));

  std::unique_ptr<cSatMeasureArray> first(rows.BuildRow(0));
  ASSERT_EQ(first->size(), 3u) << "one slot per device of the collection";
  EXPECT_NE((*first)[0], nullptr);
  EXPECT_EQ((*first)[1], nullptr);
  EXPECT_EQ((*first)[2], nullptr) << "the channel after the pulse without trace stays empty";
  std::unique_ptr<cSatMeasureArray> second(rows.BuildRow(1));
  EXPECT_EQ((*second)[0], nullptr);
  ASSERT_NE((*second)[1], nullptr);
  EXPECT_EQ((*second)[1]->GetDeviceNumber(), 2) << "the measure of an unknown device is left out";
}

// The range runs from the first pulse row at or after the first report row to the last one at or
// before the last. Report rows 4 to 8 give 3 to 6, as pulse row 3 is report row 4 and pulse row 6
// is report row 8. Comment row 6 alone gives 5 to 4, an empty range that still marks a place.
TEST_F(PulseRowsTest, SelectionRangeMapsReportRowsOntoPulseRows) {
  AddPulses(10);  // report rows: comment 0, pulses 1-5, comment 6, pulses 7-11
  rows.RebuildPulseList();
  ASSERT_EQ(rows.PulseRows(), (std::vector<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11}));
  struct Case {
    const char* name;
    int first, last;
    bool kept;
    int selFirst, selLast;
  };
  const Case cases[] = {
      {"one pulse", 3, 3, true, 2, 2},
      {"across the comment", 4, 8, true, 3, 6},
      {"between two pulse rows", 6, 6, true, 5, 4},
      {"from the first comment", 0, 1, true, 0, 0},
      {"wholly after the last", 12, 20, false, 0, 0},
      {"wholly before the first", 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    rows.ResetView();
    rows.RebuildPulseList();
    rows.OnPlainText("SelectionChanged");  // only to set the known-selection flag
    ASSERT_TRUE(rows.HasSelection() || rows.PulseCount() > 0);
    rows.SetSelectionRange(c.first, c.last);
    if (!c.kept) {
      EXPECT_FALSE(rows.HasSelection()) << c.name;
      continue;
    }
    EXPECT_EQ(rows.SelectionFirst(), c.selFirst) << c.name;
    EXPECT_EQ(rows.SelectionLast(), c.selLast) << c.name;
  }
}

// RingBase is the pulse row in the ring's first slot. AddPulses numbers from 1, so slot i must
// hold measure RingBase + i + 1; a shift that moved the base but not the rows would show there.
TEST_F(PulseRowsTest, TheRingNeverHoldsMoreThanAHundredRowsAndLongJumpsBackReload) {
  AddPulses(400);
  rows.RebuildPulseList();
  rows.RefillRing(0);
  EXPECT_EQ(rows.RingCount(), 50) << "a refill loads 50";
  struct Step {
    const char* name;
    int target;
    bool rowByRow;
    int top;
    int ringBase;  // -1: not checked
  };
  // The order matters, as each step starts from the ring the one before left. Row by row to 150,
  // the full ring ends at the last visible row 154 and so starts at 55. From there 30 is 25 rows
  // back and shifts the ring; from base 300, 200 is 100 back and reloads from 190.
  const Step steps[] = {
      {"inside the ring", 10, false, 10, 0},
      {"to the ring's end: shifted", 48, false, 48, 0},
      {"row by row: a full ring drops the oldest", 150, true, 150, 55},
      {"back inside", 130, false, 130, 55},
      {"back within 40 before the ring: shifted back", 30, false, 30, 30},
      {"outside the ring: refilled", 300, false, 300, 300},
      {"more than 40 back: reloaded 10 above", 200, false, 200, 190},
      {"a little back stays in the ring", 195, false, 195, 190},
      {"above the first row", -30, false, 0, 0},
      {"below the last page", 10'000, false, 400 + 1 - 5, -1},
  };
  for (const Step& s : steps) {
    if (s.rowByRow)
      for (int top = rows.TopRow() + 1; top <= s.target; ++top) {
        rows.ScrollTo(top);
        ASSERT_LE(rows.RingCount(), 100) << top;
      }
    else
      rows.ScrollTo(s.target);
    EXPECT_EQ(rows.TopRow(), s.top) << s.name;
    if (s.ringBase >= 0) {
      EXPECT_EQ(rows.RingBase(), s.ringBase) << s.name;
    }
    EXPECT_LE(rows.RingCount(), 100) << s.name;
    // The bar holds the top row, the 5 visible rows, a range of 401 for 400 pulses plus the empty
    // row, and 4, one less than the visible rows.
    EXPECT_EQ(grid.bar, (cScrollSetting{s.top, 5, 401, 4})) << s.name;
    // Every loaded row is the pulse row it stands for.
    for (int i = 0; i < rows.RingCount(); ++i)
      ASSERT_EQ((*rows.RingRow(i))[0]->GetMeasureNumber(), rows.RingBase() + i + 1) << s.name;
    EXPECT_EQ(grid.side[0], ReportRowOfPulse(s.top)) << s.name;
  }
  EXPECT_TRUE(rows.AtEnd());
  EXPECT_EQ(grid.SideRows().back(), -1) << "the row past the last pulse stays empty";
}

// A positive turn lowers the top row by one per full delta of 120. Both ends limit the result: 30
// pulses allow top rows 0 to 30 + 1 - 5 = 26, so three notches down from 25 stop at 26.
TEST_F(PulseRowsTest, TheWheelScrollsByWholeNotchesTowardsTheFirstPulse) {
  AddPulses(30);
  rows.Update();
  ASSERT_EQ(rows.TopRow(), 26);
  rows.Wheel(120, 120);
  EXPECT_EQ(rows.TopRow(), 25) << "away from the user: towards the first pulse";
  rows.Wheel(60, 120);
  EXPECT_EQ(rows.TopRow(), 25) << "less than a notch";
  rows.Wheel(-360, 120);
  EXPECT_EQ(rows.TopRow(), 26) << "never past the last page";
  rows.Wheel(120 * 500, 120);
  EXPECT_EQ(rows.TopRow(), 0) << "a long turn above the top";
  EXPECT_EQ(rows.ViewOffset() >= 0, true);
  EXPECT_EQ(grid.SideRows()[0], ReportRowOfPulse(0)) << "no hidden rows at the top";
}

TEST_F(PulseRowsTest, UpdateFollowsTheLastPageAndOtherwiseStays) {
  AddPulses(12);
  rows.Update();
  EXPECT_EQ(rows.TopRow(), 12 + 1 - 5) << "the first update shows the last page";
  EXPECT_TRUE(grid.sideShown);
  // With 15 pulses the last page starts at 15 + 1 - 5 = 11, and the view goes there because it was
  // on the last page before.
  AddPulses(3, 13);
  rows.OnPlainText("NewSlowData 17");
  rows.Update();
  EXPECT_EQ(rows.TopRow(), 11) << "new pulses keep the last page in view";

  // Once off the last page the top row must hold while the bar still grows: 19 pulses give a range
  // of 20.
  rows.ScrollTo(2);
  AddPulses(4, 16);
  rows.OnPlainText("NewSlowData 22");
  rows.Update();
  EXPECT_EQ(rows.TopRow(), 2) << "an earlier part stays where it is";
  EXPECT_EQ(grid.bar, (cScrollSetting{2, 5, 20, 4}));
}

TEST_F(PulseRowsTest, AnEmptyDataSetShowsNoRows) {
  // With no channel selected a column sync has nothing to add. The range of 1 below is the empty
  // row after zero pulses.
  grid.columns.clear();
  grid.selected.clear();
  rows.Update();
  EXPECT_EQ(grid.SideRows(), (std::vector<int>(5, -1)));
  EXPECT_FALSE(grid.sideShown) << "no pulse rows and no columns";
  EXPECT_EQ(grid.bar, (cScrollSetting{0, 5, 1, 4}));
}

TEST(PulseRowCount, FollowsTheAvailableHeightAndTheValueLines) {
  struct Case {
    int available, lineHeight, lines, rows;
  };
  // One row remains even without any height. An exact fit counts in full: 230 holds three rows,
  // 229 two. At 430 a third value line brings four rows down to three.
  const Case cases[] = {
      {0, 14, 0, 1}, {20, 14, 3, 1}, {230, 14, 0, 3}, {229, 14, 0, 2}, {430, 14, 2, 4}, {430, 14, 3, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PulseRowCount(c.available, c.lineHeight, c.lines), c.rows) << c.available << " " << c.lines;
}

TEST_F(PulseRowsTest, ColumnsFollowTheChannelListAndValueLinesTheSideBar) {
  grid.selected = {{1, true}, {2, false}, {3, true}};
  rows.SyncColumns();
  EXPECT_EQ(grid.columns, (std::vector<int>{1, 3}));
  // Columns 1 and 3 exist at this point. Column 1 goes first, so device 2 lands at 0 although it
  // is second in the collection.
  grid.selected[2] = true;
  grid.selected[1] = false;
  grid.log.clear();
  rows.SyncColumns();
  EXPECT_EQ(grid.columns, (std::vector<int>{2, 3}));
  EXPECT_EQ(grid.log, (std::vector<std::string>{"remove column 1", "insert column 2 at 0"}))
      << "a checked channel at its collection position";

  // Both lists ascend, so one pass from the front can match them: 6 goes, 7 comes in at 0, 10
  // stays untouched, 11 gives way to 20 and 21, and 25 is left over at the end.
  grid.lines = {6, 10, 11, 25};
  grid.wanted = {7, 10, 20, 21};
  grid.log.clear();
  rows.SyncValueLines();
  EXPECT_EQ(grid.lines, grid.wanted);
  EXPECT_EQ(grid.log, (std::vector<std::string>{"remove line 6", "insert line 7 at 0", "remove line 11",
                                                "insert line 20 at 2", "insert line 21 at 3", "remove line 25"}));
  grid.wanted = {};
  rows.SyncValueLines();
  EXPECT_TRUE(grid.lines.empty());
}

TEST_F(PulseRowsTest, BusTextsAndTheirHandledMark) {
  struct Case {
    const char* text;
    bool handled;
    bool requestsUpdate;
  };
  // Being handled and asking for an update are separate answers: DataCleared is handled without a
  // request. SelectionChangedX and a NewSlowData without its number show that a matching beginning
  // is not enough.
  const Case cases[] = {
      {"NewSlowData 5", true, true},       {"Selection=123;456", false, false}, {"Update", true, true},
      {"UnitsChanged", true, true},        {"DataCleared", true, false},        {"RemovedSelectedData", true, true},
      {"NewSync 3", true, true},           {"RemovedSync 3", true, true},       {"NewComment 4", true, true},
      {"RemovedComment 4", true, true},    {"SelectionChangedX", false, false}, {"NewSlowData", false, false},
      {"ReportRefresh", false, false},
  };
  for (const Case& c : cases) {
    grid.updateRequests = 0;
    EXPECT_EQ(rows.OnPlainText(c.text), c.handled) << c.text;
    EXPECT_EQ(grid.updateRequests > 0, c.requestsUpdate) << c.text;
  }
  // The count is still 0 here because the last case, ReportRefresh, asks for nothing; a requesting
  // case added after it would upset this check.
  rows.OnRemoveChannel(7);
  EXPECT_EQ(grid.updateRequests, 0) << "a device without a column changes nothing";
}

TEST_F(PulseRowsTest, TheSelectionIsFollowedOnTheVisiblePageAndKeptForAHiddenOne) {
  AddPulses(30);
  rows.Update();
  // While the page is hidden the selection is just remembered and the page marked once; the next
  // Update on the visible page carries it out.
  grid.active = false;
  data->SetSelection(3, 4);  // pulse rows 2, 3
  rows.OnPlainText("SelectionChanged");
  EXPECT_EQ(rows.TopRow(), 26) << "a hidden page changes nothing on screen";
  EXPECT_TRUE(rows.SelectionPending());
  EXPECT_EQ(grid.dirtyMarks, 1);
  grid.active = true;
  rows.Update();
  EXPECT_EQ(rows.TopRow(), 2) << "the next update scrolls to the selection";
  EXPECT_TRUE(grid.highlighted[0]);
  EXPECT_TRUE(grid.highlighted[1]);
  EXPECT_FALSE(grid.highlighted[2]);

  rows.SetFollowSelection(false);
  // Comments stand at report rows 0, 6, 12 and 18, so report row 20 is pulse row 20 - 4 = 16.
  data->SetSelection(20, 20);
  rows.OnPlainText("SelectionChanged");
  EXPECT_EQ(rows.TopRow(), 2) << "without following the view stays";
  EXPECT_EQ(rows.SelectionFirst(), 16);
  rows.JumpToSelection();
  EXPECT_EQ(rows.TopRow(), 16);

  grid.updateRequests = 0;
  rows.OnPlainText("Selection=0");
  EXPECT_FALSE(rows.HasSelection());
  EXPECT_EQ(grid.updateRequests, 1) << "the highlight was on screen";
  rows.ClearSelection();
  EXPECT_EQ(grid.selectionClears, 0) << "nothing to clear";
}

TEST_F(PulseRowsTest, ASideRowSelectsItsReportRowFromRowZeroOn) {
  // Without a comment in front the first pulse is report row 0, which a check for a positive row
  // would refuse.
  data->InsertEntry(Traced(datatest::kBaseTime, 1, 1), true);
  data->InsertEntry(Traced(datatest::kBaseTime + 10, 1, 2), true);
  rows.Update();
  ASSERT_EQ(rows.PulseRows().front(), 0);
  recorder->Clear();
  rows.SelectReportRow(0);
  EXPECT_EQ(Posted({8}).size(), 1u) << "report row 0 is selectable";
  recorder->Clear();
  rows.SelectReportRow(-1);
  rows.SelectReportRow(2);
  EXPECT_TRUE(Posted({8}).empty()) << "an empty side row (-1) and rows past the end select nothing";
}

// The ring and the grid's cells refer to records that the data object can free, so a removal
// notice has to empty both before anything scrolls. The new list waits for a later Update.
TEST_F(PulseRowsTest, RemovalsEmptyTheRowsAtOnceAndScrollingReadsNoFreedRecord) {
  AddPulses(60);
  rows.Update();
  rows.ScrollTo(10);
  struct Case {
    const char* notice;
  };
  for (const Case& c : {Case{"RemovedSlowMeasure 12"}, Case{"RemovedSelectedData"}, Case{"RemovedSync 6"},
                        Case{"RemovedComment 6"}}) {
    // The record behind the top row goes; the notice comes before the next update.
    const int position = data->ReportLines()[size_t(data->ReportRows()[size_t(ReportRowOfPulse(rows.TopRow()))]->reportLine)];
    data->RemoveEntry(position, false);
    rows.OnPlainText(c.notice);
    EXPECT_EQ(rows.RingCount(), 0) << c.notice;
    EXPECT_EQ(rows.PulseCount(), 0) << c.notice;
    EXPECT_TRUE(rows.RebuildPending()) << c.notice;
    for (const auto& [cell, measure] : grid.cells) EXPECT_EQ(measure, nullptr) << c.notice;
    // Scrolling between the notice and the Update must find no stale row. One that was left would
    // reach SetPulse, which reads a value from it and so brings the freed record to light.
    rows.Wheel(-120, 120);
    rows.Wheel(240, 120);
    rows.ScrollTo(15);
    rows.ScrollTo(3);
    rows.Update();
    EXPECT_GT(rows.PulseCount(), 0) << c.notice;
    EXPECT_EQ(grid.side[0], ReportRowOfPulse(rows.TopRow())) << c.notice;
  }
}

}  // namespace pulserows_test
