/*
 * Checks the state behind a chart without a window: the x and y range tables, positions, scroll
 * bar settings, autoscaling, zooming and the selection. GraphViewTest builds a view with the time
 * table and one y scale; tests set its public fields, call one operation and compare the chosen
 * table entry, the position and the bars. Positions and offsets count steps of the current entry,
 * so the same number means another time or value after the entry changes. Selection times are
 * milliseconds, x values and ranges seconds.
 */
#include "charts/graphview.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/tools/novalue.h"
#include "tests/charts/support/graphseries.h"

namespace graphview_test {

// Value types without a chart symbol: Ft in group 0, PAR* in group 1, Temp* in group 6.
constexpr int kFt = 1;
constexpr int kParStar = 2;

// The tables as the chart pages' documentation lists them, "range/step" apart by ", ".
cRangeTable Parse(const std::string& text) {
  // std::stoi skips leading blanks, so the space after each comma needs no handling. An item
  // without a slash would not parse as a pair.
  cRangeTable table;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const size_t slash = item.find('/');
    table.push_back({std::stoi(item.substr(0, slash)), std::stoi(item.substr(slash + 1))});
  }
  return table;
}

TEST(GraphRangeTables, AreTheChartPagesTables) {
  EXPECT_EQ(TimeRangeTable(),
            Parse("10/1, 15/1, 20/2, 30/3, 40/5, 60/10, 90/10, 120/20, 180/20, 210/30, 300/30, 500/50, 600/60, "
                  "1000/100, 1200/120, 1800/180, 2400/240, 3000/300, 3600/360, 4200/420, 4800/480, 5400/540, "
                  "7200/720, 10800/1080, 14400/1440, 21600/2160, 28800/2880, 43200/4320, 64800/6480, "
                  "86400/8640, 129600/12960, 172800/17280, 259200/25920, 345600/34560, 518400/51840, "
                  "691200/69120, 1038100/103810, 1382400/138240, 2073600/207360, 2764800/276480"));
  EXPECT_EQ(ParRangeTable(),
            Parse("50/5, 100/10, 200/20, 300/30, 400/40, 500/50, 600/60, 700/70, 800/80, 900/90, 1000/100, "
                  "2000/200, 3000/300, 4000/400, 5000/500, 6000/500, 8000/1000, 10000/1000, 12000/2000, "
                  "15000/1500, 18000/1500, 20000/2000"));
}

TEST(GraphRangeTables, TablesThatWouldDivideByZeroAreRefused) {
  struct Case {
    const char* name;
    std::vector<cRangeStep> pairs;
    bool accepted;
    size_t entries;
  };
  // A range of 0 ends the list before its step is looked at, which is why {0, 5} is an accepted
  // empty table and the bad step in {5, 0} after the end pair does no harm.
  const Case cases[] = {
      {"ended by range 0", {{10, 1}, {20, 2}, {0, 0}}, true, 2},
      {"empty", {{0, 5}}, true, 0},
      {"step 0", {{10, 1}, {20, 0}, {0, 0}}, false, 0},
      {"negative step", {{10, -1}, {0, 0}}, false, 0},
      {"negative range", {{-10, 1}, {0, 0}}, false, 0},
      {"nothing read past the end pair", {{10, 1}, {0, 0}, {5, 0}}, true, 1},
  };
  for (const Case& c : cases) {
    // Starts with an entry so that a refused or empty table shows up as cleared and not just as
    // untouched.
    cRangeTable table{{1, 1}};
    wxString error;
    EXPECT_EQ(ReadRangeTable(c.pairs.data(), table, error), c.accepted) << c.name;
    EXPECT_EQ(table.size(), c.entries) << c.name;
    EXPECT_EQ(error.empty(), c.accepted) << c.name;
  }
}

