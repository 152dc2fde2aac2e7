/*
 * Turns a cGraphView into calls on a cGraphSurface. The axes, the grid, the series and the cursor
 * tip share one mapping: the view's lower edge is step times offset, and a value's distance from
 * it is scaled by pixels over range. DrawCanvas runs the routines in painting order for the
 * screen, and the layout helpers at the end compute rectangles and text places for a printed page.
 * DrawSeries also writes state back: on the back buffer it refills each series' screen points. The
 * axis routines set no pen of their own and rely on the one set before them.
 */
#include "charts/graphdraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

#include "core/tools/fixedpoint.h"
#include "core/tools/novalue.h"
#include "core/tools/timestamps.h"

namespace {

constexpr cRgb kBlack{0, 0, 0};
constexpr cRgb kWhite{255, 255, 255};
constexpr cRgb kGridGrey{180, 180, 180};
constexpr cRgb kBandBlue{150, 150, 255};
// The margins tie drawing and pointer together: DrawCanvas places the plot with them, and
// InsidePlot and CursorTipText map the pointer back with the same values. A change must reach all
// of them.
constexpr int kLeftMargin = 50;
constexpr int kBottomMargin = 60;

// Truncation towards zero, held inside the int range so that a value far off the page stays far off.
int Pixel(double v) {
  // NaN is the one value unequal to itself; it would pass through the clamp, and converting it to
  // int is undefined.
  if (!(v == v)) return 0;
  return int(std::clamp(v, -1.0e9, 1.0e9));
}

// The lower limit stops one short of INT32_MIN, which has no positive counterpart in 32 bits.
wxString Whole(int64_t v) { return FormatFixedPoint(int32_t(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX)), 0, false); }

wxString TwoDigit(int64_t v) { return (v < 10 ? "0" : "") + Whole(v); }

// One pixel column of a series while it is walked.
struct cColumn {
  int x = 0;
  // 64 bits wide, because many points of up to a billion pixels each may fall into one column.
  int64_t sum = 0;
  int count = 0;  // valued points in the sum
  int points = 0;
  bool valid = false;
  bool separate = false;
  // The mean height of the valued points, in whole pixels: heights 10 and 13 give 11.
  int Y() const { return count > 0 ? int(sum / count) : 0; }
};

// Merges neighbouring points that fall on the same pixel column into one vertex at their mean
// height, so a dense series costs one segment per column instead of one per point. The caller
// opens a column, joins further points of the same x and finishes it before opening the next.
class cSeriesWalk {
 public:
  explicit cSeriesWalk(cGraphSurface& dc) : dc(dc) {}

  void Open(int x, int y, bool hasValue, bool separate) {
    column = {x, hasValue ? y : 0, hasValue ? 1 : 0, 1, hasValue, separate};
    open = true;
  }
  void Join(int y, bool hasValue) {
    if (hasValue) {
      column.sum += y;
      ++column.count;
    }
    ++column.points;
    // Once points share a column, it connects to its neighbours even if its first point was marked
    // separate.
    column.separate = false;
  }
  // Draws the segment from the column finished before, which it then becomes.
  void Finish() {
    if (!open) return;
    // Both ends need a value and neither may be separate, so a separate point has no line on
    // either side.
    if (havePrevious && previous.valid && column.valid && !previous.separate && !column.separate)
      dc.Line(previous.x, previous.Y(), column.x, column.Y());
    // The column is remembered even when nothing was drawn. A column without a value therefore
    // breaks the line, and the columns around it are not bridged.
    previous = column;
    havePrevious = true;
    open = false;
  }

  cGraphSurface& dc;
  cColumn column, previous;
  bool open = false;
  bool havePrevious = false;
};

// The walk starts one point before the view, so that the line enters at the left edge; the last point when
// none lies inside or right of the view. Where x ascends the start is found by halving.
size_t WalkStart(const cGraphSeries& s, size_t n, double left) {
  // With x at 10, 20, 30 and the left edge at 25, the first point not left of the edge is index 2,
  // so the walk starts at 1. n must be at least 1, since the fallback is n - 1.
  size_t start = 0;
  if (s.xAscending)
    start = size_t(std::lower_bound(s.x.begin(), s.x.begin() + std::ptrdiff_t(n), left) - s.x.begin());
  else
    while (start < n && s.x[start] < left) ++start;
  if (start >= n) return n - 1;
  return start > 0 ? start - 1 : 0;
}

}  // namespace

