/*
 * Shows a scrolling window of pulse traces over a long report: pulseRows lists the report rows
 * that have a trace, and the ring holds the measures for a run of them starting at ringBase, with
 * the top grid row at ringBase + viewOffset. Messages mostly set flags and ask for an update;
 * Update then works in a fixed order: columns and value lines, pulse list, ring, selection,
 * drawing. Scrolling shifts or refills the ring. The ring's arrays point at the data's own
 * records, so they must be dropped when records are removed.
 */
#include "charts/pulserows.h"

#include <algorithm>

#include "core/devicecollection.h"
#include "data/data.h"
#include "data/recordtypes.h"
#include "data/satmeasure.h"

int PulseRowCount(int availableHeight, int lineHeight, int valueLines) {
  const int pitch = kPulseGraphHeight + lineHeight * valueLines;
  if (pitch <= 0) return 1;
  // The added 1 counts a last row that may be cut off at the bottom: 250 remaining pixels at a
  // pitch of 100 give 3 rows. Too little height still gives one.
  const int rows = (availableHeight - kPulseHeaderHeight) / pitch + 1;
  return std::max(rows, 1);
}

cPulseRows::cPulseRows(cData& data, cPulseGrid& grid) : data(data), grid(grid) {}

// --- The page ---------------------------------------------------------------------------------------------------

bool cPulseRows::OnPlainText(const wxString& text) {
  if (text.StartsWith("NewSlowData ")) {
    listChanged = refillPending = true;
    grid.RequestUpdate();
    return true;
  }
  wxString rest;
  if (text.StartsWith("Selection=", &rest)) {
    if (rest == "0" && hasSelection) {
      const bool onScreen = SelectionOnScreen();
      hasSelection = false;
      if (onScreen) grid.RequestUpdate();
    }
    return false;
  }
  if (text == "SelectionChanged") {
    FollowDataSelection(true);
    return true;
  }
  if (text == "Update" || text == "UnitsChanged") {
    rebuildPending = true;
    grid.RequestUpdate();
    return true;
  }
  if (text == "DataCleared") {
    ResetView();
    return true;
  }
  if (text == "RemovedSelectedData") {
    hasSelection = false;
    ForgetRows();
    grid.RequestUpdate();
    return true;
  }
  // A removal leaves report row indices and record pointers behind that no longer hold: they go at once, and
  // nothing is drawn from them before the next update has rebuilt them.
  const bool removal = text.StartsWith("RemovedSync ") || text.StartsWith("RemovedComment ");
  if (removal || text.StartsWith("NewSync ") || text.StartsWith("NewComment ")) {
    listChanged = true;
    if (removal) ForgetRows();
    grid.RequestUpdate();
    return true;
  }
  if (text.StartsWith("RemovedSlowMeasure ")) {
    ForgetRows();
    grid.RequestUpdate();
  }
  return false;
}

void cPulseRows::ForgetRows() {
  const int top = TopRow();
  if (!pulseRows.empty() || ring.Size() > 0) grid.HideAll();
  pulseRows.clear();
  ring.Clear();
  ringBase = top;  // where the rebuilt view starts again
  viewOffset = 0;
  rebuildPending = true;
}

void cPulseRows::OnRemoveChannel(int device) {
  for (int j = 0; j < grid.ColumnCount(); ++j)
    if (grid.ColumnDevice(j) == device) {
      grid.RemoveColumn(j);
      grid.RequestUpdate();
      return;
    }
}

bool cPulseRows::SelectionOnScreen() const {
  const int top = TopRow();
  const int lo = std::min(selectionFirst, selectionLast);
  const int hi = std::max(selectionFirst, selectionLast);
  return lo < std::min(ringBase + int(ring.Size()), top + grid.RowCount()) && hi >= top;
}

