/*
 * Turns the extent of the plotted data and the user's zooming, scrolling and selecting into a
 * visible window counted in whole steps of a range-table entry. Zooming and autoscaling choose an
 * entry and a position, then ApplyXScale or ApplyYScale works out the scroll bar from them;
 * scrolling goes the other way, from the bar back to the position or offset. Since positions and
 * offsets are step counts, their meaning changes with the current entry. Until a table is set, the
 * scaling and zooming methods return without effect.
 */
#include "charts/graphview.h"

#include <algorithm>
#include <cmath>

#include "core/tools/novalue.h"

namespace {

// Range and step, in the order of the chart pages' time table; 1038100 is as the pages have always had it.
constexpr cRangeStep kTimeTable[] = {
    {10, 1},           {15, 1},           {20, 2},           {30, 3},           {40, 5},
    {60, 10},          {90, 10},          {120, 20},         {180, 20},         {210, 30},
    {300, 30},         {500, 50},         {600, 60},         {1000, 100},       {1200, 120},
    {1800, 180},       {2400, 240},       {3000, 300},       {3600, 360},       {4200, 420},
    {4800, 480},       {5400, 540},       {7200, 720},       {10800, 1080},     {14400, 1440},
    {21600, 2160},     {28800, 2880},     {43200, 4320},     {64800, 6480},     {86400, 8640},
    {129600, 12960},   {172800, 17280},   {259200, 25920},   {345600, 34560},   {518400, 51840},
    {691200, 69120},   {1038100, 103810}, {1382400, 138240}, {2073600, 207360}, {2764800, 276480},
    {0, 0},
};

constexpr cRangeStep kParTable[] = {
    {50, 5},       {100, 10},     {200, 20},     {300, 30},     {400, 40},     {500, 50},
    {600, 60},     {700, 70},     {800, 80},     {900, 90},     {1000, 100},   {2000, 200},
    {3000, 300},   {4000, 400},   {5000, 500},   {6000, 500},   {8000, 1000},  {10000, 1000},
    {12000, 2000}, {15000, 1500}, {18000, 1500}, {20000, 2000}, {0, 0},
};

cRangeTable BuiltInTable(const cRangeStep* pairs) {
  cRangeTable table;
  wxString error;
  ReadRangeTable(pairs, table, error);
  return table;
}

}  // namespace

bool ReadRangeTable(const cRangeStep* pairs, cRangeTable& table, wxString& error) {
  table.clear();
  for (const cRangeStep* p = pairs; p && p->range != 0; ++p) {
    if (p->range < 0 || p->step <= 0) {
      error = wxString::Format("range table: entry %d has range %d and step %d", int(p - pairs), p->range, p->step);
      table.clear();
      return false;
    }
    table.push_back(*p);
  }
  return true;
}

const cRangeTable& TimeRangeTable() {
  static const cRangeTable table = BuiltInTable(kTimeTable);
  return table;
}

const cRangeTable& ParRangeTable() {
  static const cRangeTable table = BuiltInTable(kParTable);
  return table;
}

cGraphView::cGraphView(int scaleCount) : scaleCount(std::clamp(scaleCount, 0, kMaxScales)) {}

void cGraphView::SetXRangeTable(cRangeTable table, int axisKind) {
  xTable = std::move(table);
  xAxisKind = axisKind;
  xPosition = xRequestedPosition = 0;
  horizontalBar = {0, 1, 1, 1};
  // The size is made signed before the subtraction, so an empty table gives -1 and HasXTable turns
  // false.
  xRangeIndex = int(xTable.size()) - 1;
}

void cGraphView::SetScaleRange(int group, cRangeTable table, int labelDecimals, int labelDivisor,
                               bool allowNegative) {
  if (group < 0 || group >= kMaxScales) return;
  cScaleView& s = scales[size_t(group)];
  s.hasTable = !table.empty();
  s.table = std::move(table);
  s.labelDecimals = labelDecimals;
  s.labelDivisor = labelDivisor == 0 ? 1 : labelDivisor;
  s.allowNegative = allowNegative;
  s.offset = 0;
  s.lowestStep = 0;
  if (s.hasTable) s.rangeIndex = std::clamp(s.rangeIndex, 0, int(s.table.size()) - 1);
}

// Relies on the table rising in range. A value above the last range gets the last entry, and an
// empty table gives -1.
int cGraphView::FirstEntryReaching(const cRangeTable& table, double value) const {
  for (size_t i = 0; i < table.size(); ++i)
    if (double(table[i].range) >= value) return int(i);
  return int(table.size()) - 1;
}

void cGraphView::SetXRange(double value) {
  xRangeIndex = FirstEntryReaching(xTable, value);
  xPosition = xRequestedPosition = 0;
  ApplyXScale();
}

int64_t cGraphView::LargestX() const {
  double m = 0;
  for (const auto& s : series) {
    if (s->xAscending) {
      if (!s->x.empty()) m = std::max(m, s->x.back());
      continue;
    }
    for (double x : s->x) m = std::max(m, x);
  }
  return int64_t(m);
}