cRgb LevelLineColour(cRgb c) {
  auto lower = [](uint8_t v) { return uint8_t(v == 0 ? 255 : v - 1); };
  return {lower(c.red), lower(c.green), lower(c.blue)};
}

// Works in two passes, first the lines of all series, then the symbols, so that no line covers a
// symbol. Points are converted with the x entry of the view and the y entry of the series' own
// scale group, which need not be the current one.
void DrawSeries(cGraphSurface& dc, cGraphView& view, int x0, int y0, int w, int h, int symbolSize, int penWidth,
                bool monochrome) {
  if (!view.HasXTable()) return;
  // One pixel in from each side, so that the series do not paint over the frame.
  dc.Clip(x0 + 1, y0 + 1, w - 2, h - 2);
  const cRangeStep& xe = view.XEntry();
  const double left = double(xe.step) * view.xPosition;
  const double xScale = double(w) / xe.range;
  const int fullWidth = dc.FullWidth();
  const cValueTypes& types = GetValueTypes();
  auto screenX = [&](double v) { return Pixel(x0 + (v - left) * xScale); };

  for (auto& sp : view.series) {
    cGraphSeries& s = *sp;
    const int g = view.ScaledGroupOf(s.valueType);
    // Cleared before any of the skips below, so that a series that is not drawn keeps no screen
    // points from an earlier drawing.
    if (dc.IsBackBuffer()) {
      s.screenX.clear();
      s.screenY.clear();
    }
    if (g < 0) continue;
    const cScaleView& sv = view.Scale(g);
    const cRangeStep& ye = sv.Entry();
    const double bottom = double(ye.step) * sv.offset;
    const double yScale = double(h) / ye.range;
    auto screenY = [&](double v) { return Pixel(y0 + h - (v - bottom) * yScale); };

    // With connecting lines off, types that have a marker are left to the symbol pass; types
    // without one still get their line, or they would not show at all.
    if (!view.connectPoints && types.GetMarker(s.valueType)) continue;
    cRgb colour = monochrome ? kBlack : types.GetForegroundColour(s.valueType);
    if (s.dimmed && !monochrome)
      colour = {uint8_t((colour.red + 255) / 2), uint8_t((colour.green + 255) / 2), uint8_t((colour.blue + 255) / 2)};
    // Kinds 2 and 3 get a dotted level line across the whole plot at their first y value. Kind 3
    // ends there, while kind 2 goes on to its curve.
    if ((s.kind == 2 || s.kind == 3) && !s.y.empty()) {
      dc.SetPen(LevelLineColour(colour), penWidth, ps_Dot);
      const int y = screenY(s.y[0]);
      dc.Line(x0, y, x0 + w, y);
    }
    if (s.kind == 3) continue;
    dc.SetPen(colour, penWidth, ps_Solid);
    const size_t n = std::min(s.x.size(), s.y.size());
    if (n == 0) continue;

    const size_t start = WalkStart(s, n, left);

    cSeriesWalk walk(dc);
    size_t i = start;
    bool lastJoined = false;
    for (; i < n; ++i) {
      // Tests the finished column, not the current point, so one vertex beyond the right edge is
      // still drawn and the line runs out of the view.
      if (walk.havePrevious && walk.previous.x > fullWidth) break;
      const int sx = screenX(s.x[i]);
      const bool hasValue = s.y[i] != double(NO_VALUE);
      const int sy = screenY(s.y[i]);
      if (walk.open && sx == walk.column.x) {
        walk.Join(sy, hasValue);
        lastJoined = true;
      } else {
        walk.Finish();
        walk.Open(sx, sy, hasValue, s.IsSeparate(i));
        lastJoined = false;
      }
      if (dc.IsBackBuffer()) {
        // These lists begin at the walk's start, so entry 0 belongs to point number start of the
        // series, not to its point 0.
        s.screenX.push_back(sx);
        s.screenY.push_back(sy);
      }
    }
    // A last point that shared its column still gets its own vertex: the line ends on it.
    if (i == n && lastJoined) {
      // Finishing first makes the shared column the previous one, and the new vertex reuses its x.
      // With heights 10, 20 and 30 in the last column, the line arrives at the mean 20 and then
      // runs vertically to 30.
      walk.Finish();
      const bool hasValue = s.y[n - 1] != double(NO_VALUE);
      walk.Open(walk.previous.x, screenY(s.y[n - 1]), hasValue, s.IsSeparate(n - 1));
    }
    // A segment is drawn only when its right-hand column is finished, so the last open column
    // needs this call.
    walk.Finish();
  }

  if (view.showSymbols) {
    for (const auto& sp : view.series) {
      const cGraphSeries& s = *sp;
      const auto marker = types.GetMarker(s.valueType);
      const int g = view.ScaledGroupOf(s.valueType);
      if (!marker || g < 0) continue;
      const cScaleView& sv = view.Scale(g);
      const double bottom = double(sv.Entry().step) * sv.offset;
      const double yScale = double(h) / sv.Entry().range;
      const cRgb colour = types.GetForegroundColour(s.valueType);
      const size_t n = std::min(s.x.size(), s.y.size());
      // Far enough left that a first point at the plot's edge passes the spacing test below.
      int lastX = x0 - 50;
      // Points left of the view are clipped; an ascending series skips them (all but the one before).
      for (size_t i = s.xAscending && n > 0 ? WalkStart(s, n, left) : 0; i < n; ++i) {
        const int sx = screenX(s.x[i]);
        if (sx > fullWidth + 2 * symbolSize) break;
        if (s.y[i] == double(NO_VALUE)) {
          lastX = sx;
          continue;
        }
        // Symbols closer than 16 pixels to the last one are thinned out: of points at 100, 110 and
        // 116, those at 100 and 116 are drawn.
        if (sx - lastX <= 15 && !view.drawAllSymbols) continue;
        dc.Symbol(sx, Pixel(y0 + h - (s.y[i] - bottom) * yScale), *marker, colour, symbolSize, monochrome,
                  penWidth);
        lastX = sx;
      }
    }
  }
  dc.Unclip();
}