// A view on the time table with one scale group 0 table, and series of Ft.
class GraphViewTest : public ::testing::Test {
 protected:
  GraphViewTest() : view(23) {
    view.SetXRangeTable(TimeRangeTable(), kTimeAxis);
    view.SetScaleRange(0, {{100, 10}, {1000, 100}, {10000, 1000}}, 0, 1, false);
  }
  cGraphSeries& AddSeries(std::vector<double> x, std::vector<double> y, int type = kFt) {
    return graphtest::AddSeries(view, std::move(x), std::move(y), type);
  }
  // Sets the index directly and leaves position and bars as they are. A range that the table lacks
  // changes nothing.
  void UseEntry(int32_t range) {
    for (size_t i = 0; i < view.XTable().size(); ++i)
      if (view.XTable()[i].range == range) view.xRangeIndex = int(i);
  }

  cGraphView view;
};

TEST_F(GraphViewTest, SetXRangeTableTakesTheLargestRangeAtPositionZero) {
  view.xPosition = view.xRequestedPosition = 9;
  view.SetXRangeTable(ParRangeTable(), 0);
  // The PAR table has 22 entries, so the largest range is at index 21.
  EXPECT_EQ(view.xRangeIndex, 21);
  EXPECT_EQ(view.xPosition, 0);
  EXPECT_EQ(view.xRequestedPosition, 0);
  EXPECT_EQ(view.horizontalBar, (cScrollSetting{0, 1, 1, 1}));
  EXPECT_FALSE(view.IsTimeAxis());
  view.SetXRangeTable({}, kTimeAxis);
  EXPECT_EQ(view.xRangeIndex, -1);
}

TEST_F(GraphViewTest, SetXRangeChoosesTheFirstRangeThatReachesTheValue) {
  struct Case {
    double value;
    int32_t range;
  };
  // A range equal to the value is enough, so 60 stays at 60 while 60.5 goes to 90. A value above
  // the whole table takes its last entry.
  const Case cases[] = {{65, 90}, {60, 60}, {60.5, 90}, {0, 10}, {15, 15}, {1e9, 2764800}};
  for (const Case& c : cases) {
    view.xPosition = view.xRequestedPosition = 3;
    view.SetXRange(c.value);
    EXPECT_EQ(view.XEntry().range, c.range) << c.value;
    EXPECT_EQ(view.xPosition, 0) << c.value;
    EXPECT_TRUE(view.followLatest) << "following is not SetXRange's business";
  }
}

TEST_F(GraphViewTest, ApplyXScaleFollowsAndRemembersTheRequestedPosition) {
  UseEntry(60);  // step 10, 6 steps visible
  view.ApplyXScale();
  // The setting lists position, thumb, range and page: 6 visible steps, and a page of two steps
  // fewer.
  EXPECT_EQ(view.horizontalBar, (cScrollSetting{0, 6, 1, 4})) << "no series: one step of range";

  AddSeries({0, 100, 300}, {1, 2, 3});
  view.ApplyXScale();
  // Data up to 300 s at 10 s a step give 300 / 10 + 1 = 31 steps; the 6 visible ones then start at
  // 31 - 6 = 25.
  EXPECT_EQ(view.xPosition, 25) << "following: the view ends at the last step of the data";
  EXPECT_EQ(view.horizontalBar, (cScrollSetting{25, 6, 31, 4}));

  view.followLatest = false;
  view.xRequestedPosition = 50;
  view.ApplyXScale();
  EXPECT_EQ(view.xPosition, 25) << "pulled back to the data's end";
  // The wish is kept apart from the position in use, so a view set beyond the data can move there
  // by itself once they have grown.
  EXPECT_EQ(view.xRequestedPosition, 50);

  // x and y are parallel lists and must grow together.
  view.series[0]->x.push_back(1000);
  view.series[0]->y.push_back(4);
  view.ApplyXScale();
  EXPECT_EQ(view.xPosition, 50) << "the remembered position once the data reach it";
  EXPECT_EQ(view.horizontalBar, (cScrollSetting{50, 6, 101, 4}));

  view.SetXRangeTable({}, kTimeAxis);
  view.ApplyXScale();
  EXPECT_EQ(view.xPosition, 0) << "an empty table reads no entry";
}

