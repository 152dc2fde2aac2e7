// The clock text set into instruments and the way back from local clocks, against python3 zoneinfo in UTC
// and in Berlin, around both daylight-saving changes of 2025; one rule for the repeated hour on every way.
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tools/timestamps.h"
#include "data/localtime.h"
#include "devices/devicetime.h"
#include "devices/filedownloadhelper.h"
#include "support/testsupport.h"
#include "tests/data/testzone.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace devicetime_test {

std::vector<int64_t> Instants() {
  constexpr int64_t kHour = 3600 * 1000;
  // 2025-03-30 and 2025-10-26 01:00 UTC: Berlin's clocks go forward and back.
  const int64_t kTurns[] = {1743296400000, 1761440400000};
  const int64_t kOffsets[] = {-2 * kHour, -kHour - 1, -kHour,    -kHour + 1, -1,        0,
                              1,          1800000,    kHour - 1, kHour,      kHour + 1, 2 * kHour};
  std::vector<int64_t> instants{0,        999,           1600000000000, 1750000000123, -1,           -3600000,
                                -7200001, 2147479999999, 2147480000000, 2147483646999, 2147483647000};
  for (int64_t turn : kTurns)
    for (int64_t offset : kOffsets) instants.push_back(turn + offset);
  return instants;
}

class DeviceTimeReference : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* tz = getenv("TZ");
    hadTz = tz != nullptr;
    savedTz = tz ? tz : "";
    setenv("TZ", GetParam(), 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz)
      setenv("TZ", savedTz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  bool hadTz = false;
  std::string savedTz;
};

TEST_P(DeviceTimeReference, MatchesZoneinfo) {
  std::vector<int64_t> instants = Instants();
  std::ostringstream input;
  for (int64_t ms : instants) input << ms << "\n";
  ProcessResult ref = RunPython("tests/devices/devicetime_reference.py", {GetParam()}, input.str());
  ASSERT_EQ(ref.status, 0);
  std::istringstream lines(ref.out);
  for (int64_t ms : instants) {
    SCOPED_TRACE(testing::Message() << "instant " << ms);
    std::string utcText, localText;
    int64_t localMs = 0, earlierMs = 0;
    ASSERT_TRUE(lines >> utcText >> localText >> localMs >> earlierMs);
    EXPECT_EQ(DeviceTimeHexAt(ms, false).utf8_string(), utcText);
    EXPECT_EQ(DeviceTimeHexAt(ms, true).utf8_string(), localText);
    EXPECT_EQ(LocalClockToUtc(localMs), earlierMs);
  }
}

// Every way from a local wall-clock reading to a record time takes the same instant, the earlier one, for a
// reading inside the repeated autumn hour: 2025-10-26 02:30 in Berlin is first 00:30 UTC, then 01:30 UTC.
TEST(LocalClockReadings, OneRuleForTheRepeatedHour) {
  constexpr int64_t kEarlier = 1761438600000;  // 2025-10-26 00:30 UTC
  constexpr int64_t kWall = 1761445800;        // 02:30 as if the zone were UTC, in seconds
  const struct {
    const char* name;
    int64_t (*instant)();
    int64_t expected;
  } kRows[] = {
      // clang-format off
      {"instrument clock to UTC",       [] { return LocalClockToUtc(kWall * 1000 + 250); },   kEarlier + 250},
      {"stored file's clock reading",   [] { return DeviceClockToRecordTime(uint32_t(kWall)); }, kEarlier},
      {"data file's local date and time", [] { return LocalDateTimeToMs(2025, 10, 26, 2, 30, 0, 0); }, kEarlier},
      {"an hour before: no repeat",     [] { return LocalClockToUtc((kWall - 3600) * 1000); }, kEarlier - 3600000},
      // clang-format on
  };
  datatest::cZone berlin("Europe/Berlin");
  for (const auto& row : kRows) EXPECT_EQ(row.instant(), row.expected) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Zones, DeviceTimeReference, testing::Values("UTC", "Europe/Berlin"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

// A clock keeping UTC gets the epoch seconds little-endian.
class UtcDevice : public TestDevice {
 public:
  using TestDevice::TestDevice;
  bool ClockUsesLocalTime() const override { return false; }
};

class DeviceTimeTest : public DeviceFixture {};

TEST_F(DeviceTimeTest, DeviceClockKind) {
  EXPECT_EQ(DeviceTimeHexAt(1600000000000, false), "00105e5f");
  cModelArguments arguments{3, 0, true, -1, 5, "", 0, false};
  UtcDevice utc(arguments, 0);
  TestDevice local(arguments, 0);
  EXPECT_FALSE(utc.ClockUsesLocalTime());
  EXPECT_TRUE(local.ClockUsesLocalTime());
  // Now, one second apart at most between the two reads.
  int64_t now = NowMs();
  wxString text = DeviceTimeHex(utc);
  EXPECT_TRUE(text == DeviceTimeHexAt(now, false) || text == DeviceTimeHexAt(now + 1000, false)) << text;
}

}  // namespace devicetime_test
}  // namespace qvtest
