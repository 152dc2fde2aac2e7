// The shared selection (a time range and the report rows in it) and the operations that remove records.
#include <algorithm>

#include "core/devicecollection.h"
#include "core/tools/decimaltext.h"
#include "data/data.h"
#include "data/measure.h"
#include "data/recordtypes.h"
#include "data/sync.h"

namespace {

int MeasureNumberOf(const cRecord* record) {
  const auto* measure = dynamic_cast<const cMeasure*>(record);
  return measure ? measure->GetMeasureNumber() : 0;
}

}  // namespace

// The time range and the row numbers stay as they are; RemoveSelectedMeasures still reads the rows
// after this call.
void cData::ClearSelectionFlags() { selectionActive = selectionRowsValid = selectionStale = selectionByRows = false; }

void cData::PostSelection() {
  PostPlain(ch_Selection, "Selection=" + UInt64ToText(selectionStart) + "," + UInt64ToText(selectionEnd));
}

// Takes the rows in either order and clamps them to the report: with 10 rows, a=12 and b=-3 select
// rows 0 to 9. The report must have at least one row, which SetSelection checks beforehand.
void cData::SetSelectionRows(int a, int b) {
  SettleRun();
  selectionByRows = selectionActive = selectionRowsValid = true;
  selectionStale = false;
  firstSelectedRow = std::max(0, std::min(a, b));
  lastSelectedRow = std::min(ReportRowCount() - 1, std::max(a, b));
  selectionStart = RowTime(firstSelectedRow);
  selectionEnd = RowTime(lastSelectedRow);
}

// start: the first row not earlier than time; otherwise the last row not later than time.
int cData::RowForTime(uint64_t time, bool start) const {
  SettleRun();
  const int rowCount = ReportRowCount();
  const int c = FindFirstIndexAtTime(time);
  if (c < 0) return rowCount - 1;
  // From record position to report line to report row, each step taking the first one not before
  // it; rowCount means that no row follows.
  int i = index.LowerBound(index.LowerBound(c, cDataIndex::ix_ReportLines), cDataIndex::ix_ReportRows);
  if (i == rowCount) return i;
  // Rows may share a time, so a start moves to the first of them and an end to the last. With row
  // times 100, 200, 200, 300, time 200 gives row 1 or 2, and time 250 gives row 3 as start and row
  // 2 as end.
  if (RowTime(i) == time) {
    if (start)
      while (i > 0 && RowTime(i - 1) == time) --i;
    else
      while (i + 1 < rowCount && RowTime(i + 1) == time) ++i;
    return i;
  }
  if (start) return i;
  return i > 0 ? i - 1 : 0;
}

// Clips the time range to the report and derives the rows from it. Needs at least one row, and
// selectionRowsValid must be set beforehand, since it is only cleared here.
void cData::ComputeSelectionRows() {
  SettleRun();
  if (selectionStart > selectionEnd) std::swap(selectionStart, selectionEnd);
  const int lastRow = ReportRowCount() - 1;
  if (RowTime(0) > selectionStart) {
    selectionStart = RowTime(0);
    firstSelectedRow = 0;
  } else {
    firstSelectedRow = RowForTime(selectionStart, true);
  }
  if (selectionEnd <= RowTime(lastRow)) {
    lastSelectedRow = RowForTime(selectionEnd, false);
  } else if (RowTime(lastRow) >= selectionStart) {
    selectionEnd = RowTime(lastRow);
    lastSelectedRow = lastRow;
  } else {
    selectionRowsValid = false;
  }
  // A range between two neighbouring rows holds none: with rows at 200 and 300, the range 210 to
  // 290 finds the later row as first and the earlier as last. The selection stays active, so
  // RemoveSelectedData can still remove records by time.
  if (lastSelectedRow < firstSelectedRow) {
    selectionRowsValid = false;
    return;
  }
  // A range wholly before the first row arrives with its start moved up to that row and both row
  // numbers 0. The row's time then lies past selectionEnd, and the selection is dropped.
  if (lastSelectedRow == firstSelectedRow) {
    const uint64_t t = RowTime(firstSelectedRow);
    if (t < selectionStart || t > selectionEnd) selectionActive = false;
  }
}

void cData::UpdateSelection() {
  SettleRun();
  selectionByRows = selectionStale = false;
  selectionRowsValid = true;
  if (ReportRows().empty())
    selectionRowsValid = false;
  else
    ComputeSelectionRows();
}

