// Where the online page puts its values, without windows: columns of four rows, filled down the first
// column group first, with a narrow separator column between groups.
#pragma once
#include <vector>

// One cell of the grid in the order the sizer receives them: an index into the value list, or one of these.
inline constexpr int kOnlineSeparator = -1;  // the spacer column before every group but the first
inline constexpr int kOnlineEmpty = -2;      // a group's label and value places without a value

inline constexpr int kOnlineRows = 4;

// At least one group, also for no values.
int OnlineGroupCount(int valueCount);
// Two columns per group and a separator column between groups.
int OnlineGridColumns(int valueCount);
// The cells row by row; a value cell stands for its label and its field.
std::vector<int> OnlineGridCells(int valueCount);