void DrawGrid(cGraphSurface& dc, const cGraphView& view, int x0, int y0, int w, int h, bool print, int penWidth) {
  const cRgb gridColour = print ? kBlack : kGridGrey;
  const ePenStyle gridStyle = print ? ps_Dot : ps_Solid;
  dc.SetPen(gridColour, penWidth, gridStyle);
  if (view.showGrid && view.HasXTable()) {
    const cRangeStep& e = view.XEntry();
    // Steps in the view. A range of 600 with step 60 gives 10, and lines at steps 2, 4, 6 and 8;
    // the two ends are left to the frame.
    const int64_t n = int64_t(e.range) / e.step;
    if (n > 2)
      for (int64_t k = 2; k <= n - 1; k += 2) {
        const int x = int(x0 + k * e.step * w / e.range);
        dc.Line(x, y0 + 1, x, y0 + h - 1);
      }
  }
  if (view.CurrentHasTable()) {
    const cScaleView& s = view.Scale(view.currentScale);
    const cRangeStep& e = s.Entry();
    const int64_t m = int64_t(e.range) / e.step;
    for (int64_t k = 1; k <= m - 1; ++k) {
      const int y = int(y0 + h - 1 - k * e.step * h / e.range);
      if (view.showGrid && k % 2 == 0) dc.Line(x0 + 1, y, x0 + w - 1, y);
      // The zero line does not depend on showGrid. It appears where zero falls on an inner step:
      // with offset -3 that is k = 3.
      if ((k + s.offset) * e.step == 0) {
        dc.SetPen(kBlack, penWidth, ps_LongDash);
        dc.Line(x0 + 1, y, x0 + w - 1, y);
        dc.SetPen(gridColour, penWidth, gridStyle);
      }
    }
  }
  // Leaves a solid black pen for the axes, which DrawCanvas draws next.
  dc.SetPen(kBlack, penWidth, ps_Solid);
}