TEST_F(GraphViewTest, AutoscaleFitsTheRangesAndCentresNegativeValues) {
  const int temp = 3;  // Temp*, group 6
  // Small uneven steps, so that the entry chosen and the offset counted in its steps can be told
  // apart.
  const cRangeTable table{{1, 1}, {5, 1}, {10, 2}, {11, 1}, {20, 2}};
  struct Case {
    const char* name;
    bool allowNegative;
    std::vector<double> y;
    int32_t range;
    int offset;
  };
  // The range must reach 1.05 times the largest value: 9 needs 9.45 and takes 10, while 10 needs
  // 10.5 and takes 11. With values on both sides of zero the larger magnitude is doubled: 2 * 5 *
  // 1.05 = 10.5 takes 11, and half of its 11 steps gives offset -5. For -3 to 0 the range 5 lies
  // wholly below zero.
  const Case cases[] = {
      {"positive", true, {2, 9}, 10, 0},
      {"a signed scale from exactly 0 is positive", true, {0, 9}, 10, 0},
      {"1.05 of the largest", false, {0, 10}, 11, 0},
      {"negatives not allowed", false, {-3, 5}, 10, 0},
      {"-3 to 5 centred", true, {-3, 5}, 11, -5},
      {"-3 to 0 ends at zero", true, {-3, 0}, 5, -5},
      {"missing values ignored for the lowest", true, {double(NO_VALUE), 4}, 5, 0},
      {"beyond the table: the last entry", true, {-100, 50}, 20, -5},
  };
  for (const Case& c : cases) {
    view.series.clear();
    view.SetScaleRange(6, table, 0, 1, c.allowNegative);
    AddSeries(std::vector<double>(c.y.size(), 1.0), c.y, temp);
    // Mode 2 fits the y scales and mode 1, further down, the x axis.
    ASSERT_TRUE(view.Autoscale(2)) << c.name;
    const cScaleView& s = view.Scale(6);
    EXPECT_EQ(s.Entry().range, c.range) << c.name;
    EXPECT_EQ(s.offset, c.offset) << c.name;
  }
  EXPECT_EQ(view.Scale(0).rangeIndex, 0) << "a group without series takes its first entry";
  EXPECT_EQ(view.Scale(0).offset, 0);

  view.series.clear();
  AddSeries({0, 75}, {1, 1});
  view.xPosition = 4;
  view.Autoscale(1);
  EXPECT_EQ(view.XEntry().range, 90);
  EXPECT_EQ(view.xPosition, 0);

  view.currentScale = 5;  // no table
  // The current group has no table, so the call is refused and the x entry stays as it was.
  EXPECT_FALSE(view.Autoscale(3));
  EXPECT_EQ(view.XEntry().range, 90);
}

TEST_F(GraphViewTest, ZoomXKeepsTheLeftEdge) {
  view.SetXRangeTable({{300, 30}, {600, 60}, {900, 90}}, kTimeAxis);
  view.followLatest = false;
  // Data far to the right keep the position from being pulled back to their end, which would hide
  // the result of the zoom. Following is off for the same reason.
  AddSeries({0, 100000}, {1, 1});
  struct Case {
    const char* name;
    int startIndex;
    int startPosition;
    bool in;
    bool moved;
    int index;
    int position;
  };
  // The left edge in seconds is divided by the new step: 7 * 60 = 420 s is 14 steps of 30. When it
  // does not divide evenly, zooming in rounds up, 90 / 60 to 2, and zooming out rounds down, 450 /
  // 60 to 7.
  const Case cases[] = {
      {"in 60 -> 30 at 420 s", 1, 7, true, true, 0, 14},
      {"out 30 -> 60 at 450 s", 0, 15, false, true, 1, 7},
      {"in rounds up", 1, 1, true, true, 0, 2},
      {"in 90 -> 60 at 90 s rounds up to 120 s", 2, 1, true, true, 1, 2},
      {"out rounds down", 0, 1, false, true, 1, 0},
      {"in at position 0", 1, 0, true, true, 0, 0},
      {"in at the first entry", 0, 5, true, false, 0, 5},
      {"out at the last entry", 2, 5, false, false, 2, 5},
  };
  for (const Case& c : cases) {
    view.xRangeIndex = c.startIndex;
    view.xPosition = view.xRequestedPosition = c.startPosition;
    EXPECT_EQ(view.ZoomX(c.in), c.moved) << c.name;
    EXPECT_EQ(view.xRangeIndex, c.index) << c.name;
    EXPECT_EQ(view.xPosition, c.position) << c.name;
    EXPECT_FALSE(view.followLatest) << c.name;
  }
}

