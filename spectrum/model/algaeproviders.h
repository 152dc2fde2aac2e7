// The data of the algae pages' charts: the reference spectra with the measured one as lines, the measured
// spectrum split into the groups' contributions as stacked bars, and the groups' chlorophyll as one stacked
// bar. Groups come as cyano, green, brown; the wavelengths 450, 520, 630, 660 nm sit at x = 100..400.
#pragma once
#include <cstdint>

#include "spectrum/model/chartmodel.h"

// "450 nm" .. "660 nm" at 100 .. 400, nothing elsewhere.
class cAlgaeAnalysisSpectrumChartXAxisValueConverter : public cAxisValueConverter {
 public:
  std::wstring GetLabel(int value) const override;
};

// 0 for NO_VALUE.
int32_t NoValueToZero(int32_t value);

extern const cChartColour kCyanoColour, kGreenColour, kBrownColour, kMeasurementColour;

class cAlgaeAnalysisSpectrumChartDataProvider : public cChartDataProvider {
 public:
  // The wavelength axis runs from 100 - xMargin to 400 + xMargin.
  explicit cAlgaeAnalysisSpectrumChartDataProvider(int xMargin);

  void Rebuild(int plotWidth, int plotHeight) override;
  virtual void ScaleYAxis() = 0;
  virtual void BuildSeries(int plotWidth, int plotHeight) = 0;

  // The measured spectrum as given; references cyano 450..660, green, brown, a missing one stored as 0.
  void SetSpectra(int32_t f450, int32_t f520, int32_t f630, int32_t f660, const int32_t (&references)[12]);
  // False, changing nothing, when the four equal the stored ones.
  bool SetMeasuredSpectrum(int32_t f450, int32_t f520, int32_t f630, int32_t f660);
  // One series of the values that are not NO_VALUE; none when all four are missing.
  void AddSpectrumSeries(int32_t f450, int32_t f520, int32_t f630, int32_t f660, const cChartColour& colour,
                         int plotWidth, int plotHeight, bool thickLine);

  int32_t m_referenceSpectra[3][4];
  int32_t m_measuredSpectrum[4];
  int32_t m_peak = 0;  // the largest value of the last y scaling

 protected:
  ~cAlgaeAnalysisSpectrumChartDataProvider() = default;
  // The y axis's visible maximum at 110 % of the peak.
  void ScaleToPeak();
};

// The reference page's chart: the three references and the measurement as thick lines.
class cAlgaeAnalysisSpectrumWithMeasurementChartDataProvider final : public cAlgaeAnalysisSpectrumChartDataProvider {
 public:
  cAlgaeAnalysisSpectrumWithMeasurementChartDataProvider() : cAlgaeAnalysisSpectrumChartDataProvider(25) {}
  void ScaleYAxis() override;
  void BuildSeries(int plotWidth, int plotHeight) override;
};

// The analysis page's spectrum chart: at each wavelength the measured value divided among the groups in
// proportion to what each group's scaled reference contributes there; brown at the bottom, cyano on top.
class cAlgaeAnalysisSpectrumStackedBarChartDataProvider final : public cAlgaeAnalysisSpectrumChartDataProvider {
 public:
  cAlgaeAnalysisSpectrumStackedBarChartDataProvider() : cAlgaeAnalysisSpectrumChartDataProvider(50) {}
  void ScaleYAxis() override;
  void BuildSeries(int plotWidth, int plotHeight) override;
  // Scales each group's reference to its part of the measured total; 0 where parts or references sum to 0.
  virtual void ComputeGroupFactors();

  int32_t m_parts[3] = {0, 0, 0};
  double m_groupFactor[3] = {0, 0, 0};
};

// The chlorophyll of the three groups as one bar, brown at the bottom.
class cAlgaeAnalysisChlorophyllChartDataProvider final : public cChartDataProvider {
 public:
  cAlgaeAnalysisChlorophyllChartDataProvider();
  void Rebuild(int plotWidth, int plotHeight) override;

  int32_t m_groupChlorophyll[3] = {0, 0, 0};  // 2 decimals
};
