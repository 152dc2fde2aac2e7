// A table writer that records every call as the cell it makes: a text as it is, a number as
// N<shortest text>/<decimals>, a date-time as D<format>:<fields>; widths apart.
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "report/csv.h"
#include "report/tablewriter.h"

namespace reporttest {

// Every setter ends in Cell(), so a later call for the same place replaces the earlier text, and a
// test can compare the whole grid at once.
class cRecordingWriter : public Export::cExport {
 public:
  void SetText(uint32_t row, uint32_t col, const std::string& text) override { Cell(row, col) = text; }
  void SetNumber(uint32_t row, uint32_t col, double value, uint32_t decimals) override {
    // 1.5 with 2 decimals becomes "N1.5/2"; the overload without decimals leaves out the slash, so
    // the two calls stay distinguishable.
    Cell(row, col) = "N" + Export::NumberText(value) + "/" + std::to_string(decimals);
  }
  void SetNumber(uint32_t row, uint32_t col, double value) override {
    Cell(row, col) = "N" + Export::NumberText(value);
  }
  void SetDateTime(uint32_t row, uint32_t col, uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                   uint32_t minute, uint32_t second, uint32_t millisecond, uint32_t format) override {
    char text[64];
    // The month arrives counted from 0 and is written from 1: month 10 appears as 11.
    std::snprintf(text, sizeof text, "D%u:%04u-%02u-%02u %02u:%02u:%02u.%03u", format, year, month + 1, day, hour,
                  minute, second, millisecond);
    Cell(row, col) = text;
  }
  void SetColumnWidth(uint32_t col, uint32_t width) override { widths.push_back({col, width}); }
  bool Save() override { return true; }
  bool CopyToClipboard() override { return true; }

  std::vector<std::vector<std::string>> grid;
  std::vector<std::pair<uint32_t, uint32_t>> widths;

 private:
  // Grows the grid on demand and leaves gaps as empty strings. On an empty grid, Cell(2, 1) makes
  // three rows, of which only the last has cells, two of them. The reference holds only until the
  // grid grows again.
  std::string& Cell(uint32_t row, uint32_t col) {
    if (grid.size() <= row) grid.resize(row + 1);
    if (grid[row].size() <= col) grid[row].resize(col + 1);
    return grid[row][col];
  }
};

}  // namespace reporttest
