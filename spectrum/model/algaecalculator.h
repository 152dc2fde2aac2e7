// Splits a four-wavelength fluorescence spectrum into the per-mille shares of the three algae groups (cyano,
// green, brown) that best reproduce it from their reference spectra, by an integer grid search, and turns each
// share into chlorophyll. Groups are 0 cyano, 1 green, 2 brown; wavelengths 450, 520, 630, 660 nm.
#pragma once
#include <cstdint>

class cMeasure;
class cDynMeasure;

// A squared deviation: the differences of 32-bit values reach 2^35, their squares need more than 64 bits.
using cAlgaeDeviation = __int128;

// sqrt(2) raised to a whole number of gain steps, its even part an exact power of two.
double RootTwoPower(int64_t steps);

// A plain value object: callers set every field they use (the active flags at least) before Calculate. The
// fields start at zero, so that a calculation without an active group reads no undefined reference.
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
  // are wide: bright signals near 32000 overflow 32 bits and would let a wrong mix win, and 32-bit values near
  // their limit overflow 64 bits.
  cAlgaeDeviation Deviation(int16_t f0, int16_t f1, int16_t f2) const;
  // The best shares on a grid of step over group 0's and group 1's windows (clipped to 0..1000), left in
  // m_fraction; answers the smallest deviation. The first of equal deviations in scan order wins.
  cAlgaeDeviation GridSearch(int16_t step, int16_t from0, int16_t to0, int16_t from1, int16_t to1);
  // Fills m_fraction, m_chlorophyll and m_error.
  void Calculate();
  // The chlorophylls, their total over the active groups, the error and the references used.
  void WriteResults(cDynMeasure& record) const;

  // Deviation with the sums worked out once per search; a group of share 0 reads no sum.
  cAlgaeDeviation DeviationWithSums(int64_t s, const int64_t (&rs)[3], int f0, int f1, int f2) const;
  // What group g with a share of the measurement sum s adds to the expected value at each wavelength.
  void AddContribution(int g, int share, int64_t s, int64_t referenceSum, cAlgaeDeviation (&expected)[4]) const;
  // The squared distance of the expected values from the measured ones.
  cAlgaeDeviation SquaredDistance(const cAlgaeDeviation (&expected)[4]) const;

  int32_t m_measured[4] = {};
  int32_t m_gain = 0;
  int32_t m_reference[3][4] = {};
  int32_t m_referenceGain[3] = {};
  int32_t m_referenceChlorophyll[3] = {};  // 2 decimals
  bool m_active[3] = {};
  int16_t m_fraction[3] = {};     // per mille, adding up to 1000
  int32_t m_chlorophyll[3] = {};  // 2 decimals, NO_VALUE for an inactive group
  int32_t m_error = 0;            // 1 decimal
};
