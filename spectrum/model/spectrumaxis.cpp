/*
 * Bounds the visible window of a fixed-point axis and turns its values into text, rounded for
 * labels and undivided for export.
 */
#include "spectrum/model/spectrumaxis.h"

#include <cmath>

#include "core/tools/fixedpoint.h"
#include "core/tools/traceline.h"

cSpectrumAxis::cSpectrumAxis(const std::wstring& name, const std::wstring& unit, int valueDecimals, int minimum,
                             int maximum, int minimumSpan, int labelFactor)
    : cAxis(name, unit, minimum, maximum, minimumSpan, nullptr),
      valueDecimals(valueDecimals),
      labelDecimals(valueDecimals),
      labelFactor(labelFactor) {}

void cSpectrumAxis::SetVisibleRange(int from, int to) {
  cAxis::SetVisibleRange(from, to);
  // Measured after the base call, because that call may already have shifted or widened the
  // requested window.
  const int span = visibleTo - visibleFrom, full = maximum - minimum;
  // A window widened to minimumSpan stays as it is, even past the full range.
  if (span <= full || span == minimumSpan) return;
  // Halves are whole numbers, so an odd full range of 101 yields a window of 100.
  const int centre = visibleFrom + span / 2;
  visibleFrom = centre - full / 2;
  visibleTo = centre + full / 2;
}

std::wstring cSpectrumAxis::FormatLabel(int value) const {
  double x = value;
  // With 2 value decimals, 0 label decimals and factor 100, 50000 becomes 500 here and 5 after the
  // division below.
  if (valueDecimals != labelDecimals) x /= std::pow(10.0, valueDecimals - labelDecimals);
  if (labelFactor == 0) {
    WriteTraceLine("Label factor 0 will definitely cause problems!");
    return FormatFixedPoint(NO_VALUE, labelDecimals, true).ToStdWstring();
  }
  return FormatFixedPointWide(RoundHalfAway(x / labelFactor), labelDecimals, true);
}

std::string cSpectrumAxis::FormatValue(int value) const {
  int decimals = valueDecimals;
  // Factor 100 adds two decimals; a factor below 10 adds none.
  for (int factor = labelFactor; factor >= 10; factor /= 10) ++decimals;
  return FormatFixedPointRaw(value, decimals, true);
}
