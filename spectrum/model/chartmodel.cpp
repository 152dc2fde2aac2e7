/*
 * Converts between integer axis values and plot pixels, and moves the visible range when the user
 * zooms, drags or scrolls. Those three work out a new start and span and hand them to
 * SetVisibleRange, which applies the limits, and they answer false when nothing would move. Tick
 * placement and label texts are derived from the visible range, and the crosshair snap works on
 * finished pixel points. Products are formed in 64 bits, because a value difference times a pixel
 * length can exceed an int.
 */
#include "spectrum/model/chartmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/tools/fixedpoint.h"
#include "core/tools/traceline.h"

int RoundHalfAway(double value) { return int(std::round(value)); }

namespace {

// numerator / denominator rounded half away from zero, exactly: the real quotient would put some halves a
// hair to either side.
int64_t RoundedQuotient(int64_t numerator, int64_t denominator) {
  // Moves the sign to the numerator so that the rounding below can work on magnitudes. The
  // denominator must not be 0; both callers return early in that case.
  if (denominator < 0) numerator = -numerator, denominator = -denominator;
  // Adds half a denominator in doubled integers: 5 / 2 becomes (10 + 2) / 4 = 3, and -5 / 2 gives
  // -3.
  const int64_t magnitude = (2 * (numerator < 0 ? -numerator : numerator) + denominator) / (2 * denominator);
  return numerator < 0 ? -magnitude : magnitude;
}

}  // namespace

cAxisValueConverter::~cAxisValueConverter() {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  WriteTraceLine(std::string("Destruct value converter: ") + address);
}

std::wstring cNumericAxisValueConverter::GetLabel(int value) const {
  return FormatFixedPointWide(RoundHalfAway(value * factor), decimals, true);
}

// The raw converter becomes owned by a shared_ptr here, so the same pointer must not be given to a
// second axis. Copies of the axis share it properly.
cAxis::cAxis(const std::wstring& name, const std::wstring& unit, int minimum, int maximum, int minimumSpan,
             cAxisValueConverter* converter)
    : visibleFrom(minimum), visibleTo(maximum), converter(converter) {
  this->name = name;
  this->unit = unit;
  this->minimum = minimum;
  this->maximum = maximum;
  this->minimumSpan = minimumSpan;
}

double cAxis::ValueToPixel(int value, int length) const {
  const int64_t span = int64_t(visibleTo) - visibleFrom;
  if (span == 0) return 0;
  // With 0 to 2200 visible over 400 pixels, 550 lands at 100. A value outside the visible range
  // gives a pixel outside the plot.
  return double(RoundedQuotient((int64_t(value) - visibleFrom) * length, span));
}

int cAxis::PixelToValue(int pixel, int length) const {
  if (length <= 0) return visibleFrom;
  // The start of the range is brought into the numerator, so that the final value is rounded once
  // rather than an offset from the start.
  return int(RoundedQuotient(int64_t(pixel) * (int64_t(visibleTo) - visibleFrom) + int64_t(visibleFrom) * length, length));
}

std::wstring cAxis::FormatLabel(int value) const { return converter ? converter->GetLabel(value) : std::wstring(); }

void cAxis::SetVisibleRange(int from, int to) {
  // Shifting keeps the span where it fits: in a full range of 0 to 1000, a request for -100 to 300
  // becomes 0 to 400.
  if (from < minimum) {
    to = std::min(to + (minimum - from), maximum);
    from = minimum;
  } else if (to > maximum) {
    from = std::max(from - (to - maximum), minimum);
    to = maximum;
  }
  const int span = to - from;
  if (span < minimumSpan) {
    const int centre = from + span / 2;
    from = centre - minimumSpan / 2;
    to = centre + minimumSpan / 2;
  }
  visibleFrom = from;
  visibleTo = to;
}

