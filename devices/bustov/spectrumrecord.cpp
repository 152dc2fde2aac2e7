// The spectrometer record: its calibration coefficients, exposure settings and ambient values, then the
// samples. Positions count from the record's kind field; the fields keep their places whatever the header
// length says, and digits the record lacks read as 0.
#include <array>
#include <memory>

#include "core/tools/codepage.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/hexparse.h"
#include "core/tools/novalue.h"
#include "data/spectrum.h"
#include "devices/bustov/bustov.h"

namespace {

constexpr size_t kHeaderLength = 2;
// Six coefficients of eight digits fill positions 4 to 51, which is why the calibration
// integration time starts at 52; changing the count or the width would run into that field.
constexpr size_t kFirstCoefficient = 4;
constexpr size_t kCoefficientDigits = 8;
constexpr size_t kCalibrationIntegrationTime = 52;
constexpr size_t kIntegrationTime = 56;
constexpr size_t kUnitFlag = 60;
constexpr size_t kAveraging = 62;
constexpr size_t kOffset = 64;
constexpr size_t kSpectrumPar = 70;
constexpr size_t kSpectrumDepth = 74;
constexpr size_t kSpectrumTemperature = 78;
constexpr size_t kSamplesAfterHeader = 4;
constexpr size_t kSpectrumSampleDigits = 4;
// The lowest signed 16-bit value marks a field without a measurement. It must be tested before
// formatting, or it would be shown as a reading.
constexpr int kNone = -32768;
const wxString kNoSample = "ffff";

int SpectrumUnsigned(const wxString& text, size_t at, size_t digits) { return ParseHexUnsigned(text.Mid(at, digits)); }
int SpectrumSigned(const wxString& text, size_t at) { return ParseHexSigned(text.Mid(at, 4)); }

// PAR is always named, with a dash when it has no value, while depth and temperature are left out
// altogether; with all three at kNone the text is just "PAR: -".
wxString Description(int par, int depth, int temperature) {
  wxString text = "PAR: " + (par == kNone ? wxString("-") : FormatFixedPoint(par, 0, true));
  if (depth != kNone) text += "; Depth: " + FormatFixedPoint(depth, 1, true);
  if (temperature != kNone) text += "; Temp.: " + FormatFixedPoint(temperature, 1, true);
  return text;
}

}  // namespace

std::unique_ptr<cDataEntry> ParseSpectrometerRecord(int64_t time, const wxString& record) {
  const size_t header = size_t(SpectrumUnsigned(record, kHeaderLength, 2));
  std::array<double, 6> coefficients{};
  for (size_t k = 0; k < coefficients.size(); ++k) {
    const wxString digits = record.Mid(kFirstCoefficient + k * kCoefficientDigits, kCoefficientDigits);
    coefficients[k] = double(HexToFloat(TextToBytes(digits)));
  }
  std::vector<int32_t> samples;
  // The header length only decides where the samples begin: a length of 78, written 4e, puts the
  // first at 82, right behind the temperature digits at 78 to 81. A tail of fewer than four digits
  // is dropped, and a start beyond the record's end leaves the samples empty.
  for (size_t at = header + kSamplesAfterHeader; at + kSpectrumSampleDigits <= record.length(); at += kSpectrumSampleDigits) {
    const wxString digits = record.Mid(at, kSpectrumSampleDigits);
    samples.push_back(digits.Lower() == kNoSample ? NO_VALUE : ParseHexUnsigned(digits));
  }
  // The integration time goes in before the calibration's, and averaging before the unit flag,
  // each pair the reverse of its order in the record. All are plain integers, so the compiler
  // would not notice a swap.
  return std::make_unique<cSpectrum>(
      time, Description(SpectrumSigned(record, kSpectrumPar), SpectrumSigned(record, kSpectrumDepth), SpectrumSigned(record, kSpectrumTemperature)), wxString(),
      std::move(samples), coefficients, SpectrumUnsigned(record, kIntegrationTime, 4),
      SpectrumUnsigned(record, kCalibrationIntegrationTime, 4), SpectrumUnsigned(record, kAveraging, 2), SpectrumUnsigned(record, kUnitFlag, 2),
      SpectrumUnsigned(record, kOffset, 2));
}
