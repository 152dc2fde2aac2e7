// The data model of the algae pages' chart widget: a provider hands the widget its series, already in pixels
// of the plot, and its axes, whose visible ranges the widget's interaction moves. Axis values are integers
// in the provider's own units; labels come from each axis's converter.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct cChartColour {
  cChartColour() = default;
  cChartColour(int red, int green, int blue) : red(red), green(green), blue(blue) {}
  int red = 0;
  int green = 0;
  int blue = 0;
};

struct cChartPoint {
  double x = 0;  // pixels from the plot's left edge
  double y = 0;  // pixels up from the plot's bottom edge
};

struct cChartSeries {
  std::vector<cChartPoint> points;
  bool thickLine = true;  // lines 2 px wide, else 1 px
  cChartColour colour;
};

// Turns an axis value into a label. Every destruction leaves one trace line, so that a converter shared by
// copies of an axis is seen to go exactly once.
class cAxisValueConverter {
 public:
  cAxisValueConverter() = default;
  cAxisValueConverter(const cAxisValueConverter&) = delete;
  cAxisValueConverter& operator=(const cAxisValueConverter&) = delete;
  virtual ~cAxisValueConverter();
  virtual std::wstring GetLabel(int value) const = 0;
};

// round(value x factor) as fixed point with decimals, a blank after the minus.
class cNumericAxisValueConverter : public cAxisValueConverter {
 public:
  cNumericAxisValueConverter(double factor, int decimals) : factor(factor), decimals(decimals) {}
  std::wstring GetLabel(int value) const override;

  double factor;
  int decimals;
};

class cEmptyLabelAxisValueConverter : public cAxisValueConverter {
 public:
  std::wstring GetLabel(int) const override { return std::wstring(); }
};

// The value range of an axis.
class cScale {
 public:
  std::wstring name;  // not drawn
  std::wstring unit;  // drawn as the axis title
  int minimum = 0;
  int maximum = 0;
  int minimumSpan = 0;  // the smallest visible span that zooming reaches
};

class cAxis : public cScale {
 public:
  // Visible range = full range; takes ownership of converter.
  cAxis(const std::wstring& name, const std::wstring& unit, int minimum, int maximum, int minimumSpan,
        cAxisValueConverter* converter);
  virtual ~cAxis() = default;
  cAxis(const cAxis&) = default;
  cAxis& operator=(const cAxis&) = default;

  // Pixels from the axis start, rounded half away from zero; nothing is clamped. 0 for an empty span.
  double ValueToPixel(int value, int length) const;
  // The value at a pixel offset, rounded half away from zero; visibleFrom for a length of 0 or less.
  int PixelToValue(int pixel, int length) const;
  virtual std::wstring FormatLabel(int value) const;
  // Shifts a range that leaves the full range back into it, then widens it around its centre to at least
  // minimumSpan; the widened range is not shifted again.
  virtual void SetVisibleRange(int from, int to);
  // Zooms by factor about the value under a pixel, which stays under it; false when the span would not change
  // (already at minimumSpan, or at the full range).
  bool ZoomAt(int pixel, int length, double factor);
  // Moves a range that started at startFrom by a pointer distance over a length, shifted back into the full
  // range; false when visibleFrom stays.
  bool DragBy(int startFrom, int distance, int length);
  // Moves the window, keeping its span, to start at minimum + position (a scroll bar's position); false when
  // it already starts there.
  bool ScrollTo(int position);

  int visibleFrom;
  int visibleTo;
  // The wheel and the menu's zoom in and out act on the axis only while set; every algae chart zooms.
  bool zoomEnabled = true;
  int minTickSpacing = 75;  // pixels between two ticks at least
  std::shared_ptr<cAxisValueConverter> converter;
};

// The ticks of an axis over a pixel length: step, the first multiple of step in the visible range, and the
// decade whose multiples are major ticks. A length of 0 or less (a plot squeezed to nothing) places no ticks:
// step stays 0.
struct cTickSteps {
  cTickSteps(const cAxis& axis, int length) : cTickSteps(axis, length, axis.minTickSpacing) {}
  cTickSteps(const cAxis& axis, int length, int minimumSpacing);
  bool HasTicks() const { return step > 0; }

  int step = 0;
  int first = 0;
  int decade = 100;
};

// The source of a chart widget's picture. Owned by the page that makes it; the widget only borrows it.
class cChartDataProvider {
 public:
  cChartDataProvider() = default;
  cChartDataProvider(const cChartDataProvider&) = delete;
  cChartDataProvider& operator=(const cChartDataProvider&) = delete;

  std::vector<cChartSeries>& GetSeries() { return series; }
  std::vector<cAxis>& GetAxes() { return axes; }

  // Recomputes the series for a plot of the given size in pixels; may move the axes' visible ranges.
  virtual void Rebuild(int plotWidth, int plotHeight) = 0;
  virtual bool HasData() const { return !series.empty(); }

  std::vector<cChartSeries> series;  // in drawing order
  std::vector<cAxis> axes;           // the horizontal one at xAxisIndex, the vertical one at 1
  int xAxisIndex = 0;

 protected:
  // Never deleted through the base.
  ~cChartDataProvider() = default;
};

// Appends value pairs to a series as pixel points of a plot of width x height.
struct cChartPointCollector {
  // x and y are truncated to integers first.
  void Add(double x, double y);

  int width = 0;
  int height = 0;
  std::vector<cChartPoint>* target = nullptr;
  const cAxis* xAxis = nullptr;
  const cAxis* yAxis = nullptr;
};

// round() of the charts: halves away from zero, as an integer.
int RoundHalfAway(double value);

// The crosshair's snap: the first point of all series, in series and point order, strictly nearest to
// (cx, cy) and less than 30 px away, among the points inside the plot; positions relative to the plot's
// top-left corner, y downwards. Moves (cx, cy) onto it and answers true, or leaves them and answers false.
bool SnapToNearestPoint(const std::vector<cChartSeries>& series, int plotWidth, int plotHeight, int& cx, int& cy);
