// What the report export reads of the report page: its rows in report order, each row's kind, the line the
// view builds for it, and the column titles. The report page implements it; the export keeps nothing of it.
#pragma once
#include <cstdint>
#include <vector>
#include <wx/string.h>

// One report line: the time of its first entry (ms since 1970, 0 for none) and its cells from column 0 on.
struct cExportLine {
  int64_t time = 0;
  std::vector<wxString> cells;
};

class cExportRows {
 public:
  virtual ~cExportRows() = default;

  virtual int GetRowCount() const = 0;
  // The report's columns: the five fixed ones (number, date, time, type, measure number) and the value columns.
  virtual int GetColumnCount() const = 0;
  virtual wxString GetColumnTitle(int column) const = 0;
  // Whether the row joins the measures of one measure number.
  virtual bool IsMeasureRow(int row) const = 0;
  // The record type of the row's first record.
  virtual int32_t FirstRecordType(int row) const = 0;
  // A fresh line for the row, as the view builds it: for a measure row the columns line with its value cells
  // filled ("~" before a calculated value, the mark letter in a mark column, "-" for none); for a comment
  // (type 11) the row number and the text; for any other record the row number, date, time, type tag, an
  // empty cell, the description and the text.
  virtual cExportLine BuildLine(int row) const = 0;
  // An inconsistency of the report's own state, for the warnings page ("AddError").
  virtual void ExportError(const wxString& text) = 0;
};
