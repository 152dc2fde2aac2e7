/*
 * Turns a record into the cell texts of a report line. The base constructor writes the leading
 * cells and the derived constructors append theirs, so the order of the push_back calls fixes the
 * indices that EditableCell and ReadTexts use. A record that fails the cast gives empty texts or
 * measure number 0.
 */
#include "report/reportlines.h"

#include <algorithm>

#include "core/tools/fixedpoint.h"
#include "data/measure.h"
#include "data/sync.h"

namespace {

const cSync* SyncOf(const cRecord& entry) { return dynamic_cast<const cSync*>(&entry); }

}  // namespace

wxString ReportRowNumber(int row) { return FormatFixedPoint(row + 1, 0, false); }

cReportLine::cReportLine(const cRecord& entry, int row, bool dateAndTime, size_t count) : entryTime(entry.GetTime()) {
  // An export builds a line per row while the writer keeps every cell: growing each line step by step leaves
  // freed blocks of many sizes between the kept ones, and every later allocation searches through them.
  cells.reserve(count);
  cells.push_back(ReportRowNumber(row));
  if (!dateAndTime) return;
  wxString date, time;
  entry.FormatDateTime(date, time, false, false);
  cells.push_back(date);
  cells.push_back(time);
}

int cReportLine::EditableCell() const {
  switch (GetKind()) {
    case k_Text: return 6;
    case k_TextOnly: return 1;
    default: return -1;
  }
}

cReportTextLine::cReportTextLine(const cRecord& entry, int row)
    : cReportLine(entry, row, true, 7), typeCode(entry.GetTypeCode()), deviceLine(typeCode == kSyncDeviceLine) {
  // The base has filled cells 0 to 2, so these two are 3 and 4. The resize adds 5 and 6, which
  // must exist before ReadTexts assigns them by index.
  cells.push_back(entry.GetTypeTag());
  cells.push_back(wxString());
  cells.resize(7);
  ReadTexts(entry);
}

void cReportTextLine::ReadTexts(const cRecord& entry) {
  const cSync* sync = SyncOf(entry);
  const wxString description = sync ? sync->GetDescription() : wxString();
  cells[5] = description.empty() ? wxString() : description + L" ";
  cells[6] = sync ? sync->GetText() : wxString();
}

cReportColumnsLine::cReportColumnsLine(const cRecord& entry, int row, const wxString& typeText, size_t columnCount)
    : cReportLine(entry, row, true, std::max<size_t>(columnCount, 5)) {
  const auto* measure = dynamic_cast<const cMeasure*>(&entry);
  cells.push_back(typeText);
  cells.push_back(FormatFixedPoint(measure ? measure->GetMeasureNumber() : 0, 0, false));
  // columnCount includes the five cells already filled: 8 adds three "-" cells, while 5 or less
  // adds none.
  if (columnCount > cells.size()) cells.resize(columnCount, "-");
}

cReportTextLineOnly::cReportTextLineOnly(const cRecord& entry, int row) : cReportLine(entry, row, false) {
  const cSync* sync = SyncOf(entry);
  cells.push_back(sync ? sync->GetText() : wxString());
}