TEST_F(GraphViewTest, ZoomYStepsThroughTheTableKeepingTheOffsetInSteps) {
  view.Scale(0).offset = 2;
  EXPECT_FALSE(view.ZoomY(true)) << "the first entry";
  EXPECT_TRUE(view.ZoomY(false));
  EXPECT_EQ(view.Scale(0).Entry().range, 1000);
  EXPECT_EQ(view.Scale(0).offset, 2);
  EXPECT_TRUE(view.ZoomY(false));
  EXPECT_FALSE(view.ZoomY(false)) << "the last entry";
  EXPECT_TRUE(view.ZoomY(true));
  // The bar counts from the top and the offset from the bottom, so the position is the 100 steps
  // less the offset and the 10 visible ones, here 88.
  EXPECT_EQ(view.verticalBar, (cScrollSetting{100 - 2 - 10, 10, 100, 8}));
  view.currentScale = 4;
  EXPECT_FALSE(view.ZoomY(true)) << "no table";
}

TEST_F(GraphViewTest, VerticalScrollIsTheInverseOfApplyYScale) {
  for (bool negative : {false, true})
    for (int offset : {0, 3, -5}) {
      // A scale without negative values has no steps below zero, so this pair cannot occur.
      if (!negative && offset < 0) continue;
      view.SetScaleRange(0, {{100, 10}, {1000, 100}}, 0, 1, negative);
      view.Scale(0).offset = offset;
      view.ApplyYScale();
      // A value unlike the tested offsets, so that a scroll that does nothing is noticed.
      view.Scale(0).offset = 99;
      view.VerticalScroll(view.verticalBar.position);
      EXPECT_EQ(view.Scale(0).offset, offset) << negative;
      EXPECT_EQ(view.Scale(0).lowestStep, negative ? -100 : 0);
    }
}

TEST_F(GraphViewTest, ZoomToSelectionTakesOneEntryWiderThanTheSelection) {
  view.startTime = 1'000'000;
  struct Case {
    const char* name;
    int64_t from;  // seconds after the start
    int64_t to;
    int32_t range;
    int position;
  };
  // 100 s would fit into 120, and one entry wider is 180. The left edge is the middle less half
  // the range, 1050 - 90 = 960 s, or 48 steps of 20; a negative edge becomes 0. The last entry has
  // nothing wider and is kept.
  const Case cases[] = {
      {"100 s: 180 centred", 1000, 1100, 180, (1050 - 90) / 20},
      {"backwards the same", 1100, 1000, 180, (1050 - 90) / 20},
      {"near the start: edge 0", 10, 110, 180, 0},
      {"longer than every range", 0, 10'000'000, 2764800, (5'000'000 - 1382400) / 276480},
      {"exactly the largest: the largest", 0, 2764800, 2764800, 0},
  };
  for (const Case& c : cases) {
    view.followLatest = true;
    view.selectionStart = view.startTime + c.from * 1000;
    view.selectionEnd = view.startTime + c.to * 1000;
    view.ZoomToSelection();
    EXPECT_EQ(view.XEntry().range, c.range) << c.name;
    // Compares the requested position, because this view has no series and the position in use is
    // limited to the data's end.
    EXPECT_EQ(view.xRequestedPosition, c.position) << c.name;
    EXPECT_FALSE(view.followLatest) << c.name;
  }
}

