/*
 * Turns algae spectra and chlorophyll amounts into pixel series and axis ranges for the chart
 * widget. A caller stores values in the provider and then calls Rebuild, which for spectra clears
 * the series, has the subclass scale the y axis, and then has it build new series through
 * AddSpectrumSeries. Scaling must come first, because points are converted to pixels with the axis
 * range it leaves behind, and because the stacked chart works out its group factors there. The
 * chlorophyll chart follows the same course in a single method. NO_VALUE marks missing data and
 * must be kept out of sums and peaks.
 */
#include "spectrum/model/algaeproviders.h"

#include <algorithm>
#include <cmath>

#include "core/tools/novalue.h"

const cChartColour kCyanoColour(0, 140, 220), kGreenColour(0, 200, 0), kBrownColour(200, 100, 0),
    kMeasurementColour(0, 0, 0);

namespace {

// Indexed by group in the same order as m_referenceSpectra, m_parts and m_groupChlorophyll, so
// reordering one means reordering them all.
const cChartColour* const kGroupColours[3] = {&kCyanoColour, &kGreenColour, &kBrownColour};

bool IsZeroOrNone(int32_t value) { return value == 0 || value == NO_VALUE; }

}  // namespace

// Matches exact axis values, so a tick that falls between two wavelengths, such as 150, stays
// unlabelled.
std::wstring cAlgaeAnalysisSpectrumChartXAxisValueConverter::GetLabel(int value) const {
  switch (value) {
    case 100: return L"450 nm";
    case 200: return L"520 nm";
    case 300: return L"630 nm";
    case 400: return L"660 nm";
    default: return std::wstring();
  }
}

int32_t NoValueToZero(int32_t value) { return value == NO_VALUE ? 0 : value; }

cAlgaeAnalysisSpectrumChartDataProvider::cAlgaeAnalysisSpectrumChartDataProvider(int xMargin) {
  // References start as NO_VALUE, while SetSpectra stores a missing one as 0. The stacked chart
  // relies on this difference: NO_VALUE leaves a point out, 0 gives a segment of height 0.
  for (auto& group : m_referenceSpectra) std::fill(std::begin(group), std::end(group), NO_VALUE);
  std::fill(std::begin(m_measuredSpectrum), std::end(m_measuredSpectrum), NO_VALUE);
  // The minimum span equals the full range: with a margin of 25 the axis runs from 75 to 425 and
  // the minimum is 350, so ZoomAt can't narrow it. This axis must be added first, as the vertical
  // one is read at index 1.
  axes.emplace_back(L"Wavelength", L"nm", 100 - xMargin, 400 + xMargin, 300 + 2 * xMargin,
                    new cAlgaeAnalysisSpectrumChartXAxisValueConverter);
  // Keeps the labels on narrow plots. With 200 pixels for a span of 350, a step of 100 takes 57
  // pixels: enough for 50, whereas the default of 75 would go on to a step of 200 and skip 100 and
  // 300.
  axes.back().minTickSpacing = 50;
  axes.emplace_back(L"F", L"F", 0, 2500, 500, new cNumericAxisValueConverter(1.0, 0));
}

void cAlgaeAnalysisSpectrumChartDataProvider::Rebuild(int plotWidth, int plotHeight) {
  series.clear();
  ScaleYAxis();
  BuildSeries(plotWidth, plotHeight);
}

// Stores values without rebuilding, so the series keep showing the old ones until Rebuild runs.
void cAlgaeAnalysisSpectrumChartDataProvider::SetSpectra(int32_t f450, int32_t f520, int32_t f630, int32_t f660,
                                                         const int32_t (&references)[12]) {
  m_measuredSpectrum[0] = f450;
  m_measuredSpectrum[1] = f520;
  m_measuredSpectrum[2] = f630;
  m_measuredSpectrum[3] = f660;
  // Twelve values run group by group, four wavelengths each: index 5 lands in [1][1], green at 520
  // nm.
  for (int i = 0; i < 12; ++i) m_referenceSpectra[i / 4][i % 4] = NoValueToZero(references[i]);
}

