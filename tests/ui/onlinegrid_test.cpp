// The online page's grid without windows: the number of column groups, the columns, and which value lands
// in which cell.
#include "ui/onlinegrid.h"

#include <vector>

#include <gtest/gtest.h>

namespace onlinegrid_test {

constexpr int S = kOnlineSeparator;
constexpr int E = kOnlineEmpty;

TEST(OnlineGrid, ValuesRunDownTheFirstGroupFirst) {
  struct {
    const char* name;
    int count;
    int groups;
    int columns;
    std::vector<int> cells;
  } const cases[] = {
      {"no values: one empty group", 0, 1, 2, {E, E, E, E}},
      {"one value", 1, 1, 2, {0, E, E, E}},
      {"four values: one group, no separator", 4, 1, 2, {0, 1, 2, 3}},
      {"five values: the fifth tops the second group", 5, 2, 5, {0, S, 4, 1, S, E, 2, S, E, 3, S, E}},
      {"eight values fill two groups", 8, 2, 5, {0, S, 4, 1, S, 5, 2, S, 6, 3, S, 7}},
      {"nine values: three groups", 9, 3, 8, {0, S, 4, S, 8, 1, S, 5, S, E, 2, S, 6, S, E, 3, S, 7, S, E}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OnlineGroupCount(c.count), c.groups) << c.name;
    EXPECT_EQ(OnlineGridColumns(c.count), c.columns) << c.name;
    EXPECT_EQ(OnlineGridCells(c.count), c.cells) << c.name;
  }
}

TEST(OnlineGrid, EveryRowFillsAllColumns) {
  for (int count = 0; count <= 50; ++count) {
    // A value or empty cell takes two columns, a separator one.
    int width = 0;
    for (int cell : OnlineGridCells(count)) width += cell == S ? 1 : 2;
    EXPECT_EQ(width, kOnlineRows * OnlineGridColumns(count)) << count << " values";
  }
}

}  // namespace onlinegrid_test