// Recomputes stale rows first. The result tells whether the selection was made by rows, not
// whether the rows are valid.
bool cData::GetSelectionRows(int& first, int& last) {
  SettleRun();
  if (selectionStale) UpdateSelection();
  first = firstSelectedRow;
  last = lastSelectedRow;
  return selectionByRows;
}

void cData::SetSelection(int a, int b) {
  if (Entries().GetCount() == 0 || ReportRows().empty()) return;
  SetSelectionRows(a, b);
  PostSelection();
  PostPlain(ch_Unknown, "SelectionChanged");
}

void cData::SelectChartRecord(int n, int syncType) {
  const cDataEntryList& entries = index.Records();
  int endType;
  switch (syncType) {
    case kSyncChartStart: endType = kSyncChartEnd; break;
    case kSyncLightCurveStart: endType = kSyncLightCurveEnd; break;
    case kSyncInductionCurveStart: endType = kSyncInductionCurveEnd; break;
    default: SendError(wxString::Format("SelectChartRecord called with SyncType: %d", syncType)); return;
  }
  const int startPosition = index.FindSync(n, syncType);
  if (startPosition < 0) return;
  // The chart or curve ends before the next start or end of its kind, else with the last record.
  const int nextStart = index.FindSyncAfter(startPosition, syncType);
  const int nextEnd = index.FindSyncAfter(startPosition, endType);
  const int next = nextStart < 0 ? nextEnd : nextEnd < 0 ? nextStart : std::min(nextStart, nextEnd);
  // The sync that ends the chart stays outside: with the start at position 10, an end at 35 and
  // the next start at 40, the last record is 34.
  const int endPosition = next < 0 ? entries.GetCount() - 1 : next - 1;
  selectionStart = entries.Item(startPosition)->TimeKey();
  selectionEnd = entries.Item(endPosition)->TimeKey();
  selectionActive = selectionRowsValid = true;
  selectionStale = selectionByRows = false;
  if (ReportRows().empty()) {
    selectionRowsValid = false;
    PostSelection();
  } else {
    ComputeSelectionRows();
    // ComputeSelectionRows may have switched the selection off, which is then posted as
    // "Selection=0" instead of a range.
    if (selectionActive)
      PostSelection();
    else
      PostPlain(ch_Selection, "Selection=0");
  }
  PostPlain(ch_Unknown, "SelectionChanged");
}

void cData::RemoveEntry(int position, bool announce) {
  const int code = Entries().Item(position)->GetTypeCode();
  const int row = index.Remove(position);
  if (announce) {
    if (IsSyncLine(code))
      PostPlain(ch_Sync, wxString::Format("RemovedSync %d", row));
    else if (IsCommentLine(code))
      PostPlain(ch_Comment, wxString::Format("RemovedComment %d", row));
    else if (IsReportLine(code))
      PostPlain(ch_SlowMeasure, wxString::Format("RemovedSlowMeasure %d", row));
    else
      PostPlain(ch_FastMeasure, wxString::Format("RemovedFastMeasure %d", position));
  }
  UpdateKiloDataAmount();
}

// Starts the entries again from the kept records: a chart start goes in front of the first measure that
// has none, the indexes are rebuilt and the removal is announced.
void cData::RefillKeeping(std::vector<cRecord*> kept) {
  cDataEntryList& entries = Entries();
  // The callers have already deleted the records they drop, so the old list holds dangling
  // pointers until it is emptied here.
  entries.Clear();
  ClearSelectionFlags();
  bool chartStart = false;
  for (cRecord* record : kept) {
    const int code = record->GetTypeCode();
    if (code == kSyncChartStart) chartStart = true;
    if (!chartStart && code >= kTypeSatMeasure) {
      // One time unit earlier, so that the start also comes before its measure by time.
      entries.Add(new cSync(record->GetTime() - 1, kSyncChartStart, "Chart start", ""), false);
      chartStart = true;
    }
    entries.Add(record, false);
  }
  if (!chartStart) chartStartNeeded = true;
  RebuildIndexes(false);
  PostPlain(ch_Unknown, "RemovedSelectedData");
  UpdateKiloDataAmount();
}

// Both ends of the time range belong to the selection. Device lines stay even when they lie inside
// it.
void cData::RemoveSelectedData() {
  if (!selectionActive) return;
  std::vector<cRecord*> kept;
  for (cRecord* record : Entries().Items()) {
    const uint64_t t = record->TimeKey();
    if (t < selectionStart || t > selectionEnd || record->GetTypeCode() == kSyncDeviceLine)
      kept.push_back(record);
    else
      delete record;
  }
  RefillKeeping(std::move(kept));
}

