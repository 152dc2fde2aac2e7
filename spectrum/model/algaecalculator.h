// Splits a four-wavelength fluorescence spectrum into the per-mille shares of the three algae groups (cyano,
// green, brown) that best reproduce it from their reference spectra, by an integer grid search, and turns each
// share into chlorophyll. Groups are 0 cyano, 1 green, 2 brown; wavelengths 450, 520, 630, 660 nm.
#pragma once
#include <cstdint>

class cMeasure;
class cDynMeasure;

// A plain value object: callers set every field they use (the active flags at least) before Calculate.
struct cAlgaeAnalysisCalculator {
  void ClearGroups();
  // F450..F660 and the gain from the record; missing values arrive as NO_VALUE.
  void ReadMeasurement(const cMeasure& record);
  void SetMeasurement(int32_t f450, int32_t f520, int32_t f630, int32_t f660, int32_t gain);
  // Marks the group active.
  void SetReference(int group, int32_t f450, int32_t f520, int32_t f630, int32_t f660, int32_t gain,
                    int32_t chlorophyll);

  int64_t MeasurementSum() const;
  int64_t ReferenceSum(int group) const;
  // The squared deviation of the mix with per-mille shares f0, f1, f2 from the measurement. Products and sums
  // are 64-bit: bright signals near 32000 overflow 32 bits and would let a wrong mix win.
  int64_t Deviation(int16_t f0, int16_t f1, int16_t f2) const;
  // The best shares on a grid of step over group 0's and group 1's windows (clipped to 0..1000), left in
  // m_fraction; answers the smallest deviation. The first of equal deviations in scan order wins.
  int64_t GridSearch(int16_t step, int16_t from0, int16_t to0, int16_t from1, int16_t to1);
  // Fills m_fraction, m_chlorophyll and m_error.
  void Calculate();
  // The chlorophylls, their total over the active groups, the error and the references used.
  void WriteResults(cDynMeasure& record) const;

  // Deviation with the sums worked out once per search; a group of share 0 reads no sum.
  int64_t DeviationWithSums(int64_t s, const int64_t (&rs)[3], int f0, int f1, int f2) const;
  // What group g with a share of the measurement sum s adds to the expected value at each wavelength.
  void AddContribution(int g, int share, int64_t s, int64_t referenceSum, int64_t (&expected)[4]) const;
  // The squared distance of the expected values from the measured ones.
  int64_t SquaredDistance(const int64_t (&expected)[4]) const;

  int32_t m_measured[4];
  int32_t m_gain;
  int32_t m_reference[3][4];
  int32_t m_referenceGain[3];
  int32_t m_referenceChlorophyll[3];  // 2 decimals
  bool m_active[3];
  int16_t m_fraction[3];     // per mille, adding up to 1000
  int32_t m_chlorophyll[3];  // 2 decimals, NO_VALUE for an inactive group
  int32_t m_error;           // 1 decimal
};