void cPulseRows::FollowDataSelection(bool scrollToFirst) {
  hasSelection = true;
  if (!grid.IsActive()) {
    selectionPending = true;
    grid.MarkDirty();
    return;
  }
  if (data.SelectionStale()) data.UpdateSelection();
  if (data.SelectionActive()) {
    int first = 0, last = 0;
    data.GetSelectionRows(first, last);
    SetSelectionRange(first, last);
    if (hasSelection && followSelection)
      ScrollTo(scrollToFirst ? selectionFirst : std::min(selectionFirst, selectionLast));
    else
      RedrawRows();
  } else {
    hasSelection = false;
    RedrawRows();
  }
}

void cPulseRows::ClearSelection() {
  if (!hasSelection) return;
  hasSelection = false;
  RedrawRows();
  grid.PostSelectionCleared();
}

void cPulseRows::SelectReportRow(int row) {
  if (row >= 0 && row < data.ReportRowCount()) data.SetSelection(row, row);
}

void cPulseRows::SetFollowSelection(bool followOn) {
  followSelection = followOn;
  if (followOn && hasSelection) ScrollTo(std::min(selectionFirst, selectionLast));
}

void cPulseRows::JumpToSelection() {
  if (hasSelection) ScrollTo(std::min(selectionFirst, selectionLast));
}

// Walks devices and columns side by side; i is the column where the next selected device belongs,
// so columns keep the collection's order. With devices 1, 2, 3, columns 1 and 3, and 1 and 2
// selected, 2 is inserted at column 1, then 3, now at column 2, is removed.
void cPulseRows::SyncColumns() {
  const cDeviceCollection* devices = GetDeviceCollection();
  if (!devices) return;
  int i = 0;
  for (int d = 0; d < devices->DeviceCount(); ++d) {
    const cDeviceBase* device = devices->DeviceAt(d);
    if (!device) continue;
    const int n = device->deviceNumber;
    const bool shown = i < grid.ColumnCount() && grid.ColumnDevice(i) == n;
    if (grid.IsChannelSelected(n)) {
      if (!shown) grid.InsertColumn(n, i);
      ++i;
    } else if (shown) {
      grid.RemoveColumn(i);
    }
  }
}

void cPulseRows::SyncValueLines() {
  const std::vector<int> wanted = grid.WantedValueTypes();
  for (size_t i = 0; i < wanted.size(); ++i) {
    while (i < grid.ValueLines().size() && grid.ValueLines()[i] < wanted[i]) grid.RemoveValueLine(int(i));
    if (i >= grid.ValueLines().size() || grid.ValueLines()[i] > wanted[i]) grid.InsertValueLine(wanted[i], int(i));
  }
  while (grid.ValueLines().size() > wanted.size()) grid.RemoveValueLine(int(grid.ValueLines().size()) - 1);
}

void cPulseRows::Update() {
  if (data.ReportRowCount() == 0) ResetView();
  SyncColumns();
  SyncValueLines();
  // The list must be current first: both the ring and the selection below look up pulseRows.
  if (listChanged || rebuildPending) RebuildPulseList();
  const int n = PulseCount(), r = grid.RowCount();
  if (refillPending || rebuildPending) {
    // The largest top row, as in ScrollTo. A view at the end stays at the end as pulses arrive;
    // one that was scrolled back, or follows a selection, keeps its top row within that limit.
    int a = std::max(n + 1 - r, 0);
    if (!atEnd || (followSelection && hasSelection)) a = std::min(TopRow(), a);
    RefillRing(a);
  }
  if (selectionPending && hasSelection) {
    if (data.SelectionStale()) data.UpdateSelection();
    if (data.SelectionActive()) {
      int first = 0, last = 0;
      data.GetSelectionRows(first, last);
      SetSelectionRange(first, last);
      if (followSelection && hasSelection) ScrollTo(std::min(selectionFirst, selectionLast));
    } else {
      hasSelection = false;
    }
  }
  RedrawRows();
  rebuildPending = selectionPending = listChanged = refillPending = false;
  SetScrollBar();
  grid.LayoutColumns();
}

void cPulseRows::Wheel(int rotation, int delta) {
  if (delta == 0) return;
  ScrollTo(TopRow() - rotation / delta);
}

