// A report page for the export tests: rows of any record kind with the lines they build, and the errors the
// export posts.
#pragma once
#include <string>
#include <vector>

#include "data/sync.h"
#include "report/exportrows.h"

namespace reporttest {

struct cFakeRow {
  bool measure = false;
  int32_t type = 0;
  cExportLine line;
};

// A measure row: the type text, the measure number and the value cells after the three unexported columns.
inline cFakeRow Measure(int64_t time, std::vector<wxString> cells) {
  cells.insert(cells.begin(), {"n", "date", "time"});
  return {true, 20, {time, cells}};
}
// A sync, device note or device line: its tag, the empty number cell, the description and the text.
inline cFakeRow Text(int32_t type, int64_t time, const wxString& tag, const wxString& description,
                     const wxString& text) {
  return {false, type, {time, {"n", "date", "time", tag, "", description, text}}};
}
inline cFakeRow Comment(int64_t time, const wxString& text) { return {false, kSyncUserComment, {time, {"n", text}}}; }

class cFakeReport : public cExportRows {
 public:
  explicit cFakeReport(std::vector<cFakeRow> rows) : rows(std::move(rows)) {}

  int GetRowCount() const override { return int(rows.size()); }
  int GetColumnCount() const override { return int(titles.size()); }
  wxString GetColumnTitle(int column) const override { return titles.at(size_t(column)); }
  bool IsMeasureRow(int row) const override { return rows.at(size_t(row)).measure; }
  int32_t FirstRecordType(int row) const override { return rows.at(size_t(row)).type; }
  cExportLine BuildLine(int row) const override {
    ++built;
    return rows.at(size_t(row)).line;
  }
  void ExportError(const wxString& text) override { errors.push_back(text.utf8_string()); }

  std::vector<cFakeRow> rows;
  std::vector<wxString> titles = {"#", "Date", "Time", "Type", "No.", "Mark", "Fo'", "Y(II)"};
  std::vector<std::string> errors;
  mutable int built = 0;
};

}  // namespace reporttest