// Splits off whole days, then builds the time from the right. 93784 with seconds gives "2:03:04"
// and "1d"; 450 has no hours, so the leading colon of ":07:30" is cut off.
std::pair<wxString, wxString> RelativeTimeLabel(int64_t v, bool withSeconds) {
  const int64_t d = v / 86400;
  const int64_t r = v % 86400;
  const int64_t hours = r / 3600;
  wxString text;
  if (withSeconds) text = ":" + TwoDigit(r % 60);
  text = ":" + TwoDigit((r / 60) % 60) + text;
  text = hours != 0 ? Whole(hours) + text : text.Mid(1);
  return {text, d != 0 ? Whole(d) + "d" : wxString()};
}

std::pair<wxString, wxString> AbsoluteTimeLabel(int64_t t, bool withSeconds) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t seconds = time_t(t);
  std::tm local{};
  // On failure both lines stay empty, and DrawXAxis skips empty lines.
  if (!localtime_r(&seconds, &local)) return {};
  wxString first = Whole(local.tm_hour) + ":" + TwoDigit(local.tm_min);
  if (withSeconds) first += ":" + TwoDigit(local.tm_sec);
  return {first, wxString(kMonths[size_t(local.tm_mon)]) + " " + Whole(local.tm_mday)};
}

void DrawXAxis(cGraphSurface& dc, const cGraphView& view, int x0, int y0, int w, int h) {
  if (!view.HasXTable()) return;
  const cRangeStep& e = view.XEntry();
  const int64_t n = int64_t(e.range) / e.step;
  const bool withSeconds = e.range < 3600;
  for (int64_t k = 0; k <= n; ++k) {
    // The last tick moves one pixel in, onto the plot's last column.
    const int x = k == n ? x0 + w - 1 : int(x0 + k * e.step * w / e.range);
    const bool even = k % 2 == 0;
    // Even ticks are labelled and twice as long: in a band 50 high they measure 10 pixels, odd
    // ones 5.
    dc.Line(x, y0, x, even ? y0 + h / 5 : y0 + h / 5 - h / 10);
    if (!even) continue;
    const int64_t v = (k + view.xPosition) * int64_t(e.step);
    std::pair<wxString, wxString> label;
    if (!view.IsTimeAxis())
      label.first = Whole(v);
    else if (view.absoluteTime)
      label = AbsoluteTimeLabel(view.startTime / 1000 + v, withSeconds);
    else
      label = RelativeTimeLabel(v, withSeconds);
    int y = y0 + h / 5 + 1;
    for (const wxString* line : {&label.first, &label.second}) {
      if (line->empty()) continue;
      int lw = 0, lh = 0;
      dc.TextExtent(*line, lw, lh);
      // Labels are centred on their tick, but the last one ends at it, so that it does not run
      // past the right edge.
      dc.Text(*line, k == n ? x - lw : x - lw / 2, y);
      y += lh;
    }
  }
}

void DrawYAxis(cGraphSurface& dc, const cGraphView& view, int x0, int y0, int w, int h, int group, bool withName,
               bool rightSide, const wxString& name) {
  const int g = group < 0 ? view.currentScale : group;
  if (g < 0 || g >= view.ScaleCount() || !view.Scale(g).hasTable) return;
  const cScaleView& s = view.Scale(g);
  const cRangeStep& e = s.Entry();
  const int64_t m = int64_t(e.range) / e.step;
  for (int64_t k = 0; k <= m; ++k) {
    const int y = k == m ? y0 : int(y0 + h - 1 - k * e.step * h / e.range);
    const bool even = k % 2 == 0;
    // Ticks start at the plot's side of the band, which is the left edge for a right axis and the
    // right edge for a left one.
    if (rightSide)
      dc.Line(x0, y, int(x0 + 0.2 * w - (even ? 0 : 0.1 * w)), y);
    else
      dc.Line(int(x0 + 0.8 * w + (even ? 0 : 0.1 * w)), y, x0 + w, y);
    if (!even) continue;
    const int64_t value = ((k + s.offset) * int64_t(e.step)) / s.labelDivisor;
    const wxString text = FormatFixedPoint(int32_t(std::clamp<int64_t>(value, INT32_MIN + 1, INT32_MAX)),
                                           s.labelDecimals, true);
    int tw = 0, th = 0;
    dc.TextExtent(text, tw, th);
    // The top label hangs below its tick; centred, its upper half would lie above the plot.
    const int ty = k == m ? y : y - th / 2;
    dc.Text(text, rightSide ? int(x0 + 0.2 * w + 1) : int(x0 + 0.8 * w - tw - 1), ty);
  }
  if (withName) {
    int tw = 0, th = 0;
    dc.TextExtent(name, tw, th);
    // Turned text runs vertically, so its width tw centres it along the height and its height th
    // sets it against the outer edge.
    if (rightSide)
      dc.RotatedText(name, x0 + w - th, y0 + (h - tw) / 2, 270);
    else
      dc.RotatedText(name, x0, y0 + (h - tw) / 2, 90);
  }
}

