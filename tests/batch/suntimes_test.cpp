// Sun times: the quoted vectors, polar days, a python3 transcription of the almanac and python3-astral.
#include "batch/suntimes.h"

#include "tests/support/referencerows.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace suntimes_test {

// The tests here feed rows of day, place, UTC offset and rising or setting to SunTimeSeconds and
// compare the second of the local day it returns. Rows come from a table in the code or from a
// Python script whose text fields are converted to the same type, so the loops look alike. Almanac
// rows must match exactly, while astral rows may lie up to 180 seconds away. Both script tests
// first demand a minimum number of rows, so a nearly empty answer cannot pass.
struct Row {
  int day;
  double latitude, longitude;
  int32_t offset;
  bool rising;
  int32_t seconds;
};

// The conversion does not depend on the locale; text that is no number leaves the result at 0.
double Double(const std::string& text) {
  double x = 0;
  std::from_chars(text.data(), text.data() + text.size(), x);
  return x;
}

std::vector<Row> Reference(const std::string& mode) {
  std::vector<Row> rows;
  for (const auto& f : qvtest::ReferenceRows("tests/batch/suntimes_reference.py", {mode}))
    rows.push_back(
        {std::stoi(f.at(0)), Double(f.at(1)), Double(f.at(2)), std::stoi(f.at(3)), f.at(4) == "1", std::stoi(f.at(5))});
  return rows;
}

std::string Describe(const Row& r) {
  std::ostringstream s;
  s << "day " << r.day << " at " << r.latitude << "/" << r.longitude << " offset " << r.offset
    << (r.rising ? " sunrise" : " sunset");
  return s.str();
}

TEST(SunTimes, QuotedVectorsAndPolarDays) {
  const Row cases[] = {
      {172, 37.8, -122.4, -28800, false, 70496},  // 19:34:56
      {1, 52.5, 13.4, 3600, true, 29839},         // 08:17:19, UT past 24 before its adjustment
      {172, 80.0, 15.0, 3600, true, NO_VALUE},    // midnight sun
      {172, 80.0, 15.0, 3600, false, NO_VALUE},  {355, 80.0, 15.0, 3600, true, NO_VALUE},  // polar night
      {172, 90.0, 0.0, 0, true, NO_VALUE},                                                 // at the pole itself
      {172, -90.0, 0.0, 0, false, NO_VALUE},
  };
  for (const Row& c : cases)
    EXPECT_EQ(SunTimeSeconds(c.longitude, c.latitude, c.day, c.offset, c.rising), c.seconds) << Describe(c);
}

TEST(SunTimes, AgreesWithAlmanacTranscriptionToTheSecond) {
  auto rows = Reference("almanac");
  ASSERT_GT(rows.size(), 200u);
  for (const Row& r : rows)
    EXPECT_EQ(SunTimeSeconds(r.longitude, r.latitude, r.day, r.offset, r.rising), r.seconds) << Describe(r);
}

TEST(SunTimes, AgreesWithAstralWithinThreeMinutes) {
  auto rows = Reference("astral");
  ASSERT_GT(rows.size(), 100u);
  for (const Row& r : rows) {
    int32_t ours = SunTimeSeconds(r.longitude, r.latitude, r.day, r.offset, r.rising);
    ASSERT_NE(ours, NO_VALUE) << Describe(r);
    // Folds the difference into -43200..43199, so times on both sides of midnight count as close:
    // ours 10 against 86390 gives -86380, then 43220 after the shift, then 20.
    int difference = ((ours - r.seconds) % 86400 + 86400 + 43200) % 86400 - 43200;
    EXPECT_LE(std::abs(difference), 180) << Describe(r) << ": ours " << ours << ", astral " << r.seconds;
  }
}

}  // namespace suntimes_test