// --- The row window -------------------------------------------------------------------------------------------

void cPulseRows::RebuildPulseList() {
  const auto& rows = data.ReportRows();
  // Overwrites the old indices in place, then cuts off the rest. The result is ascending, which
  // the binary searches in SetSelectionRange need.
  size_t written = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i]->hasPulseTrace) continue;
    if (written < pulseRows.size())
      pulseRows[written] = int(i);
    else
      pulseRows.push_back(int(i));
    ++written;
  }
  pulseRows.resize(written);
}

void cPulseRows::SetSelectionRange(int first, int last) {
  const int n = PulseCount();
  if (n == 0 || pulseRows.front() > last || pulseRows.back() < first) {
    hasSelection = false;
    return;
  }
  // Converts report rows to positions in pulseRows: with {2, 5, 9}, rows 4 to 9 become 1 to 2.
  // Where the range falls between two pulse rows, such as 6 to 8, first becomes 2 and last 1, and
  // ShowRow highlights nothing.
  selectionFirst = int(std::lower_bound(pulseRows.begin(), pulseRows.end(), first) - pulseRows.begin());
  selectionLast = int(std::upper_bound(pulseRows.begin(), pulseRows.end(), last) - pulseRows.begin()) - 1;
}

const cSatMeasure* cPulseRows::NextSatMeasure(int& position, int measureNumber) const {
  const cDataEntryList& entries = data.Entries();
  for (; position < entries.GetCount(); ++position) {
    const cRecord* record = entries.Item(position);
    if (record->GetTypeCode() != kTypeSatMeasure) continue;
    const auto* measure = dynamic_cast<const cSatMeasure*>(record);
    if (!measure || measure->GetMeasureNumber() != measureNumber || !measure->GetSatGraph()) return nullptr;
    // Moves past the hit, so that the next call goes on with the following entry.
    ++position;
    return measure;
  }
  return nullptr;
}

// Gives one slot per device in collection order, null where a device has no measure. The count in
// the report row is an upper limit: the first failed search ends the row early. pulseRow must be a
// valid position in pulseRows.
cSatMeasureArray* cPulseRows::BuildRow(int pulseRow) const {
  const cDeviceCollection* devices = GetDeviceCollection();
  auto* row = new cSatMeasureArray(size_t(devices ? devices->DeviceCount() : 0), nullptr);
  const cReportRow& report = *data.ReportRows()[size_t(pulseRows[size_t(pulseRow)])];
  int position = data.ReportLines()[size_t(report.reportLine)];
  for (int k = 0; k < report.count; ++k) {
    const cSatMeasure* m = NextSatMeasure(position, report.measureNumber);
    if (!m) break;
    const int slot = devices ? devices->DeviceIndex(m->GetDeviceNumber()) : -1;
    if (slot >= 0 && size_t(slot) < row->size()) (*row)[size_t(slot)] = m;
  }
  return row;
}

void cPulseRows::RefillRing(int first) {
  viewOffset = 0;
  ringBase = first;
  ring.Clear();
  const int count = std::min(50, PulseCount() - first);
  for (int i = 0; i < count; ++i) ring.Push(BuildRow(first + i));
}

void cPulseRows::ShiftRing(bool forward) {
  const int n = PulseCount();
  if (forward) {
    const int b = ringBase + int(ring.Size());
    if (b < 0 || b >= n) return;
    // When Push returns true, raising ringBase and lowering viewOffset together leaves the top row
    // on the same pulse.
    if (ring.Push(BuildRow(b))) {
      ++ringBase;
      --viewOffset;
    }
    return;
  }
  const int b = ringBase - 1;
  if (b < 0 || b >= n) return;
  // Here viewOffset stays, so each call moves the top row up by one; ScrollTo counts on that.
  ring.PushFront(BuildRow(b));
  --ringBase;
}