TEST_F(GraphViewTest, WheelAndHorizontalBarMoveAndFollow) {
  UseEntry(60);
  AddSeries({0, 300}, {1, 1});
  view.ApplyXScale();  // following: position 25 of range 31, thumb 6
  view.Wheel(120);
  EXPECT_EQ(view.xPosition, 25) << "the bar keeps the thumb inside its range";
  EXPECT_TRUE(view.followLatest);
  view.Wheel(-120);
  EXPECT_EQ(view.xPosition, 24);
  EXPECT_EQ(view.xRequestedPosition, 24);
  EXPECT_FALSE(view.followLatest);
  // One step for each event whatever the size of the rotation; 30 of them pass the left end, where
  // the position stops at 0.
  for (int i = 0; i < 30; ++i) view.Wheel(-1);
  EXPECT_EQ(view.xPosition, 0);

  view.HorizontalScroll(10);
  EXPECT_EQ(view.xPosition, 10);
  EXPECT_FALSE(view.followLatest);
  // 25 is the largest position that the bar allows, 31 steps less the thumb of 6.
  view.HorizontalScroll(25);
  EXPECT_TRUE(view.followLatest) << "dragging the thumb to the right end follows again";
}

TEST_F(GraphViewTest, PointerTimeAndSelectionState) {
  UseEntry(60);
  view.startTime = 5000;
  view.xPosition = 3;  // view 30 s .. 90 s after the start
  struct Case {
    int x;
    int64_t time;
  };
  // The plot spans x 50 to 350, so 300 pixels show 60 s, or 200 ms each. x 200 is 150 pixels in:
  // 5000 + 30000 + 150 * 200 = 65000. Points outside the plot are taken to its nearer edge.
  for (const Case& c : std::initializer_list<Case>{{50, 35000}, {0, 35000}, {350, 95000}, {900, 95000}, {200, 65000}})
    EXPECT_EQ(view.PointerTime(c.x, 350), c.time) << c.x;

  view.selectionStart = view.selectionEnd = 40000;
  EXPECT_FALSE(view.UpdateSelectionState());
  EXPECT_FALSE(view.selectionActive) << "a click without moving selects nothing";
  view.selectionEnd = 50000;
  // The result tells whether a redraw is needed, not whether a selection exists: it is true while
  // the selection is in view and once more when it leaves, so the old band is removed.
  EXPECT_TRUE(view.UpdateSelectionState());
  EXPECT_TRUE(view.selectionActive);
  EXPECT_TRUE(view.selectionVisible);
  view.selectionStart = 100000, view.selectionEnd = 200000;
  EXPECT_TRUE(view.UpdateSelectionState()) << "it left the view";
  EXPECT_FALSE(view.selectionVisible);
  EXPECT_FALSE(view.UpdateSelectionState()) << "still outside: nothing to redraw";
  view.selectionStart = view.selectionEnd = 0;
  EXPECT_FALSE(view.UpdateSelectionState());
}

TEST_F(GraphViewTest, LinesAndSymbolsAreNeverBothOff) {
  view.ToggleSymbols();
  EXPECT_FALSE(view.showSymbols);
  view.ToggleLines();
  EXPECT_FALSE(view.connectPoints);
  EXPECT_TRUE(view.showSymbols) << "turning lines off with symbols off turns symbols on";
  // The other direction: with lines already off, hiding the symbols brings the lines back.
  view.ToggleSymbols();
  EXPECT_FALSE(view.showSymbols);
  EXPECT_TRUE(view.connectPoints);
}

TEST_F(GraphViewTest, SeriesOfGroupsWithoutTablesAreNotScaled) {
  EXPECT_EQ(view.ScaledGroupOf(kFt), 0);
  // The type's group exists, but no table was set for it, so nothing could scale its values.
  EXPECT_EQ(view.ScaledGroupOf(kParStar), -1);
  cGraphView few(1);
  // A view made for one scale group has just index 0, so setting a range for group 1 must not make
  // that group usable.
  few.SetScaleRange(1, {{10, 1}}, 0, 1, false);
  EXPECT_EQ(few.ScaledGroupOf(kParStar), -1) << "past the scale count";
}

}  // namespace graphview_test
