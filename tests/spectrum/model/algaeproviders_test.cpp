/*
 * Fills the chart providers for algae spectra and chlorophyll with values, rebuilds them for a
 * plot size in pixels and reads back their series and axes. Values enter through the setters or
 * straight into the members, and Rebuild has to run afterwards, since it makes the series and sets
 * the top of the y axis. Point heights are pixels counted up from the bottom of the plot. NO_VALUE
 * marks a missing value, which is not the same as 0.
 */
#include "spectrum/model/algaeproviders.h"

#include <gtest/gtest.h>

#include "core/tools/novalue.h"

namespace algaeproviders_test {

constexpr int32_t N = NO_VALUE;
constexpr int kWidth = 400, kHeight = 220;

// The segments' heights, within the truncation of each segment.
void ExpectHeights(const cChartSeries& s, const std::vector<double>& want, const char* shows) {
  // A size mismatch ends only this helper, not the calling test, and keeps the loop from indexing
  // past the points.
  ASSERT_EQ(s.points.size(), want.size()) << shows;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(s.points[i].y, want[i], 1) << shows << ", point " << i;
}

bool SameColour(const cChartColour& a, const cChartColour& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST(AlgaeProviders, AxesOfTheSpectrumCharts) {
  cAlgaeAnalysisSpectrumWithMeasurementChartDataProvider reference;
  cAlgaeAnalysisSpectrumStackedBarChartDataProvider analysis;
  struct Row {
    cChartDataProvider* provider;
    // The span is the whole range, 425 - 75 = 350 and 450 - 50 = 400, which leaves the x axis no
    // narrower window to zoom to.
    int from, to, span;
  } rows[] = {{&reference, 75, 425, 350}, {&analysis, 50, 450, 400}};
  for (const Row& r : rows) {
    ASSERT_EQ(r.provider->axes.size(), 2u);
    const cAxis& x = r.provider->axes[0];
    EXPECT_EQ(x.minimum, r.from);
    EXPECT_EQ(x.maximum, r.to);
    EXPECT_EQ(x.minimumSpan, r.span);
    EXPECT_EQ(x.minTickSpacing, 50);
    EXPECT_EQ(x.unit, L"nm");
    const cAxis& y = r.provider->axes[1];
    EXPECT_EQ(y.maximum, 2500);
    EXPECT_EQ(y.minimumSpan, 500);
    EXPECT_EQ(y.FormatLabel(1234), L"1234");
  }
  // Labels only at the four wavelengths.
  const cAxis& x = reference.axes[0];
  // The x axis is not to scale: the wavelengths sit at 100, 200, 300 and 400. The value 450 is
  // past the last of them and gets no label, although 450 nm is one of the wavelengths.
  const std::pair<int, const wchar_t*> labels[] = {{100, L"450 nm"}, {200, L"520 nm"}, {300, L"630 nm"},
                                                   {400, L"660 nm"}, {150, L""},       {0, L""}, {450, L""}};
  for (const auto& [value, label] : labels) EXPECT_EQ(x.FormatLabel(value), label) << value;
}

TEST(AlgaeProviders, ReferenceChartDrawsWhatItHas) {
  struct Row {
    bool throughSetSpectra;
    int32_t cyano[4];
    size_t seriesCount;
    // 0 stands for no cyano series at all; series[0] then belongs to another group and is not
    // looked at.
    size_t cyanoPoints;
    const char* shows;
  } rows[] = {
      {true, {N, N, N, N}, 4, 4, "SetSpectra stores a missing reference as zeros"},
      {false, {N, N, N, N}, 3, 0, "four no-values written directly leave the series out"},
      {false, {10, N, 30, 40}, 4, 3, "one no-value leaves out only its point"},
  };
  for (const Row& r : rows) {
    cAlgaeAnalysisSpectrumWithMeasurementChartDataProvider p;
    const int32_t references[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Gives the measurement and the three groups known values, so that the step below changes only
    // the cyano reference. In the first row zeros must replace the 1 to 4 stored here.
    p.SetSpectra(100, 200, 300, 400, references);
    if (r.throughSetSpectra) {
      int32_t withCyano[12];
      std::copy(std::begin(references), std::end(references), withCyano);
      std::copy(std::begin(r.cyano), std::end(r.cyano), withCyano);
      p.SetSpectra(100, 200, 300, 400, withCyano);
    } else {
      // Writing the member goes round SetSpectra, which would store the missing reference as zeros
      // before Rebuild sees it.
      std::copy(std::begin(r.cyano), std::end(r.cyano), p.m_referenceSpectra[0]);
    }
    p.Rebuild(kWidth, kHeight);
    ASSERT_EQ(p.series.size(), r.seriesCount) << r.shows;
    if (r.cyanoPoints) {
      EXPECT_EQ(p.series[0].points.size(), r.cyanoPoints) << r.shows;
      EXPECT_TRUE(SameColour(p.series[0].colour, kCyanoColour)) << r.shows;
    }
    EXPECT_TRUE(SameColour(p.series.back().colour, kMeasurementColour)) << r.shows;
    for (const cChartSeries& s : p.series) EXPECT_TRUE(s.thickLine) << r.shows;
    EXPECT_EQ(p.axes[1].visibleTo, 440) << r.shows;  // 110 % of the measured 400
  }
}

TEST(AlgaeProviders, ReferenceChartPlacesTheWavelengths) {
  cAlgaeAnalysisSpectrumWithMeasurementChartDataProvider p;
  p.m_measuredSpectrum[0] = 1000;
  p.m_measuredSpectrum[3] = 500;
  // 110 px for a top of 1100, the peak of 1000 plus 10 %, give whole pixels: 500 * 110 / 1100 =
  // 50. The values left unset yield neither points nor series.
  p.Rebuild(350, 110);
  ASSERT_EQ(p.series.size(), 1u);
  ASSERT_EQ(p.series[0].points.size(), 2u);
  EXPECT_EQ(p.series[0].points[0].x, 25);   // 100 on 75..425 over 350 px
  EXPECT_EQ(p.series[0].points[1].x, 325);  // 400
  EXPECT_EQ(p.series[0].points[0].y, 100);  // 1000 of 1100
  EXPECT_EQ(p.series[0].points[1].y, 50);
  // A zoom of the y axis lasts only until the next rebuild.
  p.axes[1].visibleTo = 5000;
  p.Rebuild(350, 110);
  EXPECT_EQ(p.axes[1].visibleTo, 1100);
}

TEST(AlgaeProviders, MeasuredSpectrumReportsChanges) {
  cAlgaeAnalysisSpectrumWithMeasurementChartDataProvider p;
  // The result tells whether the call changed the stored values; going from numbers to no-values
  // counts as a change too.
  EXPECT_TRUE(p.SetMeasuredSpectrum(1, 2, 3, 4));
  EXPECT_FALSE(p.SetMeasuredSpectrum(1, 2, 3, 4));
  EXPECT_TRUE(p.SetMeasuredSpectrum(1, 2, 3, 5));
  EXPECT_EQ(p.m_measuredSpectrum[3], 5);
  EXPECT_TRUE(p.SetMeasuredSpectrum(N, N, N, N));
}

// The stacked bars at y axis range 0..2500 over 2500 px, so that pixels are values.
TEST(AlgaeProviders, StackedBarsDivideTheMeasurement) {
  struct Row {
    // Parts and references are ordered cyano, green, brown, the reverse of the series. In the last
    // row only brown has a reference at the third wavelength, so the whole 600 lands in the brown
    // segment.
    int32_t parts[3];
    int32_t references[12];
    int32_t measured[4];
    std::vector<double> brown, green, cyano;  // segment heights in series order brown, green, cyano
    const char* shows;
  } rows[] = {
      {{1000, 0, 0}, {100, 200, 300, 400, 50, 50, 50, 50, 10, 20, 30, 40}, {1000, 800, 600, 400},
       {0, 0, 0, 0}, {0, 0, 0, 0}, {1000, 800, 600, 400}, "cyano alone: cyano carries the measurement"},
      {{1, 1, 0}, {100, 100, 100, 100, 0, 0, 0, 0, 100, 100, 100, 100}, {400, 400, 400, 400},
       {0, 0, 0, 0}, {0, 0, 0, 0}, {400, 400, 400, 400}, "a reference summing to 0 gets the factor 0"},
      {{0, 0, 0}, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, {400, 400, 400, 400},
       {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, "parts summing to 0 give zero segments"},
      {{1, 1, 2}, {100, 0, 0, 100, 0, 100, 0, 100, 0, 0, 100, 100}, {300, 300, 600, N},
       {0, 0, 600, 0}, {0, 300, 0, 0}, {300, 0, 0, 0}, "a missing measured value gives an empty bar"},
  };
  for (const Row& r : rows) {
    cAlgaeAnalysisSpectrumStackedBarChartDataProvider p;
    p.SetSpectra(r.measured[0], r.measured[1], r.measured[2], r.measured[3], r.references);
    std::copy(std::begin(r.parts), std::end(r.parts), p.m_parts);
    p.Rebuild(kWidth, 0);  // heights after scaling, checked below
    // Has to follow Rebuild, which sets the top from the measured peak. BuildSeries is then called
    // directly so that 2500 stays in force; it appends to the series already there, which is why
    // three are erased.
    p.axes[1].visibleTo = 2500;
    p.BuildSeries(kWidth, 2500);
    p.series.erase(p.series.begin(), p.series.begin() + 3);  // the rebuild's own three
    ASSERT_EQ(p.series.size(), 3u) << r.shows;
    EXPECT_TRUE(SameColour(p.series[0].colour, kBrownColour)) << r.shows;
    EXPECT_TRUE(SameColour(p.series[2].colour, kCyanoColour)) << r.shows;
    EXPECT_FALSE(p.series[0].thickLine) << r.shows;
    ExpectHeights(p.series[0], r.brown, r.shows);
    ExpectHeights(p.series[1], r.green, r.shows);
    ExpectHeights(p.series[2], r.cyano, r.shows);
  }
}

TEST(AlgaeProviders, StackedBarAxisFollowsThePeak) {
  cAlgaeAnalysisSpectrumStackedBarChartDataProvider p;
  const int32_t refs[12] = {};
  // Negative and missing values do not count for the peak: 1200 wins, and 1200 plus 10 % is 1320.
  p.SetSpectra(-5, 1200, N, 700, refs);
  p.Rebuild(kWidth, kHeight);
  EXPECT_EQ(p.m_peak, 1200);
  EXPECT_EQ(p.axes[1].visibleTo, 1320);
  p.SetSpectra(-5, N, N, -1, refs);
  p.Rebuild(kWidth, kHeight);  // nothing positive: an axis of span 0 maps everything to 0
  EXPECT_EQ(p.axes[1].visibleTo, 0);
  for (const cChartSeries& s : p.series)
    for (const cChartPoint& point : s.points) EXPECT_EQ(point.y, 0);
}

TEST(AlgaeProviders, ChlorophyllBar) {
  struct Row {
    int32_t values[3];
    // Also passed as the plot height, so that one pixel is one unit. The top is the sum of the
    // groups plus 10 %: 100 + 50 = 150 gives 165. With nothing to draw it keeps the 1000 of a new
    // provider.
    int visibleTo;
    std::vector<std::pair<int, int>> segments;  // colour index (0 cyano, 1 green, 2 brown), value in pixels
    const char* shows;
  } rows[] = {
      {{0, 0, 0}, 1000, {}, "nothing: no bar, the axis unchanged"},
      {{N, 0, N}, 1000, {}, "no values: no bar"},
      {{100, 0, 50}, 165, {{2, 50}, {0, 100}}, "brown under cyano, green left out"},
      {{N, 300, 0}, 330, {{1, 300}}, "a missing group counts as nothing"},
  };
  const cChartColour* colours[3] = {&kCyanoColour, &kGreenColour, &kBrownColour};
  for (const Row& r : rows) {
    cAlgaeAnalysisChlorophyllChartDataProvider p;
    EXPECT_EQ(p.axes[1].unit, L"ug/l");
    EXPECT_EQ(p.axes[1].FormatLabel(1234), L"12.34");
    EXPECT_EQ(p.axes[0].FormatLabel(100), L"");
    std::copy(std::begin(r.values), std::end(r.values), p.m_groupChlorophyll);
    p.Rebuild(200, r.visibleTo);
    EXPECT_EQ(p.axes[1].visibleTo, r.visibleTo) << r.shows;
    ASSERT_EQ(p.series.size(), r.segments.size()) << r.shows;
    for (size_t i = 0; i < r.segments.size(); ++i) {
      EXPECT_TRUE(SameColour(p.series[i].colour, *colours[r.segments[i].first])) << r.shows;
      ASSERT_EQ(p.series[i].points.size(), 1u);
      EXPECT_EQ(p.series[i].points[0].x, 100) << r.shows;  // the middle of 0..200 over 200 px
      // y is the segment's own height, not its upper edge: cyano on top of brown's 50 still has
      // 100, not 150.
      EXPECT_EQ(p.series[i].points[0].y, r.segments[i].second) << r.shows;
    }
  }
}

}  // namespace algaeproviders_test

namespace algaeproviders_test {

TEST(AlgaeProviders, NewStackedBarChartShowsNothing) {
  cAlgaeAnalysisSpectrumStackedBarChartDataProvider p;
  // Rebuild must not turn values that were never set into bars of height 0, or an empty chart
  // would count as having data.
  p.Rebuild(kWidth, kHeight);
  EXPECT_FALSE(p.HasData());
  cAlgaeAnalysisSpectrumWithMeasurementChartDataProvider lines;
  lines.Rebuild(kWidth, kHeight);
  EXPECT_FALSE(lines.HasData());
}

}  // namespace algaeproviders_test
