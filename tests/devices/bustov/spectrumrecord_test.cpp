// The spectrometer record: coefficients against python3's reading of the same words, the header fields, the
// description, and the samples with a missing one, a header length pointing into the header, a trailing
// part group and a record too short for anything.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "data/spectrum.h"
#include "devices/bustov/bustov.h"
#include "support/testsupport.h"

namespace qvtest {
namespace spectrumrecord_test {

// A record with the coefficients given, header length 0x4e (samples from 82), the exposure settings and
// ambient values as given, then the samples.
std::string Record(const std::vector<std::string>& coefficients, const std::string& ambient,
                   const std::string& samples, const std::string& headerLength = "4e") {
  std::string text = "01" + headerLength;
  for (const std::string& c : coefficients) text += c;
  text += "0064" "00c8" "01" "04" "05" "00" "00" + ambient;
  return text + samples;
}

const std::vector<std::string> kWords = {"3f800000", "c0490fdb", "7f800000", "00000001", "7fc00000", "42f6e979"};

const cSpectrum& AsSpectrum(const std::unique_ptr<cDataEntry>& entry) {
  auto* spectrum = dynamic_cast<const cSpectrum*>(entry.get());
  EXPECT_NE(spectrum, nullptr);
  return *spectrum;
}

TEST(SpectrometerRecord, CoefficientsAsPythonReadsThem) {
  std::string input;
  for (const std::string& w : kWords) input += w + "\n";
  const ProcessResult reference = RunPython("tests/devices/bustov/spectrum_reference.py", {}, input);
  ASSERT_EQ(reference.status, 0);
  std::istringstream expected(reference.out);
  auto entry = ParseSpectrometerRecord(1000, Record(kWords, "0078" "0019" "00d5", ""));
  const cSpectrum& s = AsSpectrum(entry);
  for (size_t k = 0; k < kWords.size(); ++k) {
    std::string want;
    expected >> want;
    const double got = s.GetCoefficients()[k];
    if (want == "nan")
      EXPECT_TRUE(std::isnan(got)) << kWords[k];
    else
      EXPECT_EQ(got, std::stod(want)) << kWords[k];
  }
  EXPECT_EQ(s.GetTime(), 1000);
  EXPECT_EQ(s.GetCalibrationIntegrationTime(), 100);
  EXPECT_EQ(s.GetIntegrationTime(), 200);
  EXPECT_EQ(s.GetUnitFlag(), 1);
  EXPECT_EQ(s.GetAveraging(), 4);
  EXPECT_EQ(s.GetOffset(), 5);
  EXPECT_TRUE(s.GetSamples().empty()) << "a record ending after its header";
}

TEST(SpectrometerRecord, DescriptionsAndSamples) {
  const std::vector<std::string> zeros(6, "00000000");
  struct Row {
    const char* name;
    std::string record;
    std::string description;
    std::vector<int32_t> samples;
  };
  const Row rows[] = {
      {"all ambient values", Record(zeros, "0078" "0019" "00d5", "0001ffff00ff"), "PAR: 120; Depth: 2.5; Temp.: 21.3",
       {1, NO_VALUE, 255}},
      {"negative values", Record(zeros, "fff6" "8000" "fff1", "12"), "PAR: - 10; Temp.: - 1.5", {}},
      {"none of them", Record(zeros, "8000" "8000" "8000", "0002000"), "PAR: -", {2}},
      {"a header length into the header", Record(zeros, "8000" "8000" "8000", "", "42"), "PAR: -",
       {0x8000, 0x8000, 0x8000}},
      {"too short for anything: missing digits read as 0", "01", "PAR: 0; Depth: 0.0; Temp.: 0.0", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto entry = ParseSpectrometerRecord(0, row.record);
    const cSpectrum& s = AsSpectrum(entry);
    EXPECT_EQ(s.GetDescription().utf8_string(), row.description);
    EXPECT_EQ(s.GetSamples(), row.samples);
  }
}

}  // namespace spectrumrecord_test
}  // namespace qvtest