// Counts the data in steps and fits the position to it. With the entry {60, 10} and a largest x of
// 125, total is 125 / 10 + 1 = 13 and visible is 6, so following the latest data puts the left
// edge at step 7.
void cGraphView::ApplyXScale() {
  if (!HasXTable()) return;
  const cRangeStep& e = XEntry();
  const int64_t total = std::max<int64_t>(LargestX() / e.step + 1, 0);
  const int visible = e.range / e.step;
  // The request itself is not lowered when too little data pushes the position back, so a later
  // call with more data can reach it.
  if (xRequestedPosition > xPosition) xPosition = xRequestedPosition;
  if (total - visible < xPosition || followLatest) xPosition = int(total - visible);
  if (xPosition < 0) xPosition = 0;
  horizontalBar = {xPosition, visible, int(total), 4};
}

// The bar counts from the top while offset counts from the bottom, hence the subtraction. With the
// entry {100, 10} in a table ending at 20000, largest is 2000 and visible 10; offset 0 then gives
// position 1990, the lower end of the bar when negatives are not allowed.
void cGraphView::ApplyYScale() {
  if (!CurrentHasTable()) return;
  cScaleView& s = scales[size_t(currentScale)];
  const cRangeStep& e = s.Entry();
  const int visible = e.range / e.step;
  const int largest = s.table.back().range / e.step;
  s.lowestStep = s.allowNegative ? -largest : 0;
  verticalBar = {largest - s.offset - visible, visible, largest - s.lowestStep, visible - 2};
}

int cGraphView::ScaledGroupOf(int valueType) const {
  const int g = GetValueTypes().GetScaleGroup(valueType);
  if (g < 0 || g >= scaleCount || !scales[size_t(g)].hasTable) return -1;
  return g;
}

bool cGraphView::Autoscale(int flags) {
  if (!CurrentHasTable()) return false;
  double xmax = 0;
  std::array<double, kMaxScales> ymax, ymin;
  // A group without values keeps these starting limits: lo is then above 0 and hi far below it,
  // which selects entry 0 with offset 0.
  ymax.fill(-1000000000.0);
  ymin.fill(1000000000.0);
  for (const auto& s : series) {
    const int g = GetValueTypes().GetScaleGroup(s->valueType);
    const bool grouped = g >= 0 && g < kMaxScales;
    for (double x : s->x) xmax = std::max(xmax, x);
    if (!grouped) continue;
    for (double y : s->y) {
      ymax[size_t(g)] = std::max(ymax[size_t(g)], y);
      if (y != double(NO_VALUE)) ymin[size_t(g)] = std::min(ymin[size_t(g)], y);
    }
  }
  if (flags & 1) {
    xRangeIndex = FirstEntryReaching(xTable, double(int64_t(xmax)));
    xPosition = xRequestedPosition = 0;
    ApplyXScale();
  }
  if (flags & 2) {
    for (int g = 0; g < scaleCount; ++g) {
      cScaleView& s = scales[size_t(g)];
      if (!s.hasTable) continue;
      const double hi = double(int64_t(ymax[size_t(g)]));
      const double lo = double(int64_t(ymin[size_t(g)]));
      int index = int(s.table.size()) - 1;
      int offset = 0;
      auto first = [&](auto passes) {
        for (size_t i = 0; i < s.table.size(); ++i)
          if (passes(double(s.table[i].range))) return int(i);
        return int(s.table.size()) - 1;
      };
      // Leaves 5 percent of room above the largest value: 95 needs 99.75 and fits a range of 100,
      // 96 needs 100.8 and takes the next one up.
      if (!s.allowNegative || lo >= 0) {
        index = first([&](double r) { return r >= 1.05 * hi; });
      } else if (hi < 1) {
        index = first([&](double r) { return r >= 1.05 * -lo; });
        offset = -(s.table[size_t(index)].range / s.table[size_t(index)].step);
      } else {
        // Zero goes to the middle, so each half must hold the larger side. For 40 and -90 the
        // range must reach 189; {200, 20} gives offset -5, a view from -100 to 100.
        index = first([&](double r) { return r >= 2.1 * hi && r >= 2.1 * -lo; });
        offset = -((s.table[size_t(index)].range / 2) / s.table[size_t(index)].step);
      }
      s.rangeIndex = index;
      s.offset = offset;
      // There is one vertical bar, for the current group; another group gets its bar and a fresh
      // lowestStep when SelectScale picks it.
      if (g == currentScale) ApplyYScale();
    }
  }
  return true;
}

bool cGraphView::ZoomX(bool in) {
  if (!HasXTable()) return false;
  if (in ? xRangeIndex == 0 : size_t(xRangeIndex) + 1 >= xTable.size()) return false;
  // Keeps the left edge in axis units while the step changes, rounding up when zooming in and down
  // when zooming out. Going in from {210, 30} to {180, 20} at position 1, the edge 30 becomes (30
  // + 19) / 20 = 2, that is 40. ApplyXScale may still move it to fit the data.
  const int64_t b = int64_t(XEntry().step) * xPosition;
  xRangeIndex += in ? -1 : 1;
  const int64_t s = XEntry().step;
  int64_t d = 0;
  if (b > 0) d = in ? std::max<int64_t>((b + s - 1) / s, 1) : b / s;
  xPosition = xRequestedPosition = int(d);
  ApplyXScale();
  return true;
}

