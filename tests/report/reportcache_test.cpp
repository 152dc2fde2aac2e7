// The line cache against a real data object: every branch of filling, scrolling and patching, with the
// invariants checked after each step.
#include "tests/report/support/reportfixture.h"

using namespace reporttest;

namespace reportcache_test {

// Drives a report over pulse records and checks which built lines it keeps. Three numbers describe
// the cache: firstRow is the row of its first line, topIndex the position of the first visible
// line in it, and CacheSize() its length, so the first visible row is firstRow + topIndex. A table
// case fills the data object, shows the report, and lets Act() either call the report directly or
// change the data, which the report then has to follow. Check() tests the invariants along the
// way.
enum eCacheOp {
  op_FillFrom, op_Rebuild, op_ScrollTo, op_RemoveRow, op_RemovedNotice, op_InsertRow, op_NewNotice, op_ChangedNotice
};

struct cCacheCase {
  const char* name;
  int scroll;        // ScrollTo after the first update, 0 for none
  int secondScroll;  // a second ScrollTo, -1 for none
  eCacheOp op;
  // The argument of op: for an insertion the row number the new record is to get, and -1 for a
  // notice without a row.
  int row;
  // Expected afterwards. With 2, 2, 12 the cache holds rows 2 to 13 and the view starts at row 4.
  int firstRow, topIndex, size;
  bool keepsTopRecord;  // the first visible line shows the same record as before
};

class ReportCache : public ReportTest {
 protected:
  void Act(eCacheOp op, int row) {
    switch (op) {
      case op_FillFrom: report->FillFrom(row); break;
      case op_Rebuild: report->Rebuild(row); break;
      case op_ScrollTo: report->ScrollTo(row, true); break;
      case op_RemoveRow:
        // Goes from the row to its line index to the record and removes that from the data object,
        // so the report has to follow a real change.
        data->RemoveEntry(data->ReportLines()[size_t(data->ReportRows()[size_t(row)]->reportLine)], true);
        break;
      case op_RemovedNotice: report->OnRowRemoved(row); break;
      // A pulse half a second before row's record lands at row.
      case op_InsertRow: Deliver(datatest::Pulse(TimeOfRow(row) - 500, 1, 1000 + row)); break;
      case op_NewNotice: report->OnRowChanged(row, true); break;
      case op_ChangedNotice: report->OnRowChanged(row, false); break;
    }
  }
};

// The view starts with rows 0 to 9. Scrolling to 5 keeps them and appends up to row 14, giving 15
// lines; scrolling to 15 instead refills with rows 15 to 25. Removing row 2 after a scroll to 5
// drops cached rows 0 to 2, leaving 12 lines with the same record on top. The lowest view starts
// at 30 + 2 - 10 = 22.
TEST_F(ReportCache, EveryBranchKeepsTheInvariants) {
  // 30 pulse rows on a canvas of 10 line slots.
  const cCacheCase cases[] = {
      {"fill from a row takes visibleRows + 1 lines", 0, -1, op_FillFrom, 12, 12, 0, 11, false},
      {"fill from near the end stops at the last row", 0, -1, op_FillFrom, 25, 25, 0, 5, false},
      {"rebuild at row 0", 5, -1, op_Rebuild, 0, 0, 0, 10, false},
      {"rebuild at a middle row", 0, -1, op_Rebuild, 12, 12, 0, 11, false},
      {"rebuild near the end shows the last rows", 0, -1, op_Rebuild, 27, 22, 0, 8, false},
      {"scroll down inside the cache appends", 0, -1, op_ScrollTo, 5, 0, 5, 15, false},
      {"scroll down past the cache refills", 0, -1, op_ScrollTo, 15, 15, 0, 11, false},
      {"scroll beyond the end stops at count + 2 - visibleRows", 0, -1, op_ScrollTo, 100, 22, 0, 8, false},
      {"scroll up inside the cache", 5, -1, op_ScrollTo, 2, 0, 2, 15, false},
      {"scroll up past the front prepends", 15, -1, op_ScrollTo, 10, 10, 0, 16, false},
      {"scroll far up refills", 15, -1, op_ScrollTo, 2, 2, 0, 11, false},
      {"removing a row before the cache", 15, -1, op_RemoveRow, 3, 14, 0, 11, true},
      {"removing a row above the visible lines in the cache", 5, -1, op_RemoveRow, 2, 2, 2, 12, true},
      {"removing a visible row tops the cache up", 5, -1, op_RemoveRow, 7, 0, 5, 15, true},
      {"removing a row cached below the visible lines", 5, 2, op_RemoveRow, 13, 0, 2, 13, true},
      {"a removal notice of row -1 changes nothing", 5, -1, op_RemovedNotice, -1, 0, 5, 15, true},
      {"a new last row while the view shows the end", 22, -1, op_InsertRow, 30, 22, 1, 9, false},
      {"a new row 0 at the very top", 0, -1, op_InsertRow, 0, 0, 0, 11, false},
      {"a new row 0 under a scrolled view", 5, -1, op_InsertRow, 0, 1, 5, 15, true},
      {"a new row before the cache", 15, -1, op_InsertRow, 4, 16, 0, 11, true},
      {"a new row above the visible lines in the cache", 5, -1, op_InsertRow, 3, 4, 2, 12, true},
      {"a new visible row is inserted", 5, -1, op_InsertRow, 8, 0, 5, 16, true},
      {"a new row cached below the visible lines", 5, 2, op_InsertRow, 13, 0, 2, 13, true},
      {"a new-row notice of row -1 changes nothing", 5, -1, op_NewNotice, -1, 0, 5, 15, true},
      {"a changed row before the cache", 15, -1, op_ChangedNotice, 3, 15, 0, 11, true},
      {"a changed row above the visible lines drops them", 5, -1, op_ChangedNotice, 2, 3, 2, 12, true},
      {"a changed visible row is refreshed in place", 5, -1, op_ChangedNotice, 7, 0, 5, 15, true},
      {"a changed row cached below the visible lines", 5, 2, op_ChangedNotice, 13, 0, 2, 13, true},
  };
  for (const cCacheCase& c : cases) {
    SCOPED_TRACE(c.name);
    data->ClearAll();
    // Updating is off while the rows arrive, so the case starts from the lines Show() builds.
    report->SetUpdateActive(false);
    AddPulses(30);
    Show();
    if (c.scroll) report->ScrollTo(c.scroll, true);
    if (c.secondScroll >= 0) report->ScrollTo(c.secondScroll, true);
    Check("set-up");
    // Inserting or removing rows shifts row numbers, so the record on top is recognised by its
    // time.
    const int64_t topTime = report->CachedLine(report->FirstVisibleRow())->entryTime;
    report->drawnLines.clear();
    Act(c.op, c.row);
    EXPECT_EQ(datatest::CheckIndexes(*data), "");
    Check();
    EXPECT_EQ(report->firstRow, c.firstRow);
    EXPECT_EQ(report->topIndex, c.topIndex);
    EXPECT_EQ(report->CacheSize(), c.size);
    if (c.keepsTopRecord) {
      const cReportLine* top = report->CachedLine(report->FirstVisibleRow());
      ASSERT_NE(top, nullptr);
      EXPECT_EQ(top->entryTime, topTime);
    }
    // Of the changed-row cases, row 7 is the visible one, and it has to be redrawn alone.
    if (c.op == op_ChangedNotice && c.row == 7) {
      EXPECT_EQ(report->drawnLines, std::vector<int>{7});
    }
  }
}

TEST_F(ReportCache, ANewRowZeroAtTheTopRenumbersEveryLine) {
  AddPulses(5);
  Show();
  // Half a second before the first record, so it sorts in as row 0.
  Deliver(datatest::Pulse(datatest::kBaseTime - 500, 1, 77));
  EXPECT_EQ(RowNumbers(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(Cell(0, 4), "77");
  Check();
}

TEST_F(ReportCache, AppendingAtTheEndKeepsTheLastRowInViewAndAHundredLines) {
  AddPulses(20);
  Show();
  report->ScrollTo(1000, true);
  // 150 more rows make 170, of which the cache ends up with the last hundred, rows 70 to 169.
  for (int i = 20; i < 170; ++i) {
    Deliver(datatest::Pulse(TimeOfRow(i), 1, i + 1));
    ASSERT_GE(report->FirstVisibleRow() + report->visibleRows - 1, data->ReportRowCount() - 1) << i;
  }
  Check();
  EXPECT_EQ(report->CacheSize(), 100);
  EXPECT_EQ(report->firstRow + report->CacheSize(), 170);
}

TEST_F(ReportCache, ScrollingStopsTwoSlotsBelowTheLastRowOrAtTheTop) {
  struct Case {
    int rows;
    int target;
    int firstVisible;
  };
  // The limit is rows + 2 - 10, but not below 0: 22 for 30 rows, and 0 instead of -3 for 5.
  const Case cases[] = {{30, 1000, 22}, {30, 22, 22}, {5, 3, 0}, {5, 1000, 0}};
  for (const Case& c : cases) {
    data->ClearAll();
    report->SetUpdateActive(false);
    AddPulses(c.rows);
    Show();
    report->ScrollTo(c.target, true);
    EXPECT_EQ(report->FirstVisibleRow(), c.firstVisible) << c.rows << " rows to " << c.target;
    EXPECT_EQ(report->VerticalScroll().range, c.rows + 2);
    Check();
  }
}

TEST_F(ReportCache, ATallCanvasKeepsEveryVisibleLineUpToRowZero) {
  // 2160 pixels of 13-pixel rows: 167 line slots, more than a hundred.
  report->canvasHeight = 2160;
  AddPulses(400);
  Show();
  EXPECT_GE(report->CacheCapacity(), size_t(2 * report->visibleRows + 2));
  for (int target : {300, 120, 0}) {
    report->ScrollTo(target, true);
    Check();
    // With 167 slots the scroll to 300 stops at 400 + 2 - 167 = 235, so rows 300 to 399 are in
    // view though not at the top; the second bound keeps the loop inside the data.
    for (int row = target; row < target + report->visibleRows && row < 400; ++row)
      ASSERT_NE(report->CachedLine(row), nullptr) << "row " << row << " after a scroll to " << target;
  }
  EXPECT_EQ(report->FirstVisibleRow(), 0);
}

TEST_F(ReportCache, ARebuildPullsAnOffsetBeyondTheContentBack) {
  AddPulses(3);
  Show();
  report->viewWidth = 200;
  report->hOffset = 5000;
  report->Rebuild(0);
  // The furthest offset is the content plus 50 pixels less the view width, or 0 when that is
  // negative.
  EXPECT_EQ(report->hOffset, std::max(0, report->ContentWidth() + 50 - 200));
}

TEST_F(ReportCache, ResizingTallerTopsTheCacheUp) {
  AddPulses(60);
  Show();
  report->ScrollTo(10, true);
  report->SetCanvasRows(40);
  report->Resized();
  Check();
  // Row 10 of 60 leaves 50 rows from the top of the view on, enough for the 41 lines asked for.
  EXPECT_GE(report->CacheSize() - report->topIndex, report->visibleRows + 1);
}

}  // namespace reportcache_test
