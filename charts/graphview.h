// What a time-series graph shows, without its window: the x and y range tables, the visible x range and
// position, every scale group's y range and offset, the display flags, the series and the mouse selection,
// with the rules that move them. The panel applies the scroll-bar settings that the rules leave here and
// redraws.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include <wx/string.h>

#include "core/valuetypes.h"

// One entry of a range table: the width of the view and the unit of scrolling, grid and ticks.
struct cRangeStep {
  int32_t range = 0;
  int32_t step = 0;
  friend bool operator==(const cRangeStep&, const cRangeStep&) = default;
};
using cRangeTable = std::vector<cRangeStep>;

// Reads a table ended by a pair whose range is 0. A range or step of 0 or less before that end would divide
// by zero when the view is scaled: such a table is refused with the error text and leaves table empty.
bool ReadRangeTable(const cRangeStep* pairs, cRangeTable& table, wxString& error);

// The two tables of the chart pages: time in seconds, and PAR.
const cRangeTable& TimeRangeTable();
const cRangeTable& ParRangeTable();

// xAxisKind of a time axis in seconds; any other value is a numeric axis.
inline constexpr int kTimeAxis = -1;

// One plotted curve. x in axis units (seconds since the graph's start, or PAR), y in the integer units of
// the series' scale group, NO_VALUE for a missing value.
struct cGraphSeries {
  std::vector<double> x;
  std::vector<double> y;
  // Where each walked point landed on the last on-screen redraw, for the derived page's hit tests.
  std::vector<int> screenX;
  std::vector<int> screenY;
  std::vector<int> extra;  // the derived page's own
  cRgb colour;             // the derived page's own
  // A point whose flag is set is never joined to its neighbours; missing entries count as clear.
  std::vector<bool> separate;
  int valueType = 0;
  // Set by a page whose x values never fall: the largest x is the last, and drawing finds the view's first
  // point by halving instead of walking from the first point.
  bool xAscending = false;
  bool dimmed = false;  // the line colour half-way to white
  // 0 or 1 a curve; 2 a curve and a dotted level line at its first value; 3 only that line.
  int kind = 0;

  bool IsSeparate(size_t i) const { return i < separate.size() && separate[i]; }
};

// Position, thumb size, range and page size of a scroll bar.
struct cScrollSetting {
  int position = 0;
  int thumb = 0;
  int range = 0;
  int page = 0;
  friend bool operator==(const cScrollSetting&, const cScrollSetting&) = default;
};

// The y view of one scale group.
struct cScaleView {
  bool hasTable = false;
  cRangeTable table;
  int rangeIndex = 0;
  int offset = 0;      // the value at the bottom edge, in steps of the current entry
  int lowestStep = 0;  // 0, or minus the table's largest range in current steps when negatives are allowed
  int labelDecimals = 0;
  int labelDivisor = 1;
  bool allowNegative = false;

  const cRangeStep& Entry() const { return table[size_t(rangeIndex)]; }
};

class cGraphView {
 public:
  static constexpr int kMaxScales = kScaleGroupCount;

  // scaleCount bounds every loop over scale groups; it never exceeds 23.
  explicit cGraphView(int scaleCount);

  // --- Tables -------------------------------------------------------------------------------------------------
  // The largest range at position 0; the horizontal bar at position 0, thumb 1, range 1, page 1.
  void SetXRangeTable(cRangeTable table, int axisKind);
  void SetScaleRange(int group, cRangeTable table, int labelDecimals, int labelDivisor, bool allowNegative);

  // --- View rules -----------------------------------------------------------------------------------------------
  // The first entry whose range reaches value, else the last; position 0. The caller redraws.
  void SetXRange(double value);
  void ApplyXScale();
  void ApplyYScale();
  // Bit 1 fits x, bit 2 every scale group's y; false when nothing changed (no table for the current group).
  bool Autoscale(int flags);
  // False when the table has no entry in that direction (nothing changed, no redraw).
  bool ZoomX(bool in);
  bool ZoomY(bool in);
  void ZoomToSelection();
  // One step of the horizontal bar forward (positive rotation) or back.
  void Wheel(int rotation);
  void HorizontalScroll(int thumbPosition);
  void VerticalScroll(int eventPosition);
  // The scale selector chose a group.
  void SelectScale(int group);

  // --- Toggles --------------------------------------------------------------------------------------------------
  // Lines and symbols are never both off.
  void ToggleSymbols();
  void ToggleLines();

  // --- Selection ------------------------------------------------------------------------------------------------
  // The time under a pointer x of a canvas canvasWidth wide: ms since 1970.
  int64_t PointerTime(int x, int canvasWidth) const;
  // Works out selectionActive and selectionVisible; true when a redraw should follow.
  bool UpdateSelectionState();
  // The visible span in ms since 1970.
  int64_t ViewStartMs() const;
  int64_t ViewEndMs() const;

  // --- Reading ------------------------------------------------------------------------------------------------
  bool HasXTable() const { return xRangeIndex >= 0 && size_t(xRangeIndex) < xTable.size(); }
  const cRangeStep& XEntry() const { return xTable[size_t(xRangeIndex)]; }
  const cRangeTable& XTable() const { return xTable; }
  int XAxisKind() const { return xAxisKind; }
  bool IsTimeAxis() const { return xAxisKind == kTimeAxis; }
  int ScaleCount() const { return scaleCount; }
  cScaleView& Scale(int group) { return scales[size_t(group)]; }
  const cScaleView& Scale(int group) const { return scales[size_t(group)]; }
  // The group of a value type, or -1 when it lies outside the scale count or has no table.
  int ScaledGroupOf(int valueType) const;
  bool CurrentHasTable() const { return CurrentScaleValid() && scales[size_t(currentScale)].hasTable; }
  bool CurrentScaleValid() const { return currentScale >= 0 && currentScale < scaleCount; }
  // The largest x of all series, truncated, never below 0.
  int64_t LargestX() const;

  // --- State that the derived page and the panel read and set directly ------------------------------------------
  std::vector<std::unique_ptr<cGraphSeries>> series;
  std::vector<int> shownTypes;  // for the printed second axis
  int xRangeIndex = -1;
  int xPosition = 0;           // the left edge in steps of the current entry
  int xRequestedPosition = 0;  // taken again once enough data exist
  bool followLatest = true;
  int64_t startTime = 0;  // ms since 1970 of the x origin
  int currentScale = 0;

  bool showGrid = true;
  bool connectPoints = true;
  bool showSymbols = true;
  bool drawAllSymbols = false;
  bool absoluteTime = false;
  bool monochromePrint = true;
  bool selectionEnabled = true;

  int64_t selectionStart = 0;
  int64_t selectionEnd = 0;
  bool selectionActive = false;
  bool selectionVisible = false;

  cScrollSetting horizontalBar;
  cScrollSetting verticalBar;

 private:
  int FirstEntryReaching(const cRangeTable& table, double value) const;

  cRangeTable xTable;
  int xAxisKind = kTimeAxis;
  int scaleCount;
  std::array<cScaleView, kMaxScales> scales;
};