bool cGraphView::ZoomY(bool in) {
  if (!CurrentHasTable()) return false;
  cScaleView& s = scales[size_t(currentScale)];
  if (in ? s.rangeIndex <= 0 : size_t(s.rangeIndex) + 1 >= s.table.size()) return false;
  s.rangeIndex += in ? -1 : 1;
  ApplyYScale();
  return true;
}

void cGraphView::ZoomToSelection() {
  if (!HasXTable()) return;
  const uint64_t lo = uint64_t(std::min(selectionStart, selectionEnd));
  const uint64_t hi = uint64_t(std::max(selectionStart, selectionEnd));
  const uint64_t len = (hi - lo) / 1000;
  const uint64_t centre = len / 2 + (lo - uint64_t(startTime)) / 1000;
  int index = int(xTable.size()) - 1;
  for (size_t i = 0; i < xTable.size(); ++i)
    if (uint64_t(xTable[i].range) >= len) {
      // Takes one entry more than needed, to leave room around the selection: 50 seconds fit {60,
      // 10}, so {90, 10} is used. With the centre at 125 the left edge is 125 - 45 = 80, step 8.
      index = int(std::min(i + 1, xTable.size() - 1));
      break;
    }
  xRangeIndex = index;
  const uint64_t half = uint64_t(XEntry().range) / 2;
  const uint64_t left = centre <= half ? 0 : centre - half;
  // Otherwise ApplyXScale would move the view to the newest data.
  followLatest = false;
  xPosition = xRequestedPosition = int(left / uint64_t(XEntry().step));
  ApplyXScale();
}

void cGraphView::Wheel(int rotation) {
  const int top = std::max(horizontalBar.range - horizontalBar.thumb, 0);
  const int thumb = std::clamp(horizontalBar.position + (rotation > 0 ? 1 : -1), 0, top);
  horizontalBar.position = thumb;
  // The request moves along too; an older, higher one would make ApplyXScale jump forward again.
  xPosition = xRequestedPosition = thumb;
  followLatest = thumb + horizontalBar.thumb == horizontalBar.range;
}

void cGraphView::HorizontalScroll(int thumbPosition) {
  horizontalBar.position = thumbPosition;
  xPosition = xRequestedPosition = thumbPosition;
  if (HasXTable()) followLatest = thumbPosition + XEntry().range / XEntry().step == horizontalBar.range;
}

void cGraphView::VerticalScroll(int eventPosition) {
  if (!CurrentHasTable()) return;
  cScaleView& s = scales[size_t(currentScale)];
  verticalBar.position = eventPosition;
  // The inverse of ApplyYScale: range + lowestStep is largest again, so position 1985 with largest
  // 2000 and thumb 10 gives offset 5.
  s.offset = verticalBar.range + s.lowestStep - verticalBar.thumb - eventPosition;
}

void cGraphView::SelectScale(int group) {
  currentScale = group;
  ApplyYScale();
}

void cGraphView::ToggleSymbols() {
  showSymbols = !showSymbols;
  if (!showSymbols && !connectPoints) connectPoints = true;
}

void cGraphView::ToggleLines() {
  connectPoints = !connectPoints;
  if (!connectPoints && !showSymbols) showSymbols = true;
}

int64_t cGraphView::ViewStartMs() const {
  if (!HasXTable()) return startTime;
  return startTime + int64_t(XEntry().step) * xPosition * 1000;
}

int64_t cGraphView::ViewEndMs() const {
  if (!HasXTable()) return startTime;
  return ViewStartMs() + int64_t(XEntry().range) * 1000;
}

int64_t cGraphView::PointerTime(int x, int canvasWidth) const {
  if (!HasXTable()) return startTime;
  const double span = double(canvasWidth - 50);
  // Pixel 50 is the left edge of the view and the canvas width its right edge. With a width of
  // 1050 and a range of 60, x = 550 gives 0.5, which is 30000 ms after ViewStartMs.
  const double f = span > 0 ? std::clamp(double(x - 50) / span, 0.0, 1.0) : 0.0;
  return ViewStartMs() + int64_t(f * double(XEntry().range) * 1000.0);
}

bool cGraphView::UpdateSelectionState() {
  if (selectionStart == selectionEnd) {
    selectionActive = false;
    const bool was = selectionVisible;
    selectionVisible = false;
    return was;
  }
  selectionActive = true;
  const uint64_t lo = uint64_t(std::min(selectionStart, selectionEnd));
  const uint64_t hi = uint64_t(std::max(selectionStart, selectionEnd));
  const bool was = selectionVisible;
  selectionVisible = HasXTable() && hi >= uint64_t(ViewStartMs()) && lo <= uint64_t(ViewEndMs());
  // True while the selection is in view, even if that is unchanged, because its ends may have
  // moved, and once more when it leaves, so that it gets erased.
  return selectionVisible != was || selectionVisible;
}
