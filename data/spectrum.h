// One spectrometer spectrum: raw detector counts with the calibration that turns them into a curve.
#pragma once
#include <array>
#include <vector>

#include "data/sync.h"

class cSpectrum : public cSync {
 public:
  // unitFlag 1 shows the curve in "%", anything else in "nm".
  cSpectrum(int64_t time, const wxString& description, const wxString& text, std::vector<int32_t> samples,
            const std::array<double, 6>& coefficients, int32_t integrationTime, int32_t calibrationIntegrationTime,
            int32_t averaging, int32_t unitFlag, int32_t offset);

  bool IsSpectrum() const override { return true; }
  wxString ToFileLine(bool utc) const override;
  void AppendFileBytes(std::string& out, bool utc) const override;

  // Sample i (times 10000) as if measured with the calibration integration time; NO_VALUE for a missing
  // sample, an index outside the samples and an integration time of 0 or less.
  int64_t GetScaledValue(int i) const;

  const std::vector<int32_t>& GetSamples() const { return samples; }
  const std::array<double, 6>& GetCoefficients() const { return coefficients; }
  int32_t GetIntegrationTime() const { return integrationTime; }
  int32_t GetCalibrationIntegrationTime() const { return calibrationIntegrationTime; }
  int32_t GetAveraging() const { return averaging; }
  int32_t GetUnitFlag() const { return unitFlag; }
  int32_t GetOffset() const { return offset; }

 private:
  std::vector<int32_t> samples;        // NO_VALUE for a missing sample
  std::array<double, 6> coefficients;  // C0 to C5
  int32_t integrationTime;             // "Int"
  int32_t calibrationIntegrationTime;  // "IntC"
  int32_t averaging;                   // "Avg"
  int32_t unitFlag;
  int32_t offset;  // "Offs"
};