// The ends may come in either order and are cut to the view. The selection must overlap the view,
// because the differences are unsigned and would wrap if it ended before the view began.
void DrawSelectionBand(cGraphSurface& dc, const cGraphView& view, int x0, int y0, int w, int h) {
  if (!view.HasXTable()) return;
  const uint64_t lo = uint64_t(std::min(view.selectionStart, view.selectionEnd));
  const uint64_t hi = uint64_t(std::max(view.selectionStart, view.selectionEnd));
  const uint64_t t0 = uint64_t(view.ViewStartMs());
  const uint64_t t1 = uint64_t(view.ViewEndMs());
  const uint64_t span = uint64_t(view.XEntry().range) * 1000;
  // In a view of 600 seconds drawn 600 pixels wide, a start 60000 ms after the left edge lies 60
  // pixels in.
  const int x1 = int(uint64_t(x0) + (std::max(lo, t0) - t0) * uint64_t(w) / span);
  const int x2 = int(uint64_t(x0) + (std::min(hi, t1) - t0) * uint64_t(w) / span);
  dc.Clip(x0 + 1, y0 + 1, w - 2, h - 2);
  dc.SetPen(kBandBlue, 1, ps_Solid);
  dc.SetBrush(kBandBlue);
  dc.Rectangle(x1, y0, x2 - x1, h);
  dc.Unclip();
}

bool DrawCanvas(cGraphSurface& dc, cGraphView& view, int w, int h, cRgb background) {
  if (w <= 9 || h <= 9) return false;
  dc.SetPen(background, 1, ps_Solid);
  dc.SetBrush(background);
  dc.Rectangle(0, 0, w, h);
  dc.SetPen(kBlack, 1, ps_Solid);
  dc.SetBrush(kWhite);
  dc.Rectangle(kLeftMargin, 0, w - kLeftMargin, h - kBottomMargin);
  // Without a y table the series cannot be scaled, and without an x table nothing has a place.
  if (!view.CurrentHasTable() || !view.HasXTable()) return true;
  // Must come before selectionVisible is read below. The band is then painted first, so that grid
  // and series stay visible on top of it.
  view.UpdateSelectionState();
  const int pw = w - kLeftMargin, ph = h - kBottomMargin;
  if (view.selectionEnabled && view.selectionVisible) DrawSelectionBand(dc, view, kLeftMargin, 0, pw, ph);
  DrawGrid(dc, view, kLeftMargin, 0, pw, ph, false, 1);
  DrawXAxis(dc, view, kLeftMargin, ph, pw, 50);
  DrawYAxis(dc, view, 0, 0, kLeftMargin, ph, view.currentScale, false, false, wxString());
  DrawSeries(dc, view, kLeftMargin, 0, pw, ph, pw > 350 ? 2 : 1, 1, false);
  return true;
}

wxString SpanText(int64_t seconds) {
  const bool negative = seconds < 0;
  // The sign is taken off first, since the remainder of a negative number is negative: -3661 gives
  // "-01:01:01".
  const int64_t s = negative ? -seconds : seconds;
  return wxString::Format("%s%02lld:%02lld:%02lld", negative ? "-" : "", (long long)(s / 3600),
                          (long long)(s / 60 % 60), (long long)(s % 60));
}

// The two tests differ only on the row at the plot's bottom edge, which counts as inside only for
// a pointer that was inside already. This keeps the state from flickering there.
bool InsidePlot(int x, int y, int cw, int ch, bool wasInside) {
  if (wasInside) return x >= kLeftMargin && y <= ch - kBottomMargin && x <= cw;
  return !(x < kLeftMargin || y >= ch - kBottomMargin || x > cw);
}

