/*
 * Checks the parts a chart is computed from: the axis with its visible window, the mapping between
 * values and pixels, tick steps, label converters, the collector that turns values into points,
 * and the snapping of the crosshair. An axis maps through visibleFrom and visibleTo, not through
 * its full range, so many tests set the window first and then ask for pixels, values or ticks.
 * Hand-picked rows cover the edge cases, and a large reference table covers the rounding.
 */
#include "spectrum/model/chartmodel.h"

#include <gtest/gtest.h>

#include "support/referencerows.h"

namespace chartmodel_test {

// The axis takes over the converter created here; copies of the axis share it, and the last one
// destroys it.
cAxis MakeAxis(int minimum, int maximum, int minimumSpan) {
  return cAxis(L"Wavelength", L"nm", minimum, maximum, minimumSpan, new cNumericAxisValueConverter(1.0, 0));
}

struct cProbeProvider final : cChartDataProvider {
  void Rebuild(int, int) override {}
};

TEST(ChartAxis, NewAxisShowsItsFullRange) {
  const cAxis axis = MakeAxis(-5, 40, 3);
  EXPECT_EQ(axis.visibleFrom, -5);
  EXPECT_EQ(axis.visibleTo, 40);
  EXPECT_EQ(axis.minTickSpacing, 75);
  EXPECT_TRUE(axis.zoomEnabled);
  EXPECT_EQ(axis.unit, L"nm");
}

TEST(ChartAxis, SetVisibleRangeShiftsBackAndWidens) {
  // The window is shifted first and widened last, by half the minimum span on either side of the
  // centre: 100..102 has the centre 101 and becomes 96..106. Halving is integer division, so a
  // minimum span of 5 adds 2 on each side, and 10..11 becomes 8..12.
  struct Row {
    int minimumSpan, from, to, wantFrom, wantTo;
    const char* shows;
  } rows[] = {
      {10, -50, 150, 0, 200, "below the minimum: shifted up"},
      {10, 900, 1100, 800, 1000, "beyond the maximum: shifted down"},
      {10, 100, 102, 96, 106, "too narrow: widened around the centre"},
      {10, 0, 2, -4, 6, "the widening is not clamped again"},
      {5, 10, 11, 8, 12, "an odd minimum span widens to one less"},
      {10, -2000, 3000, 0, 1000, "wider than the full range: cut to it"},
      {10, 300, 300, 295, 305, "a span of 0 keeps the minimum span"},
      {10, 200, 400, 200, 400, "inside: kept"},
  };
  for (const Row& r : rows) {
    cAxis axis = MakeAxis(0, 1000, r.minimumSpan);
    axis.SetVisibleRange(r.from, r.to);
    EXPECT_EQ(axis.visibleFrom, r.wantFrom) << r.shows;
    EXPECT_EQ(axis.visibleTo, r.wantTo) << r.shows;
  }
}

TEST(ChartAxis, PixelMappingOfTheEdgeCases) {
  const cAxis axis = MakeAxis(0, 1000, 10);
  // Halves round away from zero: 333 of 1000 over 500 px is 166.5 and gives 167, and -3 is -1.5
  // and gives -2. Values outside the range are mapped on, not clamped.
  struct Row {
    int value;
    double pixel;
  } toPixel[] = {{333, 167}, {-1, -1}, {1001, 501}, {0, 0}, {1000, 500}, {1, 1}, {-3, -2}};
  for (const auto& r : toPixel) EXPECT_EQ(axis.ValueToPixel(r.value, 500), r.pixel) << r.value;
  struct Back {
    int pixel, value;
  } toValue[] = {{1, 2}, {250, 500}, {0, 0}, {-1, -2}, {501, 1002}};
  for (const auto& r : toValue) EXPECT_EQ(axis.PixelToValue(r.pixel, 500), r.value) << r.pixel;
}

// Every rounding of a grid of ranges, lengths and values against exact decimal arithmetic.
TEST(ChartAxis, RoundingsAgreeWithDecimalHalfUp) {
  const auto rows = qvtest::ReferenceRows("tests/spectrum/model/chartround_reference.py");
  // Keeps an empty or cut table from passing with nothing compared.
  ASSERT_GT(rows.size(), 1000u);
  for (const auto& row : rows) {
    if (row[0] == "label") {
      const cNumericAxisValueConverter converter(std::stod(row[1]), 0);
      // The expected number goes through a converter with factor 1, so that the rounding is
      // compared and not the formatting.
      EXPECT_EQ(converter.GetLabel(std::stoi(row[3])), cNumericAxisValueConverter(1.0, 0).GetLabel(std::stoi(row[4])))
          << row[1] << " x " << row[3];
      continue;
    }
    cAxis axis = MakeAxis(-100000, 100000, 1);
    // Written directly, because SetVisibleRange could shift or widen the window the row asks for.
    axis.visibleFrom = std::stoi(row[1]);
    axis.visibleTo = std::stoi(row[2]);
    const int length = std::stoi(row[3]), in = std::stoi(row[4]), want = std::stoi(row[5]);
    if (row[0] == "v2p") {
      EXPECT_EQ(axis.ValueToPixel(in, length), want) << row[1] << ".." << row[2] << " over " << length << ": " << in;
    } else {
      EXPECT_EQ(axis.PixelToValue(in, length), want) << row[1] << ".." << row[2] << " over " << length << ": " << in;
    }
  }
}

TEST(ChartTicks, StepsFirstTickAndDecade) {
  // The step is the smallest round number that keeps ticks at least the spacing apart: over
  // 0..1000 on 500 px, 75 px are 150 units, so the step is 200. The first tick is the start
  // rounded up to a multiple of the step, 95 to 200 and -1050 to -1000. The decade is ten times
  // the step's power of ten, 1000 for the steps 200, 250 and 500.
  struct Row {
    int from, to, length, spacing, step, first, decade;
    const char* shows;
  } rows[] = {
      {0, 1000, 500, 75, 200, 0, 1000, "0..1000 over 500 px"},
      {95, 1005, 500, 75, 200, 200, 1000, "first tick rounded up to a multiple"},
      {-30, 970, 500, 75, 200, 0, 1000, "negative start"},
      {0, 2500, 200, 75, 1000, 0, 10000, "decade follows the step's power of ten"},
      {0, 2500, 400, 75, 500, 0, 1000, "step 500"},
      {0, 200, 600, 50, 20, 0, 100, "the spectrum axis's spacing"},
      {0, 10, 1000, 75, 10, 0, 100, "never below 10"},
      {-1050, -50, 500, 75, 200, -1000, 1000, "negative range"},
      {0, 1000, 300, 75, 250, 0, 1000, "step 250"},
  };
  for (const Row& r : rows) {
    cAxis axis = MakeAxis(-100000, 100000, 1);
    axis.visibleFrom = r.from;
    axis.visibleTo = r.to;
    axis.minTickSpacing = r.spacing;
    const cTickSteps ticks(axis, r.length);
    EXPECT_EQ(ticks.step, r.step) << r.shows;
    EXPECT_EQ(ticks.first, r.first) << r.shows;
    EXPECT_EQ(ticks.decade, r.decade) << r.shows;
  }
}

TEST(ChartTicks, NoLengthPlacesNoTicks) {
  const cAxis axis = MakeAxis(0, 1000, 10);
  // Without a positive length there is no scale to derive a step from, so HasTicks has to be asked
  // before ticks are drawn.
  for (int length : {0, -1, -500}) {
    const cTickSteps ticks(axis, length);
    EXPECT_FALSE(ticks.HasTicks()) << length;
  }
  EXPECT_TRUE(cTickSteps(axis, 1).HasTicks());
}

TEST(ChartLabels, ConvertersFormatFixedPoint) {
  // The factor is applied and rounded to a whole number, then the decimals place the point: 3 *
  // 0.5 = 1.5 gives 2, and 1234 with two decimals gives 12.34.
  struct Row {
    double factor;
    int decimals, value;
    const wchar_t* label;
  } rows[] = {
      {1.0, 2, 1234, L"12.34"}, {1.0, 2, 5, L"0.05"}, {1.0, 0, 2500, L"2500"},
      {1.0, 2, -5, L"- 0.05"},  {0.5, 0, 3, L"2"},    {0.5, 0, -3, L"- 2"},
  };
  for (const Row& r : rows) EXPECT_EQ(cNumericAxisValueConverter(r.factor, r.decimals).GetLabel(r.value), r.label);
  const cAxis empty(L"", L"", 0, 200, 200, new cEmptyLabelAxisValueConverter);
  for (int value : {0, 100, -7}) EXPECT_EQ(empty.FormatLabel(value), L"");
}

TEST(ChartLabels, LastCopyOfAnAxisDestroysTheConverterOnce) {
  testing::internal::CaptureStdout();
  {
    auto first = std::make_unique<cAxis>(MakeAxis(0, 10, 1));
    {
      // This copy and those in the vector end before the first axis does, and must print nothing.
      // The second capture starts while the first axis still lives, so that it catches the
      // converter's message at the outer brace.
      const cAxis copy = *first;
      std::vector<cAxis> stored{copy};
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
  }
  const std::string out = testing::internal::GetCapturedStdout();
  // rfind with position 0 tests for a prefix; the single line end counted below proves a single
  // destruction.
  EXPECT_EQ(out.rfind("Destruct value converter: ", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

TEST(ChartProvider, HasDataOnceASeriesIsAdded) {
  cProbeProvider provider;
  EXPECT_FALSE(provider.HasData());
  EXPECT_EQ(provider.xAxisIndex, 0);
  provider.GetSeries().emplace_back();
  EXPECT_TRUE(provider.HasData());
  const cChartSeries& s = provider.series[0];
  EXPECT_TRUE(s.thickLine);
  EXPECT_EQ(s.colour.red + s.colour.green + s.colour.blue, 0);
}

TEST(ChartProvider, PointCollectorTruncatesThenMaps) {
  const cAxis x = MakeAxis(0, 200, 200), y = MakeAxis(0, 1000, 5);
  std::vector<cChartPoint> points;
  // Add truncates before it maps: 100.9 becomes 100 and lands on 200 px, where mapping the full
  // number would give 202. The collector holds pointers, so the vector and both axes must outlive
  // it.
  cChartPointCollector collect{400, 100, &points, &x, &y};
  collect.Add(100.9, 555.7);
  collect.Add(-0.9, 5);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].x, 200);
  EXPECT_EQ(points[0].y, 56);  // 555 of 1000 over 100 px
  EXPECT_EQ(points[1].x, 0);   // -0.9 truncates to 0
  EXPECT_EQ(points[1].y, 1);   // 0.5 rounds away from zero
}

}  // namespace chartmodel_test

namespace chartmodel_test {

TEST(ChartCrosshair, SnapsToTheFirstNearestPointInsideThePlot) {
  auto series = [](std::initializer_list<cChartPoint> points) {
    cChartSeries s;
    s.points = points;
    return s;
  };
  // Plot 200 x 100; points are y up, the pointer y down: a point (x, y) sits at (x, 100 - y).
  struct Row {
    std::vector<cChartSeries> series;
    // Both coordinates are input and output of the call. In the row with points outside the plot,
    // 201 is only 11 px from the pointer at 190, so it is the plot's edge that rules it out, not
    // the distance.
    int cx, cy;
    bool snaps;
    int wantX, wantY;
    const char* shows;
  } rows[] = {
      {{series({{50, 50}})}, 60, 50, true, 50, 50, "a near point is taken"},
      {{series({{50, 50}})}, 80, 50, false, 80, 50, "exactly 30 px away: not taken"},
      {{series({{50, 50}})}, 79, 50, true, 50, 50, "29 px away: taken"},
      {{series({{40, 50}}), series({{60, 50}})}, 50, 50, true, 40, 50, "equally near: the lower series wins"},
      {{series({{60, 50}, {40, 50}})}, 50, 50, true, 60, 50, "equally near in one series: the first point"},
      {{series({{40, 50}}), series({{52, 50}})}, 50, 50, true, 52, 50, "a strictly nearer later point wins"},
      {{series({{50.9, 49.5}})}, 50, 50, true, 50, 50, "positions truncate: y 50.5 gives 50"},
      {{series({{201, 50}, {-1, 50}, {100, 101}})}, 190, 50, false, 190, 50, "points outside the plot are skipped"},
      {{series({{200, 0}})}, 195, 95, true, 200, 100, "the plot's edges count"},
      {{}, 10, 10, false, 10, 10, "no series"},
  };
  for (const Row& r : rows) {
    // Copies, because a snap overwrites them with the point's position; without a snap they must
    // come back unchanged.
    int cx = r.cx, cy = r.cy;
    EXPECT_EQ(SnapToNearestPoint(r.series, 200, 100, cx, cy), r.snaps) << r.shows;
    EXPECT_EQ(cx, r.wantX) << r.shows;
    EXPECT_EQ(cy, r.wantY) << r.shows;
  }
}

}  // namespace chartmodel_test
