/*
 * Supplies the fixed tables behind the y axes of the charts. A scale group names its range table
 * by letter, and the letter leads to a list of ranges, each paired with a step. Ranges fills in
 * the steps left at 0 and Join strings several lists together, which lets the big table be written
 * briefly. Both public functions build their data on the first call and afterwards return
 * references to the same objects.
 */
#include "charts/chartscales.h"

#include <array>
#include <initializer_list>

namespace {

// A range whose step is left at 0 takes a tenth of the range.
cRangeTable Ranges(std::initializer_list<cRangeStep> rows) {
  cRangeTable table;
  // {300, 0} becomes 300 with step 30, while {6000, 500} keeps its own step and so is cut into 12
  // parts instead of ten.
  for (cRangeStep row : rows) table.push_back({row.range, row.step ? row.step : row.range / 10});
  return table;
}

// 100 to 1000 in hundreds.
constexpr std::initializer_list<cRangeStep> kHundreds = {{100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0},
                                                         {600, 0}, {700, 0}, {800, 0}, {900, 0}, {1000, 0}};

// Appends the parts as they are written, without sorting or dropping duplicates. A part therefore
// has to begin above the last range of the one before it, as in 50, then 100 to 1000, then 2000,
// or the table is no longer ascending.
cRangeTable Join(std::initializer_list<std::initializer_list<cRangeStep>> parts) {
  cRangeTable table;
  for (const auto& part : parts) {
    const cRangeTable rows = Ranges(part);
    table.insert(table.end(), rows.begin(), rows.end());
  }
  return table;
}

}  // namespace

// Row n describes group n, so a new group belongs at the end. Groups may share a letter: 1, 9 and
// 10 use 'B', and a change to that table reaches all three.
const std::vector<cChartScaleGroup>& ChartScaleGroups() {
  // clang-format off
  static const std::vector<cChartScaleGroup> groups = {
      {0,  'A', 0, true},   // F
      {1,  'B', 0, false},  // PAR
      {2,  'C', 3, false},  // Yield
      {3,  'D', 1, false},  // ETR
      {4,  'C', 3, false},  // Quench
      {5,  'D', 3, false},  // NPQ
      {6,  'E', 1, true},   // Temp.
      {7,  'F', 1, false},  // PAR (PEX)
      {8,  'G', 1, false},  // Percent
      {9,  'B', 1, false},  // WDir.
      {10, 'B', 1, false},  // Depth
      {11, 'H', 2, false},  // pH
      {12, 'I', 1, false},  // Oxygen
      {13, 'A', 0, false},  // Conductivity
      {14, 'J', 1, false},  // gs/gt/Flow/CO2
      {15, 'J', 3, false},  // dH2O/E/Match
      {16, 'J', 3, false},  // VPD/H2O/Press.
      {17, 'J', 0, false},  // GPS
      {18, 'J', 0, false},  // Orientation
      {19, 'J', 1, true},   // X1/2
      {20, 'J', 3, true},   // User
      {21, 'K', 1, false},  // Volt
  };
  // clang-format on
  return groups;
}

// The tables stand in letter order because the letter is turned into an index: 'A' is 0 and 'K' is
// 10. One inserted in the middle would shift the letters after it.
const cRangeTable& ChartRangeTable(char letter) {
  // clang-format off
  static const std::array<cRangeTable, 11> tables = {
      Join({{{300, 0}, {400, 0}, {500, 0}, {600, 0}, {700, 0}, {800, 0}, {900, 0}, {1000, 0}, {1500, 0}, {2000, 0},
             {3000, 0}, {4000, 0}, {5000, 0}, {10000, 0}, {15000, 0}, {20000, 0}, {30000, 0}, {40000, 0}}}),
      Join({{{50, 0}}, kHundreds, {{2000, 0}, {3000, 0}, {4000, 0}, {5000, 0}, {6000, 500}, {8000, 1000}, {10000, 0},
             {12000, 2000}, {15000, 0}, {18000, 1500}, {20000, 0}}}),
      Join({{{500, 0}, {600, 0}, {700, 0}, {800, 0}, {900, 0}, {1000, 0}, {1200, 0}}}),
      Join({{{300, 0}, {400, 0}, {500, 0}, {600, 0}, {700, 0}, {800, 0}, {900, 0}, {1000, 0}, {1500, 0}, {2000, 0},
             {3000, 0}, {4000, 0}, {5000, 0}, {8000, 0}, {10000, 0}}}),
      Join({{{100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}, {600, 0}}}),
      Join({{{50, 0}}, kHundreds, {{2000, 0}, {3000, 0}, {4000, 0}, {6000, 0}, {8000, 0}, {10000, 0}, {15000, 0},
             {20000, 0}, {30000, 0}, {40000, 0}, {50000, 0}, {70000, 0}, {100000, 0}, {300000, 0}, {600000, 0},
             {1000000, 0}}}),
      Join({{{50, 0}}, kHundreds}),
      Join({{{1000, 0}, {2000, 0}, {3000, 0}, {4000, 0}, {5000, 0}, {6000, 0}, {7000, 0}, {8000, 0}, {9000, 0},
             {10000, 0}, {12000, 1000}, {14000, 1000}}}),
      Join({{{10, 0}, {20, 0}, {50, 0}, {100, 0}, {200, 0}, {500, 0}, {1000, 0}, {2000, 0}, {5000, 0}}}),
      Join({{{50, 0}}, kHundreds, {{2000, 0}, {3000, 0}, {4000, 0}, {6000, 0}, {8000, 0}, {10000, 0}, {15000, 0},
             {20000, 0}, {30000, 0}, {40000, 0}, {50000, 0}, {60000, 0}, {70000, 0}, {80000, 0}, {90000, 0},
             {100000, 0}, {150000, 0}, {200000, 0}, {300000, 0}, {400000, 0}, {500000, 0}, {600000, 0},
             {700000, 0}, {800000, 0}, {900000, 0}, {1000000, 0}}}),
      Join({{{50, 0}, {100, 0}, {200, 0}}}),
  };
  // clang-format on
  static const cRangeTable none;
  // The letter is tested before it becomes an index, so a small letter gets the empty table
  // instead of a read outside the array.
  return letter >= 'A' && letter <= 'K' ? tables[size_t(letter - 'A')] : none;
}