void cPulseRows::ScrollTo(int top) {
  const int n = PulseCount(), r = grid.RowCount();
  // Never above the first row, even for a long wheel turn at the top.
  const int a = std::max(0, std::min(top, n + 1 - r));
  const int b = ringBase, v = viewOffset, c = int(ring.Size());
  const int d = a - (b + v);
  if (d > 0) {
    if (a < b + c) {
      // f is the number of rows already in the ring below the view. With base 0, offset 10, size
      // 50 and 5 grid rows, f is 35; scrolling down by 38 needs 3 more rows, which bring the end
      // of the ring to 53, the end of the view.
      const int f = std::max(c - v - r, 0);
      viewOffset = v + d;
      for (int i = 0; i < d - f; ++i)
        if (ringBase + int(ring.Size()) < n) ShiftRing(true);
    } else {
      RefillRing(a);
    }
  } else if (d < 0) {
    if (b > a + 40) {
      // After a jump far above the ring, it starts up to 10 rows before the new top, so that small
      // steps further up need no new rows: top 60 gives base 50 and offset 10.
      const int k = std::max(0, std::min(a, 10));
      RefillRing(a - k);
      viewOffset = k;
    } else if (v < -d) {
      viewOffset = 0;
      for (int i = 0; i < b - a; ++i)
        if (ringBase > 0) ShiftRing(false);
    } else {
      viewOffset = v + d;
    }
  }
  SetScrollBar();
  RedrawRows();
  atEnd = TopRow() >= n + 1 - r;
}

void cPulseRows::SetScrollBar() {
  const int r = grid.RowCount();
  // The extra 1 in the range matches the limit in ScrollTo: with 20 pulses and 5 grid rows the
  // last position is 16, which leaves the bottom row empty.
  grid.SetRowScrollBar({TopRow(), r, PulseCount() + 1, r - 1});
}

void cPulseRows::ShowRow(int row, bool refresh) {
  const int q = row + viewOffset;
  const int n = PulseCount();
  if (q < 0 || q >= int(ring.Size()) || !ring.At(size_t(q)) || n == 0) {
    grid.HideRow(row, refresh);
    return;
  }
  const int p = std::min(ringBase + q, n - 1);
  const bool highlight = hasSelection && selectionFirst <= p && p <= selectionLast;
  const int reportRow = pulseRows[size_t(p)];
  const cReportRow& report = *data.ReportRows()[size_t(reportRow)];
  grid.SetSideRow(row, *data.Entries().Item(data.ReportLines()[size_t(report.reportLine)]), reportRow, highlight);
  const cSatMeasureArray& measures = *ring.At(size_t(q));
  for (int j = 0; j < grid.ColumnCount(); ++j) {
    const int device = grid.ColumnDevice(j);
    bool found = false;
    for (const cSatMeasure* m : measures)
      if (m && m->GetDeviceNumber() == device) {
        grid.SetPulse(j, row, *m, highlight, refresh);
        found = true;
      }
    // Without this the cell would keep the trace of the row shown there before.
    if (!found) grid.ClearRow(j, row, refresh);
  }
}

// Pulls in rows until this one is covered or the list ends; ShiftRing may change viewOffset, so
// the test is made afresh each time.
void cPulseRows::ShowRowExtending(int row, bool refresh) {
  while (row + viewOffset >= int(ring.Size()) && ringBase + int(ring.Size()) < PulseCount()) ShiftRing(true);
  ShowRow(row, refresh);
}

void cPulseRows::RedrawRows() {
  const bool show = PulseCount() > 0 || grid.ColumnCount() > 0;
  if (show != sideColumnShown) {
    grid.ShowSideColumn(show);
    sideColumnShown = show;
  }
  for (int v = 0; v < grid.RowCount(); ++v) ShowRow(v, false);
  grid.RefreshColumns();
  grid.LayoutPage();
}

// Clearing listChanged loses nothing, as rebuildPending makes Update rebuild the list as well as
// the ring.
void cPulseRows::ResetView() {
  pulseRows.clear();
  ring.Clear();
  ringBase = viewOffset = 0;
  rebuildPending = true;
  selectionPending = false;
  hasSelection = false;
  grid.HideAll();
  listChanged = false;
}
