// The lines of the report table: one per report row, holding the texts of its cells. A text line shows a mark,
// a device event or a device line, a text-only line a user's comment, a columns line one measure row with a
// group of value columns per channel.
#pragma once
#include <cstdint>
#include <vector>
#include <wx/string.h>

class cRecord;

class cReportLine {
 public:
  enum eKind { k_Text = 1, k_Columns = 2, k_TextOnly = 3 };

  virtual ~cReportLine() = default;
  virtual int GetKind() const = 0;
  // A text line of a device entry, whose text is the device's comment.
  virtual bool IsDeviceLine() const { return false; }
  // The cell whose text the user edits; -1 for a line without one.
  int EditableCell() const;

  int64_t entryTime = 0;
  std::vector<wxString> cells;

 protected:
  // Cell 0 the 1-based row number; with dateAndTime also cells 1 and 2, the entry's local date and time.
  // cells: the count the line will hold, so that its cells are allocated once.
  cReportLine(const cRecord& entry, int row, bool dateAndTime, size_t cells = 0);
};

// Cells: row number, date, time, type text, "", description (followed by a blank when not empty), text.
class cReportTextLine : public cReportLine {
 public:
  static constexpr size_t kDeviceTextLimit = 20;

  cReportTextLine(const cRecord& entry, int row);
  int GetKind() const override { return k_Text; }
  bool IsDeviceLine() const override { return deviceLine; }
  // The description and text cells from the entry again.
  void ReadTexts(const cRecord& entry);

  int32_t typeCode;
  bool deviceLine;
};

// Cells: row number, date, time, the row's type text, the measure number, then one cell per value column,
// each "-" until filled.
class cReportColumnsLine : public cReportLine {
 public:
  cReportColumnsLine(const cRecord& entry, int row, const wxString& typeText, size_t columnCount);
  int GetKind() const override { return k_Columns; }
};

// Cells: row number, text.
class cReportTextLineOnly : public cReportLine {
 public:
  cReportTextLineOnly(const cRecord& entry, int row);
  int GetKind() const override { return k_TextOnly; }
};

// The row number cell of a row.
wxString ReportRowNumber(int row);
