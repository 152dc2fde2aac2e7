/*
 * Finds the shares of three algae groups whose mixed reference spectra come closest to a measured
 * spectrum, and turns them into chlorophyll values. The measurement and the references have to be
 * set first; Calculate then fills shares, chlorophylls and fit error, and WriteResults copies them
 * to a record. Calculate runs GridSearch twice, coarsely and then finely around the first result,
 * and skips the search when exactly one group is active. Candidate mixes are built from integer
 * contributions and scored by their squared distance from the measurement.
 */
#include "spectrum/model/algaecalculator.h"

#include <algorithm>
#include <cmath>

#include "core/tools/novalue.h"
#include "core/tools/traceline.h"
#include "core/valuetypeids.h"
#include "data/dynmeasure.h"

namespace {

// Every deviation that the search can meet lies below this, the saturated ones included.
constexpr cAlgaeDeviation kNoDeviationYet = ~(cAlgaeDeviation(1) << 127);
// One below the search's start value, so even a saturated first mix beats it and sets m_fraction.
constexpr cAlgaeDeviation kLargestDeviation = kNoDeviationYet - 1;
constexpr double kSqrt2 = 1.4142135623730951;

// Per group: F450..F660, gain, chlorophyll.
constexpr int kReferenceIds[3][6] = {
    {vt_RefCyanoF450, vt_RefCyanoF520, vt_RefCyanoF630, vt_RefCyanoF660, vt_RefCyanoGain, vt_RefCyanoChl},
    {vt_RefGreenF450, vt_RefGreenF520, vt_RefGreenF630, vt_RefGreenF660, vt_RefGreenGain, vt_RefGreenChl},
    {vt_RefBrownF450, vt_RefBrownF520, vt_RefBrownF630, vt_RefBrownF660, vt_RefBrownGain, vt_RefBrownChl},
};
constexpr int kChlorophyllIds[3] = {vt_ChlCyano, vt_ChlGreen, vt_ChlBrown};
constexpr const char* kOnlyGroupTrace[3] = {"CALC Only blue", "CALC Only green", "CALC Only brown"};

int32_t ClampToInt32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN + 1, INT32_MAX)); }

// D / S rounded half up, one decimal, clamped to 32 bits; no measured signal fits perfectly. A negative sum
// counts by its size.
int32_t FitError(cAlgaeDeviation d, int64_t s) {
  if (s == 0) return 0;
  const cAlgaeDeviation size = s < 0 ? -cAlgaeDeviation(s) : cAlgaeDeviation(s);
  // Past this 10 x D would overflow, and D / S is far beyond 32 bits anyway (S is below 2^34).
  if (d > kLargestDeviation / 10) return INT32_MAX;
  // Adding half the divisor does the rounding: D 25 and S 100 give (50 + 250) / 100 = 3, which
  // stands for 0.3.
  const cAlgaeDeviation error = (size / 2 + 10 * d) / size;
  return error > INT32_MAX ? INT32_MAX : int32_t(error);
}

}  // namespace

// Only the flags go; the reference values stay stored until SetReference replaces them.
void cAlgaeAnalysisCalculator::ClearGroups() { std::fill(std::begin(m_active), std::end(m_active), false); }

void cAlgaeAnalysisCalculator::ReadMeasurement(const cMeasure& record) {
  SetMeasurement(record.GetValue(vt_F450), record.GetValue(vt_F520), record.GetValue(vt_F630),
                 record.GetValue(vt_F660), record.GetValue(vt_PMGain));
}

void cAlgaeAnalysisCalculator::SetMeasurement(int32_t f450, int32_t f520, int32_t f630, int32_t f660, int32_t gain) {
  m_measured[0] = f450;
  m_measured[1] = f520;
  m_measured[2] = f630;
  m_measured[3] = f660;
  m_gain = gain;
}