wxString CursorTipText(const cGraphView& view, int x, int y, int cw, int ch) {
  if (!view.HasXTable()) return wxString();
  const cRangeStep& e = view.XEntry();
  // The pointer's share of the plot width, held to 0 to 1 so that a pointer outside reads the edge
  // value. At x 350 of a 650 wide canvas it is 0.5; with step 60, position 5 and range 600 that is
  // 300 + 300 = 600 seconds.
  const double fx = cw > kLeftMargin ? std::clamp(double(x - kLeftMargin) / (cw - kLeftMargin), 0.0, 1.0) : 0.0;
  int64_t xv = int64_t(double(e.step) * view.xPosition + e.range * fx);
  const bool absolute = view.IsTimeAxis() && view.absoluteTime;
  if (absolute) xv += view.startTime / 1000;
  wxString text;
  if (view.CurrentHasTable()) {
    const cScaleView& s = view.Scale(view.currentScale);
    const double fy = ch > kBottomMargin ? std::clamp(double(y) / (ch - kBottomMargin), 0.0, 1.0) : 0.0;
    const int64_t yv = int64_t(double(s.Entry().step) * s.offset + s.Entry().range * (1 - fy));
    text << GetValueTypes().GetGroupName(view.currentScale) << ": "
         << FormatFixedPoint(int32_t(std::clamp<int64_t>(yv, INT32_MIN + 1, INT32_MAX)), s.labelDecimals, false);
  }
  // Written even without a y value, so that the x value is always on the second line.
  text << "\n";
  if (!view.IsTimeAxis())
    text << "PAR: " << Whole(xv);
  else if (absolute)
    text << "Time abs: " << FormatShortDateTime(uint64_t(xv), e.range < 3600, false);
  else
    text << "Time rel: " << SpanText(xv);
  return text;
}

cPrintLayout PrintLayoutFor(int deviceW, int deviceH, int pointsW, int pointsH) {
  int lw = pointsW, lh = pointsH;
  // A page of 600 x 800 points gets a chart height of 396 points; at 3200 device units for the 800
  // points that is 1584 units.
  if (lw < lh) lh = int(0.66 * lw);
  cPrintLayout p;
  // Back to device units through the page's own ratio of units to points.
  p.width = pointsW > 0 ? int(int64_t(lw) * deviceW / pointsW) : deviceW;
  p.height = pointsH > 0 ? int(int64_t(lh) * deviceH / pointsH) : deviceH;
  const double W = p.width, H = p.height;
  // The frame spans 0.15 to 0.85 of the page both ways, and the x axis and the right axis begin at
  // 0.85. These fractions must change together, and TitleTop builds on the same 0.15.
  p.frameX = int(0.15 * W);
  p.frameY = int(0.15 * H);
  p.frameW = int(0.7 * W);
  p.frameH = int(0.7 * H);
  p.xAxisY = int(0.85 * H);
  p.xAxisH = int(0.1 * H);
  p.leftAxisX = int(0.05 * W);
  p.rightAxisX = int(0.85 * W);
  p.axisW = int(0.1 * W);
  p.symbolSize = p.width / 350;
  return p;
}

int GrowPrintFont(int pageWidth, const std::function<int(int points)>& textHeightAt) {
  int points = 12;
  while (textHeightAt(points) < pageWidth / 60 && points <= 200) points += 2;
  // At most 202: a size of 200 may still grow by one step.
  return points;
}

std::pair<wxString, wxString> SplitTitle(const wxString& title) {
  const int at = title.Find('\n');
  if (at == wxNOT_FOUND) return {title, wxString()};
  return {title.Left(size_t(at)), title.Mid(size_t(at) + 1)};
}

int TitleTop(int pageHeight, int textHeight, bool firstLine) {
  // Measured up from the frame's top at 0.15 of the height. For a page 1000 high and text 20 high
  // the lines start at 100 and 120, which leaves half a text height above the frame at 150.
  return int(0.15 * pageHeight - (firstLine ? 2.5 : 1.5) * textHeight);
}

int SecondAxisGroup(const cGraphView& view) {
  // The order of shownTypes decides which group wins when several qualify.
  for (int type : view.shownTypes) {
    const int g = GetValueTypes().GetScaleGroup(type);
    if (g == view.currentScale) continue;
    if (view.ScaledGroupOf(type) >= 0) return g;
  }
  return -1;
}
