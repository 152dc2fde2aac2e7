/*
 * Lists cells row by row although the indices run down each group: five values make two groups,
 * whose rows start with 0, separator, 4 and then 1, separator, empty.
 */
#include "ui/onlinegrid.h"

int OnlineGroupCount(int valueCount) { return valueCount <= 0 ? 1 : (valueCount - 1) / kOnlineRows + 1; }

int OnlineGridColumns(int valueCount) { return 3 * OnlineGroupCount(valueCount) - 1; }

std::vector<int> OnlineGridCells(int valueCount) {
  const int groups = OnlineGroupCount(valueCount);
  std::vector<int> cells;
  for (int row = 0; row < kOnlineRows; ++row)
    for (int group = 0; group < groups; ++group) {
      if (group > 0) cells.push_back(kOnlineSeparator);
      const int index = row + kOnlineRows * group;
      cells.push_back(index < valueCount ? index : kOnlineEmpty);
    }
  return cells;
}