// Removes by row where the selection was made by rows, so that records of one measure beyond the
// last row's line go too; otherwise the time range decides.
void cData::RemoveSelectedMeasures() {
  if (!selectionActive) return;
  if (!selectionByRows || selectionStale || !selectionRowsValid) {
    RemoveSelectedData();
    return;
  }
  const cDataEntryList& entries = Entries();
  const std::vector<int>& reportLines = ReportLines();
  const auto& reportRows = ReportRows();
  // This leaves the row numbers, which are read next. The references to lines and rows are used
  // until the loop ends, so RefillKeeping, which rebuilds the indexes, must come after it.
  ClearSelectionFlags();
  const int firstRow = std::min(firstSelectedRow, lastSelectedRow);
  const int lastRow = std::max(firstSelectedRow, lastSelectedRow);
  const int a = reportLines[size_t(reportRows[size_t(firstRow)]->reportLine)];
  const int b = reportLines[size_t(reportRows[size_t(lastRow)]->reportLine)];
  const cReportRow& last = *reportRows[size_t(lastRow)];
  const int lastNumber = last.measureRow ? last.measureNumber : -1;
  bool moreInLastRow = last.measureRow && last.count > 1 && firstRow != lastRow;
  int previousNumber = -1;
  // Slow records of the preceding measure row may lie behind a selected row that is no measure. If
  // row 4 is measure 7 and row 5 a comment, a selection from row 5 keeps the slow records of
  // measure 7 between a and b.
  if (!reportRows[size_t(firstRow)]->measureRow)
    for (int row = firstRow - 1; row >= 1; --row)
      if (reportRows[size_t(row)]->measureRow) {
        previousNumber = reportRows[size_t(row)]->measureNumber;
        break;
      }
  int counter = 1;
  std::vector<cRecord*> kept;
  for (int p = 0; p < entries.GetCount(); ++p) {
    cRecord* record = entries.Item(p);
    const int code = record->GetTypeCode();
    const int number = MeasureNumberOf(record);
    bool keep;
    if (p < a) {
      keep = true;
    } else if (p <= b) {
      keep = code == kSyncDeviceLine || (IsSlowMeasure(code) && previousNumber > 0 && number == previousNumber);
    } else if (IsTextLine(code)) {
      keep = true;
    } else if (IsReportLine(code)) {
      // Report lines of the last row's measure can lie beyond b. With last.count 3, the line at b
      // counts as the first and two more go here; the second brings counter to 3, after which that
      // measure's fast records are kept again.
      keep = number != lastNumber;
      if (!keep && ++counter >= last.count) moreInLastRow = false;
    } else {
      keep = !(moreInLastRow && number == lastNumber);
    }
    if (keep)
      kept.push_back(record);
    else
      delete record;
  }
  RefillKeeping(std::move(kept));
}

void cData::RemoveLightCurveSyncs() {
  cDataEntryList& entries = Entries();
  auto& items = entries.Items();
  // remove_if calls the predicate once per element, so each matching record is deleted once. The
  // leftover tail is then erased without following its pointers.
  const auto end = std::remove_if(items.begin(), items.end(), [](cRecord* record) {
    const int code = record->GetTypeCode();
    if (code < kSyncLightCurveStart || code > kSyncSpectrum) return false;
    delete record;
    return true;
  });
  if (end != items.end()) entries.SetModified();
  items.erase(end, items.end());
}

void cData::ClearAll() {
  mergeDistance = 0;
  ClearSelectionFlags();
  selectionStart = selectionEnd = 0;
  firstSelectedRow = lastSelectedRow = 0;
  DropAllRecords();
  if (devices) devices->RemoveVirtualChannels();
  chartStartNeeded = true;
  // The device lines are inserted again at time 0, after the old records are dropped, so that the
  // emptied data set still describes its devices.
  for (int i = 0; i < DeviceCount(); ++i) {
    const cDeviceBase* device = DeviceAtIndex(i);
    if (!device) continue;
    wxString description = wxString::Format("Device Nr: #%d, ", device->deviceNumber) + device->ModelName();
    if (!device->serialNumber.empty()) description += " (" + device->serialNumber + ")";
    InsertEntry(new cSync(0, kSyncDeviceLine, description, device->comment), false);
  }
  PostPlain(ch_Unknown, "DataCleared");
  UpdateKiloDataAmount();
  lastFlushTime = uint32_t(clock() / 1000);
}
