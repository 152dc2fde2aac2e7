/*
 * Computes yields, ETR and quenching values in double and rounds them back to fixed point through
 * NearestOrNone. ComputeQuenching works as a chain: Fo' feeds qP and qN, qP feeds qL, and Y(NO)
 * and Y(NPQ) follow only when qL exists. A link that cannot be computed leaves the later ones at
 * NO_VALUE.
 */
#include "data/pulsearithmetic.h"

#include <cmath>

#include "core/tools/novalue.h"

namespace {

constexpr int32_t kDefaultEtrFactor = 84;

bool Missing(int32_t value) { return value == NO_VALUE; }

// An integer result that may have left the int32 range.
int32_t CheckedOrNone(int64_t value) { return value < INT32_MIN || value > INT32_MAX ? NO_VALUE : int32_t(value); }

int32_t FvFm(int32_t fo, int32_t fm) {
  if (Missing(fm) || fm == 0 || Missing(fo)) return NO_VALUE;
  // Rejected only when both are low: Fo 5 with Fm 400 still gives 988.
  if (fo < 10 && fm < 50) return NO_VALUE;
  return NearestOrNone(1000 - double(fo) * 1000 / fm);
}

// Fo' from the reference pair when the device did not measure it, or NO_VALUE.
int32_t EstimatedFoPrime(int32_t fo, int32_t fm, int32_t fmPrime) {
  if (fm < 50 || fo < 10 || fmPrime < 50) return NO_VALUE;
  // Fo 200, Fm 1000 and Fm' 500 give 200 / (0.8 + 0.4), rounded to 167.
  const int32_t estimate = NearestOrNone(fo / ((double(fm) - fo) / fm + double(fo) / fmPrime));
  return estimate >= 10 ? estimate : NO_VALUE;
}

}  // namespace

int32_t NearestOrNone(double x) {
  const double nearest = std::round(x);
  // Tested before the cast, which is undefined out of range; NaN fails the comparisons and gives
  // NO_VALUE too.
  return nearest >= INT32_MIN && nearest <= INT32_MAX ? int32_t(nearest) : NO_VALUE;
}

int32_t StoredEtrFactor(int32_t etrFactor) { return etrFactor == 0 ? kDefaultEtrFactor : etrFactor; }

int32_t EffectiveYield(int32_t f, int32_t fmPrime) {
  if (f < 10 || f > fmPrime || fmPrime < 50) return NO_VALUE;
  return NearestOrNone(1000 - double(f) * 1000 / fmPrime);
}

int32_t ElectronTransportRate(int32_t yield, int32_t par, int32_t etrFactor) {
  if (Missing(yield) || par < 0) return NO_VALUE;
  // A missing factor is no number to multiply by; only a zero product stays a result.
  if (Missing(etrFactor)) return int64_t(yield) * par == 0 ? 0 : NO_VALUE;
  // Yield 700, PAR 100 and factor 84 give 294, an ETR of 29.4.
  return NearestOrNone(double(yield) * par * 0.5 * etrFactor / 10000);
}

int32_t EtrFactorFromEtr(int32_t par, int32_t f, int32_t fmPrime, int32_t etr) {
  if (fmPrime == 0) return 0;
  const int32_t yield = NearestOrNone(1000 - double(f) * 1000 / fmPrime);
  if (yield == 0 || par == 0) return 0;
  if (Missing(etr)) return NO_VALUE;
  // The inverse of ElectronTransportRate: ETR 294 with yield 700 and PAR 100 gives 84 again.
  return NearestOrNone(double(etr) * 20000 / double(int64_t(yield) * par));
}

cQuenching ComputeQuenching(const cPulseReading& pulse, int32_t fo, int32_t fm) {
  cQuenching q{FvFm(fo, fm), NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE, pulse.foPrime};
  if (Missing(pulse.yield) || Missing(fm)) return q;
  const double f = pulse.f, fmPrime = pulse.fmPrime;
  // The reference pulse skips this block, so its qP stays NO_VALUE and with it qL, Y(NO) and
  // Y(NPQ).
  if (!pulse.foFm) {
    if (Missing(q.foPrime)) q.foPrime = EstimatedFoPrime(fo, fm, pulse.fmPrime);
    if (!Missing(q.foPrime) && pulse.fmPrime != q.foPrime)
      q.qP = NearestOrNone((fmPrime - f) * 1000 / (fmPrime - q.foPrime));
    if (fo != fm && !Missing(q.foPrime) && !Missing(fo)) {
      const int32_t ratio = NearestOrNone((fmPrime - q.foPrime) * 1000 / (double(fm) - fo));
      // Subtracted in 64 bits, as a ratio near the int32 limits would overflow.
      if (!Missing(ratio)) q.qN = CheckedOrNone(1000 - int64_t(ratio));
    }
    if (pulse.fmPrime != 0) {
      const int32_t ratio = NearestOrNone(double(fm) * 1000 / fmPrime);
      if (!Missing(ratio)) q.npq = CheckedOrNone(int64_t(ratio) - 1000);
    }
  }
  if (pulse.f > 0 && !Missing(q.qP) && !Missing(q.foPrime)) q.qL = NearestOrNone(double(int64_t(q.qP) * q.foPrime) / f);
  if (fo > 0 && !Missing(q.qL)) q.yNo = NearestOrNone(f * 1000 / fm);
  // The three yields add up to 1000: Y(II) 400 and Y(NO) 300 leave 300.
  if (!Missing(q.yNo)) q.yNpq = CheckedOrNone(1000 - int64_t(pulse.yield) - q.yNo);
  return q;
}
