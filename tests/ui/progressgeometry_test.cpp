// The progress bar's percentage and blue part, and the segments of the program progress row, as tables.
#include "ui/progressgeometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/tools/novalue.h"

namespace progressgeometry_test {

TEST(ProgressBarGeometry, PercentAndBlueWidth) {
  struct cCase {
    const char* name;
    int value, total, width;
    int percent, blue;
  };
  const cCase cases[] = {
      {"no total yet", 5, -1, 200, 0, 0},
      {"nothing done", 0, 3, 200, 0, 0},
      {"a third", 1, 3, 200, 33, 66},
      {"two thirds", 2, 3, 200, 66, 132},
      {"all", 3, 3, 200, 100, 200},
      {"truncated toward zero below 0", -1, 3, 200, -33, -66},
      {"a total of 0 shows 0 %", 5, 0, 200, 0, 0},
      {"no overflow for large values", 2000000000, 2100000000, 1000, 95, 950},
  };
  for (const cCase& c : cases) {
    EXPECT_EQ(ProgressPercent(c.value, c.total), c.percent) << c.name;
    EXPECT_EQ(ProgressBarWidth(ProgressPercent(c.value, c.total), c.width), c.blue) << c.name;
  }
}

TEST(ProgressRowGeometry, SegmentsSeparatorsAndColours) {
  const cRgb D = kProgressDone, On = kProgressCurrentOn, Off = kProgressCurrentOff, G = kProgressToCome;
  struct cCase {
    const char* name;
    int count, current, width;
    bool blink;
    std::vector<cProgressSegment> segments;
  };
  const cCase cases[] = {
      {"five items, the third running, blink on",
       5,
       2,
       100,
       true,
       {{0, 19, 19, D}, {20, 19, 39, D}, {40, 19, 59, On}, {60, 19, 79, G}, {80, 19, 99, G}}},
      {"the same, blink off",
       5,
       2,
       100,
       false,
       {{0, 19, 19, D}, {20, 19, 39, D}, {40, 19, 59, Off}, {60, 19, 79, G}, {80, 19, 99, G}}},
      {"uneven widths: the last separator on the right edge",
       3,
       0,
       10,
       true,
       {{0, 2, 2, On}, {3, 2, 5, G}, {6, 3, 9, G}}},
      {"current past the end: all done", 2, 7, 10, true, {{0, 4, 4, D}, {5, 4, 9, D}}},
      {"no current item yet", 2, 0, 10, false, {{0, 4, 4, Off}, {5, 4, 9, G}}},
      {"more items than pixels", 4, 1, 2, true, {{0, -1, -1, D}, {0, 0, 0, On}, {1, -1, 0, G}, {1, 0, 1, G}}},
      {"no items", 0, 0, 100, true, {}},
      {"a count that is no number", NO_VALUE, 0, 100, true, {}},
  };
  for (const cCase& c : cases) EXPECT_EQ(ProgressSegments(c.count, c.current, c.width, c.blink), c.segments) << c.name;
}

}  // namespace progressgeometry_test