void cAlgaeAnalysisCalculator::SetReference(int group, int32_t f450, int32_t f520, int32_t f630, int32_t f660,
                                            int32_t gain, int32_t chlorophyll) {
  m_reference[group][0] = f450;
  m_reference[group][1] = f520;
  m_reference[group][2] = f630;
  m_reference[group][3] = f660;
  m_referenceGain[group] = gain;
  m_referenceChlorophyll[group] = chlorophyll;
  m_active[group] = true;
}

int64_t cAlgaeAnalysisCalculator::MeasurementSum() const {
  return int64_t(m_measured[0]) + m_measured[1] + m_measured[2] + m_measured[3];
}

int64_t cAlgaeAnalysisCalculator::ReferenceSum(int group) const {
  const int32_t* r = m_reference[group];
  return int64_t(r[0]) + r[1] + r[2] + r[3];
}

double RootTwoPower(int64_t steps) {
  // The even part as an exact power of two: pow(sqrt2, -2) would give 0.49999999999999994.
  steps = std::clamp<int64_t>(steps, -4000, 4000);
  // Rounds towards minus infinity, so the remainder is 0 or 1 for negative steps too: -3 gives
  // half -2 and remainder 1, hence sqrt(2) / 4. At the clamped ends the result is infinity or 0,
  // and Calculate has to cope with both.
  const int64_t half = steps >= 0 ? steps / 2 : -((1 - steps) / 2);
  return std::ldexp(steps - 2 * half == 1 ? kSqrt2 : 1.0, int(half));
}

cAlgaeDeviation cAlgaeAnalysisCalculator::Deviation(int16_t f0, int16_t f1, int16_t f2) const {
  const int64_t rs[3] = {f0 ? ReferenceSum(0) : 0, f1 ? ReferenceSum(1) : 0, f2 ? ReferenceSum(2) : 0};
  return DeviationWithSums(MeasurementSum(), rs, f0, f1, f2);
}

void cAlgaeAnalysisCalculator::AddContribution(int g, int share, int64_t s, int64_t referenceSum,
                                               cAlgaeDeviation (&expected)[4]) const {
  if (share == 0 || referenceSum == 0) return;  // an unset reference adds nothing
  // The group's rounded part of the measured sum, spread below in proportion to its reference
  // spectrum. A share of 250 of 4002 gives 1001; a reference value of 300 in a sum of 900 then
  // adds 1001 x 300 / 900 = 333, the fraction cut off.
  const int64_t a = (share * s + 500) / 1000;
  for (int k = 0; k < 4; ++k) {
    // a reaches 2^33 and a reference value 2^31: the product may need more than 64 bits.
    const cAlgaeDeviation product = cAlgaeDeviation(a) * m_reference[g][k];
    // A 32-bit division where the operands allow one.
    expected[k] += product >= 0 && product <= UINT32_MAX && referenceSum > 0 && referenceSum <= UINT32_MAX
                       ? cAlgaeDeviation(uint32_t(product) / uint32_t(referenceSum))
                       : product / referenceSum;
  }
}

cAlgaeDeviation cAlgaeAnalysisCalculator::SquaredDistance(const cAlgaeDeviation (&expected)[4]) const {
  // Exact while every difference stays within 2^63, which references of one sign always keep; beyond that
  // (references of mixed signs summing to almost nothing) the distance saturates.
  constexpr cAlgaeDeviation kLargestExact = cAlgaeDeviation(1) << 63;
  // The usual case in 64 bits: differences below 2^31 square below 2^62, and four of those fit unsigned.
  constexpr cAlgaeDeviation kNarrow = cAlgaeDeviation(1) << 31;
  uint64_t narrow = 0;
  bool fits = true;
  for (int k = 0; k < 4 && fits; ++k) {
    const cAlgaeDeviation e = expected[k] - m_measured[k];
    fits = e < kNarrow && e > -kNarrow;
    if (fits) narrow += uint64_t(int64_t(e) * int64_t(e));
  }
  if (fits) return cAlgaeDeviation(narrow);
  // A wide difference abandons the narrow sum and starts again. A square is at most 2^126, and
  // comparing it with the room left before adding keeps the total from overflowing.
  cAlgaeDeviation d = 0;
  for (int k = 0; k < 4; ++k) {
    const cAlgaeDeviation e = expected[k] - m_measured[k];
    if (e > kLargestExact || e < -kLargestExact) return kLargestDeviation;
    const cAlgaeDeviation square = e * e;
    if (square > kLargestDeviation - d) return kLargestDeviation;
    d += square;
  }
  return d;
}

