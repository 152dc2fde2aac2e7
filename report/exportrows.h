// What the report export reads of the report page: its rows in report order, each row's kind, the line the
// view builds for it, and the column titles. The report page implements it; the export keeps nothing of it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <wx/string.h>

#include "core/tools/novalue.h"

// One report line: the time of its first entry (ms since 1970, 0 for none) and its cells from column 0 on.
struct cExportLine {
  int64_t time = 0;
  std::vector<wxString> cells;
};

// One cell of a line as the export takes it: a UTF-8 text, or a number that stands for the text
// FormatFixedPoint(value, decimals, blankAfterMinus) with "~" in front when approximate ("-" for NO_VALUE).
struct cExportCell {
  static constexpr int8_t kText = -1;
  int8_t decimals = kText;
  bool approximate = false;
  bool blankAfterMinus = false;
  int32_t value = NO_VALUE;
  uint32_t begin = 0, end = 0;  // a text's bytes in its line's texts

  bool IsNumber() const { return decimals != kText; }
  // The number no value reached, shown as "-".
  bool IsNone() const { return IsNumber() && value == NO_VALUE && !approximate; }
};

// A line's cells for the export, kept from row to row: its texts live in one string and its numbers stay
// numbers, so that building a line allocates nothing once the first has made room.
class cExportCells {
 public:
  int64_t time = 0;  // as cExportLine's

  void Clear(int64_t lineTime) {
    time = lineTime;
    cells.clear();
    texts.clear();
  }
  size_t Size() const { return cells.size(); }
  const cExportCell& operator[](size_t col) const { return cells[col]; }
  std::string_view Text(const cExportCell& cell) const {
    return std::string_view(texts).substr(cell.begin, cell.end - cell.begin);
  }
  // The cell's text as the line of BuildLine holds it.
  std::string TextOf(const cExportCell& cell) const;

  void AddText(std::string_view utf8) { cells.push_back(TextCell(utf8)); }
  void AddText(const wxString& text);
  // FormatFixedPoint's arguments; decimals from 0 to 9.
  void AddNumber(int32_t value, int decimals, bool approximate, bool blankAfterMinus) {
    cells.push_back({int8_t(decimals), approximate, blankAfterMinus, value, 0, 0});
  }
  // count cells of "-" up to the given size.
  void FillNone(size_t size) {
    if (cells.size() < size) cells.resize(size, cExportCell{0, false, false, NO_VALUE, 0, 0});
  }
  // A later text or number in a cell that exists replaces it.
  void SetText(size_t col, std::string_view utf8) { cells[col] = TextCell(utf8); }
  void SetNumber(size_t col, int32_t value, int decimals, bool approximate, bool blankAfterMinus) {
    cells[col] = {int8_t(decimals), approximate, blankAfterMinus, value, 0, 0};
  }

 private:
  cExportCell TextCell(std::string_view utf8) {
    const auto begin = uint32_t(texts.size());
    texts.append(utf8);
    return {cExportCell::kText, false, false, NO_VALUE, begin, uint32_t(texts.size())};
  }

  std::vector<cExportCell> cells;
  std::string texts;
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
  // The line of a measure row into cells: the texts of BuildLine's, where a value may come as the number it
  // shows, and cells 0 to 2 (number, date and time, which the export takes from the time) may be empty. By
  // default BuildLine's cells, each a text.
  virtual void BuildExportCells(int row, cExportCells& cells) const;
  // An inconsistency of the report's own state, for the warnings page ("AddError").
  virtual void ExportError(const wxString& text) = 0;
};

// Another rows' answers, for a class that changes some of them.
class cForwardedRows : public cExportRows {
 public:
  explicit cForwardedRows(cExportRows& rows) : rows(rows) {}
  int GetRowCount() const override { return rows.GetRowCount(); }
  int GetColumnCount() const override { return rows.GetColumnCount(); }
  wxString GetColumnTitle(int column) const override { return rows.GetColumnTitle(column); }
  bool IsMeasureRow(int row) const override { return rows.IsMeasureRow(row); }
  int32_t FirstRecordType(int row) const override { return rows.FirstRecordType(row); }
  cExportLine BuildLine(int row) const override { return rows.BuildLine(row); }
  void BuildExportCells(int row, cExportCells& cells) const override { rows.BuildExportCells(row, cells); }
  void ExportError(const wxString& text) override { rows.ExportError(text); }

 private:
  cExportRows& rows;
};
