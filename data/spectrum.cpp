/*
 * Builds a spectrum record as a sync of type kSyncSpectrum and rescales its raw counts on demand;
 * the stored samples stay unchanged, so each call starts from the original count.
 */
#include "data/spectrum.h"

#include <limits>

#include "core/tools/novalue.h"

cSpectrum::cSpectrum(int64_t time, const wxString& description, const wxString& text, std::vector<int32_t> samples,
                     const std::array<double, 6>& coefficients, int32_t integrationTime,
                     int32_t calibrationIntegrationTime, int32_t averaging, int32_t unitFlag, int32_t offset)
    : cSync(time, kSyncSpectrum, description, text),
      samples(std::move(samples)),
      coefficients(coefficients),
      integrationTime(integrationTime),
      calibrationIntegrationTime(calibrationIntegrationTime),
      averaging(averaging),
      unitFlag(unitFlag),
      offset(offset) {}

int64_t cSpectrum::GetScaledValue(int i) const {
  if (i < 0 || size_t(i) >= samples.size()) return NO_VALUE;
  const int32_t sample = samples[size_t(i)];
  // An integration time of 0 must be turned away before it becomes the divisor below. A count of
  // 300 taken at 200 with a calibration time of 100 gives 300 * 10000 * 100 / 200 = 1500000.
  if (sample == NO_VALUE || integrationTime <= 0) return NO_VALUE;
  // 128 bits so that no sample and no integration time can overflow the product; the quotient truncates.
  const __int128 scaled = __int128(sample) * 10000 * calibrationIntegrationTime / integrationTime;
  if (scaled > std::numeric_limits<int64_t>::max() || scaled < std::numeric_limits<int64_t>::min()) return NO_VALUE;
  return int64_t(scaled);
}