bool cAlgaeAnalysisSpectrumChartDataProvider::SetMeasuredSpectrum(int32_t f450, int32_t f520, int32_t f630,
                                                                  int32_t f660) {
  const int32_t values[4] = {f450, f520, f630, f660};
  if (std::equal(std::begin(values), std::end(values), std::begin(m_measuredSpectrum))) return false;
  std::copy(std::begin(values), std::end(values), std::begin(m_measuredSpectrum));
  return true;
}

void cAlgaeAnalysisSpectrumChartDataProvider::AddSpectrumSeries(int32_t f450, int32_t f520, int32_t f630,
                                                                int32_t f660, const cChartColour& colour,
                                                                int plotWidth, int plotHeight, bool thickLine) {
  const int32_t values[4] = {f450, f520, f630, f660};
  // Without this an empty series would be added and HasData would answer true for a chart with
  // nothing to draw.
  if (std::all_of(std::begin(values), std::end(values), [](int32_t v) { return v == NO_VALUE; })) return;
  cChartSeries added;
  added.thickLine = thickLine;
  added.colour = colour;
  const cAxis& x = axes[size_t(xAxisIndex)];
  const cAxis& y = axes[1];
  // A missing value drops its point but doesn't shift the others, since x comes from the
  // wavelength index: k = 2 sits at 300 whether or not k = 1 was there.
  for (int k = 0; k < 4; ++k)
    if (values[k] != NO_VALUE) added.points.push_back({x.ValueToPixel(100 * (k + 1), plotWidth), y.ValueToPixel(values[k], plotHeight)});
  series.push_back(std::move(added));
}

// Leaves a tenth of headroom: a peak of 2000 shows up to 2200. Writing visibleTo directly bypasses
// the limits of SetVisibleRange, and a peak of 0 gives an empty span, for which ValueToPixel
// answers 0.
void cAlgaeAnalysisSpectrumChartDataProvider::ScaleToPeak() { axes[1].visibleTo = int(1.1 * m_peak); }

void cAlgaeAnalysisSpectrumWithMeasurementChartDataProvider::ScaleYAxis() {
  m_peak = 0;
  for (const auto& group : m_referenceSpectra)
    for (int32_t v : group)
      if (v != NO_VALUE) m_peak = std::max(m_peak, v);
  for (int32_t v : m_measuredSpectrum)
    if (v != NO_VALUE) m_peak = std::max(m_peak, v);
  ScaleToPeak();
}

void cAlgaeAnalysisSpectrumWithMeasurementChartDataProvider::BuildSeries(int plotWidth, int plotHeight) {
  for (int g = 0; g < 3; ++g) {
    const int32_t* r = m_referenceSpectra[g];
    AddSpectrumSeries(r[0], r[1], r[2], r[3], *kGroupColours[g], plotWidth, plotHeight, true);
  }
  // Added last because series are drawn in order, which puts the measurement over the references.
  const int32_t* m = m_measuredSpectrum;
  AddSpectrumSeries(m[0], m[1], m[2], m[3], kMeasurementColour, plotWidth, plotHeight, true);
}

// Must run before BuildSeries, which multiplies by these factors. With parts 1, 1, 2 and a
// measured total of 400 the shares are 100, 100 and 200; a first reference summing to 50 then gets
// the factor 2.
void cAlgaeAnalysisSpectrumStackedBarChartDataProvider::ComputeGroupFactors() {
  double measured = 0;
  for (int32_t v : m_measuredSpectrum)
    if (v != NO_VALUE) measured += v;
  // Converting the first part to double makes the whole sum floating point, so large parts can't
  // overflow an int.
  const double parts = double(m_parts[0]) + m_parts[1] + m_parts[2];
  for (int g = 0; g < 3; ++g) {
    double referenceSum = 0;
    for (int32_t v : m_referenceSpectra[g])
      if (v != NO_VALUE) referenceSum += v;
    const double share = parts == 0 ? 0 : std::round(m_parts[g] * measured / parts);
    m_groupFactor[g] = referenceSum == 0 ? 0 : share / referenceSum;
  }
}

