// The value model of the spectrum plot: an axis of 32-bit fixed-point values with its own label scaling, and
// the curve records the plot draws. The window maths (pixels, zooming, dragging, ticks) is the chart
// widget's; what differs is that a window wider than the full range is narrowed to it, and that labels and
// exported values come from the axis's decimals and label factor.
#pragma once
#include <string>

#include "spectrum/model/chartmodel.h"

class cSpectrumAxis : public cAxis {
 public:
  // Visible window = full range, label decimals = value decimals.
  cSpectrumAxis(const std::wstring& name, const std::wstring& unit, int valueDecimals, int minimum, int maximum,
                int minimumSpan, int labelFactor);

  // The chart axis's shift and widening; a window wider than the full range is narrowed around its centre.
  void SetVisibleRange(int from, int to) override;
  // The value scaled to labelDecimals and divided by labelFactor, rounded half away from zero.
  std::wstring FormatLabel(int value) const override;
  // The value undivided, with as many decimals as dividing by labelFactor would need: a lossless text.
  std::string FormatValue(int value) const;

  int valueDecimals;
  int labelDecimals;
  int labelFactor;
};

struct cSpectrumTickSteps : cTickSteps {
  cSpectrumTickSteps(const cSpectrumAxis& axis, int length, int minimumSpacing)
      : cTickSteps(axis, length, minimumSpacing) {}
};

// One drawn curve, in pixels of the plot: x from its left edge, y up from its bottom edge.
using cSpectrumSeries = cChartSeries;