cAlgaeDeviation cAlgaeAnalysisCalculator::DeviationWithSums(int64_t s, const int64_t (&rs)[3], int f0, int f1,
                                                            int f2) const {
  const int shares[3] = {f0, f1, f2};
  cAlgaeDeviation expected[4] = {0, 0, 0, 0};
  for (int g = 0; g < 3; ++g) AddContribution(g, shares[g], s, rs[g], expected);
  return SquaredDistance(expected);
}

namespace {

// The contributions of each group at the shares a search visits, each worked out once: the searches visit
// only multiples of 10 per mille, and each share many times over.
class cContributionCache {
 public:
  template <class Compute>
  const cAlgaeDeviation* At(int g, int share, Compute compute) {
    // Shares off the grid of 10 have no slot; null tells the caller to compute the mix directly.
    if (share % 10 != 0 || share < 0 || share > 1000) return nullptr;
    const int slot = share / 10;
    if (!known[g][slot]) {
      cAlgaeDeviation(&values)[4] = table[g][slot];
      // compute adds to the values and may leave them untouched, so they must start at zero.
      values[0] = values[1] = values[2] = values[3] = 0;
      compute(values);
      known[g][slot] = true;
    }
    return table[g][slot];
  }

 private:
  // Left uninitialised; known tells which slots are filled. The entries hold for one measurement
  // sum and one set of references, so a cache must not outlive its search.
  cAlgaeDeviation table[3][101][4];
  bool known[3][101] = {};
};

}  // namespace

cAlgaeDeviation cAlgaeAnalysisCalculator::GridSearch(int16_t step, int16_t from0, int16_t to0, int16_t from1, int16_t to1) {
  const int lo0 = m_active[0] ? std::max<int>(from0, 0) : 0, hi0 = m_active[0] ? std::min<int>(to0, 1000) : 0;
  const int lo1 = m_active[1] ? std::max<int>(from1, 0) : 0, hi1 = m_active[1] ? std::min<int>(to1, 1000) : 0;
  cAlgaeDeviation best = kNoDeviationYet;
  // An empty window for group 0 leaves m_fraction as it was.
  if (lo0 > hi0) return best;
  const int64_t s = MeasurementSum();
  // Without group 2, group 1 takes the remainder even if it is inactive, so its sum is needed then
  // too.
  const int64_t rs[3] = {m_active[0] ? ReferenceSum(0) : 0, m_active[1] || !m_active[2] ? ReferenceSum(1) : 0,
                         m_active[2] ? ReferenceSum(2) : 0};
  cContributionCache cache;
  auto deviation = [&](int f0, int f1, int f2) {
    const int shares[3] = {f0, f1, f2};
    cAlgaeDeviation expected[4] = {0, 0, 0, 0};
    for (int g = 0; g < 3; ++g) {
      const cAlgaeDeviation* part = cache.At(g, shares[g], [&](cAlgaeDeviation(&values)[4]) {
        AddContribution(g, shares[g], s, rs[g], values);
      });
      if (!part) return DeviationWithSums(s, rs, f0, f1, f2);
      for (int k = 0; k < 4; ++k) expected[k] += part[k];
    }
    return SquaredDistance(expected);
  };
  // step must be positive. With three active groups, the range 0..1000 in steps of 50 gives 231
  // mixes.
  for (int f0 = lo0; f0 <= hi0; f0 += step) {
    if (m_active[2]) {
      for (int f1 = lo1; f1 <= hi1 && f0 + f1 <= 1000; f1 += step) {
        const int f2 = 1000 - f0 - f1;
        const cAlgaeDeviation d = deviation(f0, f1, f2);
        if (d < best) {
          best = d;
          m_fraction[0] = int16_t(f0), m_fraction[1] = int16_t(f1), m_fraction[2] = int16_t(f2);
        }
      }
    } else {
      // Group 0's share alone fixes the mix: group 1 takes the rest, and its window is not
      // consulted.
      const cAlgaeDeviation d = deviation(f0, 1000 - f0, 0);
      if (d < best) {
        best = d;
        m_fraction[0] = int16_t(f0), m_fraction[1] = int16_t(1000 - f0), m_fraction[2] = 0;
      }
    }
  }
  return best;
}

