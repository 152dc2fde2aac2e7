// The SAT-Chart page without its windows: which report rows are pulse rows, the ring of at most 100 loaded
// rows around the view, scrolling, the selection mapped onto pulse rows, the update sequence, the bus texts
// and how columns and value lines follow the channel list and the side bar. The page's windows stand behind
// cPulseGrid.
#pragma once
#include <cstdint>
#include <vector>
#include <wx/string.h>

#include "charts/graphview.h"
#include "data/ringarray.h"

class cData;
class cRecord;
class cSatMeasure;

// One loaded pulse row: the row's measures by the position of their device in the device collection, null
// where a device has none. The measures belong to the data object.
using cSatMeasureArray = std::vector<const cSatMeasure*>;

// Sizes of the grid, in pixels.
inline constexpr int kPulseColumnWidth = 130;
inline constexpr int kPulseHeaderHeight = 30;
inline constexpr int kPulseGraphHeight = 100;

// The rows that fit into the available height: the partly visible one at the bottom counts, so never less
// than 1.
int PulseRowCount(int availableHeight, int lineHeight, int valueLines);

// What the row logic asks of the page's windows.
class cPulseGrid {
 public:
  virtual ~cPulseGrid() = default;
  // --- The page -----------------------------------------------------------------------------------------------
  virtual bool IsActive() const = 0;
  // A change waits for the page to be shown.
  virtual void MarkDirty() = 0;
  // The throttle's RequestUpdate(false).
  virtual void RequestUpdate() = 0;
  // Posts "Selection=0" on the selection channel.
  virtual void PostSelectionCleared() = 0;
  virtual bool IsChannelSelected(int device) const = 0;
  // The side bar's selected value types, ascending.
  virtual std::vector<int> WantedValueTypes() const = 0;
  virtual void SetRowScrollBar(const cScrollSetting& bar) = 0;
  virtual void LayoutColumns() = 0;
  virtual void LayoutPage() = 0;
  // --- The admin: columns, value lines and rows -------------------------------------------------------------
  virtual int RowCount() const = 0;
  virtual int ColumnCount() const = 0;
  virtual int ColumnDevice(int column) const = 0;
  virtual void InsertColumn(int device, int position) = 0;
  virtual void RemoveColumn(int column) = 0;
  virtual const std::vector<int>& ValueLines() const = 0;
  virtual void InsertValueLine(int valueType, int position) = 0;
  virtual void RemoveValueLine(int position) = 0;
  virtual void HideRow(int row, bool refresh) = 0;
  virtual void HideAll() = 0;
  virtual void SetSideRow(int row, const cRecord& entry, int reportRow, bool highlight) = 0;
  virtual void SetPulse(int column, int row, const cSatMeasure& measure, bool highlight, bool refresh) = 0;
  virtual void ClearRow(int column, int row, bool refresh) = 0;
  // Called only when the state changes.
  virtual void ShowSideColumn(bool show) = 0;
  virtual void RefreshColumns() = 0;
};

class cPulseRows {
 public:
  // Neither is owned. The ring holds at most 100 rows.
  cPulseRows(cData& data, cPulseGrid& grid);

  // --- The page -------------------------------------------------------------------------------------------------
  // The bus texts of the page; true when the command counts as handled.
  bool OnPlainText(const wxString& text);
  // "RemoveChannel" of a device: its column goes; the command is handled whether a column matched or not.
  void OnRemoveChannel(int device);
  void Update();
  void ClearSelection();
  void SelectReportRow(int row);
  // The Options menu's two items; followOn is the "Follow Selection" item's new state.
  void SetFollowSelection(bool followOn);
  void JumpToSelection();
  void SyncColumns();
  void SyncValueLines();
  // A wheel turn over the columns: rotation and delta of the event.
  void Wheel(int rotation, int delta);

  // --- The row window ---------------------------------------------------------------------------------------------
  void RebuildPulseList();
  void SetSelectionRange(int first, int last);
  cSatMeasureArray* BuildRow(int pulseRow) const;
  const cSatMeasure* NextSatMeasure(int& position, int measureNumber) const;
  void RefillRing(int first);
  void ShiftRing(bool forward);
  void ScrollTo(int top);
  void ShowRow(int row, bool refresh);
  void ShowRowExtending(int row, bool refresh);
  void RedrawRows();
  void ResetView();
  // Drops every loaded row and the pulse list, which point into the data set, and arms the rebuild.
  void ForgetRows();

  // --- Reading ------------------------------------------------------------------------------------------------
  int PulseCount() const { return int(pulseRows.size()); }
  const std::vector<int>& PulseRows() const { return pulseRows; }
  int RingCount() const { return int(ring.Size()); }
  const cSatMeasureArray* RingRow(int i) const { return ring.At(size_t(i)); }
  int RingBase() const { return ringBase; }
  int ViewOffset() const { return viewOffset; }
  int TopRow() const { return ringBase + viewOffset; }
  bool AtEnd() const { return atEnd; }
  bool HasSelection() const { return hasSelection; }
  int SelectionFirst() const { return selectionFirst; }
  int SelectionLast() const { return selectionLast; }
  bool FollowSelection() const { return followSelection; }
  bool RebuildPending() const { return rebuildPending; }
  bool ListChanged() const { return listChanged; }
  bool RefillPending() const { return refillPending; }
  bool SelectionPending() const { return selectionPending; }

 private:
  void FollowDataSelection(bool scrollToFirst);
  void SetScrollBar();
  bool SelectionOnScreen() const;

  cData& data;
  cPulseGrid& grid;
  cRArray<cSatMeasureArray> ring{101};
  int ringBase = 0;
  int viewOffset = 0;
  bool atEnd = true;
  std::vector<int> pulseRows;
  int selectionFirst = 0;
  int selectionLast = 0;
  bool rebuildPending = true;
  bool selectionPending = false;
  bool listChanged = true;
  bool hasSelection = false;
  bool followSelection = true;
  bool refillPending = false;
  bool sideColumnShown = false;
};
