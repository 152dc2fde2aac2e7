// The y scales of the chart pages: for every scale group the range table its axis steps through, the
// decimals of its labels and whether its range may reach below zero.
#pragma once
#include <vector>

#include "charts/graphview.h"

struct cChartScaleGroup {
  int group;
  char table;  // 'A' to 'K', the range table of ChartRangeTable
  int labelDecimals;
  bool belowZero;
};

// Groups 0 to 21 in group order; group 22 has no table.
const std::vector<cChartScaleGroup>& ChartScaleGroups();
// The range table of a letter, ascending, without the closing pair; empty for any other letter.
const cRangeTable& ChartRangeTable(char letter);