void cAlgaeAnalysisCalculator::Calculate() {
  const int active = int(m_active[0]) + int(m_active[1]) + int(m_active[2]);
  cAlgaeDeviation d;
  if (active == 1) {
    const int only = m_active[0] ? 0 : m_active[1] ? 1 : 2;
    WriteTraceLine(kOnlyGroupTrace[only]);
    for (int g = 0; g < 3; ++g) m_fraction[g] = int16_t(g == only ? 1000 : 0);
    d = Deviation(m_fraction[0], m_fraction[1], m_fraction[2]);
  } else {
    GridSearch(50, 0, 1000, 0, 1000);
    const int c0 = m_fraction[0], c1 = m_fraction[1];
    // The window reaches one coarse step each way and contains the coarse winner, so this pass
    // cannot end worse. From 300 and 450 it scans 250..350 and 400..500 in steps of 10, 121 mixes
    // with three active groups. GridSearch clips negative starts.
    d = GridSearch(10, int16_t(c0 - 50), int16_t(c0 + 50), int16_t(c1 - 50), int16_t(c1 + 50));
  }
  const int64_t s = MeasurementSum();
  m_error = FitError(d, s);
  for (int g = 0; g < 3; ++g) {
    if (!m_active[g]) {
      m_chlorophyll[g] = NO_VALUE;
      continue;
    }
    const int64_t rs = ReferenceSum(g);
    // Rounded as in AddContribution, so this is the signal that the mix assigned to the group.
    const int64_t a = (s * m_fraction[g] + 500) / 1000;
    if (rs == 0) {
      m_chlorophyll[g] = 0;
      continue;
    }
    // Each gain step counts as a factor of sqrt(2): a reference gain of 12 against a measured 10
    // doubles the value. With a = 5000, a reference chlorophyll of 1000 and rs = 10000 the result
    // is 1000, that is 10.00.
    const double c = RootTwoPower(int64_t(m_referenceGain[g]) - m_gain) * double(a) *
                     double(m_referenceChlorophyll[g]) / double(rs);
    // Extreme gain differences can make c infinite or NaN, which becomes 0. The clamp stays just
    // inside the 64-bit range, because converting a larger double is undefined; decimals are cut
    // off before the 32-bit clamp.
    m_chlorophyll[g] = std::isfinite(c) ? ClampToInt32(int64_t(std::clamp(c, -9.2e18, 9.2e18))) : 0;
  }
}

void cAlgaeAnalysisCalculator::WriteResults(cDynMeasure& record) const {
  for (int g = 0; g < 3; ++g) record.SetValue(kChlorophyllIds[g], m_chlorophyll[g]);
  record.SetValue(vt_AAError, m_error);
  int64_t total = 0;
  for (int g = 0; g < 3; ++g) {
    // An inactive group has its reference fields overwritten with NO_VALUE and stays out of the
    // total, which would otherwise count its NO_VALUE chlorophyll as a number.
    if (!m_active[g]) {
      for (int id : kReferenceIds[g]) record.SetValue(id, NO_VALUE);
      continue;
    }
    // The order has to match the columns of kReferenceIds.
    const int32_t values[6] = {m_reference[g][0], m_reference[g][1], m_reference[g][2],
                               m_reference[g][3], m_referenceGain[g], m_referenceChlorophyll[g]};
    for (int i = 0; i < 6; ++i) record.SetValue(kReferenceIds[g][i], values[i]);
    total += m_chlorophyll[g];
  }
  record.SetValue(vt_ChlTotal, ClampToInt32(total));
}