bool cAxis::ZoomAt(int pixel, int length, double factor) {
  const int oldSpan = visibleTo - visibleFrom;
  const int anchor = PixelToValue(pixel, length);
  const int span = std::min(std::max(int(oldSpan * factor), minimumSpan), maximum - minimum);
  if (span == oldSpan) return false;
  // Scales the distance from the anchor to the start, which holds the anchor in place: 0 to 1000
  // zoomed by 0.5 about 500 becomes 250 to 750.
  const int from = RoundHalfAway(anchor - factor * (anchor - visibleFrom));
  SetVisibleRange(from, from + span);
  return true;
}

bool cAxis::DragBy(int startFrom, int distance, int length) {
  const int span = visibleTo - visibleFrom;
  // The distance counts from the start of the drag, not from the last move, so rounding doesn't
  // build up. With a span of 200 over 400 pixels, a distance of 100 moves the start by 50.
  int from = startFrom + (length > 0 ? RoundHalfAway(double(distance) * span / length) : 0);
  int to = from + span;
  if (from < minimum) {
    to += minimum - from;
    from = minimum;
  } else if (to > maximum) {
    from -= to - maximum;
    to = maximum;
  }
  // Compared after the shift, so dragging on against an end of the range reports no change.
  if (from == visibleFrom) return false;
  SetVisibleRange(from, to);
  return true;
}

bool cAxis::ScrollTo(int position) {
  const int from = minimum + position;
  if (from == visibleFrom) return false;
  SetVisibleRange(from, from + (visibleTo - visibleFrom));
  return true;
}

cTickSteps::cTickSteps(const cAxis& axis, int length, int minimumSpacing) {
  const int64_t span = int64_t(axis.visibleTo) - axis.visibleFrom;
  // Guards the division by span below and leaves step at 0, which HasTicks reports as no ticks.
  if (length <= 0 || span <= 0) {
    first = axis.visibleFrom;
    return;
  }
  int64_t wide = 10;
  int64_t major = 100;
  for (int pass = 0; pass < 1000; ++pass) {
    if (wide * length / span >= minimumSpacing) break;
    // Steps run 10, 20, 25, 50, 100, 200, 250 and so on, with the decade growing tenfold as each
    // new power of ten is reached. For 0 to 1000 over 400 pixels at a spacing of 75, 100 takes 40
    // pixels and 200 takes 80, so the step is 200 and the decade 1000.
    if (pass % 4 == 1) {
      wide = wide * 5 / 4;
    } else {
      wide *= 2;
      if (pass % 4 == 3) major *= 10;
    }
    // Past the range of an int no tick can fall inside a visible range any more.
    if (wide > INT32_MAX / 2) break;
  }
  step = int(wide);
  decade = int(std::min<int64_t>(major, INT32_MAX));
  int r = axis.visibleFrom % step;
  // The remainder of a negative start is negative in C++. For -130 and a step of 50 it is -30,
  // corrected to 20, which makes the first tick -100.
  if (r < 0) r += step;
  first = r == 0 ? axis.visibleFrom : axis.visibleFrom - r + step;
}

void cChartPointCollector::Add(double x, double y) {
  target->push_back({xAxis->ValueToPixel(int(x), width), yAxis->ValueToPixel(int(y), height)});
}

bool SnapToNearestPoint(const std::vector<cChartSeries>& series, int plotWidth, int plotHeight, int& cx, int& cy) {
  bool taken = false;
  int best = 0, bx = 0, by = 0;
  for (const cChartSeries& s : series) {
    for (const cChartPoint& point : s.points) {
      // Points count y up from the bottom while the crosshair counts down from the top, hence the
      // flip.
      const int px = int(point.x), py = int(plotHeight - point.y);
      if (px < 0 || px > plotWidth || py < 0 || py > plotHeight) continue;
      const double dx = px - cx, dy = py - cy;
      const int d = int(std::sqrt(dy * dy + dx * dx));
      // Distances are cut to whole pixels, so 29.9 still counts as 29, and 10.2 and 10.8 tie, in
      // which case the earlier point stays.
      if (d > 29 || (taken && d >= best)) continue;
      taken = true;
      best = d, bx = px, by = py;
    }
  }
  // Written after the loops because the distances are measured from the original position
  // throughout.
  if (taken) cx = bx, cy = by;
  return taken;
}