void cAlgaeAnalysisSpectrumStackedBarChartDataProvider::ScaleYAxis() {
  ComputeGroupFactors();
  m_peak = 0;
  // The references don't count here: the segments at a wavelength are normalised to add up to the
  // measured value, so its peak is the height the stack needs.
  for (int32_t v : m_measuredSpectrum)
    if (v != NO_VALUE) m_peak = std::max(m_peak, v);
  ScaleToPeak();
}

void cAlgaeAnalysisSpectrumStackedBarChartDataProvider::BuildSeries(int plotWidth, int plotHeight) {
  // A missing measured value, or a wavelength where no scaled reference contributes, gives segments of 0.
  double normal[4];
  for (int k = 0; k < 4; ++k) {
    double scaled = 0;
    for (int g = 0; g < 3; ++g) scaled += NoValueToZero(m_referenceSpectra[g][k]) * m_groupFactor[g];
    const int32_t measured = m_measuredSpectrum[k];
    // Stretches the scaled references to meet the measured value. Contributions of 100 and 50
    // against a measured 300 give 2, hence segments of 200 and 100.
    normal[k] = measured == NO_VALUE || scaled == 0 ? 0 : measured / scaled;
  }
  // Brown goes first because the stack is built from the bottom in series order.
  for (int g : {2, 1, 0}) {
    int32_t v[4];
    // A reference never set (only written directly) leaves its points out, so a new chart shows nothing.
    for (int k = 0; k < 4; ++k) {
      const int32_t reference = m_referenceSpectra[g][k];
      v[k] = reference == NO_VALUE ? NO_VALUE : int32_t(reference * m_groupFactor[g] * normal[k]);
    }
    AddSpectrumSeries(v[0], v[1], v[2], v[3], *kGroupColours[g], plotWidth, plotHeight, false);
  }
}

cAlgaeAnalysisChlorophyllChartDataProvider::cAlgaeAnalysisChlorophyllChartDataProvider() {
  axes.emplace_back(L"", L"", 0, 200, 200, new cEmptyLabelAxisValueConverter);
  // Amounts are held in hundredths, so 1234 reads 12.34.
  axes.emplace_back(L"", L"ug/l", 0, 1000, 5, new cNumericAxisValueConverter(1.0, 2));
}

void cAlgaeAnalysisChlorophyllChartDataProvider::Rebuild(int plotWidth, int plotHeight) {
  series.clear();
  const int32_t* c = m_groupChlorophyll;
  // Returns with the series already cleared, so HasData answers false; the y axis keeps its last
  // range.
  if (IsZeroOrNone(c[0]) && IsZeroOrNone(c[1]) && IsZeroOrNone(c[2])) return;
  int64_t total = 0;
  for (int g = 0; g < 3; ++g)
    if (c[g] != NO_VALUE) total += c[g];
  // The axis has to hold the whole stack, not the largest group: 500, 300 and 200 show up to 1100.
  // The total is 64 bits wide so that three large amounts can't overflow it.
  axes[1].visibleTo = int(1.1 * double(total));
  for (int g : {2, 1, 0}) {
    if (IsZeroOrNone(c[g])) continue;
    cChartSeries bar;
    bar.colour = *kGroupColours[g];
    cChartPointCollector collect{plotWidth, plotHeight, &bar.points, &axes[size_t(xAxisIndex)], &axes[1]};
    // Each group passes its own amount rather than a running total, at x = 100, the middle of the
    // 0 to 200 axis.
    collect.Add(100, c[g]);
    series.push_back(std::move(bar));
  }
}
