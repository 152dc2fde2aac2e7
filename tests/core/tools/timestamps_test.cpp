// The time-stamp formatters against Python's zoneinfo, across both daylight-saving changes and past 2038.
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>
#include <gtest/gtest.h>
#include <wx/tokenzr.h>
#include "core/tools/timestamps.h"
#include "support/testsupport.h"

namespace timestamps_test {

// Milliseconds since 1970: 12 picked by hand, 7 turns with 10 offsets each and 300 random ones,
// 382 in all.
std::vector<int64_t> Instants() {
  constexpr int64_t kHour = 3600 * 1000;
  // 2026-03-29 and 2026-10-25 01:00 UTC: Berlin's clocks go forward and back; 2038-01-19 03:14:08 UTC is the
  // first second that 32 bits cannot hold; the changes of 2100 and 2400 come from the zone's rule, not its table.
  const int64_t kTurns[] = {1774746000000, 1792890000000,  2147483648000, 4109878800000,
                            4128627600000, 13576813200000, 13595562000000};
  const int64_t kOffsets[] = {-kHour - 1, -kHour, -1000, -1, 0, 1, 999, kHour - 1, kHour, kHour + 1};
  // The negative ones need rounding down: -1 lies in the last second of 1969, while plain division
  // by 1000 gives second 0.
  std::vector<int64_t> instants{1,     5,         999,           1000,          86399999,      -1,
                                -1000, -86400001, 2147483647000, 2147483647999, 1797227768123, 253386360000000};
  for (int64_t turn : kTurns)
    for (int64_t offset : kOffsets) instants.push_back(turn + offset);
  // The fixed seed repeats the same random numbers on every run, so a failing time stamp comes up
  // again.
  std::mt19937_64 random(20261214);
  std::uniform_int_distribution<int64_t> anyTime(1, 7258118400000);  // up to 2200
  for (int i = 0; i < 300; ++i) instants.push_back(anyTime(random));
  return instants;
}

class TimestampReference : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* tz = getenv("TZ");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    savedTz_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
    setenv("TZ", GetParam(), 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz_)
      setenv("TZ", savedTz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::string savedTz_;
  // Tells a TZ that was set but empty from one that was not set; savedTz_ is empty in both cases.
  bool hadTz_ = false;
};

TEST_P(TimestampReference, MatchesZoneinfo) {
  std::vector<int64_t> instants = Instants();
  std::ostringstream input;
  for (int64_t ms : instants) input << ms << "\n";
  qvtest::ProcessResult ref = qvtest::RunPython("tests/core/tools/timestamps_reference.py", {GetParam()}, input.str());
  ASSERT_EQ(ref.status, 0);
  // This mode drops empty tokens, so the final line break adds no line; the size check keeps
  // answers and instants paired by index.
  wxArrayString lines = wxStringTokenize(wxString::FromUTF8(ref.out), "\n", wxTOKEN_STRTOK);
  ASSERT_EQ(lines.size(), instants.size());
  for (size_t i = 0; i < instants.size(); ++i) {
    const int64_t ms = instants[i];
    // Empty columns count here, even at the end of a line, so a missing text cannot shift the
    // others.
    wxArrayString want = wxStringTokenize(lines[i], "\t", wxTOKEN_RET_EMPTY_ALL);
    ASSERT_EQ(want.size(), 5u) << lines[i];
    SCOPED_TRACE(testing::Message() << "time stamp " << ms);
    EXPECT_EQ(FormatTimestamp(ms, true), want[0]);
    EXPECT_EQ(FormatTimestamp(ms, false), want[1]);
    EXPECT_EQ(FormatTimestampForFileName(ms), want[2]);
    // The short form takes an unsigned number, in which a negative time would wrap to a huge one.
    if (ms < 0) continue;
    EXPECT_EQ(FormatShortDateTime(uint64_t(ms), true, true), want[3]);
    EXPECT_EQ(FormatShortDateTime(uint64_t(ms), false, true), want[4]);
    // Whole seconds must give the same text as milliseconds: 1797227768123 goes in as 1797227768.
    EXPECT_EQ(FormatShortDateTime(uint64_t(ms) / 1000, true, false), want[3]);
  }
}

// Test names may not contain a slash, so three letters stand for the zone: UTC and Eur. They must
// stay different for each zone added.
INSTANTIATE_TEST_SUITE_P(Zones, TimestampReference, testing::Values("UTC", "Europe/Berlin"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

TEST(NowMs, IsTheSystemClockInMilliseconds) {
  timespec before{}, after{};
  clock_gettime(CLOCK_REALTIME, &before);
  int64_t now = NowMs();
  clock_gettime(CLOCK_REALTIME, &after);
  // Both bounds are cut to whole milliseconds, so a reading within the same millisecond passes as
  // equal.
  EXPECT_GE(now, int64_t(before.tv_sec) * 1000 + before.tv_nsec / 1000000);
  EXPECT_LE(now, int64_t(after.tv_sec) * 1000 + after.tv_nsec / 1000000);
}

}  // namespace timestamps_test
