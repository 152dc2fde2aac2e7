// The rows of the report export benchmarks: measure rows of 40 cells, built afresh for each call as the report
// builds its lines: a type, a measure number and values of the report's forms. BuildLine gives the view's
// line (cells allocated once per line); BuildExportCells the export's, as the report gives it: the values as
// the fixed-point numbers they show, into the cells of the row before. bench/export_peers.py writes the same
// cells for the export's peers.
#pragma once
#include <wx/string.h>

#include "core/tools/fixedpoint.h"
#include "report/export.h"

namespace exportbench {

constexpr int kCells = 40;

class cBenchRows : public cExportRows {
 public:
  explicit cBenchRows(int count) : count(count) {}

  int GetRowCount() const override { return count; }
  int GetColumnCount() const override { return kCells + 3; }
  wxString GetColumnTitle(int column) const override { return wxString::Format("Value %d", column); }
  bool IsMeasureRow(int) const override { return true; }
  int32_t FirstRecordType(int) const override { return 20; }
  cExportLine BuildLine(int row) const override {
    cExportLine line;
    line.time = 1426863903000 + int64_t(row) * 1000;
    // Number texts as the report makes them, without the format machinery.
    line.cells.reserve(kCells + 3);
    line.cells.insert(line.cells.end(), {FormatFixedPoint(row + 1, 0, false), date, time, type,
                                         FormatFixedPoint(row, 0, false)});
    for (int c = 2; c < kCells; ++c) {
      switch (c % 4) {
        case 0: line.cells.push_back(shown); break;
        case 1: line.cells.push_back(calculated); break;
        case 2: line.cells.push_back(FormatFixedPoint(row % 4000, 0, false)); break;
        default: line.cells.push_back(none); break;
      }
    }
    return line;
  }
  void BuildExportCells(int row, cExportCells& cells) const override {
    cells.Clear(1426863903000 + int64_t(row) * 1000);
    for (int c = 0; c < 3; ++c) cells.AddText(std::string_view());
    cells.AddText(type);
    cells.AddNumber(row, 0, false, false);
    for (int c = 2; c < kCells; ++c) {
      switch (c % 4) {
        case 0: cells.AddNumber(800, 3, false, true); break;
        case 1: cells.AddNumber(345, 3, true, true); break;
        case 2: cells.AddNumber(row % 4000, 0, false, true); break;
        default: cells.AddNumber(NO_VALUE, 3, false, true); break;
      }
    }
  }
  void ExportError(const wxString&) override {}

 private:
  int count;
  const wxString date = "2015-03-20", time = "15:05:03", type = "SAT", shown = "0.800", calculated = "~0.345",
                 none = "-";
};

// The file targets with the time columns of a full export: date and time, absolute and relative time.
inline cExportOptions FileOptions(const cBenchRows& rows, bool toWorkbook, const wxString& fileName) {
  cExportOptions options;
  options.last = rows.GetRowCount() - 1;
  options.withDateTime = options.withAbsTime = true;
  options.toSemicolonFile = !toWorkbook;
  options.toExcelFile = toWorkbook;
  options.fileName = fileName;
  return options;
}

}  // namespace exportbench
