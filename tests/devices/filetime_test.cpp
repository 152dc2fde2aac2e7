// Instrument clock readings of stored files as record times: around both daylight-saving changes of 2026,
// in UTC and in Berlin, the instant at which python3's zoneinfo shows the same wall-clock time; no reading
// gives 0.
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/filedownloadhelper.h"
#include "tests/data/testzone.h"
#include "support/testsupport.h"

namespace qvtest {
namespace filetime_test {

// Wall-clock readings as seconds since 1970: 2026-03-29 and 2026-10-25, 00:30 to 04:30 in half hours.
std::vector<uint32_t> Readings() {
  std::vector<uint32_t> seconds;
  for (uint32_t day : {1774742400u, 1792886400u})
    for (uint32_t half = 1; half <= 9; ++half) seconds.push_back(day + half * 1800);
  seconds.push_back(0);
  return seconds;
}

TEST(FileTimes, ClockReadingsGiveTheInstantsOfZoneinfo) {
  const char* saved = getenv("TZ");
  const std::string old = saved ? saved : "";
  std::string input;
  for (uint32_t s : Readings()) input += std::to_string(s) + "\n";
  for (const char* zone : {"UTC", "Europe/Berlin"}) {
    SCOPED_TRACE(zone);
    const ProcessResult reference = RunPython("tests/devices/filetime_reference.py", {zone}, input);
    ASSERT_EQ(reference.status, 0);
    setenv("TZ", zone, 1);
    tzset();
    std::istringstream expected(reference.out);
    for (uint32_t s : Readings()) {
      int64_t want = 0;
      expected >> want;
      EXPECT_EQ(DeviceClockToRecordTime(s), want) << "reading " << s;
    }
  }
  if (saved)
    setenv("TZ", old.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(DeviceClockToRecordTime(0xffffffffu), 0) << "no time is the system's no time";
}

TEST(FileTimes, StoredTimesByLocalAndUtcClocksWithTheirRange) {
  datatest::cZone zone("America/New_York");
  struct Row {
    uint32_t seconds;
    bool local;
    int64_t time;
  };
  // clang-format off
  const Row rows[] = {
    {1780315200u, false, 1780315200000},  // a UTC clock's reading is the instant
    {1780315200u, true,  1780329600000},  // New York in summer: four hours behind UTC
    {0u,          false, 0},
    {2147480000u, true,  0},              // five hours later in UTC, past the last second: no time
    {2147483646u, false, 2147483646000},
    {2147483647u, false, 0},              // from 2147483647 s on: no time
    {0xfffffffeu, false, 0},
    {0xffffffffu, true,  0},
  };
  // clang-format on
  for (const Row& row : rows)
    EXPECT_EQ(StoredClockToRecordTime(row.seconds, row.local), row.time) << row.seconds << (row.local ? " local" : "");
}

}  // namespace filetime_test
}  // namespace qvtest
